#include "reports/athletes/report_options.h"

#include "platform/db/database.h"

namespace zt::reports {

AdminReportOptions LoadAdminReportOptions(db::Database &sys)
{
    AdminReportOptions options;
    const db::ResultSet row = sys.select(
        QStringLiteral("SELECT RepeatLabel_1, RepeatLabel_2, RepeatLabel_3, RepeatLabel_4, Low_MonthDay, High_MonthDay "
                       "FROM \"LocalOptions\" ORDER BY rowid LIMIT 1"));
    if (row.isEmpty())
        return options;
    const QVariantList &r = row.rows.first();
    for (int i = 0; i < 4; ++i)
        options.repeating[i] = r.at(i).toString();
    if (!r.at(4).isNull())
        options.lowMonthDay = r.at(4).toString();
    if (!r.at(5).isNull())
        options.highMonthDay = r.at(5).toString();
    return options;
}

void SaveAdminReportOptions(db::Database &sys, const AdminReportOptions &options)
{
    sys.execute(QStringLiteral("UPDATE \"LocalOptions\" SET RepeatLabel_1 = ?, RepeatLabel_2 = ?, "
                               "RepeatLabel_3 = ?, RepeatLabel_4 = ?, Low_MonthDay = ?, High_MonthDay = ? "
                               "WHERE rowid = (SELECT MIN(rowid) FROM \"LocalOptions\")"),
                {options.repeating[0], options.repeating[1], options.repeating[2], options.repeating[3],
                 options.lowMonthDay, options.highMonthDay});
}

} // namespace zt::reports
