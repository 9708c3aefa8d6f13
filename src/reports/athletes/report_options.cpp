/*
 * Reads the repeating-label lines and the month/day range from the first LocalOptions row and
 * writes back what was edited. One reader gives two views of that row, one with the default range
 * filled in for showing and one as stored for comparing. On saving, the loaded, current and shown
 * options are each turned into the same list of named fields before they are compared.
 */
#include "reports/athletes/report_options.h"

#include "platform/db/database.h"
#include "platform/db/settings_fields.h"

namespace zt::reports {

namespace {

// The options of the first LocalOptions row; with `defaults`, a month/day
// bound that is empty (NULL) as its default, else as empty text.
AdminReportOptions readOptions(db::Database &sys, bool defaults)
{
    AdminReportOptions options;
    // The struct starts with 01/01 and 12/31, so these are cleared first; otherwise an empty bound
    // could not be told from a stored 01/01.
    if (!defaults)
        options.lowMonthDay = options.highMonthDay = QString();
    const db::ResultSet row = sys.select(
        QStringLiteral("SELECT RepeatLabel_1, RepeatLabel_2, RepeatLabel_3, RepeatLabel_4, Low_MonthDay, High_MonthDay "
                       "FROM \"LocalOptions\" ORDER BY rowid LIMIT 1"));
    if (row.isEmpty())
        return options;
    const QVariantList &r = row.rows.first();
    for (int i = 0; i < 4; ++i)
        options.repeating[i] = r.at(i).toString();
    // Only NULL keeps the value set above; a stored empty text replaces it, even when defaults
    // were asked for.
    if (!r.at(4).isNull())
        options.lowMonthDay = r.at(4).toString();
    if (!r.at(5).isNull())
        options.highMonthDay = r.at(5).toString();
    return options;
}

} // namespace

AdminReportOptions LoadAdminReportOptions(db::Database &sys)
{
    return readOptions(sys, true);
}

AdminReportOptions StoredAdminReportOptions(db::Database &sys)
{
    return readOptions(sys, false);
}

namespace {

// The order of the names follows the SELECT in readOptions; a new option has to be added in both
// places.
db::FieldList optionFields(const AdminReportOptions &options)
{
    return {{QStringLiteral("RepeatLabel_1"), options.repeating[0]},
            {QStringLiteral("RepeatLabel_2"), options.repeating[1]},
            {QStringLiteral("RepeatLabel_3"), options.repeating[2]},
            {QStringLiteral("RepeatLabel_4"), options.repeating[3]},
            {QStringLiteral("Low_MonthDay"), options.lowMonthDay},
            {QStringLiteral("High_MonthDay"), options.highMonthDay}};
}

} // namespace

void SaveAdminReportOptions(db::Database &sys, const AdminReportOptions &loaded, const AdminReportOptions &options)
{
    // Passing `loaded` as the shown options too means that the window proposed nothing of its own.
    SaveAdminReportOptions(sys, loaded, options, loaded);
}

void SaveAdminReportOptions(db::Database &sys, const AdminReportOptions &loaded, const AdminReportOptions &options,
                            const AdminReportOptions &shown)
{
    db::WriteEditedFields(sys, QStringLiteral("LocalOptions"), optionFields(loaded), optionFields(options),
                          optionFields(shown));
}

} // namespace zt::reports
