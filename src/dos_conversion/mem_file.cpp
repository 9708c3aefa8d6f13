/*
 * Finds a memory-variable file whatever the case of its name, splits its bytes into entries and
 * gives their values as text. The read method locates and loads the file, then hands the bytes to
 * parse, which fills the entry list that value and contains search in file order. Values stay as
 * raw bytes until they are asked for.
 */
#include "mem_file.h"

#include "dos_conversion/dos_text.h"
#include "platform/db/outside_file.h"

#include <QDir>

namespace zt::dos {

QString findFileNoCase(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    // The spelling as given is tried first and wins over other spellings; the folder is listed
    // only when that fails.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &n : names)
        if (n.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    return {};
}

bool MemFile::read(const QString &folder, const QString &name)
{
    // Cleared before anything can fail, so a failed read does not leave entries of an earlier file
    // behind.
    m_entries.clear();
    m_loaded = false;
    const QString path = findFileNoCase(folder, name.toUpper() + QStringLiteral(".MEM"));
    if (path.isEmpty())
        return false;
    // A memory file holds a few hundred variables; a megabyte is far beyond any.
    db::OutsideFile file(path, 1 << 20);
    QByteArray bytes;
    if (!file.readWhole(bytes))
        return false;
    parse(bytes);
    return true;
}

void MemFile::parse(const QByteArray &bytes)
{
    m_entries.clear();
    m_loaded = true;
    qsizetype at = 0;
    // A whole header must remain before its bytes are touched. A value cut short by the end of the
    // file is kept with the bytes there are.
    while (at + 32 <= bytes.size() && bytes[at] != '\x1A') {
        Entry e;
        QByteArray name = bytes.mid(at, 11);
        const qsizetype nul = name.indexOf('\0');
        if (nul >= 0)
            name.truncate(nul);
        e.name = QString::fromLatin1(name);
        // The mask takes off the added 128: byte 0xC3 becomes 0x43, the letter C.
        e.type = char(quint8(bytes[at + 11]) & 0x7F);
        // Numbers and dates are stored as 8-byte reals whatever width the
        // length byte gives; logical values take one byte.
        int length = quint8(bytes[at + 16]);
        if (e.type == 'N' || e.type == 'D')
            length = 8;
        else if (e.type == 'L')
            length = 1;
        e.value = bytes.mid(at + 32, length);
        m_entries.append(e);
        // A text of length 10 moves on 42 bytes, a number 40. A wrong length here would misread
        // the headers that follow.
        at += 32 + length;
    }
}

bool MemFile::contains(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name)
            return true;
    return false;
}

QString MemFile::value(const QString &name) const
{
    // Where a name occurs twice, the first entry answers.
    for (const Entry &e : m_entries) {
        if (e.name != name)
            continue;
        switch (e.type) {
        case 'N': return {};
        // An entry cut off before its value byte reads as "F".
        case 'L': return !e.value.isEmpty() && e.value[0] != '\0' ? QStringLiteral("T") : QStringLiteral("F");
        case 'C': {
            const qsizetype nul = e.value.indexOf('\0');
            return decodeDosText(nul < 0 ? e.value : e.value.left(nul));
        }
        default: return decodeDosText(e.value);
        }
    }
    return {};
}

} // namespace zt::dos
