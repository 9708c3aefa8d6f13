#pragma once
// A list read in slices by its sort order: each slice starts after the
// last row of the one before, found again by its sort values, so that the
// slices join whatever happened in the file between them (no row number,
// no offset).
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zt::db {

// The condition that takes the rows after the row whose values of
// `columns` (the ORDER BY columns, ascending, the last one a key that is
// never Null) are `last`, in that order as SQLite sorts it (Null first,
// texts by their columns' collation). Its bound values are appended to
// `params`. Empty `last`: no condition (an empty text).
QString RowsAfter(const QStringList &columns, const QVariantList &last, QVariantList &params);

} // namespace zt::db
