#pragma once
// File > Repair/Compact Database: the open club database is checked and
// repaired, compacted into a fresh copy that takes its place, and opened
// again. The copy is written beside the database and only renamed over it
// once complete, so no step ever removes the only copy.
#include <QString>

#include <functional>

namespace zt {

// Free bytes on the volume that holds `folder`; tests replace the source.
qint64 GetDiskFreeBytes(const QString &folder);
void setDiskFreeBytesSource(std::function<qint64(const QString &folder)> source);

// Bytes counted as kilobytes of 1024, rounded to the nearest whole number
// (halves to the even neighbour).
qint64 KilobytesOf(qint64 bytes);

// The free space must exceed the database's size by this many kilobytes.
inline constexpr qint64 kRepairMarginKb = 1000;

// Closes gDataDB, refuses with the disk-space message when the database's
// volume has too little room, repairs and compacts gDBPath, rebuilds the
// report work database, reopens the translation rows and the club database,
// loads its settings and shows "Database Optimization Completed.". True when
// all of that succeeded; false leaves no club database open (the caller then
// offers File > Open / New).
bool RepairDB();

} // namespace zt
