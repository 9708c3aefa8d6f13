#include "platform/zip/zip_end_record.h"

#include <QByteArray>
#include <QIODevice>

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

} // namespace

std::optional<quint64> StatedEntryCount(QIODevice &file, qint64 size)
{
    if (size < kEndRecordBytes)
        return std::nullopt;
    const qint64 tailStart = qMax<qint64>(0, size - kEndRecordBytes - kMaxCommentBytes);
    const QByteArray tail = readAt(file, tailStart, size - tailStart, size);
    if (tail.isEmpty())
        return std::nullopt;

    // The end record sits just before the comment, whose length it holds;
    // bytes of a comment may look like a record, so the one whose comment
    // ends the file wins over one followed by stray bytes.
    qsizetype found = -1;
    qsizetype loose = -1;
    for (qsizetype at = tail.size() - kEndRecordBytes; at >= 0; --at) {
        if (tail.at(at) != 'P' || tail.at(at + 1) != 'K' || tail.at(at + 2) != 5 || tail.at(at + 3) != 6)
            continue;
        const qint64 after = tail.size() - at - kEndRecordBytes;
        const qint64 comment = qint64(little(tail, at + 20, 2));
        if (comment == after) {
            found = at;
            break;
        }
        if (comment < after && loose < 0)
            loose = at;
    }
    if (found < 0)
        found = loose;
    if (found < 0)
        return std::nullopt;

    const quint64 entries = little(tail, found + 10, 2);
    const bool placeholder = entries == 0xffff;

    // A large archive: the locator, just before the end record, gives where
    // its ZIP64 end record lies, which must come before the locator. When
    // both state a count, the larger holds (a reader may take either).
    const qint64 locatorAt = tailStart + found - kLocatorBytes;
    const QByteArray locator = readAt(file, locatorAt, kLocatorBytes, size);
    if (locator.isEmpty() || !locator.startsWith(QByteArray("PK\x06\x07", 4)))
        return entries;
    const quint64 recordAt = little(locator, 8, 8);
    const QByteArray record = locatorAt < kZip64EndRecordBytes || recordAt > quint64(locatorAt - kZip64EndRecordBytes)
        ? QByteArray()
        : readAt(file, qint64(recordAt), kZip64EndRecordBytes, size);
    if (record.isEmpty() || !record.startsWith(QByteArray("PK\x06\x06", 4)))
        return placeholder ? std::nullopt : std::optional<quint64>(entries);
    const quint64 large = little(record, 32, 8);
    return placeholder ? large : qMax(entries, large);
}

} // namespace zt::zip
