#include "platform/report/report_output.h"

#include "platform/report/page_spool.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <algorithm>

namespace zt::report {

void paintPage(QPainter &painter, const Page &page)
{
    // Everything is drawn in hundredths of a point, and fonts are sized in
    // whole units of that scale: a device of any resolution then lays every
    // glyph where the PDF file does (a font's size in device pixels would
    // otherwise be rounded, and a long line would end a few points off).
    constexpr qreal K = 100;
    const qreal fx = painter.device()->logicalDpiX() / 72.0 / K;
    const qreal fy = painter.device()->logicalDpiY() / 72.0 / K;
    auto scaled = [&](const QRectF &r) { return QRectF(r.x() * K, r.y() * K, r.width() * K, r.height() * K); };
    painter.save();
    painter.scale(fx, fy);
    for (const PageItem &it : page.items) {
        switch (it.kind) {
        case PageItem::Line: {
            QPen pen(Qt::black);
            pen.setWidthF(it.lineWidth * K);
            painter.setPen(pen);
            painter.drawLine(QPointF(it.rect.left() * K, it.rect.top() * K),
                             QPointF(it.rect.right() * K, it.rect.bottom() * K));
            break;
        }
        case PageItem::Box: {
            QPen pen(Qt::black);
            pen.setWidthF(it.lineWidth * K);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(scaled(it.rect));
            break;
        }
        case PageItem::Text: {
            QFont font(it.fontFamily);
            if (it.monospace)
                font.setStyleHint(QFont::TypeWriter);
            font.setPixelSize(std::max(1, qRound(it.pointSize * K)));
            font.setBold(it.bold);
            font.setKerning(false); // as the renderer measured the text
            painter.setFont(font);
            painter.setPen(Qt::black);
            // The renderer has fitted every text to its width already.
            const int flags = it.alignment | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
            painter.drawText(scaled(it.rect), flags, it.text);
            break;
        }
        }
    }
    painter.restore();
}

QPageLayout paperLayout(const QPageLayout &layout)
{
    QPageLayout paper = layout;
    paper.setMode(QPageLayout::FullPageMode);
    paper.setMinimumMargins(QMarginsF());
    paper.setMargins(QMarginsF());
    return paper;
}

namespace {

// Paints pages into a PDF file as they come, written whole or not at all.
class PdfSink : public PageSink
{
public:
    PdfSink(const QString &path, const QString &title) : m_file(path), m_title(title) { }

    void begin(const QPageLayout &layout) override
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            m_error = m_file.errorString();
            return;
        }
        // A report holds members' data: its file is its owner's alone, made
        // so while still empty (best effort on a disk without permissions).
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_writer = std::make_unique<QPdfWriter>(&m_file);
        m_writer->setTitle(m_title);
        m_writer->setCreator(QStringLiteral("Zentally"));
        m_writer->setResolution(600);
        m_writer->setPageLayout(paperLayout(layout));
        if (!m_painter.begin(m_writer.get())) {
            m_error = QStringLiteral("The PDF file could not be started.");
            m_writer.reset();
            m_file.cancelWriting();
        }
    }

    void addPage(Page &&page) override
    {
        if (!m_writer)
            return;
        if (m_pages++ > 0)
            m_writer->newPage();
        paintPage(m_painter, page);
    }

    // Leaves nothing behind (a report that failed or was cancelled half way).
    void abandon()
    {
        if (m_writer) {
            m_painter.end();
            m_writer.reset();
        }
        m_file.cancelWriting();
    }

    bool finish(QString *error)
    {
        if (m_writer) {
            m_painter.end();
            m_writer.reset();
            if (!m_file.commit())
                m_error = m_file.errorString();
        } else if (m_error.isEmpty()) {
            m_error = QStringLiteral("The report has no pages.");
        }
        if (error && !m_error.isEmpty())
            *error = m_error;
        return m_error.isEmpty();
    }

private:
    QSaveFile m_file;
    QString m_title;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 0;
    QString m_error;
};

// The pages (0-based) a print job of a report of `count` pages puts out, in
// the order they go: the range chosen in the print dialog (every page when
// none was), last page first when that order was chosen, and as many copies
// as asked, collated or not, where the printer does not make them itself
// (a PDF file never does).
QList<int> printedPages(const QPrinter &printer, int count)
{
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::min(printer.fromPage(), count);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, from, count);
    }
    QList<int> once;
    for (int n = from; n <= to; ++n)
        once.append(n - 1);
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(once.begin(), once.end());
    // A printer that makes its copies itself is sent each page once.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> pages;
    pages.reserve(once.size() * copies);
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            pages.append(once);
    } else {
        for (int n : once)
            pages.append(QList<int>(copies, n));
    }
    return pages;
}

} // namespace

bool writePdf(const RenderedReport &report, const QString &path, QString *error)
{
    PdfSink sink(path, report.title);
    sink.begin(report.pageLayout);
    for (const Page &page : report.pages)
        sink.addPage(Page(page));
    return sink.finish(error);
}

bool writeReportPdf(const Layout &layout, const ReportData &data, const RenderOptions &options, const QString &path,
                    QString *error, int *pages)
{
    PdfSink sink(path, options.title);
    try {
        const int n = renderReport(layout, data, options, sink);
        if (pages)
            *pages = n;
    } catch (...) {
        sink.abandon();
        throw;
    }
    return sink.finish(error);
}

bool printPages(const PageSpool &pages, QPrinter &printer, const Progress &progress, QString *error)
{
    const QList<int> sheets = printedPages(printer, pages.pageCount());
    // Tells of the page about to go out; false when the user said stop.
    auto goesOn = [&](qsizetype i) {
        return !progress
            || (progress.detail(QStringLiteral("Page %1 of %2").arg(sheets.at(i) + 1).arg(pages.pageCount()))
                && progress.step(i, sheets.size()));
    };

    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // A PDF file is written whole or not at all, as a report's PDF is.
        PdfSink sink(printer.outputFileName(), pages.title());
        sink.begin(pages.pageLayout());
        try {
            for (qsizetype i = 0; i < sheets.size(); ++i) {
                if (!goesOn(i)) {
                    sink.abandon();
                    return false;
                }
                sink.addPage(pages.page(sheets.at(i)));
            }
        } catch (...) {
            sink.abandon();
            throw;
        }
        return sink.finish(error);
    }

    // The range and the order are applied above, to the pages sent: the
    // print system is told neither, or it would pick and turn them again
    // (pages 10 to 12 of a job that holds three pages are none).
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setPageLayout(paperLayout(pages.pageLayout()));
    printer.setFullPage(true);
    printer.setDocName(printJobName(pages.title()));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    try {
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            if (!goesOn(i)) {
                printer.abort();
                painter.end();
                return false;
            }
            if (i > 0)
                printer.newPage();
            paintPage(painter, pages.page(sheets.at(i)));
        }
    } catch (...) {
        printer.abort();
        painter.end();
        throw;
    }
    return painter.end();
}

void choosePrinter(QPrinter &printer, const QString &printerName)
{
    if (!printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (!info.isNull()) {
            printer.setPrinterName(info.printerName());
            return;
        }
    }
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull())
        printer.setPrinterName(def.printerName());
}

QString printJobName(const QString &title)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}

} // namespace zt::report
