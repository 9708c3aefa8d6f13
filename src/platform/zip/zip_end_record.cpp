#include "platform/zip/zip_end_record.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zt::zip {

namespace {

constexpr qint64 kEndRecordBytes = 22;
constexpr qint64 kMaxCommentBytes = 0xffff;
constexpr qint64 kLocatorBytes = 20;
constexpr qint64 kZip64EndRecordBytes = 56;
constexpr qint64 kHeaderBytes = 46;
constexpr qint64 kLocalHeaderBytes = 30;
constexpr qint64 kBlockBytes = qint64(1) << 16;
constexpr qint64 kLocalBlockBytes = qint64(1) << 12;
constexpr quint32 kNoOffset = 0xffffffffu;

// What libzip's open does with a directory, weighed in the bytes it reads in
// the same time: each entry costs about as much as 2 KB of headers read (its
// allocations, and the seek to its local header and the read of it), each
// extra field of a central or local header about 48 bytes (parsed into one
// allocation each), and every byte of either header itself.
constexpr quint64 kEntryWork = 2048;
constexpr quint64 kExtraFieldWork = 48;
// Its consistency check then adds each local extra field to the entry's
// list of fields unless an equal one is there: it steps through the list
// from its start, comparing ids and sizes (a step of a linked list, about
// as long as a byte read), and the data where both are the same (a further
// step, and one for every 8 bytes compared). A header of thousands of
// distinct fields so costs each pair of them one step.
constexpr quint64 kFieldStepWork = 1;
constexpr quint64 kDataCompareWork = 1;
constexpr quint64 kDataBytesPerWork = 8;
// Below this the merge of a header's fields is weighed at its most, unseen.
constexpr quint64 kSmallMergeWork = 4096;
// What an archive of at most `limit` members may need: a generous share per
// member (one of the program's 1,000 members with a long name, ZIP64 and
// time extras weighs under 3,000, and the share leaves room for a second
// record naming the same directory, which libzip may read twice over), and
// room for one member of any size.
constexpr quint64 kMemberWork = 8192;
constexpr quint64 kLargestMemberWork = quint64(1) << 20;

quint64 openWorkFor(quint64 limit)
{
    return (std::min<quint64>(limit, quint64(1) << 32) + 1) * kMemberWork + kLargestMemberWork;
}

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
// follow one another, so a walk reads each block once. Every byte read is
// taken from `left`, shared by the readers of one count; once it is spent
// nothing more is read.
class Blocks
{
public:
    Blocks(QIODevice &file, qint64 size, qint64 blockBytes, qint64 &left)
        : m_file(file), m_size(size), m_blockBytes(blockBytes), m_left(left)
    { }

    qint64 size() const { return m_size; }

    // `length` bytes of the file from `at`, valid until the next call;
    // null unless all of them lie inside the file and were read.
    const char *at(qint64 at, qint64 length)
    {
        if (at < 0 || length <= 0 || at > m_size - length)
            return nullptr;
        if (at < m_start || at - m_start > m_block.size() - length) {
            const qint64 want = std::min(std::max(length, m_blockBytes), m_size - at);
            m_block.clear();
            if (want > m_left) {
                m_left = -1;
                return nullptr;
            }
            m_left -= want;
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
    qint64 m_blockBytes;
    qint64 &m_left;
    QByteArray m_block;
    qint64 m_start = 0;
};

// `length` bytes of the file from `at`; empty unless all of them lie inside
// the file and were read.
QByteArray bytesAt(QIODevice &file, qint64 size, qint64 at, qint64 length)
{
    if (at < 0 || at > size - length || !file.seek(at))
        return {};
    QByteArray bytes = file.read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

// One extra field of a header, its data pointing into the header's bytes.
struct Field
{
    quint64 id;
    qint64 size;
    const char *data;
};

// The extra fields libzip makes of `length` bytes of a header's extra data
// (at most: it gives up at a field that runs past the end), into `fields`.
void extraFields(const char *extra, qint64 length, std::vector<Field> &fields)
{
    fields.clear();
    for (qint64 at = 0; length - at >= 4;) {
        const qint64 size = qint64(little(extra + at + 2, 2));
        fields.push_back({little(extra + at, 2), std::min(size, length - at - 4), extra + at + 4});
        at += 4 + size;
    }
}

// What libzip's consistency check does when it adds the fields of an
// entry's local header to those of its central one (`list`): each local
// field is compared with the list's fields from the first until an equal
// one (same id, size and data) is found, and appended when none is. The
// steps and data comparisons that takes are counted, not taken: each
// field's first place in the list and its rank among the fields of its id
// and size are looked up. Nothing once the work passes `allowed`. Fields
// libzip keeps to itself (ZIP64, Unicode names) stay in the list: that
// weighs no less than it does.
std::optional<quint64> mergeWork(const std::vector<Field> &list, const std::vector<Field> &local, quint64 allowed)
{
    // An entry without central fields takes the local list as it is.
    if (list.empty() || local.empty())
        return 0;
    const auto compareWork = [](const Field &f) { return kDataCompareWork + quint64(f.size) / kDataBytesPerWork; };
    // The handful of fields of an ordinary header: weighed as though every
    // step compared data and no field were found.
    quint64 most = 0;
    for (std::size_t i = 0; i < local.size() && most <= kSmallMergeWork; ++i)
        most += quint64(list.size() + i) * (kFieldStepWork + compareWork(local[i]));
    if (most <= kSmallMergeWork)
        return most <= allowed ? std::optional<quint64>(most) : std::nullopt;

    struct Key
    {
        quint64 id;
        std::string_view data;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const
        {
            return std::hash<std::string_view>()(k.data) ^ std::size_t(k.id * 0x9e3779b97f4a7c15u);
        }
    };
    struct Place
    {
        std::size_t at;   // first place in the list
        std::size_t rank; // fields of its id and size up to there, itself included
    };
    const auto keyOf = [](const Field &f) { return Key{f.id, std::string_view(f.data, std::size_t(f.size))}; };
    const auto shapeOf = [](const Field &f) { return (f.id << 32) | quint64(f.size); };
    std::unordered_map<Key, Place, KeyHash> places;
    std::unordered_map<quint64, std::size_t> ofShape;
    places.reserve(list.size() + local.size());
    std::size_t length = 0;
    const auto append = [&](const Field &f) {
        const std::size_t rank = ++ofShape[shapeOf(f)];
        places.emplace(keyOf(f), Place{length, rank});
        ++length;
    };
    for (const Field &f : list)
        append(f);
    quint64 work = 0;
    for (const Field &f : local) {
        const auto equal = places.find(keyOf(f));
        if (equal != places.end()) {
            work += quint64(equal->second.at + 1) * kFieldStepWork + quint64(equal->second.rank) * compareWork(f);
        } else {
            const auto shape = ofShape.find(shapeOf(f));
            const std::size_t compared = shape != ofShape.end() ? shape->second : 0;
            work += quint64(length) * kFieldStepWork + quint64(compared) * compareWork(f);
        }
        if (work > allowed)
            return std::nullopt;
        if (equal == places.end())
            append(f);
    }
    return work;
}

// The local header's offset that a ZIP64 extra field of a central header
// holds, where the header's own field says it is there.
std::optional<quint64> zip64Offset(const char *extra, qint64 length, bool sizeThere, bool packedThere)
{
    for (qint64 at = 0; length - at >= 4;) {
        const qint64 fieldLength = qint64(little(extra + at + 2, 2));
        if (little(extra + at, 2) == 0x0001) {
            const qint64 offsetAt = 8 * ((sizeThere ? 1 : 0) + (packedThere ? 1 : 0));
            if (offsetAt + 8 > fieldLength || at + 4 + fieldLength > length)
                return std::nullopt;
            return little(extra + at + 4 + offsetAt, 8);
        }
        at += 4 + fieldLength;
    }
    return std::nullopt;
}

// Where a walk of directory headers from one header ends (at the first
// bytes that are no complete header), how many it passed, and what libzip's
// open would do with them and their local headers.
struct Chain
{
    quint64 count = 0;
    qint64 end = 0;
    quint64 work = 0;
};

enum class Stop {
    None,
    TooMany,  // past the limit of headers
    TooLarge, // past the work an archive of that many members may need
};

class Walker
{
public:
    Walker(QIODevice &file, qint64 size, quint64 limit, qint64 &readLeft)
        : m_headers(file, size, kBlockBytes, readLeft),
          m_locals(file, size, kLocalBlockBytes, readLeft),
          m_readLeft(readLeft),
          m_limit(limit)
    { }

    Stop stop() const { return m_stop; }

    // The chain of headers from `from`; nothing when it goes past the limit
    // of headers or past `workLeft` (stop() says which). Each header is read
    // once: where a walk comes to a header an earlier one passed, that
    // walk's rest is taken as it was found.
    std::optional<Chain> from(quint64 from, quint64 workLeft)
    {
        if (from >= quint64(m_headers.size()))
            return Chain{0, -1, 0};
        struct Passed
        {
            qint64 at;
            quint64 work;
        };
        std::vector<Passed> passed;
        quint64 work = 0;
        qint64 at = qint64(from);
        Chain rest;
        for (;;) {
            if (const auto known = m_chains.find(at); known != m_chains.end()) {
                rest = known->second;
                break;
            }
            const char *header = m_headers.at(at, kHeaderBytes);
            if (m_readLeft < 0)
                return stopped(Stop::TooLarge);
            if (!header || !hasSignature(header, "PK\x01\x02")) {
                rest = {0, at, 0};
                m_chains.emplace(at, rest);
                break;
            }
            const qint64 next = at + kHeaderBytes + qint64(little(header + 28, 2)) + qint64(little(header + 30, 2))
                + qint64(little(header + 32, 2));
            if (next > m_headers.size()) {
                rest = {0, at, 0};
                m_chains.emplace(at, rest);
                break;
            }
            if (quint64(passed.size()) >= m_limit)
                return stopped(Stop::TooMany);
            const std::optional<quint64> entry = entryWork(at, header, workLeft - work);
            if (!entry)
                return stopped(Stop::TooLarge);
            work += *entry;
            passed.push_back({at, *entry});
            at = next;
        }
        if (quint64(passed.size()) + rest.count > m_limit)
            return stopped(Stop::TooMany);
        if (work + rest.work > workLeft)
            return stopped(Stop::TooLarge);
        for (auto it = passed.rbegin(); it != passed.rend(); ++it) {
            rest = {rest.count + 1, rest.end, rest.work + it->work};
            m_chains.emplace(it->at, rest);
        }
        return rest;
    }

private:
    std::optional<Chain> stopped(Stop why)
    {
        m_stop = why;
        return std::nullopt;
    }

    // What libzip's open does with the central header at `at` (whose fixed
    // part `header` holds) and the local header it names; nothing when the
    // bytes to read are spent, or once the work passes `allowed`.
    std::optional<quint64> entryWork(qint64 at, const char *header, quint64 allowed)
    {
        const qint64 nameBytes = qint64(little(header + 28, 2));
        const qint64 extraBytes = qint64(little(header + 30, 2));
        const qint64 commentBytes = qint64(little(header + 32, 2));
        const bool sizeThere = little(header + 24, 4) == kNoOffset;
        const bool packedThere = little(header + 20, 4) == kNoOffset;
        std::optional<quint64> localAt = little(header + 42, 4);
        quint64 work = kEntryWork + quint64(kHeaderBytes + nameBytes + extraBytes + commentBytes);
        m_fields.clear();
        if (extraBytes > 0) {
            // Valid until the next read of a directory header: the local
            // header's fields are read into blocks of their own.
            const char *extra = m_headers.at(at + kHeaderBytes + nameBytes, extraBytes);
            if (!extra)
                return std::nullopt;
            extraFields(extra, extraBytes, m_fields);
            work += kExtraFieldWork * quint64(m_fields.size());
            if (*localAt == kNoOffset)
                localAt = zip64Offset(extra, extraBytes, sizeThere, packedThere);
        }
        if (work > allowed)
            return std::nullopt;
        if (!localAt || *localAt > quint64(m_locals.size()))
            return work;
        const char *local = m_locals.at(qint64(*localAt), kLocalHeaderBytes);
        if (m_readLeft < 0)
            return std::nullopt;
        if (!local || !hasSignature(local, "PK\x03\x04"))
            return work;
        const qint64 localName = qint64(little(local + 26, 2));
        const qint64 localExtra = qint64(little(local + 28, 2));
        work += quint64(kLocalHeaderBytes + localName + localExtra);
        if (localExtra > 0) {
            const char *extra = m_locals.at(qint64(*localAt) + kLocalHeaderBytes + localName, localExtra);
            if (m_readLeft < 0)
                return std::nullopt;
            if (extra) {
                extraFields(extra, localExtra, m_localFields);
                work += kExtraFieldWork * quint64(m_localFields.size());
                if (work > allowed)
                    return std::nullopt;
                const std::optional<quint64> merged = mergeWork(m_fields, m_localFields, allowed - work);
                if (!merged)
                    return std::nullopt;
                work += *merged;
            }
        }
        return work > allowed ? std::nullopt : std::optional<quint64>(work);
    }

    Blocks m_headers;
    Blocks m_locals;
    const qint64 &m_readLeft;
    quint64 m_limit;
    std::unordered_map<qint64, Chain> m_chains;
    // The central and local fields of the entry weighed last.
    std::vector<Field> m_fields;
    std::vector<Field> m_localFields;
    Stop m_stop = Stop::None;
};

} // namespace

EntryCount WalkedEntryCount(QIODevice &file, qint64 size, quint64 limit)
{
    if (size < kEndRecordBytes)
        return {};
    // What may be read: the tail, the work allowed (every byte of it is a
    // byte of some header) twice over, for the blocks read around them.
    const quint64 workAllowed = openWorkFor(limit);
    qint64 readLeft = kEndRecordBytes + kMaxCommentBytes + qint64(2 * workAllowed);
    Blocks tailBlock(file, size, kBlockBytes, readLeft);
    const qint64 tailStart = std::max<qint64>(0, size - kEndRecordBytes - kMaxCommentBytes);
    const char *tailBytes = tailBlock.at(tailStart, size - tailStart);
    if (!tailBytes)
        return {};
    const QByteArray tail(tailBytes, size - tailStart);
    Walker walker(file, size, limit, readLeft);
    quint64 workLeft = workAllowed;
    const auto refused = [&]() -> EntryCount {
        if (walker.stop() == Stop::TooMany)
            return {limit + 1, false};
        return {std::nullopt, true};
    };

    // Every record shape in the tail, in the order libzip meets them: a
    // reader may take any of them, so none may name a directory past the
    // limit, and all of them together no more than libzip may read. The
    // real one is the record its directory ends at; of those, one whose
    // comment runs to the end of the file before one followed by stray
    // bytes, and the one of most headers (a comment's record may name an
    // empty directory of its own).
    std::optional<quint64> exact, loose;
    // libzip's consistent open reads the directory of each record whose
    // comment runs to the end of the file; while the first of them fails
    // its check, it checks that one again beside every later one. The work
    // of that first directory is weighed once more for each of them.
    std::optional<quint64> firstRead;
    for (qsizetype at = 0; at <= tail.size() - kEndRecordBytes; ++at) {
        const char *record = tail.constData() + at;
        if (!hasSignature(record, "PK\x05\x06"))
            continue;
        const qint64 recordAt = tailStart + at;
        const qint64 after = tail.size() - at - kEndRecordBytes;
        const qint64 comment = qint64(little(record + 20, 2));
        const std::optional<Chain> plain = walker.from(little(record + 16, 4), workLeft);
        if (!plain)
            return refused();

        // A large archive: the locator, just before the end record, names
        // its ZIP64 end record, which must come before the locator and
        // names the directory in its turn.
        std::optional<Chain> large;
        qint64 largeAt = -1;
        const qint64 locatorAt = recordAt - kLocatorBytes;
        const QByteArray locator = at >= kLocatorBytes ? tail.mid(at - kLocatorBytes, kLocatorBytes)
                                                       : bytesAt(file, size, locatorAt, kLocatorBytes);
        if (!locator.isEmpty() && hasSignature(locator.constData(), "PK\x06\x07")) {
            const quint64 named = little(locator.constData() + 8, 8);
            if (locatorAt >= kZip64EndRecordBytes && named <= quint64(locatorAt - kZip64EndRecordBytes)) {
                const QByteArray zip64 = bytesAt(file, size, qint64(named), kZip64EndRecordBytes);
                if (!zip64.isEmpty() && hasSignature(zip64.constData(), "PK\x06\x06")) {
                    largeAt = qint64(named);
                    large = walker.from(little(zip64.constData() + 48, 8), workLeft);
                    if (!large)
                        return refused();
                }
            }
        }
        // libzip reads one of the two directories for this record.
        const quint64 work = std::max(plain->work, large ? large->work : 0);
        workLeft -= work;
        if (comment == after) {
            if (!firstRead) {
                firstRead = work;
            } else {
                if (*firstRead > workLeft)
                    return {std::nullopt, true};
                workLeft -= *firstRead;
            }
        }

        if (comment > after)
            continue;
        const Chain &real = large ? *large : *plain;
        if (real.end != (large ? largeAt : recordAt))
            continue;
        std::optional<quint64> &found = comment == after ? exact : loose;
        found = std::max(found.value_or(0), real.count);
    }
    return {exact ? exact : loose, false};
}

} // namespace zt::zip
