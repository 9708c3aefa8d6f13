/*
 * Carries a favourite's five group codes from the database into a window's drop-downs, and turns
 * what the drop-downs show into SQL conditions with bound values. The gFav globals link the first
 * two steps: GetFavorites fills them and ApplyFavoriteGroups reads them to choose rows. The filter
 * builders look at the drop-downs alone, so a favourite takes part in a query only once it has
 * been preselected. The lists must therefore be filled before codes are applied, and the codes
 * loaded before that.
 */
#include "shell/ui/filters.h"

#include "core/club_options.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "platform/db/database.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/startup.h"

#include <QWidget>

namespace zt {

namespace {

// The column name is pasted into the text, so callers must pass a fixed name from the code, as
// those below do. For "class_year" and a chosen "A" the result is " and class_year = ?" with "A"
// as its value.
SqlFilter codeCondition(ui::MultiColumnCombo &combo, const char *column)
{
    if (combo.listIndex() <= 0) // the blank first row stands for no choice
        return {};
    return {QStringLiteral(" and %1 = ?").arg(QLatin1String(column)), {combo.value()}};
}

// Selects the first row whose text, cut to the code's length and trimmed,
// equals the code.
void preselect(QWidget &window, int element, const QString &code)
{
    ui::MultiColumnCombo &combo = PickList(window, kGroupCombo, element);
    for (int row = 0; row < combo.listCount(); ++row) {
        // Only the row side is trimmed, so a code with blanks at its ends matches no row. An empty
        // code would equal the first row, which is why the caller skips empty ones.
        if (combo.list(row).left(code.size()).trimmed() == code) {
            combo.setListIndex(row);
            return;
        }
    }
}

} // namespace

void GetFavorites(db::Database &dataDb)
{
    ErrorGuard guard(QStringLiteral("basUtil.GetFavorites"));
    db::ResultSet rows;
    guard.step([&] {
        rows = dataDb.select(QStringLiteral("SELECT \"FavName\", \"FavGroup\", \"FavSubGr\", \"FavSXGroup\", "
                                            "\"FavSXSubGr\", \"FavClass\" FROM \"FAVORITES\" ORDER BY \"FavName\""));
    });
    // An abandoned read leaves the codes as they were; they are emptied only when rows were read
    // and none bears the name.
    if (guard.abandoned() || rows.isEmpty())
        return;
    // The name is matched in memory, without regard to case as the table's
    // key compares, so that no stored name ever becomes part of SQL text.
    for (const QVariantList &row : rows.rows) {
        if (row[0].toString().compare(gFavorite, Qt::CaseInsensitive) != 0)
            continue;
        gFavGroup = row[1].toString();
        gFavSubGr = row[2].toString();
        gFavSXGroup = row[3].toString();
        gFavSXSubGr = row[4].toString();
        gFavClass = row[5].toString();
        return;
    }
    ClearFavorites();
}

void ClearFavorites()
{
    gFavGroup.clear();
    gFavSubGr.clear();
    gFavSXGroup.clear();
    gFavSXSubGr.clear();
    gFavClass.clear();
}

void ApplyFavoriteGroups(QWidget &window, bool schoolYear, bool group, bool subgroup, bool sxGroup, bool sxSubgroup)
{
    ErrorGuard guard(QStringLiteral("basUtil.ApplyFavoriteGroups"));
    const struct
    {
        bool wanted;
        int element;
        const QString &code;
    } drops[] = {
        {group, GroupTypeGroup, gFavGroup},           {subgroup, GroupTypeSubgroup, gFavSubGr},
        {sxGroup, GroupTypeSXGroup, gFavSXGroup},     {sxSubgroup, GroupTypeSXSubgroup, gFavSXSubGr},
        {schoolYear, GroupTypeSchoolYear, gFavClass},
    };
    for (const auto &d : drops) {
        // Once the user abandons, the remaining drop-downs keep their selection, while those
        // already set stay set.
        if (guard.abandoned())
            return;
        if (d.wanted && !d.code.isEmpty())
            guard.step([&] { preselect(window, d.element, d.code); });
    }
}

SqlFilter GroupFilterSql(QWidget &window)
{
    // The position in this array is the drop-down's element number: element 2 filters on
    // sxgroup_abbr. Reordering it would compare codes with the wrong column.
    static const char *const columns[] = {"group_abbr", "subgroup_abbr", "sxgroup_abbr", "sxsubgroup_abbr"};
    SqlFilter filter;
    for (int element = 0; element < 4; ++element)
        filter += codeCondition(PickList(window, kGroupCombo, element), columns[element]);
    return filter;
}

SqlFilter ClassYearFilterSql(QWidget &window)
{
    return codeCondition(PickList(window, kGroupCombo, GroupTypeSchoolYear), "class_year");
}

SqlFilter FacilityFilterSql(QWidget &window, int element)
{
    return codeCondition(PickList(window, kFacilityCombo, element), "facility_abbr");
}

} // namespace zt
