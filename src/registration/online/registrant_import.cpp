#include "registration/online/registrant_import.h"

#include "accounts/registration_id.h"
#include "core/account_helpers.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/error_state.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "interchange/read/athlete_matcher.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/field_values.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/prompt/scripted_prompter.h"

#include <QDateTime>
#include <QSet>

namespace zt::online {

namespace {

const QString kContext = QStringLiteral("frmOnlineRegistrationActive.ImportOnlineRegistrations");

// The athlete field a registrant column is written to.
QString athleteField(int column, const QString &name)
{
    if (column == GROUP)
        return QStringLiteral("SXGROUP_ABBR");
    if (column == SUBGR)
        return QStringLiteral("SXSUBGROUP_ABBR");
    return name;
}

// A registrant cell in the form its club field takes: dates, yes/no flags
// and the ethnicity number are typed, an absent value is Null.
QVariant fieldValue(int column, const QVariant &cell, const QDate &birth)
{
    const bool empty = !cell.isValid() || cell.isNull();
    switch (column) {
    case BIRTH_DATE: return birth;
    case IS_BLIND:
    case IS_DEAF:
    case HAS_PHYSICALDISAB:
    case IS_COGNITIVE:
    case IS_FINAFED: return !empty && cell.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    case ETHNIC_CHOICE: return empty ? QVariant() : QVariant(cell.toInt());
    case INITIAL:
        // The field holds one character; the whole initial as sent would not fit.
        return empty ? QVariant() : QVariant(cell.toString().left(1));
    default: return empty ? QVariant() : cell;
    }
}

QString text(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// What one registrant gives to the result list and the counters.
struct Outcome
{
    bool counted = false; // an athlete was added or edited
    bool added = false;
    bool listed = false;
    QString name, action, sortKey;
    bool codesOffered = false;
};

// One registrant's names and birthday as the import reads them.
struct Registrant
{
    QString last, first, initial, sex;
    QDate birth;
    QString skippedName; // "first initial last", as a skipped line lists it
};

// The athlete of the club that a registrant matches.
struct AthleteMatch
{
    bool isNew = true;
    qint64 athNo = 0;
    qint64 familyNo = 0;
};

class Importer
{
public:
    Importer(db::Database &club, const RegistrantRun &run, const QString &facility, bool ussBody)
        : m_club(club), m_run(run), m_facility(facility), m_uss(ussBody), m_ageUp(GetSysAgeUp(club))
    { }

    Outcome registrant(int r);

    // The notices of this run's registrants ("Problem updating family for
    // ..."), shown once the run's transaction has ended.
    QStringList notices;

private:
    QString cell(int r, int column) const { return m_run.text(r, column); }
    Registrant readRegistrant(int r) const;
    AthleteMatch findAthlete(const Registrant &reg);
    std::optional<qint64> findAccount(const QString &lastField, const QString &firstField, const QString &last,
                                      const QString &first);
    // The account a new athlete joins: found by a parent's names, else added.
    std::optional<qint64> newAthleteAccount(int r, const Registrant &reg, Outcome &out);
    // The account of a known athlete; none (after a message) when it is gone.
    std::optional<qint64> knownAthleteAccount(const AthleteMatch &match, Outcome &out);
    // Writes the answered contact fields; whether the address is complete.
    bool updateAccount(int r, qint64 familyNo);
    db::FieldValues athleteFields(int r, const Registrant &reg, bool isNew, qint64 familyNo, Outcome &out);
    qint64 saveAthlete(const AthleteMatch &match, const db::FieldValues &ath);
    // Dates the registration when it can go out, and lists the athlete.
    void finishAthlete(qint64 athNo, const Registrant &reg, bool isNew, bool addressComplete, Outcome &out);

    db::Database &m_club;
    const RegistrantRun &m_run;
    QString m_facility;
    bool m_uss;
    std::optional<QDate> m_ageUp;
};

Outcome skipped(const Registrant &reg, const QString &name, const char *action)
{
    Outcome out;
    out.listed = true;
    out.name = name;
    out.action = QString::fromLatin1(action);
    out.sortKey = ImportSortKey(reg.last, reg.first);
    return out;
}

Registrant Importer::readRegistrant(int r) const
{
    Registrant reg;
    reg.last = cell(r, LAST_NAME);
    reg.first = cell(r, FIRST_NAME);
    reg.initial = cell(r, INITIAL);
    if (reg.initial.isEmpty() && !cell(r, MIDDLE_NAME).isEmpty())
        reg.initial = cell(r, MIDDLE_NAME).left(1);
    reg.sex = cell(r, ATH_SEX);
    reg.skippedName =
        reg.first.trimmed() + QLatin1Char(' ') + reg.initial.trimmed() + QLatin1Char(' ') + reg.last.trimmed();
    if (!reg.last.isEmpty())
        reg.birth = ServiceDate(cell(r, BIRTH_DATE));
    return reg;
}

AthleteMatch Importer::findAthlete(const Registrant &reg)
{
    // The first with the same names and sex, unless both initials are set and
    // differ. Names that differ only in case match; "Weiss" is not "Weiß".
    const db::ResultSet athlete =
        m_club.select(QStringLiteral("SELECT ath_no, family_no, COALESCE(initial, '') FROM athletezt "
                                     "WHERE foldcase(last_name) = ? AND foldcase(first_name) = ? "
                                     "AND foldcase(ath_sex) = ? ORDER BY rowid LIMIT 1"),
                      {db::foldCase(reg.last), db::foldCase(reg.first), db::foldCase(reg.sex)});
    AthleteMatch match;
    if (athlete.isEmpty())
        return match;
    const QString found = athlete.rows.at(0).at(2).toString();
    // The registrant's initial as the row would store it: a long INITIAL is
    // kept as its first character, and the athlete it made must be found again.
    match.isNew = !found.isEmpty() && !reg.initial.isEmpty() && found != reg.initial.left(1);
    match.athNo = athlete.rows.at(0).at(0).toLongLong();
    match.familyNo = athlete.rows.at(0).at(1).toLongLong();
    return match;
}

std::optional<qint64> Importer::findAccount(const QString &lastField, const QString &firstField, const QString &last,
                                            const QString &first)
{
    const QVariant found =
        m_club.scalar(QStringLiteral("SELECT family_no FROM family WHERE foldcase(%1) = ? AND foldcase(%2) = ? "
                                     "ORDER BY rowid LIMIT 1")
                          .arg(lastField, firstField),
                      {db::foldCase(last), db::foldCase(first)});
    if (!found.isValid())
        return std::nullopt;
    return found.toLongLong();
}

std::optional<qint64> Importer::newAthleteAccount(int r, const Registrant &reg, Outcome &out)
{
    QString p1Last = cell(r, PRIMARY_LASTNAME);
    const QString p2Last = cell(r, PRIMARY_LASTNAME2);
    if (p1Last.isEmpty() && !p2Last.isEmpty())
        p1Last = p2Last;
    if (p1Last.isEmpty()) {
        out = skipped(reg, reg.skippedName, "Athlete skipped, No parent last names");
        return std::nullopt;
    }
    const QString p1First = cell(r, PRIMARY_FIRSTNAME1);
    const QString p2First = cell(r, PRIMARY_FIRSTNAME2);
    const bool p1 = !p1Last.isEmpty() && !p1First.isEmpty();
    const bool p2 = !p2Last.isEmpty() && !p2First.isEmpty();
    if (!p1 && !p2) {
        out = skipped(reg, reg.skippedName, "Athlete skipped, No parent with a last and first name");
        return std::nullopt;
    }
    std::optional<qint64> found;
    if (p1)
        found = findAccount(QStringLiteral("primary_lastname"), QStringLiteral("primary_firstname1"), p1Last, p1First);
    if (!found && p2)
        found = findAccount(QStringLiteral("primary_lastname2"), QStringLiteral("primary_firstname2"), p2Last, p2First);
    if (found) {
        out.action = QStringLiteral("Family edited and Athlete added");
        return found;
    }
    // Taken inside the import's transaction, which holds the write lock: no
    // other workstation can take the same number meanwhile.
    db::FieldValues created;
    created.set(QStringLiteral("start_date"), QDateTime::currentDateTime());
    created.set(QStringLiteral("acct_no"), GetLastAccountNumber(m_club) + 1);
    created.set(QStringLiteral("facility_abbr"), m_facility);
    out.action = QStringLiteral("Family added and Athlete added");
    return db::insertRow(m_club, QStringLiteral("family"), created);
}

std::optional<qint64> Importer::knownAthleteAccount(const AthleteMatch &match, Outcome &out)
{
    const QVariant found =
        m_club.scalar(QStringLiteral("SELECT family_no FROM family WHERE family_no = ?"), {match.familyNo});
    if (!found.isValid()) {
        const db::ResultSet names = m_club.select(
            QStringLiteral("SELECT first_name, last_name FROM athletezt WHERE ath_no = ?"), {match.athNo});
        notices << QStringLiteral("Problem updating family for ") + text(names.rows[0][0]).trimmed() + QLatin1Char(' ')
                + text(names.rows[0][1]).trimmed();
        return std::nullopt;
    }
    out.action = QStringLiteral("Family edited and Athlete edited");
    return match.familyNo;
}

bool Importer::updateAccount(int r, qint64 familyNo)
{
    // Every answered contact field; empty answers overwrite nothing.
    db::FieldValues account;
    for (int j = 1; j <= kRegLastColumn; ++j) {
        const RegTarget t = RegColumnTarget(j);
        if ((t == RegTarget::Account || t == RegTarget::Both) && !cell(r, j).isEmpty())
            account.set(m_run.RegFieldNames.at(j), m_run.RegistrantArray.value(r, j));
    }
    account.set(QStringLiteral("is_inactive"), false);
    db::updateRows(m_club, QStringLiteral("family"), account, QStringLiteral("family_no = ?"), {familyNo});
    const db::ResultSet address = m_club.select(
        QStringLiteral("SELECT COALESCE(primary_city, ''), COALESCE(primary_state, ''), COALESCE(primary_zip, ''), "
                       "COALESCE(primary_homephone, '') FROM family WHERE family_no = ?"),
        {familyNo});
    bool addressComplete = true;
    for (const QVariant &v : address.rows.at(0))
        addressComplete = addressComplete && !v.toString().trimmed().isEmpty();
    return addressComplete;
}

db::FieldValues Importer::athleteFields(int r, const Registrant &reg, bool isNew, qint64 familyNo, Outcome &out)
{
    db::FieldValues ath;
    if (isNew) {
        const QDate ageOn = m_ageUp && m_ageUp->isValid() ? *m_ageUp : QDate::currentDate();
        ath.set(QStringLiteral("birth_date"), reg.birth);
        ath.set(QStringLiteral("ath_age"), AgeOnDate(reg.birth, ageOn));
        ath.set(QStringLiteral("team_no"), 0);
        // Built from the names and the initial as the row stores them (the
        // field keeps the initial's first character), by the builder of the
        // athlete editor.
        if (m_run.HasRegDetails && m_uss)
            ath.set(QStringLiteral("reg_id"), USSID(reg.last, reg.first, reg.initial.left(1), reg.birth, true));
        ath.set(QStringLiteral("begin_date"), QDateTime::currentDateTime());
        ath.set(QStringLiteral("class_year"), QStringLiteral(" "));
        ath.set(QStringLiteral("family_no"), familyNo);
        ath.set(QStringLiteral("facility_abbr"), m_facility);
        ath.set(QStringLiteral("pay_code"), QStringLiteral("STD"));
    } else {
        ath.set(QStringLiteral("family_no"), familyNo);
    }
    for (int j = 1; j <= kRegLastColumn; ++j) {
        const RegTarget t = RegColumnTarget(j);
        const QString name = m_run.RegFieldNames.at(j);
        const QString value = cell(r, j);
        if (j == GROUP || j == SUBGR) {
            if (value.isEmpty())
                continue;
            AddImportGroupCode(m_club, j == GROUP ? 2 : 3, value,
                               value + (j == GROUP ? QStringLiteral(" Group") : QStringLiteral(" Subgroup")));
            out.codesOffered = true;
        } else if (t != RegTarget::Athlete && t != RegTarget::Both) {
            continue;
        }
        if (j == FACILITY_ABBR && value.isEmpty())
            continue;
        if ((j == NRCDX_STATUS || j == SEASONAL_CODE) && value.isEmpty()) {
            if (isNew)
                ath.set(name, QStringLiteral("N"));
            continue;
        }
        ath.set(athleteField(j, name), fieldValue(j, m_run.RegistrantArray.value(r, j), reg.birth));
    }
    ath.set(QStringLiteral("is_inactive"), false);
    return ath;
}

qint64 Importer::saveAthlete(const AthleteMatch &match, const db::FieldValues &ath)
{
    qint64 athNo = match.athNo;
    if (match.isNew)
        athNo = db::insertRow(m_club, QStringLiteral("athletezt"), ath);
    else
        db::updateRows(m_club, QStringLiteral("athletezt"), ath, QStringLiteral("ath_no = ?"), {athNo});
    m_club.execute(QStringLiteral("UPDATE athletezt SET initial = substr(middle_name, 1, 1) WHERE ath_no = ? AND "
                                  "COALESCE(initial, '') = '' AND COALESCE(middle_name, '') <> ''"),
                   {athNo});
    return athNo;
}

void Importer::finishAthlete(qint64 athNo, const Registrant &reg, bool isNew, bool addressComplete, Outcome &out)
{
    const db::ResultSet row = m_club.select(
        QStringLiteral("SELECT COALESCE(first_name, ''), COALESCE(middle_name, ''), COALESCE(initial, ''), "
                       "COALESCE(last_name, ''), COALESCE(reg_id, '') FROM athletezt WHERE ath_no = ?"),
        {athNo});
    const QVariantList &a = row.rows.at(0);
    if (m_run.HasRegDetails && !a[3].toString().trimmed().isEmpty() && !a[4].toString().trimmed().isEmpty()
        && addressComplete)
        m_club.execute(QStringLiteral("UPDATE athletezt SET Reg_Date = ?, Batch_no = 0 WHERE ath_no = ?"),
                       {GetRegDate(m_club), athNo});

    QString name = a[0].toString().trimmed();
    if (!a[1].toString().trimmed().isEmpty())
        name += QLatin1Char(' ') + a[1].toString().trimmed();
    else if (!reg.initial.isEmpty())
        name += QLatin1Char(' ') + a[2].toString().trimmed();
    name += QLatin1Char(' ') + a[3].toString().trimmed();
    out.counted = out.listed = true;
    out.added = isNew;
    out.name = name;
    out.sortKey = ImportSortKey(a[3].toString(), a[0].toString());
}

Outcome Importer::registrant(int r)
{
    const Registrant reg = readRegistrant(r);
    if (reg.last.isEmpty())
        return skipped(reg, reg.first.trimmed() + QLatin1Char(' ') + reg.initial.trimmed(),
                       "Athlete skipped, No athlete last name");
    if (!reg.birth.isValid())
        return skipped(reg, reg.skippedName, "Athlete skipped, No athlete birthday");

    const AthleteMatch match = findAthlete(reg);
    Outcome out;
    const std::optional<qint64> familyNo =
        match.isNew ? newAthleteAccount(r, reg, out) : knownAthleteAccount(match, out);
    if (!familyNo)
        return out;
    const bool addressComplete = updateAccount(r, *familyNo);
    const qint64 athNo = saveAthlete(match, athleteFields(r, reg, match.isNew, *familyNo, out));
    finishAthlete(athNo, reg, match.isNew, addressComplete, out);
    return out;
}

} // namespace

bool MayImportOnline()
{
    return gUserLevel != 3;
}

QString ImportSortKey(const QString &last, const QString &first)
{
    return db::upperCase(last.trimmed()).leftJustified(20, QLatin1Char(' '), true)
        + db::upperCase(first.trimmed()).leftJustified(20, QLatin1Char(' '), true);
}

QString ImportSummaryQuestion(const OnlineImportSummary &summary)
{
    return QStringLiteral("Added %1 new Athlete(s).\rEdited %2 Athlete(s).\r\rWould you like to create a report "
                          "listing the added/edited athletes and those not added ?")
        .arg(summary.added)
        .arg(summary.edited);
}

bool ImportOnlineRegistrations(db::Database &club, const RegistrantRun &run, const QString &facility, bool ussBody,
                               OnlineImportSummary &summary)
{
    if (!MayImportOnline()) {
        ui::msgBox(QString::fromLatin1(kImportReportOnlyRefusal));
        return false;
    }
    if (facility.trimmed().isEmpty()) {
        ui::msgBox(QString::fromLatin1(kNoFacilityMessage));
        return false;
    }
    // The whole import is one step of its own: its commit, when it fails,
    // has rolled every registrant back, so Retry imports them all again.
    // Nothing is asked and no notice is shown while its transaction is open
    // (every other workstation's save would wait on it): a registrant that
    // fails rolls the transaction back first, and the answer then runs the
    // import again with the registrant (Retry), without it (Ignore), or up
    // to it (Abort: what was imported before it is kept).
    ErrorGuard whole(kContext);
    bool landed = false;
    bool abandoned = false;
    bool closes = false; // abandoned at an error other than another workstation's lock
    QSet<int> skipped;
    int upTo = run.RegRowCount;
    int lastFailed = -1;
    int retries = 0;
    QStringList notices;
    for (;;) {
        std::optional<int> failedRow;
        std::exception_ptr failure;
        whole.step([&] {
            summary = OnlineImportSummary{};
            notices.clear();
            db::Transaction tx(club);
            Importer importer(club, run, facility.trimmed(), ussBody);
            for (int r = 0; r < upTo; ++r) {
                if (!run.ticked(r) || skipped.contains(r))
                    continue;
                Outcome out;
                try {
                    db::Savepoint one(club);
                    out = importer.registrant(r);
                    one.release();
                } catch (const ui::UnscriptedPrompt &) {
                    throw;
                } catch (...) {
                    failedRow = r;
                    failure = std::current_exception();
                    return; // the transaction rolls back as it is left
                }
                if (!out.listed)
                    continue;
                if (out.counted)
                    ++(out.added ? summary.added : summary.edited);
                summary.codesOffered = summary.codesOffered || out.codesOffered;
                const int row = summary.list.rowUpper() + 1;
                summary.list.redimRows(1, row);
                summary.list.setValue(row, 0, out.name);
                summary.list.setValue(row, 1, out.action);
                summary.list.setValue(row, 2, out.sortKey);
            }
            tx.commit();
            notices = importer.notices;
            landed = true;
        });
        if (!failedRow)
            break;
        // Asked with nothing held.
        const RunError error = runErrorOf(failure);
        const bool repeated = *failedRow == lastFailed;
        retries = repeated ? retries + 1 : 0;
        lastFailed = *failedRow;
        gErrSource = kContext;
        if (retries > ErrorGuard::kMaxRetries) {
            // Still failing after the bound: log it and import up to it.
            ReportError(error, false);
            gErrAnswer = kErrAbandon;
        } else {
            gErrAnswer = ReportError(error, true, repeated);
        }
        if (gErrAnswer == kErrRetry)
            continue;
        if (gErrAnswer == kErrAbandon) {
            upTo = *failedRow;
            abandoned = true;
            closes = error.number != db::dberr::Locked;
        } else {
            skipped.insert(*failedRow);
        }
    }
    for (const QString &notice : std::as_const(notices))
        ui::msgBox(notice);
    if (!landed)
        summary = OnlineImportSummary{}; // nothing was imported
    // A run that another workstation's lock stopped stored nothing: the
    // window stays, for the user to import again.
    summary.abandoned = closes || whole.closesWindow();
    return landed && !abandoned;
}

} // namespace zt::online
