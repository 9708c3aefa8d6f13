#pragma once
// The count of entries an archive states at its end, read without reading
// any entry, so that an archive of very many members can be refused before
// its directory is gone through.
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace zt::zip {

// The number of entries (folder entries included) that the end record of
// the archive in `file` (`size` bytes, random access) states. The end
// record is looked for in the file's last 64 KiB and 22 bytes, from the end
// backwards. A comment may hold bytes shaped like a record, so a record is
// taken first where the central directory it names lies where it says: it
// starts with a directory entry and ends where the record (or its ZIP64
// record) begins. Of those, the last whose comment runs to the end of the
// file wins, then the last whose comment fits in the file; only where no
// record's directory is found (a damaged archive) are the records taken in
// that order without it. Where a ZIP64 locator stands before the record,
// the ZIP64 end record it points to gives the count (the larger of the two
// when the end record states one of its own). nullopt when no end record is
// found or the ZIP64 end record a large archive needs is not where its
// locator says (not an archive, cut short, damaged): the full open then
// says what is wrong. Every offset and length read from the file is checked
// against the file before it is used.
std::optional<quint64> StatedEntryCount(QIODevice &file, qint64 size);

} // namespace zt::zip
