/*
 * Moves an athlete's registration between the athletezt table and the entries a form edits.
 * ReadStoredRegistration fetches the row together with an image of its writable fields,
 * EntriesOfRow turns the row into entries, CheckEntries finds the first reason to refuse them, and
 * SaveRegistration writes them back in one transaction. Handing the image to the save lets it
 * detect that the row was changed or removed in the meantime. The remaining functions work out
 * registration years, captions and codes, and the email addresses on offer.
 */
#include "registration/registration_form.h"

#include "core/error_guard.h"
#include "core/ethnicity_codes.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/val.h"

#include <cmath>
#include <memory>
#include <QList>
#include <QPair>

namespace zt::registration {

namespace {

// The fields the form writes, and the batch number that its save decides on.
const QStringList kWrittenFields = {
    "citizen_of",   "batch_no",     "reg_date",      "seasonal_code", "is_FinaFed",  "FinaFedCntry",
    "FINACompeted", "NRCDX_status", "ethnic_choice", "is_blind",      "is_deaf",     "has_physicaldisab",
    "is_cognitive", "USSDonation",  "USSNewsLetter", "RegEMail",      "HSGrad_Year",
};

// What the form shows: the athlete's names and the fields it writes.
const QStringList kRegistrationFields =
    QStringList{"ath_no", "family_no", "last_name", "first_name", "initial", "middle_name"} + kWrittenFields;

// Looks the field up in lower case, because ReadRegistrationRow stores its keys that way; callers
// may therefore spell names as the table does. A missing field and a null both give empty text.
QString textOf(const QVariantMap &row, const char *field)
{
    const QVariant v = row.value(QString::fromLatin1(field).toLower());
    return v.isNull() ? QString("") : v.toString();
}

// Goes through text and Val, then rounds to the nearest whole number. Null or missing counts as 0,
// so callers cannot tell it from a stored 0.
qint64 wholeOf(const QVariantMap &row, const char *field)
{
    const QVariant v = row.value(QString::fromLatin1(field).toLower());
    return v.isNull() ? 0 : qint64(std::llround(Val(v.toString())));
}

bool flagOf(const QVariantMap &row, const char *field)
{
    return row.value(QString::fromLatin1(field).toLower()).toBool();
}

} // namespace

// Splits the year in three. January to May preselects the first year and disables the second; June
// to August preselects no first year and leaves the choice to the user; from September the first
// year is disabled and the kept year moves on. October 2024 gives firstYear 2024 and keptYear
// 2025.
YearOptions YearOptionsFor(const QDate &today)
{
    YearOptions o;
    o.month = today.month();
    o.firstYear = today.year();
    o.keptYear = today.year();
    if (o.month <= 5) {
        o.firstChosen = true;
        o.secondEnabled = false;
    } else if (o.month <= 8) {
        o.firstChosen = false;
    } else {
        o.firstChosen = false;
        o.firstEnabled = false;
        o.keptYear = today.year() + 1;
    }
    return o;
}

// The user's choice counts only from June to August: in July 2024 the second option gives 2025,
// the first 2024. In other months secondChosen is ignored and the kept year stands. The month is
// the one stored in the options, not today's, so it matches the choices that were offered.
int RegistrationYearAtPrint(const YearOptions &options, bool secondChosen, const QDate &today)
{
    if (options.month >= 6 && options.month <= 8)
        return today.year() + (secondChosen ? 1 : 0);
    return options.keptYear;
}

// Uses the first OPTIONS row only. The date starts as today and is replaced only by a stored date
// that parses; a blank country leaves the structure's initial value in place.
RegistrationDefaults ReadRegistrationDefaults(db::Database &club, const QDate &today)
{
    RegistrationDefaults d;
    d.regDate = today;
    const db::ResultSet options =
        club.select(QStringLiteral("SELECT RegDate, default_country FROM \"OPTIONS\" ORDER BY rowid LIMIT 1"));
    if (options.isEmpty())
        return d;
    const QVariant date = options.rows.first().at(0);
    if (!date.isNull()) {
        const QDate stored = db::dateFromText(date.toString());
        if (stored.isValid())
            d.regDate = stored;
    }
    const QString country = options.rows.first().at(1).toString();
    if (!country.trimmed().isEmpty())
        d.defaultCountry = country;
    return d;
}

// Returns nothing when no athlete has this number. Keys are lower-cased here, which textOf,
// wholeOf and flagOf rely on.
std::optional<QVariantMap> ReadRegistrationRow(db::Database &club, qint32 athNo)
{
    QStringList quoted;
    for (const QString &f : kRegistrationFields)
        quoted.append(db::quoteIdent(f));
    const db::ResultSet set = club.select(
        QStringLiteral("SELECT %1 FROM athletezt WHERE ath_no = ?").arg(quoted.join(QStringLiteral(", "))), {athNo});
    if (set.isEmpty())
        return std::nullopt;
    QVariantMap row;
    for (int c = 0; c < set.columns.size(); ++c)
        row.insert(set.columns.at(c).toLower(), set.rows.first().at(c));
    return row;
}

// The image covers only the fields the save writes, so a name changed elsewhere in the meantime
// does not count as a conflict.
StoredRegistration ReadStoredRegistration(db::Database &club, qint32 athNo)
{
    QStringList quoted;
    for (const QString &f : kWrittenFields)
        quoted.append(db::quoteIdent(f));
    // One read, so that the save compares with exactly what the form shows.
    db::ReadTransaction reading(club);
    StoredRegistration stored;
    stored.row = ReadRegistrationRow(club, athNo);
    stored.image.take(
        club, QStringLiteral("SELECT %1 FROM athletezt WHERE ath_no = ?").arg(quoted.join(QStringLiteral(", "))),
        {athNo});
    return stored;
}

// Builds "Last, First Middle" and falls back to the initial when the middle name is blank.
QString RegistrationHeading(const QVariantMap &row)
{
    const QString middle = textOf(row, "middle_name");
    return textOf(row, "last_name") + QStringLiteral(", ") + textOf(row, "first_name") + QLatin1Char(' ')
        + (middle.trimmed().isEmpty() ? textOf(row, "initial") : middle);
}

// A batch number of 0 or less means no batch and shows as empty text.
QString BatchText(const QVariantMap &row)
{
    const qint64 batch = wholeOf(row, "batch_no");
    return batch > 0 ? QString::number(batch) : QString();
}

// Turns stored values into form entries, replacing unusable ones with defaults. The codes chosen
// here must stay the reverse of what SeasonCode, StatusCode and EthnicChoiceOf write, or opening
// and saving a form would alter the record.
RegistrationEntries EntriesOfRow(const QVariantMap &row, const RegistrationDefaults &defaults)
{
    RegistrationEntries e;
    const QString citizen = textOf(row, "citizen_of");
    if (!citizen.trimmed().isEmpty())
        e.citizenOf = citizen.trimmed();
    else
        e.citizenOf = defaults.defaultCountry;

    // Country and competed flag are taken over only with the federation flag set, so a leftover
    // country in the row does not appear in the entries.
    if (flagOf(row, "is_FinaFed")) {
        e.finaFed = true;
        e.finaCountry = textOf(row, "FinaFedCntry");
        e.finaCompeted = flagOf(row, "FINACompeted");
    }

    const QVariant date = row.value(QStringLiteral("reg_date"));
    const QDate stored = date.isNull() ? QDate() : db::dateFromText(date.toString());
    // Dates before 1980 are treated like missing ones: 1979-12-31 gives way to the default,
    // 1980-01-01 is kept.
    e.regDate = stored.isValid() && stored.year() >= 1980 ? stored : defaults.regDate;

    static const QStringList seasons = {"N", "1", "2", "3"};
    // The position in the list is the season number, so "2" gives 2; an unknown or empty code
    // gives 0, year round.
    const qsizetype season = seasons.indexOf(textOf(row, "seasonal_code"));
    e.season = season < 0 ? 0 : int(season);

    for (int box : ethnicity::BoxesOfChoice(int(wholeOf(row, "ethnic_choice"))))
        e.ethnic[size_t(box)] = true;

    const QVariant status = row.value(QStringLiteral("nrcdx_status"));
    // Null means never registered and selects 0, "New". Any code outside the four, including "X",
    // selects 4, the caption "X - No Reg".
    if (status.isNull()) {
        e.status = 0;
    } else {
        static const QStringList codes = {"N", "R", "C", "D"};
        const qsizetype at = codes.indexOf(status.toString());
        e.status = at < 0 ? 4 : int(at);
    }

    e.disability = {flagOf(row, "is_blind"), flagOf(row, "is_deaf"), flagOf(row, "has_physicaldisab"),
                    flagOf(row, "is_cognitive")};
    e.donation = flagOf(row, "USSDonation");
    e.newsletter = flagOf(row, "USSNewsLetter");
    e.regEmail = textOf(row, "RegEMail");
    const qint64 grad = wholeOf(row, "HSGrad_Year");
    // A year of 0 stands for none and shows blank; the save turns blank back into 0.
    e.gradYear = grad == 0 ? QString() : QString::number(grad);
    return e;
}

QString SeasonCode(int season)
{
    switch (season) {
    case 0: return QStringLiteral("N");
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    default: return QStringLiteral("3");
    }
}

QString StatusCaption(int status)
{
    static const QStringList captions = {"New", "Renewal", "Change", "Delete", "X - No Reg"};
    return status >= 0 && status < captions.size() ? captions.at(status) : QString();
}

// The stored code is the first letter of the caption, so 1 gives "R" from "Renewal" and 4 gives
// "X". Rewording a caption can therefore change what is saved. An unknown status gives empty text.
QString StatusCode(int status)
{
    return StatusCaption(status).left(1);
}

QString SeasonCaption(int season)
{
    static const QStringList captions = {"N - Year Round", "1 - Season 1", "2 - Season 2", "3 - Season Individual"};
    return season >= 0 && season < captions.size() ? captions.at(season) : QString();
}

int TickedEthnicCount(const RegistrationEntries &entries)
{
    int n = 0;
    for (int box = ethnicity::kFirstBox; box <= ethnicity::kLastBox; ++box)
        n += entries.ethnic[size_t(box)] ? 1 : 0;
    return n;
}

// Packs the ticked boxes into one number, a decimal digit per box in ascending order. Boxes 2 and
// 5 give 2, then 2 * 10 + 5 = 25; no tick gives 0. The number of ticks is not limited here, that
// is left to CheckEntries.
int EthnicChoiceOf(const RegistrationEntries &entries)
{
    int code = 0;
    for (int box = ethnicity::kFirstBox; box <= ethnicity::kLastBox; ++box)
        if (entries.ethnic[size_t(box)])
            code = code == 0 ? box : code * 10 + box;
    return code;
}

// Reports only the first problem found, in the order federation, newsletter, ethnicity. The
// ethnicity limit is tested only when the caller asks for it with withEthnic.
EntryRefusal CheckEntries(const RegistrationEntries &entries, bool withEthnic)
{
    if (entries.finaFed && entries.finaCountry.isEmpty())
        return EntryRefusal::Federation;
    if (entries.newsletter && entries.regEmail.trimmed().isEmpty())
        return EntryRefusal::Newsletter;
    if (withEthnic && TickedEthnicCount(entries) > ethnicity::kMostChosen)
        return EntryRefusal::Ethnicity;
    return EntryRefusal::None;
}

QString RefusalMessage(EntryRefusal refusal)
{
    switch (refusal) {
    case EntryRefusal::Federation:
        return QStringLiteral("You have selected Yes for another Fina Federation.\r"
                              "You must either select a Federation or change your selection to No.");
    case EntryRefusal::Newsletter:
        return QStringLiteral("You must either supply an Email address for the USA Swimming Newsletter or uncheck "
                              "the Newsletter box.");
    case EntryRefusal::Ethnicity: return QStringLiteral("You are only allowed a maximum of 2 ethnicity codes.");
    case EntryRefusal::None: break;
    }
    return {};
}

// Text that Val reads as 0 or less passes, so the year may be left out. Otherwise both ends are
// inclusive: with 2024 as the current year, 1980 to 2044 is accepted.
bool GraduationYearValid(const QString &text, int currentYear)
{
    const double v = Val(text);
    return !(v > 0 && (v < 1980 || v > currentYear + 20));
}

namespace {

// One try of the save, in a transaction of its own: its statements are
// guarded steps, its commit is not (a commit that fails has rolled the work
// back, so only the whole save can be tried again).
SaveOutcome SaveRegistrationOnce(ErrorGuard &guard, db::Database &club, qint32 athNo,
                                 const RegistrationEntries &entries, bool resetBatch, const db::RowImage *loaded)
{
    std::optional<QVariantMap> stored;
    // Declared outside the step so that the transaction stays open across all the writes; leaving
    // the function before the commit destroys it.
    std::unique_ptr<db::Transaction> tx;
    std::optional<SaveOutcome> elsewhere;
    guard.step([&] {
        tx = std::make_unique<db::Transaction>(club);
        // Inside the save's transaction, so that nothing lands between the
        // check and the writes.
        if (loaded) {
            // Caught inside the step so that the guard does not handle a conflict as a database
            // error; the caller gets its own outcome instead.
            try {
                loaded->check(club);
            } catch (const db::RowChangedError &e) {
                elsewhere = e.gone() ? SaveOutcome::Gone : SaveOutcome::Changed;
                return;
            }
        }
        // The row is read again rather than taken from the form, so the comparisons below use the
        // values current in this transaction.
        stored = ReadRegistrationRow(club, athNo);
        if (!stored)
            throw db::DbError(3021, QStringLiteral("No current record."));
    });
    if (elsewhere)
        return *elsewhere; // the transaction rolls back: nothing is stored
    if (guard.abandoned())
        return guard.closesWindow() ? SaveOutcome::Abandoned : SaveOutcome::NotSaved;
    if (!stored)
        return SaveOutcome::NotSaved;

    QList<QPair<QString, QVariant>> writes;
    // Written only when different. Entries hold a trimmed or defaulted country, so a blank stored
    // value is filled with the default on the first save.
    if (entries.citizenOf != textOf(*stored, "citizen_of"))
        writes.append({"citizen_of", entries.citizenOf});
    writes.append({"is_FinaFed", entries.finaFed});
    // With the federation answer at No the stored country is left as it is, while the competed
    // flag below is forced to false.
    if (entries.finaFed)
        writes.append({"FinaFedCntry", entries.finaCountry});
    writes.append({"FINACompeted", entries.finaFed && entries.finaCompeted});
    writes.append({"seasonal_code", SeasonCode(entries.season)});
    // An invalid date leaves the stored one untouched.
    if (entries.regDate.isValid())
        writes.append({"reg_date", entries.regDate});
    // The batch number is cleared only on request and only if one is set.
    if (resetBatch && wholeOf(*stored, "batch_no") > 0)
        writes.append({"batch_no", 0});
    if (entries.status >= 0)
        writes.append({"NRCDX_status", StatusCode(entries.status)});
    writes.append({"ethnic_choice", EthnicChoiceOf(entries)});
    // Same order as the disability list filled in EntriesOfRow; the two are matched by position.
    static const char *disabilities[] = {"is_blind", "is_deaf", "has_physicaldisab", "is_cognitive"};
    for (size_t i = 0; i < entries.disability.size(); ++i)
        writes.append({QString::fromLatin1(disabilities[i]), entries.disability[i]});
    writes.append({"USSDonation", entries.donation});
    writes.append({"USSNewsLetter", entries.newsletter});
    writes.append({"RegEMail", entries.regEmail});
    writes.append({"HSGrad_Year", qint64(std::llround(Val(entries.gradYear)))});

    // One UPDATE per field, each in its own guarded step, so an error concerns a single field. The
    // loop ends early only when the guard is abandoned, and then the fields already updated are
    // undone too.
    for (const auto &[field, value] : writes) {
        guard.step([&] {
            club.execute(QStringLiteral("UPDATE athletezt SET %1 = ? WHERE ath_no = ?").arg(db::quoteIdent(field)),
                         {value, athNo});
        });
        if (guard.abandoned()) // the transaction rolls back: nothing is stored
            return guard.closesWindow() ? SaveOutcome::Abandoned : SaveOutcome::NotSaved;
    }
    tx->commit();
    return SaveOutcome::Saved;
}

} // namespace

// Runs the whole try as one step of the same guard, which is how an error in the commit is
// handled. The outcome stays empty if the try never returned a result; the guard's state then
// decides between Abandoned and NotSaved.
SaveOutcome SaveRegistration(db::Database &club, qint32 athNo, const RegistrationEntries &entries, bool resetBatch,
                             const db::RowImage *loaded)
{
    ErrorGuard guard(QStringLiteral("frmRegis.cmdSave"));
    std::optional<SaveOutcome> outcome;
    guard.step([&] { outcome = SaveRegistrationOnce(guard, club, athNo, entries, resetBatch, loaded); });
    if (outcome)
        return *outcome;
    return guard.closesWindow() ? SaveOutcome::Abandoned : SaveOutcome::NotSaved;
}

// Option 0 is the athlete's own address, 1 to 4 are the account's four in the order of the SELECT,
// so option 3 reads column 2, sec_email. Other options, an unknown athlete or a missing account
// give empty text.
QString FamilyEmailChoice(db::Database &club, qint32 athNo, int option)
{
    if (option < 0 || option > 4)
        return {};
    const db::ResultSet athlete =
        club.select(QStringLiteral("SELECT ath_email, family_no FROM athletezt WHERE ath_no = ?"), {athNo});
    const QString own = athlete.isEmpty() ? QString() : athlete.rows.first().at(0).toString();
    if (option == 0)
        return own;
    const qint64 familyNo = athlete.isEmpty() ? 0 : athlete.rows.first().at(1).toLongLong();
    const db::ResultSet account = club.select(
        QStringLiteral("SELECT primary_email, primary_emailp2, sec_email, sec_emailp2 FROM family WHERE family_no = ?"),
        {familyNo});
    return account.isEmpty() ? QString() : account.rows.first().at(option - 1).toString();
}

} // namespace zt::registration
