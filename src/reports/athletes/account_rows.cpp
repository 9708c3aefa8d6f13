/*
 * Writes one RATHINFO row for each account the filter selects, in order of last and first name.
 * The accounts are read in one query; each record is then turned into a row, given its athletes'
 * names from a second query when asked, and handed to the writer. The steps run under one
 * ErrorGuard, whose state decides whether the loop goes on and whether the result counts as made.
 * The athlete conditions of the filter only choose the names listed: an account with no matching
 * athlete still gets its row.
 */
#include "reports/athletes/account_rows.h"

#include "core/club_options.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/name_text.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "reports/athlete_rows/contact_columns.h"
#include "reports/athlete_rows/report_text.h"

#include <QHash>

namespace zt::reports {

namespace {

constexpr int kListWidth = 90;

// Turns the global first-name-first preference on for its lifetime and puts the earlier value back
// on every way out, early returns and exceptions included. gAthleteName reads that global, so the
// athlete lines come out as "Anna M Smith".
class ScopedShowFirstFirst
{
public:
    ScopedShowFirstFirst() : m_kept(gShowFirstFirst) { gShowFirstFirst = true; }
    ~ScopedShowFirstFirst() { gShowFirstFirst = m_kept; }

private:
    bool m_kept;
};

bool oneFamilyName(const QString &last, const QString &last2)
{
    // A missing second last name counts as the same family, and so do "Smith" and "SMITH ", since
    // case and outer blanks are ignored.
    return last2.trimmed().isEmpty() || db::sameApartFromCase(last2.trimmed(), last.trimmed());
}

QString accountName(const FieldText &field, bool forMailingLabels)
{
    const QString f1 = field("primary_firstname1"), f2 = field("primary_firstname2");
    const QString last = field("primary_lastname"), last2 = field("primary_lastname2");
    // Labels put the last name in front whether or not the couple shares it; the other reports do
    // so only when the two last names differ.
    if (forMailingLabels) {
        return gApplyNameCase(last) + QStringLiteral(", ")
            + JoinCoupleNames(gApplyNameCase(f1), gApplyNameCase(f2), ProperCaseName(last), ProperCaseName(last2));
    }
    if (oneFamilyName(last, last2))
        return JoinFirstNames(gApplyNameCase(f1), gApplyNameCase(f2)) + QLatin1Char(' ') + gApplyNameCase(last);
    return ProperCaseName(last) + QStringLiteral(", ")
        + JoinCoupleNames(ProperCaseName(f1), ProperCaseName(f2), ProperCaseName(last), ProperCaseName(last2));
}

// The lines naming an account's athletes, earliest birth date first.
QStringList athleteLines(db::Database &club, const ReportFilter &filter, qint32 familyNo)
{
    // With byAccount set, the number is matched against family_no instead of Ath_no. It must be
    // above 0: otherwise the clause would take the athletes of every account. The group, age,
    // status and sex conditions still apply.
    const SqlFilter where = gAthleteFilterWhere(filter, familyNo, false, true);
    db::Statement query(club,
                        QStringLiteral("select last_name, first_name, initial, pref_name, group_abbr, "
                                       "subgroup_abbr from athletezt")
                            + where.sql + QStringLiteral(" Order by birth_date"));
    query.bindAll(where.params);
    QStringList lines;
    while (query.next()) {
        // The middle name argument is a mere filler, since useMiddle is false and the initial is
        // used.
        const QString name = gAthleteName(gApplyNameCase(query.text(0)).trimmed(),
                                          gApplyNameCase(query.text(1)).trimmed(), query.text(2).trimmed(),
                                          query.text(3).trimmed(), !gUseAthPrefName, QStringLiteral(" "), false);
        lines.append(name + QLatin1Char(' ') + GetGroupSubgroupText(query.text(4), query.text(5), true));
    }
    return lines;
}

void writeAccountRow(RathInfoRow &row, const FieldText &field, const db::ResultSet &set, int r,
                     const QHash<QString, int> &index, const AccountReportRequest &request)
{
    // Gives the value with its database type, for flags, dates and amounts, where field gives
    // text. A column the query did not return yields an invalid QVariant instead of an error.
    const auto stored = [&](const char *name) {
        const auto it = index.constFind(QString::fromLatin1(name).toLower());
        return it == index.cend() ? QVariant() : set.rows.at(r).at(*it);
    };
    row.set(QStringLiteral("INACTIVE"), stored("is_inactive"));
    row.set(QStringLiteral("NAME"), accountName(field, request.forMailingLabels).left(62));
    // The secondary contact replaces the primary one only on mailing labels and only when the
    // account asks for it. The choice covers the mailing name and the whole address together, so
    // the two cannot come from different contacts.
    const bool secondary = request.forMailingLabels && stored("use_secondaryforbilling").toBool();
    const char *prefix = secondary ? "sec_" : "primary_";
    // Joins prefix and suffix, as in "sec_" and "address1" for sec_address1. The joined name lives
    // only until the call ends, so field must not keep the pointer.
    const auto contact = [&](const char *suffix) { return field((QByteArray(prefix) + suffix).constData()); };
    row.set(QStringLiteral("MAILTO"), secondary ? SecondaryMailTo(field) : PrimaryMailTo(field));
    row.set(QStringLiteral("ADDR"), contact("address1"));
    row.set(QStringLiteral("SECADDR"), contact("address2"));
    row.set(QStringLiteral("CITYSTZIP"),
            gCityStateZip(contact("city").trimmed(), contact("state").trimmed(), contact("zip").trimmed()));
    row.set(QStringLiteral("CNTRY"), contact("country"));
    WriteContactPhonesAndSecondBlock(row, field);
    for (const char *name : {"primary_lastname", "primary_firstname1", "primary_firstname2", "sec_lastname",
                             "sec_firstname1", "sec_firstname2"})
        row.set(QLatin1String(name), stored(name));
    row.set(QStringLiteral("famfacility_abbr"), stored("facility_abbr"));
    row.set(QStringLiteral("familyis_inactive"), stored("is_inactive"));
    for (const char *name : {"entryfee_escrow", "closeout_date", "invoice_date", "reference_no"})
        row.set(QLatin1String(name), stored(name));
    row.set(QStringLiteral("acct_no"), field("acct_no"));
    // All five lines are set on every row, with or without athletes. Later sets replace them in
    // place, so the column list does not depend on how many athletes an account has.
    for (int n = 1; n <= 5; ++n)
        row.set(QStringLiteral("athlete_list%1").arg(n), QString(""));
    row.set(QStringLiteral("TEAM1"), gTeamAbbr);
    // Comes last because a column set after it would undo an exclusion.
    ApplyContactExclusions(row, request.exclude);
}

} // namespace

RowsBuilt GetAccountsForReports(db::Database &club, db::Database &work, const ReportFilter &filter,
                                const AccountReportRequest &request)
{
    ScopedShowFirstFirst firstFirst;
    ErrorGuard guard(QStringLiteral("frmRptAthletes.GetAccountsForReports"));
    std::unique_ptr<RathInfoWriter> writer;
    // Creating the writer already empties RATHINFO, so the rows of an earlier report are gone even
    // when no account is selected below.
    guard.step([&] { writer = std::make_unique<RathInfoWriter>(work); });
    if (guard.abandoned() || !writer)
        return RowsBuilt::NotMade;
    db::ResultSet accounts;
    // A read of the club that did not land ends the build (one question for
    // the whole build): the report is not made.
    if (guard.step([&] {
            const SqlFilter where = gAccountFilterWhere(filter, true);
            accounts = club.select(QStringLiteral("select * from family") + where.sql
                                       + QStringLiteral(" Order by primary_lastname,primary_firstname1"),
                                   where.params);
        })
        != ErrorGuard::Outcome::Done)
        return RowsBuilt::NotMade;
    if (accounts.isEmpty())
        return RowsBuilt::NoneSelected;
    // Maps lower-case column names to positions once for all rows; both lookups lower the name
    // they are given to match.
    QHash<QString, int> index;
    for (int i = 0; i < accounts.columns.size(); ++i)
        index.insert(accounts.columns.at(i).toLower(), i);

    for (int r = 0; r < accounts.size() && !guard.abandoned(); ++r) {
        const FieldText field = [&](const char *name) {
            const auto it = index.constFind(QString::fromLatin1(name).toLower());
            return it == index.cend() ? QString() : accounts.rows.at(r).at(*it).toString();
        };
        RathInfoRow row;
        // An error here that does not abandon the build leaves the row with the columns set so
        // far, and it is still added below.
        guard.step([&] { writeAccountRow(row, field, accounts, r, index, request); });
        if (request.withAthletes) {
            const ErrorGuard::Outcome listed = guard.step([&] {
                const QStringList lines = athleteLines(club, filter, qint32(field("family_no").toLongLong()));
                // A seventh and later athlete is not listed. If the fifth line has 40 characters
                // and the sixth name 50, the joined line is 93 long and loses its last 3.
                for (int n = 0; n < lines.size() && n < 6; ++n) {
                    if (n < 5) {
                        row.set(QStringLiteral("athlete_list%1").arg(n + 1), lines.at(n).left(kListWidth));
                    } else {
                        // A sixth athlete shares the last line; the line is cut to its column.
                        row.set(QStringLiteral("athlete_list5"),
                                (row.value(QStringLiteral("athlete_list5")).toString() + QStringLiteral(",  ")
                                 + lines.at(n))
                                    .left(kListWidth));
                    }
                }
            });
            // The writer's destructor still commits the accounts added before this point, so
            // callers must go by the result and not by what RATHINFO holds.
            if (listed != ErrorGuard::Outcome::Done)
                return RowsBuilt::NotMade;
        }
        guard.step([&] { writer->add(row); });
    }
    // Counts rows really inserted, not accounts read, so inserts that failed do not make the
    // report count as written.
    const bool any = writer->rowsAdded() > 0;
    guard.step([&] { writer->finish(); });
    if (guard.abandoned())
        return RowsBuilt::NotMade;
    return any ? RowsBuilt::Written : RowsBuilt::NoneSelected;
}

} // namespace zt::reports
