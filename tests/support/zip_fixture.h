#pragma once
// Writes zip archives for tests straight through libzip, so that a test can
// hold members of any name (folders, "..", backslashes) and any bytes,
// including archives that the program itself would never write.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>
#include <zip.h>

namespace zt::test {

struct ZipEntry
{
    QByteArray name; // stored as given
    QByteArray data;
};

// Writes `entries` with `comment` to `path`; true on success.
inline bool writeZip(const QString &path, const std::vector<ZipEntry> &entries, const QByteArray &comment = {})
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const ZipEntry &e : entries) {
        // libzip reads the bytes only at close: it gets its own copy and frees it.
        void *copy = std::malloc(size_t(qMax<qsizetype>(1, e.data.size())));
        std::memcpy(copy, e.data.constData(), size_t(e.data.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(e.data.size()), 1);
        if (!src) {
            std::free(copy);
            zip_discard(za);
            return false;
        }
        if (zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    if (!comment.isEmpty())
        zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.size()));
    return zip_close(za) == 0;
}

// Writes an archive holding one member `name` of `bytes` bytes, `pattern`
// repeated; the bytes are made as libzip packs them, so a member of hundreds
// of megabytes costs no memory. True on success.
inline bool writePatternZip(const QString &path, const QByteArray &name, const QByteArray &pattern, qint64 bytes)
{
    struct Pattern
    {
        QByteArray pattern;
        qint64 size;
        qint64 at = 0;
    };
    auto produce = [](void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
        auto *p = static_cast<Pattern *>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN: p->at = 0; return 0;
        case ZIP_SOURCE_READ: {
            auto *out = static_cast<char *>(data);
            const qint64 n = qMin<qint64>(qint64(len), p->size - p->at);
            qsizetype k = qsizetype(p->at % p->pattern.size());
            for (qint64 i = 0; i < n; ++i) {
                out[i] = p->pattern.at(k);
                if (++k == p->pattern.size())
                    k = 0;
            }
            p->at += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(p->size);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_FREE: delete p; return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_FREE, ZIP_SOURCE_ERROR, -1);
        default: return -1;
        }
    };
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    auto *state = new Pattern{pattern, bytes};
    zip_source_t *src = zip_source_function(za, produce, state);
    if (!src) {
        delete state;
        zip_discard(za);
        return false;
    }
    const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
    if (index < 0) {
        zip_source_free(src);
        zip_discard(za);
        return false;
    }
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    return zip_close(za) == 0;
}

// The bytes of an archive of `count` stored members named by `name` (given
// the member's number) holding `data` each, written by hand rather than
// through libzip so that an archive of a hundred thousand members takes a
// moment: local headers and data, the central directory, and its end
// record, preceded by a ZIP64 end record and locator when the count does
// not fit the end record's 16 bits or `zip64` asks for them. `comment`
// follows the end record.
inline QByteArray manyMembersZip(qsizetype count, const std::function<QByteArray(qsizetype)> &name,
                                 const QByteArray &data, const QByteArray &comment = {}, bool zip64 = false)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    const auto put = [](QByteArray &out, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    QByteArray body;
    QByteArray directory;
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray n = name(i);
        const quint64 at = quint64(body.size());
        put(body, 0x04034b50, 4);
        put(body, 20, 2);
        put(body, 0, 2);
        put(body, 0, 2); // stored
        put(body, 0, 2);
        put(body, 0x21, 2); // 1980-01-01
        put(body, crc, 4);
        put(body, quint64(data.size()), 4);
        put(body, quint64(data.size()), 4);
        put(body, quint64(n.size()), 2);
        put(body, 0, 2);
        body += n;
        body += data;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, crc, 4);
        put(directory, quint64(data.size()), 4);
        put(directory, quint64(data.size()), 4);
        put(directory, quint64(n.size()), 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, at, 4);
        directory += n;
    }
    QByteArray out = body + directory;
    const bool large = zip64 || count > 0xfffe;
    if (large) {
        const quint64 recordAt = quint64(out.size());
        put(out, 0x06064b50, 4);
        put(out, 44, 8);
        put(out, 45, 2);
        put(out, 45, 2);
        put(out, 0, 4);
        put(out, 0, 4);
        put(out, quint64(count), 8);
        put(out, quint64(count), 8);
        put(out, quint64(directory.size()), 8);
        put(out, quint64(body.size()), 8);
        put(out, 0x07064b50, 4);
        put(out, 0, 4);
        put(out, recordAt, 8);
        put(out, 1, 4);
    }
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, large ? 0xffff : quint64(count), 2);
    put(out, large ? 0xffff : quint64(count), 2);
    put(out, quint64(directory.size()), 4);
    put(out, quint64(body.size()), 4);
    put(out, quint64(comment.size()), 2);
    return out + comment;
}

// The bytes of an archive made to be slow to open: `count` central directory
// headers of members "<k>team.ob3", each with `extraBytes` zero bytes of
// extra data (no local headers or data), then an end record whose comment
// holds `records` end records, record k naming header k as the directory's
// start and stating the headers from there, its comment reaching to the end
// of the file.
inline QByteArray swollenDirectoryZip(qsizetype count, qsizetype extraBytes, qsizetype records)
{
    const auto put = [](QByteArray &out, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    QByteArray header;
    put(header, 0x02014b50, 4);
    put(header, 20, 2);
    put(header, 20, 2);
    put(header, 0, 2);
    put(header, 0, 2);
    put(header, 0, 2);
    put(header, 0x21, 2);
    put(header, 0, 4);
    put(header, 4, 4);
    put(header, 4, 4);
    put(header, 14, 2);
    put(header, quint64(extraBytes), 2);
    put(header, 0, 2);
    put(header, 0, 2);
    put(header, 0, 2);
    put(header, 0, 4);
    put(header, 0, 4);
    const qsizetype headerBytes = header.size() + 14 + extraBytes;
    QByteArray out;
    out.reserve(count * headerBytes + (records + 1) * 22);
    for (qsizetype i = 0; i < count; ++i)
        out += header + QByteArray::number(1000000 + i).mid(1) + "team.ob3" + QByteArray(extraBytes, '\0');
    const auto endRecord = [&](qsizetype from, qsizetype commentBytes) {
        put(out, 0x06054b50, 4);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, quint64(qMin<qsizetype>(count - from, 0xffff)), 2);
        put(out, quint64(qMin<qsizetype>(count - from, 0xffff)), 2);
        put(out, quint64((count - from) * headerBytes), 4);
        put(out, quint64(from * headerBytes), 4);
        put(out, quint64(commentBytes), 2);
    };
    endRecord(0, records * 22);
    for (qsizetype k = 0; k < records; ++k)
        endRecord(qMin(k, count), (records - 1 - k) * 22);
    return out;
}

// The bytes of an archive of `count` empty members "<k>team.ob3" whose
// central and local headers each hold `fields` extra fields: of distinct ids
// and no data, the same in both headers, or of one id and distinct 2-byte
// data, the local header's other than the central one's. libzip's
// consistent open compares every local field with the central ones before
// it, and with the local ones it added: each pair of distinct fields once.
inline QByteArray manyExtraFieldsZip(qsizetype count, int fields, bool distinctIds)
{
    const auto put = [](QByteArray &out, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    const auto extra = [&](int first) {
        QByteArray bytes;
        for (int i = first; i < first + fields; ++i) {
            put(bytes, distinctIds ? quint64(0x0100 + i) : 0x4242, 2);
            put(bytes, distinctIds ? 0 : 2, 2);
            if (!distinctIds)
                put(bytes, quint64(i), 2);
        }
        return bytes;
    };
    const QByteArray central = extra(0);
    const QByteArray local = distinctIds ? central : extra(fields);
    QByteArray body;
    QByteArray directory;
    for (qsizetype k = 0; k < count; ++k) {
        const QByteArray name = QByteArray::number(k) + "team.ob3";
        const quint64 at = quint64(body.size());
        put(body, 0x04034b50, 4);
        put(body, 20, 2);
        put(body, 0, 2);
        put(body, 0, 2);
        put(body, 0, 4);
        put(body, 0, 4);
        put(body, 0, 4);
        put(body, 0, 4);
        put(body, quint64(name.size()), 2);
        put(body, quint64(local.size()), 2);
        body += name + local;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, 0, 4);
        put(directory, 0, 4);
        put(directory, 0, 4);
        put(directory, quint64(name.size()), 2);
        put(directory, quint64(central.size()), 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, at, 4);
        directory += name + central;
    }
    QByteArray out = body + directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, quint64(count), 2);
    put(out, quint64(count), 2);
    put(out, quint64(directory.size()), 4);
    put(out, quint64(body.size()), 4);
    put(out, 0, 2);
    return out;
}

// The same written to `path`; true on success.
inline bool writeManyMembersZip(const QString &path, qsizetype count, const std::function<QByteArray(qsizetype)> &name,
                                const QByteArray &data, const QByteArray &comment = {})
{
    QFile f(path);
    const QByteArray bytes = manyMembersZip(count, name, data, comment);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace zt::test
