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

} // namespace zt::test
