#pragma once
// What the header dialog shows of a roster file chosen for import: its
// purpose, who wrote it with which program, when, and for which meet, from
// the first two lines of an OB3 or TDX file. A creation or meet date that
// is blank or no number reads as no date instead of failing the import.
#include "interchange/read/header_display.h"

namespace zt {

// For an OB3 (`track` false) or TDX file; `chosenName` is the path the user
// chose (the zip's when the file came out of one).
HeaderDisplay RosterHeaderDisplay(const QStringList &lines, bool track, const QString &chosenName);

// An eight-character TDX date (mm/dd/yy or mm/dd-yy); invalid when blank
// or not a date.
QDate TdxHeaderDate(QStringView field);

} // namespace zt
