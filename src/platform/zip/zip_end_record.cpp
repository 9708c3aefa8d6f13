#include "platform/zip/zip_end_record.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace zt::zip {

namespace {

constexpr qint64 kEndRecordBytes = 22;
constexpr qint64 kMaxCommentBytes = 0xffff;
constexpr qint64 kLocatorBytes = 20;
constexpr qint64 kZip64EndRecordBytes = 56;
constexpr qint64 kHeaderBytes = 46;
constexpr qint64 kBlockBytes = qint64(1) << 18;

quint64 little(const char *bytes, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

bool hasSignature(const char *bytes, const char (&signature)[5])
{
    return std::memcmp(bytes, signature, 4) == 0;
}

// The file read through one block kept in memory: the directory's headers
// follow one another, so a walk reads each block once.
class Blocks
{
public:
    Blocks(QIODevice &file, qint64 size) : m_file(file), m_size(size) { }

    qint64 size() const { return m_size; }

    // `length` bytes of the file from `at`, valid until the next call;
    // null unless all of them lie inside the file and were read.
    const char *at(qint64 at, qint64 length)
    {
        if (at < 0 || length <= 0 || at > m_size - length)
            return nullptr;
        if (at < m_start || at - m_start > m_block.size() - length) {
            const qint64 want = std::min(std::max(length, kBlockBytes), m_size - at);
            m_block.clear();
            if (!m_file.seek(at))
                return nullptr;
            m_block = m_file.read(want);
            m_start = at;
            if (m_block.size() < length)
                return nullptr;
        }
        return m_block.constData() + (at - m_start);
    }

private:
    QIODevice &m_file;
    qint64 m_size;
    QByteArray m_block;
    qint64 m_start = 0;
};

// A walk of directory headers from one start: how many, and where the walk
// stopped (at the first bytes that are no complete header).
struct Walk
{
    quint64 count = 0;
    qint64 end = 0;
};

class Walker
{
public:
    Walker(Blocks &blocks, quint64 limit) : m_blocks(blocks), m_limit(limit) { }

    // The walk from `from`, stopped one header past the limit. Records in
    // a comment may all name one start: each start is walked once.
    Walk from(quint64 from)
    {
        if (from >= quint64(m_blocks.size()))
            return {0, -1};
        if (const auto known = m_walks.find(from); known != m_walks.end())
            return known->second;
        Walk w{0, qint64(from)};
        while (w.count <= m_limit) {
            const char *header = m_blocks.at(w.end, kHeaderBytes);
            if (!header || !hasSignature(header, "PK\x01\x02"))
                break;
            const qint64 next = w.end + kHeaderBytes + qint64(little(header + 28, 2)) + qint64(little(header + 30, 2))
                + qint64(little(header + 32, 2));
            if (next > m_blocks.size())
                break;
            ++w.count;
            w.end = next;
        }
        m_walks.emplace(from, w);
        return w;
    }

private:
    Blocks &m_blocks;
    quint64 m_limit;
    std::map<quint64, Walk> m_walks;
};

} // namespace

std::optional<quint64> WalkedEntryCount(QIODevice &file, qint64 size, quint64 limit)
{
    if (size < kEndRecordBytes)
        return std::nullopt;
    Blocks blocks(file, size);
    const qint64 tailStart = std::max<qint64>(0, size - kEndRecordBytes - kMaxCommentBytes);
    const char *tailBytes = blocks.at(tailStart, size - tailStart);
    if (!tailBytes)
        return std::nullopt;
    const QByteArray tail(tailBytes, size - tailStart);
    Walker walker(blocks, limit);

    // Every record shape in the tail, from the end backwards: a reader may
    // take any of them, so none may name a directory past the limit. The
    // real one is the record its directory ends at; of those, one whose
    // comment runs to the end of the file before one followed by stray
    // bytes, and the one of most headers (a comment's record may name an
    // empty directory of its own).
    std::optional<quint64> exact, loose;
    for (qsizetype at = tail.size() - kEndRecordBytes; at >= 0; --at) {
        const char *record = tail.constData() + at;
        if (!hasSignature(record, "PK\x05\x06"))
            continue;
        const qint64 recordAt = tailStart + at;
        const qint64 after = tail.size() - at - kEndRecordBytes;
        const qint64 comment = qint64(little(record + 20, 2));
        const Walk plain = walker.from(little(record + 16, 4));
        if (plain.count > limit)
            return limit + 1;

        // A large archive: the locator, just before the end record, names
        // its ZIP64 end record, which must come before the locator and
        // names the directory in its turn.
        std::optional<Walk> large;
        qint64 largeAt = -1;
        if (const char *locator = blocks.at(recordAt - kLocatorBytes, kLocatorBytes);
            locator && hasSignature(locator, "PK\x06\x07")) {
            const quint64 named = little(locator + 8, 8);
            const qint64 locatorAt = recordAt - kLocatorBytes;
            if (locatorAt >= kZip64EndRecordBytes && named <= quint64(locatorAt - kZip64EndRecordBytes)) {
                const char *zip64 = blocks.at(qint64(named), kZip64EndRecordBytes);
                if (zip64 && hasSignature(zip64, "PK\x06\x06")) {
                    const quint64 start = little(zip64 + 48, 8);
                    largeAt = qint64(named);
                    large = walker.from(start);
                    if (large->count > limit)
                        return limit + 1;
                }
            }
        }

        if (comment > after)
            continue;
        const Walk &real = large ? *large : plain;
        if (real.end != (large ? largeAt : recordAt))
            continue;
        std::optional<quint64> &found = comment == after ? exact : loose;
        found = std::max(found.value_or(0), real.count);
    }
    return exact ? exact : loose;
}

} // namespace zt::zip
