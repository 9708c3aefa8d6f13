#pragma once
// The count of an archive's members, taken by walking its central
// directory's headers rather than from what an end record states, and
// stopped one past a limit: an archive of very many members is refused
// before libzip reads every entry, however its end records understate them.
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace zt::zip {

// The number of headers (folder entries included) in the central directory
// of the archive in `file` (`size` bytes, random access), counted by
// walking the headers from the directory's start by their signatures and
// lengths, bounded by the file, and stopped at `limit` + 1.
//
// End records are looked for in the file's last 64 KiB and 22 bytes (a
// comment may hold bytes shaped like one, with a ZIP64 record and locator
// before it). The directory of every one of them is walked from where it
// says the directory starts (the ZIP64 end record's start where its locator
// names one, and the record's own): `limit` + 1 when any walk goes past
// `limit` headers, whatever the record states. Otherwise the real record is
// the one whose walk ends exactly where it (or its ZIP64 end record)
// begins, one whose comment runs to the end of the file before one
// followed by stray bytes; its walk's count is the result. nullopt when no
// record's walk ends there (not an archive, cut short, damaged): the full
// open then says what is wrong. Every offset and length read from the file
// is checked against the file before it is used.
std::optional<quint64> WalkedEntryCount(QIODevice &file, qint64 size, quint64 limit);

} // namespace zt::zip
