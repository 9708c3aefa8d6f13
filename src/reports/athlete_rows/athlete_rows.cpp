/*
 * Builds the athlete rows that reports print from: reads athletes from the club database, adds
 * account, balance, registration, medical and custom columns as the request asks, and writes the
 * rows through RathInfoWriter to the work database. GetAthletesForReports drives it: it selects
 * the athletes once, looks up accounts in a map, then goes through the athletes for one age range
 * or several. RowView and ColumnIndex read a result row by field name or by fixed place. The write
 * functions share one row, and later ones replace columns set by earlier ones, so their order
 * matters.
 */
#include "reports/athlete_rows/athlete_rows.h"

#include "core/club_options.h"
#include "core/database_settings.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/ethnicity_codes.h"
#include "core/lookups.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/table_cursor.h"
#include "platform/text/val.h"
#include "reports/athlete_rows/contact_columns.h"
#include "reports/athlete_rows/report_text.h"

#include <QDate>
#include <QHash>

namespace zt::reports {

namespace {

constexpr int kNameWidth = 62;
constexpr int kMailToWidth = 40;

// One row of a result set read by field name, Null as the empty text.
// The columns of a result set by name (case-blind). Names come as literals,
// so each literal's position is remembered once by its address.
class ColumnIndex
{
public:
    // Names are lowered here and in the lookup, so case does not matter. If a set has two columns
    // of one name, the later one is found, because insert replaces.
    explicit ColumnIndex(const db::ResultSet &set)
    {
        for (int i = 0; i < set.columns.size(); ++i)
            m_byName.insert(set.columns.at(i).toLower(), i);
    }
    // The cache is keyed by the pointer, not by the text it points to. Callers must therefore pass
    // literals or other text that stays put and unchanged; a reused buffer would return the column
    // of its former content. An unknown name is remembered as -1 too.
    int operator()(const char *field) const
    {
        auto it = m_byLiteral.constFind(field);
        if (it == m_byLiteral.cend())
            it = m_byLiteral.insert(field, m_byName.value(QString::fromLatin1(field).toLower(), -1));
        return *it;
    }

private:
    QHash<QString, int> m_byName;
    mutable QHash<const char *, int> m_byLiteral;
};

// The athlete fields every build reads, first in its query in this order:
// a row's value of one of them is found by its place.
enum class Base {
    AthNo,
    FamilyNo,
    IsInactive,
    GroupAbbr,
    SubgroupAbbr,
    SxgroupAbbr,
    SxsubgroupAbbr,
    ClassYear,
    CitizenOf,
    LastName,
    FirstName,
    Initial,
    PrefName,
    MiddleName,
    AthEmail,
    AthPhone,
    AthSex,
    BirthDate,
    RegId,
    FacilityAbbr,
    BeginDate,
    UseSecondary,
    CusPrompt1,
    CusPrompt2,
    CusPrompt3,
    Count
};
// Must follow the order of Base, since a field is read at the place of its enumerator: RegId is
// 18, and so is "reg_id", counted from 0.
constexpr const char *kBaseFields[] = {"ath_no",       "family_no",       "is_inactive", "group_abbr",  "subgroup_abbr",
                                       "sxgroup_abbr", "sxsubgroup_abbr", "class_year",  "citizen_of",  "last_name",
                                       "first_name",   "initial",         "pref_name",   "middle_name", "ath_email",
                                       "ath_phone",    "ath_sex",         "birth_date",  "reg_id",      "facility_abbr",
                                       "begin_date",   "use_secondary",   "CusPrompt1",  "CusPrompt2",  "CusPrompt3"};
// Catches an entry added to one list alone; two names swapped would pass and put values in the
// wrong columns.
static_assert(std::size(kBaseFields) == size_t(Base::Count));

class RowView
{
public:
    // Keeps references to the set and the index, so both must outlive the view. Just the row
    // number is its own, which makes a view per athlete cheap.
    RowView(const db::ResultSet &set, const ColumnIndex &index, int row) : m_set(set), m_index(index), m_row(row) { }
    QVariant value(const char *field) const
    {
        // A field that was not selected gives an invalid value, and so an empty text, instead of
        // an error. A misspelt name therefore shows up as a blank column.
        const int column = m_index(field);
        return column < 0 ? QVariant() : m_set.rows.at(m_row).at(column);
    }
    QString text(const char *field) const { return value(field).toString(); }
    // An athlete field of every build (rows of the athlete query only).
    const QVariant &value(Base field) const { return m_set.rows.at(m_row).at(int(field)); }
    QString text(Base field) const { return value(field).toString(); }

private:
    const db::ResultSet &m_set;
    const ColumnIndex &m_index;
    int m_row;
};

// Cuts or fills to exactly `width` characters, so that a second part joined after it starts at a
// fixed place.
QString padded(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// group_name and group_sort for the chosen grouping.
void writeGrouping(RathInfoRow &row, const RowView &athlete, int groupBy)
{
    static const RathInfoColumn groupName(QStringLiteral("group_name")), groupSort(QStringLiteral("group_sort"));
    QString name = QStringLiteral(" ");
    QString sort = QStringLiteral(" ");
    const auto desc = [&](Base field, int type) { return GetGroupDesc(athlete.text(field), type); };
    // 1 goes by group, 2 by group and subgroup, 3 by SX group, 4 by SX group and SX subgroup;
    // other values leave both columns at one blank. The second argument of desc is the kind of
    // code: 0 group, 1 subgroup, 2 SX group, 3 SX subgroup.
    switch (groupBy) {
    case 1:
        name = desc(Base::GroupAbbr, 0);
        sort = padded(name, 30);
        break;
    case 2:
        name = GetGroupSubgroupText(athlete.text(Base::GroupAbbr), athlete.text(Base::SubgroupAbbr), true);
        // The padding keeps groups together. Joined bare, group "A" with subgroup "Z" gives "AZ",
        // which would sort after "ABC" from group "AB" and subgroup "C"; padded to 30, "A" comes
        // before "AB" whatever follows.
        sort = padded(desc(Base::GroupAbbr, 0), 30) + padded(desc(Base::SubgroupAbbr, 1), 30);
        break;
    case 3:
        name = desc(Base::SxgroupAbbr, 2);
        sort = padded(name, 30);
        break;
    case 4:
        name = GetGroupSubgroupText(athlete.text(Base::SxgroupAbbr), athlete.text(Base::SxsubgroupAbbr), false);
        sort = padded(desc(Base::SxgroupAbbr, 2), 30) + padded(desc(Base::SxsubgroupAbbr, 3), 30);
        break;
    default: break;
    }
    // An unknown code shows as nothing rather than as an empty heading.
    if (name.isEmpty())
        name = QStringLiteral(" ");
    row.set(groupName, name);
    // Raised to upper case so that names differing in case alone sort together.
    row.set(groupSort, db::upperCase(sort));
}

// The columns of every athlete row, named once.
struct AthleteColumns
{
    RathInfoColumn inactive{QStringLiteral("INACTIVE")}, groupCodes{QStringLiteral("GROUPCODES")},
        classYear{QStringLiteral("CLASS")}, citizen{QStringLiteral("CITIZEN")}, athlete{QStringLiteral("ATHLETE")},
        name{QStringLiteral("NAME")}, last{QStringLiteral("LAST")}, first{QStringLiteral("FIRST")},
        pref{QStringLiteral("PREF")}, initial{QStringLiteral("INITIAL")}, middleName{QStringLiteral("middle_name")},
        email{QStringLiteral("ath_email")}, phone{QStringLiteral("ath_phone")}, age{QStringLiteral("AGE")},
        sex{QStringLiteral("SEX")}, birth{QStringLiteral("BIRTH")}, idNo{QStringLiteral("ID_NO")},
        facility{QStringLiteral("athfacility_abbr")}, beginDate{QStringLiteral("athbegin_date")},
        team1{QStringLiteral("TEAM1")}, teamName{QStringLiteral("TNAME")}, lsc{QStringLiteral("LSC")},
        team2{QStringLiteral("TEAM2")}, team3{QStringLiteral("TEAM3")};
};

// Writes the columns that do not depend on the kind of report. value() passes a field on in its
// own type, text() makes a string of it first. The group_name and group_sort written here are
// replaced later when the report goes by age groups.
void writeAthleteColumns(RathInfoRow &row, const RowView &athlete, const AthleteReportRequest &request, int age)
{
    static const AthleteColumns c;
    row.set(c.inactive, athlete.value(Base::IsInactive));
    row.set(c.groupCodes,
            gSlashJoin(athlete.text(Base::GroupAbbr).trimmed(), athlete.text(Base::SubgroupAbbr).trimmed()));
    writeGrouping(row, athlete, request.groupBy);
    row.set(c.classYear, athlete.text(Base::ClassYear));
    row.set(c.citizen, athlete.text(Base::CitizenOf));
    row.set(c.athlete, athlete.value(Base::AthNo));
    // A last name, first name and middle name of full width make one more
    // character than the column holds: the name is cut to the column.
    row.set(c.name,
            gAthleteName(athlete.text(Base::LastName).trimmed(), athlete.text(Base::FirstName).trimmed(),
                         athlete.text(Base::Initial).trimmed(), athlete.text(Base::PrefName).trimmed(),
                         request.noPrefName, athlete.text(Base::MiddleName).trimmed(), request.forRegistration)
                .left(kNameWidth));
    row.set(c.last, athlete.value(Base::LastName));
    row.set(c.first, athlete.value(Base::FirstName));
    row.set(c.pref, athlete.value(Base::PrefName));
    row.set(c.initial, athlete.value(Base::Initial));
    row.set(c.middleName, athlete.value(Base::MiddleName));
    row.set(c.email, athlete.text(Base::AthEmail));
    row.set(c.phone, athlete.text(Base::AthPhone));
    row.set(c.age, age);
    row.set(c.sex, athlete.value(Base::AthSex));
    row.set(c.birth, athlete.value(Base::BirthDate));
    row.set(c.idNo, athlete.text(Base::RegId));
    row.set(c.facility, athlete.value(Base::FacilityAbbr));
    row.set(c.beginDate, athlete.value(Base::BeginDate));
    row.set(c.team1, gTeamAbbr);
    row.set(c.teamName, gTeamName);
    row.set(c.lsc, gDefaultLSC);
    row.set(c.team2, QString(""));
    row.set(c.team3, QString(""));
}

// The order is fixed: the address block first, then MAILTO again for reports addressed to the
// athlete, and the exclusions last, so that they act on the finished contact columns.
void writeAccountColumns(RathInfoRow &row, const RowView &athlete, const RowView &account,
                         const AthleteReportRequest &request)
{
    const FieldText field = [&account](const char *name) { return account.text(name); };
    // The secondary address counts just when the report goes to the athlete; otherwise the primary
    // one is used whatever the flag says.
    const bool toSecondary = request.forAthlete && athlete.value("use_secondary").toBool();
    if (toSecondary) {
        row.set(QStringLiteral("ADDR"), field("sec_address1"));
        row.set(QStringLiteral("SECADDR"), field("sec_address2"));
        row.set(QStringLiteral("CNTRY"), field("sec_country"));
        row.set(QStringLiteral("CITYSTZIP"),
                gCityStateZip(field("sec_city").trimmed(), field("sec_state").trimmed(), field("sec_zip").trimmed()));
    } else {
        // Set in this branch alone: the secondary address occurs only with forAthlete, and then
        // MAILTO is written further down from the athlete's name.
        row.set(QStringLiteral("MAILTO"), PrimaryMailTo(field).left(kMailToWidth));
        row.set(QStringLiteral("ADDR"), field("primary_address1"));
        row.set(QStringLiteral("SECADDR"), field("primary_address2"));
        row.set(QStringLiteral("CNTRY"), field("primary_country"));
        row.set(QStringLiteral("CITYSTZIP"),
                gCityStateZip(field("primary_city").trimmed(), field("primary_state").trimmed(),
                              field("primary_zip").trimmed()));
    }
    WriteContactPhonesAndSecondBlock(row, field);
    if (request.forAthlete) {
        const QString pref = athlete.text("pref_name").trimmed();
        // With gUseAthPrefName on, a preferred name "Bob" replaces the first name "Robert"; with
        // it off, or with no preferred name, the first name stands.
        const QString given = !pref.isEmpty() && gUseAthPrefName ? pref : athlete.text("first_name").trimmed();
        // A first name and a last name of full width make one character more
        // than the mail-to column holds: the line is cut to the column.
        row.set(QStringLiteral("MAILTO"),
                gApplyNameCase(given + QLatin1Char(' ') + athlete.text("last_name").trimmed()).left(kMailToWidth));
    }
    for (const char *name : {"primary_lastname", "primary_lastname2", "primary_firstname1", "primary_firstname2",
                             "sec_lastname", "sec_firstname1", "sec_firstname2"})
        row.set(QLatin1String(name), field(name));
    row.set(QStringLiteral("famfacility_abbr"), account.value("facility_abbr"));
    row.set(QStringLiteral("familyis_inactive"), account.value("is_inactive"));
    for (const char *name : {"entryfee_escrow", "closeout_date", "invoice_date", "reference_no"})
        row.set(QLatin1String(name), account.value(name));
    const QVariant acctNo = account.value("acct_no");
    // A Null number stays Null; toString alone would turn it into an empty text. This also
    // replaces an acct_no set earlier along with the balance.
    row.set(QStringLiteral("acct_no"), acctNo.isNull() ? QVariant() : QVariant(acctNo.toString()));
    ApplyContactExclusions(row, request.exclude);
}

// These fields are in the query just when forMedical is set; without it text() would give blanks
// here.
void writeMedicalColumns(RathInfoRow &row, const RowView &athlete)
{
    row.set(QStringLiteral("MEDCONDITION"), athlete.text("MedCondition"));
    row.set(QStringLiteral("MEDICATION"), athlete.text("Medication"));
    row.set(QStringLiteral("DOCTORNAME"), athlete.text("DoctorName"));
    row.set(QStringLiteral("DOCTORPHONE"), athlete.text("DoctorPhone"));
    row.set(QStringLiteral("EMERCONTACT"), athlete.text("EmerContact"));
    row.set(QStringLiteral("EMERPHONE"), athlete.text("EmerPhone"));
}

void writeCustomColumns(RathInfoRow &row, const RowView &athlete)
{
    static const char *const prompts[3] = {"CusPrompt1", "CusPrompt2", "CusPrompt3"};
    static const char *const values[3] = {"CusValue1", "CusValue2", "CusValue3"};
    for (int i = 0; i < 3; ++i) {
        const QString prompt = athlete.text(prompts[i]);
        row.set(QString::fromLatin1(prompts[i]).toUpper(), prompt);
        // The value is taken from the athlete just when its prompt has text, so none prints
        // without a heading.
        row.set(QString::fromLatin1(values[i]).toUpper(),
                prompt.trimmed().isEmpty() ? QString("") : athlete.text(values[i]));
    }
}

// Must run after the athlete and account columns: ADDR is read back from the row, and LAST, FIRST,
// INITIAL and PREF replace the values written there as stored.
void writeRegistrationColumns(RathInfoRow &row, const RowView &athlete, const RowView &account)
{
    row.set(QStringLiteral("ADDR"), db::upperCase(row.value(QStringLiteral("ADDR")).toString()));
    row.set(QStringLiteral("LAST"), db::upperCase(athlete.text("last_name")));
    row.set(QStringLiteral("FIRST"), db::upperCase(athlete.text("first_name")));
    row.set(QStringLiteral("INITIAL"), db::upperCase(athlete.text("initial")));
    row.set(QStringLiteral("PREF"), db::upperCase(athlete.text("pref_name")));
    row.set(QStringLiteral("CITY"), db::upperCase(account.text("primary_city")));
    row.set(QStringLiteral("STATE"), db::upperCase(account.text("primary_state")));
    row.set(QStringLiteral("ZIP"), db::upperCase(account.text("primary_zip")));
    row.set(QStringLiteral("Seasonal"), athlete.value("seasonal_code"));
    const QVariant finaFed = athlete.value("is_FinaFed");
    row.set(QStringLiteral("FinaFed"), finaFed);
    // True just when both flags are set, so a competed mark on an athlete without is_FinaFed does
    // not print.
    row.set(QStringLiteral("FINACompeted"), finaFed.toBool() && athlete.value("FINACompeted").toBool());
    row.set(QStringLiteral("RegDate"), athlete.value("reg_date"));
    if (finaFed.toBool())
        row.set(QStringLiteral("FinaFedCntry"), athlete.text("FinaFedCntry"));
    row.set(QStringLiteral("NRCD"), athlete.value("NRCDX_status"));
    row.set(QStringLiteral("dual"), athlete.value("dual_citizen"));
    row.set(QStringLiteral("USSDonation"), athlete.value("USSDonation"));
    row.set(QStringLiteral("RegEMail"), athlete.value("RegEMail"));
    row.set(QStringLiteral("USSNewsLetter"), athlete.value("USSNewsLetter"));
    row.set(QStringLiteral("Ethnic"), ethnicity::TextOfChoice(int(athlete.value("ethnic_choice").toLongLong())));
    row.set(QStringLiteral("BLIND"), athlete.value("is_blind"));
    row.set(QStringLiteral("DEAF"), athlete.value("is_deaf"));
    row.set(QStringLiteral("PHYSICAL"), athlete.value("has_physicaldisab"));
    row.set(QStringLiteral("COGNITIVE"), athlete.value("is_cognitive"));
    // Null and text that is no number convert to 0, so 0 stands for no year and is not printed as
    // a digit.
    const qint64 grad = athlete.value("HSGrad_Year").toLongLong();
    row.set(QStringLiteral("HSGrad_Year"), grad == 0 ? QString("") : QString::number(grad));
}

// The athlete fields a build reads: those of every row, and those of the
// account, registration, medical and custom columns when they are asked for.
QString athleteColumns(const AthleteReportRequest &request)
{
    QStringList fields;
    // These go first and in their own order, because RowView reads them by place; optional fields
    // may just follow them.
    for (const char *field : kBaseFields)
        fields.append(QLatin1String(field));
    if (request.forCustom)
        fields += {"CusValue1", "CusValue2", "CusValue3"};
    if (request.forMedical)
        fields += {"MedCondition", "Medication", "DoctorName", "DoctorPhone", "EmerContact", "EmerPhone"};
    if (request.forRegistration)
        fields +=
            {"seasonal_code", "is_FinaFed",        "FINACompeted", "reg_date",      "FinaFedCntry",  "NRCDX_status",
             "dual_citizen",  "USSDonation",       "RegEMail",     "USSNewsLetter", "ethnic_choice", "is_blind",
             "is_deaf",       "has_physicaldisab", "is_cognitive", "HSGrad_Year"};
    return fields.join(QStringLiteral(", "));
}

// One trip through the athletes with its age range. The limits are inclusive and tested in age
// mode 2 only; there the default of 0 to 109 serves when no age groups are stored.
struct AgePass
{
    int low = 0;
    int high = 109;
    QString label;
    QString key;
};

} // namespace

// Puts the high age first, both as three digits, so that text order is age order: 11 to 12 gives
// "012011", and 0 to 8 gives "008000", which sorts before it. Ages over 999 would lose their
// leading digits.
QString AgeGroupKey(int low, int high)
{
    return (QStringLiteral("000") + QString::number(high)).right(3)
        + (QStringLiteral("000") + QString::number(low)).right(3);
}

// NotMade means a failed read or an abandoned build, NoneSelected that no row was written, Written
// that at least one was. A failed read() ends the build at once; a failed step that fills or adds
// a row ends it just when the guard is abandoned.
RowsBuilt GetAthletesForReports(db::Database &club, db::Database &work, const ReportFilter &filter,
                                const AthleteReportRequest &request)
{
    ErrorGuard guard(QStringLiteral("basReport.GetAthletesForReports"));
    // A read of the club that did not land ends the build: the rows would
    // lack what it read, and every later read would ask again.
    const auto read = [&guard](const std::function<void()> &statement) {
        return guard.step(statement) == ErrorGuard::Outcome::Done;
    };
    std::unique_ptr<RathInfoWriter> writer;
    guard.step([&] { writer = std::make_unique<RathInfoWriter>(work); });
    if (guard.abandoned() || !writer)
        return RowsBuilt::NotMade;

    db::ResultSet athletes;
    if (!read([&] {
            const SqlFilter where = gAthleteFilterWhere(filter, request.athleteNo, request.forRegistration, false);
            // The filter's values travel as parameters beside the SQL. orderBy is appended as it
            // stands, so it must bring its own keywords; it also sets the order of the rows within
            // a pass.
            athletes = club.select(QStringLiteral("select ") + athleteColumns(request)
                                       + QStringLiteral(" from athletezt") + where.sql + request.orderBy,
                                   where.params);
        }))
        return RowsBuilt::NotMade;
    if (athletes.isEmpty())
        return RowsBuilt::NoneSelected;
    const ColumnIndex athleteIndex(athletes);

    if (request.forCustom) {
        // The first athlete's prompts speak for the whole report: when all three are blank there
        // is no custom column to print.
        const RowView first(athletes, athleteIndex, 0);
        if ((first.text("CusPrompt1") + first.text("CusPrompt2") + first.text("CusPrompt3")).trimmed().isEmpty())
            return RowsBuilt::NoneSelected;
    }

    // The accounts, found by family_no.
    db::ResultSet accounts;
    QHash<qint64, int> accountRow;
    std::unique_ptr<db::TableCursor> family;
    if (request.forBalance && !read([&] {
            family = std::make_unique<db::TableCursor>(club, QStringLiteral("Family"), QStringLiteral("familyno"));
        }))
        return RowsBuilt::NotMade;
    if (request.includeAccount) {
        if (!read([&] { accounts = club.select(QStringLiteral("select * from family")); }))
            return RowsBuilt::NotMade;
        const int key = accounts.columnIndex(QStringLiteral("family_no"));
        // The table is read once and mapped, which spares a query per athlete. Of two accounts
        // with one family_no the later row would be found.
        for (int i = 0; i < accounts.size(); ++i)
            accountRow.insert(accounts.rows.at(i).at(key).toLongLong(), i);
    }
    const ColumnIndex accountIndex(accounts);

    QList<AgePass> passes{AgePass{}};
    if (request.ageMode == 2) {
        const bool groupsRead = read([&] {
            const db::ResultSet groups =
                club.select(QStringLiteral("SELECT low_age, high_age FROM \"AGEGROUPS\" ORDER BY high_age, low_age"));
            // With no stored groups the default pass stays, so athletes still appear, as one group
            // from 0 to 109.
            if (!groups.isEmpty())
                passes.clear();
            for (const QVariantList &g : groups.rows)
                passes.append({int(Val(g.at(0).toString())), int(Val(g.at(1).toString())), {}, {}});
        });
        if (!groupsRead)
            return RowsBuilt::NotMade;
    }
    for (AgePass &pass : passes) {
        pass.key = AgeGroupKey(pass.low, pass.high);
        pass.label = request.ageGroupLabel ? request.ageGroupLabel(pass.low, pass.high) : QString();
    }

    // Age mode 0 takes today; other modes take the filter's date, or gAsOfDate when that one is
    // not valid.
    const QDate ageDate =
        request.ageMode == 0 ? QDate::currentDate() : (filter.asOf.isValid() ? filter.asOf : gAsOfDate);
    // Ranges may overlap: with groups 0 to 10 and 9 to 10, an athlete aged 10 gets a row in both.
    for (const AgePass &pass : passes) {
        for (int i = 0; i < athletes.size(); ++i) {
            const RowView athlete(athletes, athleteIndex, i);
            const int age = AgeOnDate(DateFromValue(athlete.value(Base::BirthDate)), ageDate);
            if (request.ageMode == 2 && (age < pass.low || age > pass.high))
                continue;
            RathInfoRow row;
            if (request.forBalance && family) {
                // The step below is a lambda and cannot continue the loop itself, so it leaves its
                // verdict in this flag.
                bool drop = false;
                const bool balanceRead = read([&] {
                    const qint32 familyNo = qint32(athlete.value(Base::FamilyNo).toLongLong());
                    Money first, second;
                    gSplitBalanceByPayee(*family, familyNo, first, second);
                    // The number is compared as well, so that a cursor standing on another family
                    // does not lend its account number and balance to this athlete.
                    if (!family->hasRow() || family->int64(QStringLiteral("family_no")) != familyNo)
                        return; // no account: kept without the threshold, no number and no balance
                    const Money balance = first + second;
                    // The balance has to exceed the minimum: with 50.00 asked, 50.00 is dropped
                    // and 50.01 kept.
                    if (request.minBalance && !(balance > *request.minBalance)) {
                        drop = true;
                        return;
                    }
                    row.set(QStringLiteral("acct_no"), family->text(QStringLiteral("acct_no")));
                    row.set(QStringLiteral("bal_due"), QVariant::fromValue(balance));
                });
                if (!balanceRead)
                    return RowsBuilt::NotMade;
                if (drop)
                    continue;
            }
            guard.step([&] { writeAthleteColumns(row, athlete, request, age); });
            if (request.ageMode == 2) {
                row.set(QStringLiteral("group_name"), pass.label);
                row.set(QStringLiteral("group_sort"), pass.key);
            }
            if (request.includeAccount) {
                const auto found = accountRow.constFind(athlete.value(Base::FamilyNo).toLongLong());
                // Without an account the row still goes out, but with no account, registration,
                // medical or custom columns.
                if (found != accountRow.cend()) {
                    const RowView account(accounts, accountIndex, *found);
                    if (request.forRegistration) {
                        row.set(QStringLiteral("dual"), athlete.value("dual_citizen"));
                        const QString status = athlete.text("NRCDX_status");
                        // A single requested athlete is taken whatever the status. The empty test
                        // is needed because contains() finds an empty text in any string; with
                        // letters "AB", a status "A" passes while "C" and "a" do not.
                        if (request.athleteNo == 0
                            && (status.isEmpty() || !request.statusLetters.contains(status, Qt::CaseSensitive)))
                            continue;
                    }
                    guard.step([&] { writeAccountColumns(row, athlete, account, request); });
                    if (request.forRegistration)
                        writeRegistrationColumns(row, athlete, account);
                    if (request.forMedical)
                        writeMedicalColumns(row, athlete);
                    if (request.forCustom)
                        writeCustomColumns(row, athlete);
                }
            }
            guard.step([&] { writer->add(row); });
            if (guard.abandoned())
                break;
        }
        // The inner break leaves just the athlete loop, so the remaining passes are stopped here.
        if (guard.abandoned())
            break;
    }
    // Counts the rows that reached the writer, so athletes skipped for age, balance or status do
    // not make a report. An abandoned build still gives NotMade, even if rows had been added.
    const bool any = writer->rowsAdded() > 0;
    guard.step([&] { writer->finish(); });
    if (guard.abandoned())
        return RowsBuilt::NotMade;
    return any ? RowsBuilt::Written : RowsBuilt::NoneSelected;
}

} // namespace zt::reports
