#pragma once
// The count of an archive's members, taken by walking its central
// directory's headers rather than from what an end record states, and
// stopped one past a limit: an archive of very many members is refused
// before libzip reads every entry, however its end records understate them.
// The same walk weighs what libzip's open would read of the directories that
// the end records name, so that an archive whose directories are far larger
// than their members need is refused before libzip reads them.
#include <QtGlobal>

#include <optional>

class QIODevice;

namespace zt::zip {

struct EntryCount
{
    // The real directory's headers (folder entries included), `limit` + 1
    // when any walk goes past `limit`; nullopt when no record's walk ends
    // where the record begins, or when `oversized`.
    std::optional<quint64> members;
    // The directories that the end records name, with the local headers
    // their entries name, would keep libzip's open reading for longer than
    // any archive of at most `limit` members can: far more bytes, extra
    // fields or entries than such an archive has.
    bool oversized = false;
};

// The count of the headers in the central directory of the archive in
// `file` (`size` bytes, random access), counted by walking the headers from
// the directory's start by their signatures and lengths, bounded by the
// file, and stopped at `limit` + 1.
//
// End records are looked for in the file's last 64 KiB and 22 bytes (a
// comment may hold bytes shaped like one, with a ZIP64 record and locator
// before it). The directory of every one of them is walked from where it
// says the directory starts (the ZIP64 end record's start where its locator
// names one, and the record's own), each header once however many records
// lead to it: `limit` + 1 when any walk goes past `limit` headers, whatever
// the record states. Otherwise the real record is the one whose walk ends
// exactly where it (or its ZIP64 end record) begins, one whose comment runs
// to the end of the file before one followed by stray bytes; its walk's
// count is the result. No count when no record's walk ends there (not an
// archive, cut short, damaged): the full open then says what is wrong.
//
// libzip's open reads the directory of every end record it finds, and the
// local header of each entry of it; what that comes to over all records is
// weighed as the headers are walked, and past what `limit` members may need
// (a generous share per member, and room for one member of any size) the
// walk stops and the archive is `oversized`. The weight is what the open
// does: each entry, each byte of its headers, each extra field parsed, the
// merge of the local header's extra fields into the central ones (a scan of
// the list for each local field, so every pair of distinct fields counts),
// and the check of the first directory read again beside every later one.
// The bytes read are bounded by the same measure. Every offset and length
// read from the file is checked against the file before it is used.
EntryCount WalkedEntryCount(QIODevice &file, qint64 size, quint64 limit);

} // namespace zt::zip
