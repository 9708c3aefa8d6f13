/*
 * Builds the display texts and SQL fragments that athlete and account reports share, and copies
 * the club's registration settings into the report database. The text functions read the club's
 * global preferences at each call, so a caller that switches one of them changes the texts made
 * afterwards. The filter functions add each condition's text and its values in the same step,
 * which keeps the parameters in the order of their question marks; callers must bind them in that
 * order. The sort function supplies the ORDER BY that goes behind such a clause.
 */
#include "reports/athlete_rows/report_text.h"

#include "core/club_options.h"
#include "core/lookups.h"
#include "core/name_text.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/transaction.h"

namespace zt::reports {

QString gUpperCaseIfPreferred(const QString &text)
{
    return gAthPunct1 ? db::upperCase(text) : text;
}

QString gSlashJoin(const QString &first, const QString &second)
{
    QString joined = first;
    if (!second.isEmpty())
        joined += QLatin1Char('/') + second;
    return joined;
}

QString gAthleteName(const QString &last, const QString &first, const QString &initial, const QString &preferred,
                     bool suppressPreferred, const QString &middle, bool useMiddle)
{
    // Only an empty preferred name falls back to the first name. One made of blanks would be taken
    // as a name, so callers should pass it trimmed.
    const QString given = !preferred.isEmpty() && !suppressPreferred ? preferred : first;
    const QString trimmedMiddle = middle.trimmed();
    // The initial, or the middle name in its place; nothing when the chosen one is missing.
    const QString second = useMiddle ? trimmedMiddle : initial;
    QString name;
    if (gShowFirstFirst) {
        name = given + QLatin1Char(' ');
        // This order shows the initial whenever there is one, while the last-name-first order
        // below also asks gShowMI. Smith, Anna and M give "Anna M Smith" here even with gShowMI
        // off.
        if (!second.isEmpty())
            name += second + QLatin1Char(' ');
        name += last;
    } else {
        name = last + QStringLiteral(", ") + given;
        if (gShowMI && !second.isEmpty())
            name += QLatin1Char(' ') + second;
    }
    return gApplyNameCase(name);
}

QString gCityStateZip(const QString &city, const QString &state, const QString &zip)
{
    QString line;
    // Each separator is added only when there is a part for it to follow: Springfield without a
    // state gives "Springfield 62704", and IL without a city gives "IL 62704".
    if (!city.isEmpty()) {
        line = city;
        if (!state.isEmpty())
            line += QStringLiteral(", ") + state;
    } else if (!state.isEmpty()) {
        line = state;
    }
    if (!zip.isEmpty())
        line += QLatin1Char(' ') + zip;
    return gUpperCaseIfPreferred(line);
}

QString gGroupFilterCaption(const ReportFilter &filter, const QString &groupWord, const QString &subgroupWord)
{
    const QString labels[4] = {groupWord, subgroupWord, QStringLiteral("SX Group"), QStringLiteral("SX Subgroup")};
    QString caption;
    for (int type = 0; type < 4; ++type) {
        if (filter.groups[type].isEmpty())
            continue;
        // A code whose description comes back blank adds neither label nor gap, although the
        // filter itself still applies to the query.
        const QString desc = GetGroupDesc(filter.groups[type], type);
        if (!desc.trimmed().isEmpty())
            caption += labels[type] + QStringLiteral(": ") + desc + QStringLiteral("    ");
    }
    return caption.left(78);
}

namespace {

SqlFilter codeConditions(const ReportFilter &filter)
{
    static const char *const columns[4] = {"group_abbr", "subgroup_abbr", "sxgroup_abbr", "sxsubgroup_abbr"};
    SqlFilter where;
    for (int i = 0; i < 4; ++i) {
        // The index pairs each code with its column, so the columns above must stay in the order
        // of ReportFilter::groups. The column name comes from that fixed list and the code is
        // bound.
        if (!filter.groups[i].isEmpty())
            where += {QStringLiteral(" and %1 = ?").arg(QLatin1String(columns[i])), {filter.groups[i]}};
    }
    if (!filter.schoolYear.isEmpty())
        where += {QStringLiteral(" and class_year = ?"), {filter.schoolYear}};
    if (!filter.athleteFacility.isEmpty())
        where += {QStringLiteral(" and facility_abbr = ?"), {filter.athleteFacility}};
    return where;
}

SqlFilter statusCondition(ReportFilter::Status status)
{
    switch (status) {
    case ReportFilter::InactiveOnly: return {QStringLiteral(" and is_inactive"), {}};
    case ReportFilter::ActiveOnly: return {QStringLiteral(" and not is_inactive"), {}};
    default: return {};
    }
}

} // namespace

SqlFilter gAthleteFilterWhere(const ReportFilter &filter, qint32 number, bool batchMode, bool byAccount)
{
    SqlFilter where;
    if (byAccount) {
        where = number > 0 ? SqlFilter{QStringLiteral(" where family_no = ?"), {number}}
                           : SqlFilter{QStringLiteral(" where family_no <> 0"), {}};
    } else if (number > 0) {
        // One athlete asked for by number is taken whatever the rest of the filter says, even when
        // inactive or outside the age range.
        return {QStringLiteral(" where Ath_no = ?"), {number}};
    } else {
        where = {QStringLiteral(" where Ath_no <> 0"), {}};
    }
    where += codeConditions(filter);
    // Batch mode returns from this block, so the age range, the sex and the chosen athlete status
    // play no part in it. A negative batch number is taken as 0.
    if (batchMode) {
        // An empty batch number counts as batch 0.
        where += {QStringLiteral(" and CAST(COALESCE(Batch_no, 0) AS INTEGER) = ?"), {qMax(filter.batch, 0)}};
        where += {QStringLiteral(" and not is_inactive"), {}};
        return where;
    }
    where += filter.asOf.isValid() ? AgeRangeFilterSql(filter.lowAge, filter.highAge, filter.asOf)
                                   : AgeRangeFilterSql(filter.lowAge, filter.highAge);
    where += statusCondition(filter.athleteStatus);
    // BothSexes adds no condition, so athletes with an empty or different sex code are kept too.
    if (filter.sex == ReportFilter::Male)
        where += {QStringLiteral(" and ath_Sex = 'M'"), {}};
    else if (filter.sex == ReportFilter::Female)
        where += {QStringLiteral(" and ath_Sex = 'F'"), {}};
    return where;
}

SqlFilter gAccountFilterWhere(const ReportFilter &filter, bool withStatus)
{
    SqlFilter where{QStringLiteral(" where family_no <> 0"), {}};
    if (!filter.accountFacility.isEmpty())
        where += {QStringLiteral(" and facility_abbr = ?"), {filter.accountFacility}};
    if (withStatus)
        where += statusCondition(filter.accountStatus);
    return where;
}

QString gAthleteSortOrder(const ReportFilter &filter)
{
    QString prefix;
    switch (filter.sort) {
    // Age descending means birth date ascending: an athlete born in 2005 comes before one born in
    // 2010. The names that follow settle equal dates.
    case 2: prefix = QStringLiteral("Birth_date,"); break;
    case 3: prefix = QStringLiteral("Birth_date desc,"); break;
    case 4: prefix = QStringLiteral("reg_id,"); break;
    default: break;
    }
    return QStringLiteral(" Order by ") + prefix + QStringLiteral("Last_name,First_name,Initial");
}

bool gFillRegistrationTable(db::Database &club, db::Database &work)
{
    try {
        const db::ResultSet options = club.select(
            QStringLiteral("SELECT LSCFee, LSCSeasonalFee, RegState, RegAddr, RegCity, RegZIP, RegPayTo, RegMailTo "
                           "FROM \"OPTIONS\" ORDER BY rowid LIMIT 1"));
        // The settings are read before the transaction opens, so an empty OPTIONS table leaves
        // REGISTRATION as it was.
        if (options.isEmpty())
            return false;
        const QVariantList &o = options.rows.first();
        const auto text = [&](int i) { return o.at(i).toString(); };
        // The fees are amounts in the settings and plain numbers in the report table.
        const auto fee = [&](int i) {
            // A null fee stays null in the report table instead of turning into 0.
            return o.at(i).isNull() ? QVariant() : QVariant(Money::fromRaw(o.at(i).toLongLong()).toDouble());
        };
        // The old row goes and the new one arrives in one commit, so a failed insert does not
        // commit an empty table.
        db::Transaction tx(work);
        work.execute(QStringLiteral("DELETE FROM \"REGISTRATION\""));
        work.execute(QStringLiteral("INSERT INTO \"REGISTRATION\" (LSCFee, LSCSeasonalFee, RegState, RegAddr, "
                                    "RegCity, RegZIP, RegPayTo, RegMailTo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {fee(0), fee(1), gUpperCaseIfPreferred(text(2)), gUpperCaseIfPreferred(text(3)),
                      gUpperCaseIfPreferred(text(4)), gUpperCaseIfPreferred(text(5)), text(6), text(7)});
        tx.commit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace zt::reports
