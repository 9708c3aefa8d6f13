#pragma once
// The favourite filter (a named set of group codes, FAVORITES, whose default
// OPTIONS names in gFavorite) and the builders that turn a window's group,
// school-year and facility choices and an age range into WHERE conditions.
//
// A builder gives a fragment that is empty or made of conditions each
// beginning with " and ", for a WHERE clause that already holds a condition,
// together with the values its "?" placeholders stand for: codes and dates
// are always bound, never pasted into the text.
#include "core/sql_filter.h"

#include <QString>

class QWidget;

namespace zt::db {
class Database;
}

namespace zt {

// Loads the five codes of the favourite filter named by gFavorite from
// FAVORITES (names compared without regard to case). An empty table changes
// nothing; a name the table no longer holds empties all five codes. Errors
// go to the error reporter as "basUtil.GetFavorites".
void GetFavorites(db::Database &dataDb);
// Sets the five favourite codes to empty text.
void ClearFavorites();

// Preselects the favourite codes in the window's CSCboGroup drop-downs
// (filled by the pick-list loaders): group (element 0), subgroup (1),
// SX group (2), SX subgroup (3) and school year (4), each only when its flag
// says the window has it and its code is not empty. The first row whose text,
// cut to the code's length and trimmed, equals the code (case included) is
// selected, so a code no longer listed picks the first code starting with
// it; no match leaves the selection. Errors go to the error reporter as
// "basUtil.ApplyFavoriteGroups".
void ApplyFavoriteGroups(QWidget &window, bool schoolYear, bool group, bool subgroup, bool sxGroup, bool sxSubgroup);

// group_abbr, subgroup_abbr, sxgroup_abbr and sxsubgroup_abbr conditions for
// CSCboGroup elements 0 to 3 that are past their blank first row.
SqlFilter GroupFilterSql(QWidget &window);
// The class_year condition of CSCboGroup element 4.
SqlFilter ClassYearFilterSql(QWidget &window);
// The facility_abbr condition of element `element` of cboFacility.
SqlFilter FacilityFilterSql(QWidget &window, int element);

// The age-range condition (AgeRangeFilterSql) lives in core/sql_filter.h.

} // namespace zt
