#include "platform/zip/zip_end_record.h"

#include <QByteArray>
#include <QIODevice>

#include <optional>
#include <utility>

namespace zt::zip {

namespace {

constexpr qint64 kEndRecordBytes = 22;
constexpr qint64 kMaxCommentBytes = 0xffff;
constexpr qint64 kLocatorBytes = 20;
constexpr qint64 kZip64EndRecordBytes = 56;

quint64 little(const QByteArray &bytes, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// `length` bytes of `file` from `at`; empty unless all of them were read.
QByteArray readAt(QIODevice &file, qint64 at, qint64 length, qint64 size)
{
    if (at < 0 || length <= 0 || at > size - length || !file.seek(at))
        return {};
    QByteArray bytes = file.read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

// What an end record candidate says: the count of entries it states, and
// whether the central directory it names lies where it says, ending where
// the record (or its ZIP64 record) begins.
struct EndRecord
{
    std::optional<quint64> entries;
    bool lands = false;
};

class EndReader
{
public:
    EndReader(QIODevice &file, qint64 size, QByteArray tail, qint64 tailStart)
        : m_file(file), m_size(size), m_tail(std::move(tail)), m_tailStart(tailStart)
    { }

    // The end record at `at` in the tail.
    EndRecord read(qsizetype at)
    {
        EndRecord r;
        const quint64 entries = little(m_tail, at + 10, 2);
        const bool placeholder = entries == 0xffff;
        quint64 directorySize = little(m_tail, at + 12, 4);
        quint64 directoryAt = little(m_tail, at + 16, 4);
        quint64 directoryEnd = quint64(m_tailStart + at);
        quint64 count = entries;

        // A large archive: the locator, just before the end record, gives
        // where its ZIP64 end record lies, which must come before the
        // locator. When both state a count, the larger holds (a reader may
        // take either).
        const qint64 locatorAt = m_tailStart + at - kLocatorBytes;
        const QByteArray locator = bytes(locatorAt, kLocatorBytes);
        if (!locator.isEmpty() && locator.startsWith(QByteArray("PK\x06\x07", 4))) {
            const quint64 recordAt = little(locator, 8, 8);
            const QByteArray record =
                locatorAt < kZip64EndRecordBytes || recordAt > quint64(locatorAt - kZip64EndRecordBytes)
                ? QByteArray()
                : bytes(qint64(recordAt), kZip64EndRecordBytes);
            if (record.isEmpty() || !record.startsWith(QByteArray("PK\x06\x06", 4))) {
                if (!placeholder)
                    r.entries = entries;
                return r;
            }
            const quint64 large = little(record, 32, 8);
            count = placeholder ? large : qMax(entries, large);
            directorySize = little(record, 40, 8);
            directoryAt = little(record, 48, 8);
            directoryEnd = recordAt;
        }
        r.entries = count;
        // The directory runs from where the record says up to the record;
        // an archive of no entries has an empty one.
        if (directoryAt > directoryEnd || directorySize != directoryEnd - directoryAt)
            return r;
        r.lands = directorySize == 0 ? count == 0 : bytes(qint64(directoryAt), 4) == QByteArray("PK\x01\x02", 4);
        return r;
    }

private:
    // `length` bytes of the file from `at`, from the tail where it holds
    // them; empty unless all of them lie inside the file.
    QByteArray bytes(qint64 at, qint64 length)
    {
        if (at >= m_tailStart && at - m_tailStart <= m_tail.size() - length)
            return m_tail.mid(at - m_tailStart, length);
        return readAt(m_file, at, length, m_size);
    }

    QIODevice &m_file;
    qint64 m_size;
    QByteArray m_tail;
    qint64 m_tailStart;
};

} // namespace

std::optional<quint64> StatedEntryCount(QIODevice &file, qint64 size)
{
    if (size < kEndRecordBytes)
        return std::nullopt;
    const qint64 tailStart = qMax<qint64>(0, size - kEndRecordBytes - kMaxCommentBytes);
    const QByteArray tail = readAt(file, tailStart, size - tailStart, size);
    if (tail.isEmpty())
        return std::nullopt;
    EndReader reader(file, size, tail, tailStart);

    // The end record sits just before the comment, whose length it holds,
    // and just after the central directory it names. Bytes of a comment may
    // look like a record, even one whose comment ends the file: a record
    // whose directory lies where it says wins, the one whose comment ends
    // the file before one followed by stray bytes. Where no record's
    // directory is found (a damaged archive), the same order without it.
    std::optional<EndRecord> exact, loose, exactLanding, looseLanding;
    for (qsizetype at = tail.size() - kEndRecordBytes; at >= 0 && !exactLanding; --at) {
        if (tail.at(at) != 'P' || tail.at(at + 1) != 'K' || tail.at(at + 2) != 5 || tail.at(at + 3) != 6)
            continue;
        const qint64 after = tail.size() - at - kEndRecordBytes;
        const qint64 comment = qint64(little(tail, at + 20, 2));
        if (comment > after)
            continue;
        const EndRecord record = reader.read(at);
        std::optional<EndRecord> &plain = comment == after ? exact : loose;
        std::optional<EndRecord> &landing = comment == after ? exactLanding : looseLanding;
        if (!plain)
            plain = record;
        if (record.lands && !landing)
            landing = record;
    }
    for (const std::optional<EndRecord> *choice : {&exactLanding, &looseLanding, &exact, &loose})
        if (*choice)
            return (*choice)->entries;
    return std::nullopt;
}

} // namespace zt::zip
