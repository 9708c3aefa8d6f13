#pragma once
// Reports without a layout of their own: ready-made text lines printed
// through the plain layouts, the import result list, and the club's group,
// subgroup and school-year code list.
#include "platform/array/grid_array.h"

#include <QString>

namespace zt::reports {

// Prints rows 1.. of Lines (column 0 the text, at most 140 characters;
// column 1 True for a bold line; an optional column 2 the number of lines,
// counting this one, that must share a page) through "ZTSimpleLand" when
// Landscape, else "ZTSimple". A line whose whole text is "Page Break" starts
// a new page. Payroll gives the layout code "Payroll". Errors go to the
// error reporter as "basReport.gPlainReport". False when the user abandoned
// the report there (so that a caller can end its own procedure too).
bool gPlainReport(const GridArray &Lines, const QString &Title, const QString &TeamLine, bool Landscape, bool Payroll);

// Sorts ListArray (rows 1..n: name, action, sort key) on the sort key and
// prints it as a two-column listing of names and actions. Returns true.
bool gCreateImportReport(GridArray &ListArray, const QString &Title);

// Prints the club's codes by type through "ZTGroupCodes"; shows "No codes
// to report" when there are none. Failures are reported, never fatal.
void gGroupCodesReport();

} // namespace zt::reports
