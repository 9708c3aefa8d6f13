#include "reports/athlete_rows/athlete_rows.h"

#include "core/club_options.h"
#include "core/database_settings.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/ethnicity_codes.h"
#include "core/lookups.h"
#include "invoices/statement/report_texts.h"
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
    explicit ColumnIndex(const db::ResultSet &set)
    {
        for (int i = 0; i < set.columns.size(); ++i)
            m_byName.insert(set.columns.at(i).toLower(), i);
    }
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

class RowView
{
public:
    RowView(const db::ResultSet &set, const ColumnIndex &index, int row) : m_set(set), m_index(index), m_row(row) { }
    QVariant value(const char *field) const
    {
        const int column = m_index(field);
        return column < 0 ? QVariant() : m_set.rows.at(m_row).at(column);
    }
    QString text(const char *field) const { return value(field).toString(); }

private:
    const db::ResultSet &m_set;
    const ColumnIndex &m_index;
    int m_row;
};

QString padded(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// group_name and group_sort for the chosen grouping.
void writeGrouping(RathInfoRow &row, const RowView &athlete, int groupBy)
{
    QString name = QStringLiteral(" ");
    QString sort = QStringLiteral(" ");
    const auto desc = [&](const char *field, int type) { return GetGroupDesc(athlete.text(field), type); };
    switch (groupBy) {
    case 1:
        name = desc("group_abbr", 0);
        sort = padded(name, 30);
        break;
    case 2:
        name = GetGroupSubgroupText(athlete.text("group_abbr"), athlete.text("subgroup_abbr"), true);
        sort = padded(desc("group_abbr", 0), 30) + padded(desc("subgroup_abbr", 1), 30);
        break;
    case 3:
        name = desc("sxgroup_abbr", 2);
        sort = padded(name, 30);
        break;
    case 4:
        name = GetGroupSubgroupText(athlete.text("sxgroup_abbr"), athlete.text("sxsubgroup_abbr"), false);
        sort = padded(desc("sxgroup_abbr", 2), 30) + padded(desc("sxsubgroup_abbr", 3), 30);
        break;
    default: break;
    }
    // An unknown code shows as nothing rather than as an empty heading.
    if (name.isEmpty())
        name = QStringLiteral(" ");
    row.set(QStringLiteral("group_name"), name);
    row.set(QStringLiteral("group_sort"), sort.toUpper());
}

void writeAthleteColumns(RathInfoRow &row, const RowView &athlete, const AthleteReportRequest &request, int age)
{
    row.set(QStringLiteral("INACTIVE"), athlete.value("is_inactive"));
    row.set(QStringLiteral("GROUPCODES"),
            gSlashJoin(athlete.text("group_abbr").trimmed(), athlete.text("subgroup_abbr").trimmed()));
    writeGrouping(row, athlete, request.groupBy);
    row.set(QStringLiteral("CLASS"), athlete.text("class_year"));
    row.set(QStringLiteral("CITIZEN"), athlete.text("citizen_of"));
    row.set(QStringLiteral("ATHLETE"), athlete.value("ath_no"));
    // A last name, first name and middle name of full width make one more
    // character than the column holds: the name is cut to the column.
    row.set(QStringLiteral("NAME"),
            gAthleteName(athlete.text("last_name").trimmed(), athlete.text("first_name").trimmed(),
                         athlete.text("initial").trimmed(), athlete.text("pref_name").trimmed(), request.noPrefName,
                         athlete.text("middle_name").trimmed(), request.forRegistration)
                .left(kNameWidth));
    row.set(QStringLiteral("LAST"), athlete.value("last_name"));
    row.set(QStringLiteral("FIRST"), athlete.value("first_name"));
    row.set(QStringLiteral("PREF"), athlete.value("pref_name"));
    row.set(QStringLiteral("INITIAL"), athlete.value("initial"));
    row.set(QStringLiteral("middle_name"), athlete.value("middle_name"));
    row.set(QStringLiteral("ath_email"), athlete.text("ath_email"));
    row.set(QStringLiteral("ath_phone"), athlete.text("ath_phone"));
    row.set(QStringLiteral("AGE"), age);
    row.set(QStringLiteral("SEX"), athlete.value("ath_sex"));
    row.set(QStringLiteral("BIRTH"), athlete.value("birth_date"));
    row.set(QStringLiteral("ID_NO"), athlete.text("reg_id"));
    row.set(QStringLiteral("athfacility_abbr"), athlete.value("facility_abbr"));
    row.set(QStringLiteral("athbegin_date"), athlete.value("begin_date"));
    row.set(QStringLiteral("TEAM1"), gTeamAbbr);
    row.set(QStringLiteral("TNAME"), gTeamName);
    row.set(QStringLiteral("LSC"), gDefaultLSC);
    row.set(QStringLiteral("TEAM2"), QString(""));
    row.set(QStringLiteral("TEAM3"), QString(""));
}

void writeAccountColumns(RathInfoRow &row, const RowView &athlete, const RowView &account,
                         const AthleteReportRequest &request)
{
    const FieldText field = [&account](const char *name) { return account.text(name); };
    const bool toSecondary = request.forAthlete && athlete.value("use_secondary").toBool();
    if (toSecondary) {
        row.set(QStringLiteral("ADDR"), field("sec_address1"));
        row.set(QStringLiteral("SECADDR"), field("sec_address2"));
        row.set(QStringLiteral("CNTRY"), field("sec_country"));
        row.set(QStringLiteral("CITYSTZIP"),
                gCityStateZip(field("sec_city").trimmed(), field("sec_state").trimmed(), field("sec_zip").trimmed()));
    } else {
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
    row.set(QStringLiteral("acct_no"), acctNo.isNull() ? QVariant() : QVariant(acctNo.toString()));
    ApplyContactExclusions(row, request.exclude);
}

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
        row.set(QString::fromLatin1(values[i]).toUpper(),
                prompt.trimmed().isEmpty() ? QString("") : athlete.text(values[i]));
    }
}

void writeRegistrationColumns(RathInfoRow &row, const RowView &athlete, const RowView &account)
{
    row.set(QStringLiteral("ADDR"), row.value(QStringLiteral("ADDR")).toString().toUpper());
    row.set(QStringLiteral("LAST"), athlete.text("last_name").toUpper());
    row.set(QStringLiteral("FIRST"), athlete.text("first_name").toUpper());
    row.set(QStringLiteral("INITIAL"), athlete.text("initial").toUpper());
    row.set(QStringLiteral("PREF"), athlete.text("pref_name").toUpper());
    row.set(QStringLiteral("CITY"), account.text("primary_city").toUpper());
    row.set(QStringLiteral("STATE"), account.text("primary_state").toUpper());
    row.set(QStringLiteral("ZIP"), account.text("primary_zip").toUpper());
    row.set(QStringLiteral("Seasonal"), athlete.value("seasonal_code"));
    const QVariant finaFed = athlete.value("is_FinaFed");
    row.set(QStringLiteral("FinaFed"), finaFed);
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
    const qint64 grad = athlete.value("HSGrad_Year").toLongLong();
    row.set(QStringLiteral("HSGrad_Year"), grad == 0 ? QString("") : QString::number(grad));
}

// The athlete fields a build reads: those of every row, and those of the
// account, registration, medical and custom columns when they are asked for.
QString athleteColumns(const AthleteReportRequest &request)
{
    QStringList fields = {"ath_no",       "family_no",       "is_inactive", "group_abbr",  "subgroup_abbr",
                          "sxgroup_abbr", "sxsubgroup_abbr", "class_year",  "citizen_of",  "last_name",
                          "first_name",   "initial",         "pref_name",   "middle_name", "ath_email",
                          "ath_phone",    "ath_sex",         "birth_date",  "reg_id",      "facility_abbr",
                          "begin_date",   "use_secondary",   "CusPrompt1",  "CusPrompt2",  "CusPrompt3"};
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

struct AgePass
{
    int low = 0;
    int high = 109;
    QString label;
    QString key;
};

} // namespace

QString AgeGroupKey(int low, int high)
{
    return (QStringLiteral("000") + QString::number(high)).right(3)
        + (QStringLiteral("000") + QString::number(low)).right(3);
}

bool GetAthletesForReports(db::Database &club, db::Database &work, const ReportFilter &filter,
                           const AthleteReportRequest &request)
{
    ErrorGuard guard(QStringLiteral("basReport.GetAthletesForReports"));
    std::unique_ptr<RathInfoWriter> writer;
    guard.step([&] { writer = std::make_unique<RathInfoWriter>(work); });
    if (guard.abandoned() || !writer)
        return false;

    db::ResultSet athletes;
    guard.step([&] {
        const SqlFilter where = gAthleteFilterWhere(filter, request.athleteNo, request.forRegistration, false);
        athletes = club.select(QStringLiteral("select ") + athleteColumns(request) + QStringLiteral(" from athletezt")
                                   + where.sql + request.orderBy,
                               where.params);
    });
    if (guard.abandoned() || athletes.isEmpty())
        return false;
    const ColumnIndex athleteIndex(athletes);

    if (request.forCustom) {
        const RowView first(athletes, athleteIndex, 0);
        if ((first.text("CusPrompt1") + first.text("CusPrompt2") + first.text("CusPrompt3")).trimmed().isEmpty())
            return false;
    }

    // The accounts, found by family_no.
    db::ResultSet accounts;
    QHash<qint64, int> accountRow;
    std::unique_ptr<db::TableCursor> family;
    if (request.forBalance) {
        guard.step([&] {
            family = std::make_unique<db::TableCursor>(club, QStringLiteral("Family"), QStringLiteral("familyno"));
        });
        if (guard.abandoned())
            return false;
    }
    if (request.includeAccount) {
        guard.step([&] { accounts = club.select(QStringLiteral("select * from family")); });
        if (guard.abandoned())
            return false;
        const int key = accounts.columnIndex(QStringLiteral("family_no"));
        for (int i = 0; i < accounts.size(); ++i)
            accountRow.insert(accounts.rows.at(i).at(key).toLongLong(), i);
    }
    const ColumnIndex accountIndex(accounts);

    QList<AgePass> passes{AgePass{}};
    if (request.ageMode == 2) {
        guard.step([&] {
            const db::ResultSet groups =
                club.select(QStringLiteral("SELECT low_age, high_age FROM \"AGEGROUPS\" ORDER BY high_age, low_age"));
            if (!groups.isEmpty())
                passes.clear();
            for (const QVariantList &g : groups.rows)
                passes.append({int(Val(g.at(0).toString())), int(Val(g.at(1).toString())), {}, {}});
        });
        if (guard.abandoned())
            return false;
    }
    for (AgePass &pass : passes) {
        pass.key = AgeGroupKey(pass.low, pass.high);
        pass.label = request.ageGroupLabel ? request.ageGroupLabel(pass.low, pass.high) : QString();
    }

    const QVariant ageDate = request.ageMode == 0 ? QVariant(QDate::currentDate())
                                                  : QVariant(filter.asOf.isValid() ? filter.asOf : gAsOfDate);
    for (const AgePass &pass : passes) {
        for (int i = 0; i < athletes.size(); ++i) {
            const RowView athlete(athletes, athleteIndex, i);
            const int age = AgeOnDate(athlete.value("birth_date"), ageDate);
            if (request.ageMode == 2 && (age < pass.low || age > pass.high))
                continue;
            RathInfoRow row;
            if (request.forBalance && family) {
                bool drop = false;
                guard.step([&] {
                    const qint32 familyNo = qint32(athlete.value("family_no").toLongLong());
                    Money first, second;
                    gSplitBalanceByPayee(*family, familyNo, first, second);
                    if (!family->hasRow() || family->int64(QStringLiteral("family_no")) != familyNo)
                        return; // no account: kept without the threshold, no number and no balance
                    const Money balance = first + second;
                    if (!(balance > request.minBalance)) {
                        drop = true;
                        return;
                    }
                    row.set(QStringLiteral("acct_no"), family->text(QStringLiteral("acct_no")));
                    row.set(QStringLiteral("bal_due"), QVariant::fromValue(balance));
                });
                if (drop)
                    continue;
            }
            guard.step([&] { writeAthleteColumns(row, athlete, request, age); });
            if (request.ageMode == 2) {
                row.set(QStringLiteral("group_name"), pass.label);
                row.set(QStringLiteral("group_sort"), pass.key);
            }
            if (request.includeAccount) {
                const auto found = accountRow.constFind(athlete.value("family_no").toLongLong());
                if (found != accountRow.cend()) {
                    const RowView account(accounts, accountIndex, *found);
                    if (request.forRegistration) {
                        row.set(QStringLiteral("dual"), athlete.value("dual_citizen"));
                        const QString status = athlete.text("NRCDX_status");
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
        if (guard.abandoned())
            break;
    }
    const bool any = writer->rowsAdded() > 0;
    guard.step([&] { writer->finish(); });
    return any && !guard.abandoned();
}

} // namespace zt::reports
