/*
 * Serialises each report page into a compressed block in a temporary file and rebuilds a page from
 * its block on demand. addPage appends a block and records where it ends, and page uses those
 * offsets to find and unpack it again. The file cannot be read without the spool object, because
 * the offsets and the font family names stay in memory. Both directions seek before they touch the
 * file, so pages can be read back while later ones are still being added.
 */
#include "platform/report/page_spool.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>

namespace zt::report {

namespace {

// Writer and reader must set the same version, since it decides how rectangles and strings are
// encoded.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// Call it straight after the failing operation, while the file still holds that error. A file that
// never opened has no name, so the folder is given instead.
QString spoolFailure(const QString &what, const QFileDevice &file)
{
    const QString where = file.fileName().isEmpty()
        ? QStringLiteral("a temporary file in ") + QDir::toNativeSeparators(QDir::tempPath())
        : QStringLiteral("the temporary file ") + QDir::toNativeSeparators(file.fileName());
    return QStringLiteral("The report's pages could not be %1 %2: %3").arg(what, where, file.errorString());
}

// Writes `bytes` at the file's position and flushes them, so that a full
// disk is found at the page that meets it, while the report is being made,
// and not when the page is first read back to be shown. A write the disk
// cuts short is tried once more for the rest, which then fails with the
// system's own reason ("No space left on device") for the file's error.
bool writeWhole(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    for (int tries = 0; done < bytes.size() && tries < 2; ++tries) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += n;
    }
    return done == bytes.size() && (file.flush() || file.flush());
}

} // namespace

PageSpool::PageSpool(const QString &title)
    : m_title(title),
      m_file(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zentally-pages-XXXXXX")))
{
    if (!m_file->open())
        throw SpoolError(spoolFailure(QStringLiteral("written to"), *m_file).toStdString());
}

// Defined here because the header only forward-declares QTemporaryFile, and unique_ptr needs the
// complete type to delete it.
PageSpool::~PageSpool() = default;

void PageSpool::begin(const QPageLayout &layout)
{
    m_layout = layout;
}

void PageSpool::addPage(Page &&page)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << qint32(page.items.size());
        for (const PageItem &it : page.items) {
            // Bold is bit 0 and monospace bit 1, so a bold monospaced text stores 3.
            const quint8 flags = (it.bold ? 1 : 0) | (it.monospace ? 2 : 0);
            out << quint8(it.kind) << flags << qint32(it.alignment) << it.rect << double(it.pointSize)
                << double(it.lineWidth);
            // Lines and boxes store neither font nor text; page must make the same test or it
            // loses its place in the stream.
            if (it.kind == PageItem::Text) {
                // The list only grows, so an index written with an earlier page stays valid.
                qsizetype font = m_fonts.indexOf(it.fontFamily);
                if (font < 0) {
                    font = m_fonts.size();
                    m_fonts.append(it.fontFamily);
                }
                out << qint32(font) << it.text;
            }
        }
    }
    const QByteArray packed = qCompress(bytes, 1);
    if (packed.isEmpty())
        throw SpoolError(QStringLiteral("The report's page %1 could not be compressed for the temporary file %2.")
                             .arg(pageCount() + 1)
                             .arg(QDir::toNativeSeparators(m_file->fileName()))
                             .toStdString());
    // Reading a page moves the file position, hence the seek to the end of the last block. The
    // offset is added only after a successful write: blocks of 500 and 300 bytes give 0, 500, 800,
    // and a failed page leaves the count unchanged.
    if (!m_file->seek(m_offsets.back()) || !writeWhole(*m_file, packed))
        throw SpoolError(spoolFailure(QStringLiteral("written to"), *m_file).toStdString());
    m_offsets.push_back(m_offsets.back() + packed.size());
}

Page PageSpool::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    const qint64 from = m_offsets[size_t(index)], size = m_offsets[size_t(index) + 1] - from;
    if (!m_file->flush() || !m_file->seek(from))
        throw SpoolError(spoolFailure(QStringLiteral("read from"), *m_file).toStdString());
    ++m_reads;
    const QByteArray packed = m_file->read(size);
    // Even a page without items holds its four-byte count, so empty bytes mean a short read or a
    // failed unpacking.
    const QByteArray bytes = packed.size() == size ? qUncompress(packed) : QByteArray();
    if (bytes.isEmpty())
        throw SpoolError(spoolFailure(QStringLiteral("read from"), *m_file).toStdString());
    Page page;
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    qint32 count = 0;
    in >> count;
    page.items.reserve(count);
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        PageItem it;
        quint8 kind = 0, flags = 0;
        qint32 alignment = 0;
        double pointSize = 0, lineWidth = 0;
        in >> kind >> flags >> alignment >> it.rect >> pointSize >> lineWidth;
        it.kind = PageItem::Kind(kind);
        it.bold = flags & 1;
        it.monospace = flags & 2;
        it.alignment = alignment;
        it.pointSize = pointSize;
        it.lineWidth = lineWidth;
        if (it.kind == PageItem::Text) {
            qint32 font = 0;
            in >> font >> it.text;
            it.fontFamily = m_fonts.value(font);
        }
        page.items.append(std::move(it));
    }
    if (in.status() != QDataStream::Ok)
        throw SpoolError(QStringLiteral("The report's page %1 in the temporary file %2 is damaged.")
                             .arg(index + 1)
                             .arg(QDir::toNativeSeparators(m_file->fileName()))
                             .toStdString());
    return page;
}

RenderedReport PageSpool::toRenderedReport() const
{
    RenderedReport report;
    report.title = m_title;
    report.pageLayout = m_layout;
    for (int n = 0; n < pageCount(); ++n)
        report.pages.append(page(n));
    return report;
}

} // namespace zt::report
