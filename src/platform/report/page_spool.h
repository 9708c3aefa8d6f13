#pragma once
// The pages of a report kept in a temporary file as they are rendered and
// read back one at a time, so that a report of any length can be shown and
// printed while the process holds only the page it is painting. Each page
// is stored compressed; the spool keeps only where each page starts.
#include "platform/report/page_model.h"
#include "platform/report/renderer.h"

#include <memory>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class QTemporaryFile;

namespace zt::report {

// Thrown when a page cannot be written to or read back from the spool file
// (a full disk, a temporary folder that cannot be written); what() says why.
class SpoolError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class PageSpool : public PageSink
{
public:
    // The spool file is made in the system's temporary folder and removed
    // when the spool goes. Throws SpoolError when it cannot be made.
    explicit PageSpool(const QString &title = {});
    ~PageSpool() override;
    PageSpool(const PageSpool &) = delete;
    PageSpool &operator=(const PageSpool &) = delete;

    void begin(const QPageLayout &layout) override;
    // Writes the page to the file; throws SpoolError when it cannot.
    void addPage(Page &&page) override;

    QString title() const { return m_title; }
    const QPageLayout &pageLayout() const { return m_layout; }
    int pageCount() const { return int(m_offsets.size()) - 1; }
    // Page `index` (0-based) read back from the file; throws SpoolError
    // when the file cannot be read.
    Page page(int index) const;
    // How many times a page was read back from the file.
    int pagesRead() const { return m_reads; }
    // Every page read back into memory: for short reports only.
    RenderedReport toRenderedReport() const;

private:
    QString m_title;
    QPageLayout m_layout;
    std::unique_ptr<QTemporaryFile> m_file;
    std::vector<qint64> m_offsets{0}; // page n is stored from m_offsets[n] to m_offsets[n + 1]
    QStringList m_fonts;              // font families, stored by their index here
    mutable int m_reads = 0;
};

} // namespace zt::report
