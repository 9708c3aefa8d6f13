#pragma once
// The DOS program's memory-variable files (SWIMTEAM.MEM, POOLMEM.MEM): a run
// of entries, each a 32-byte header (name of up to 10 characters padded with
// zero bytes, the type letter plus 128 at offset 11, the value's length at
// offset 16) followed by the value. The file is walked entry by entry, so a
// name is only ever matched against an entry's own name, exactly.
#include <QByteArray>
#include <QList>
#include <QString>

namespace zt::dos {

class MemFile
{
public:
    struct Entry
    {
        QString name;
        char type = 'C'; // 'C', 'N', 'L', 'D'
        QByteArray value;
    };

    MemFile() = default;
    // Reads `name` (without extension) from `folder` as NAME.MEM, the file
    // name matched without regard to case. False, leaving the object empty,
    // when there is no such file or it cannot be read.
    bool read(const QString &folder, const QString &name);
    // Takes the entries of a file's bytes; a trailing part too short for an
    // entry, and everything after an end-of-file mark, is passed over.
    void parse(const QByteArray &bytes);

    bool isLoaded() const { return m_loaded; }
    const QList<Entry> &entries() const { return m_entries; }

    // The value of the variable named exactly `name`, as text: a character
    // value up to its first zero byte, a logical one as "T" or "F", a date
    // its stored bytes; a number, and a name the file does not hold, give
    // an empty text.
    QString value(const QString &name) const;
    // Whether the file holds a variable named exactly `name`.
    bool contains(const QString &name) const;

private:
    QList<Entry> m_entries;
    bool m_loaded = false;
};

// The file in `folder` whose name equals `fileName` without regard to case
// (the DOS program's files come in any case); empty when there is none.
QString findFileNoCase(const QString &folder, const QString &fileName);

} // namespace zt::dos
