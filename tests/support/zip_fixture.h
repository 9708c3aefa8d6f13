#pragma once
// Writes zip archives for tests straight through libzip, so that a test can
// hold members of any name (folders, "..", backslashes) and any bytes,
// including archives that the program itself would never write.
#include <cstdlib>
#include <cstring>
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

} // namespace zt::test
