#include "platform/report/report_preview.h"

#include "platform/prompt/prompter.h"
#include "platform/report/page_spool.h"
#include "platform/report/report_output.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCache>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace zt::report {

namespace {

// The zooms, in percent of the paper's own size, that Zoom In and Zoom Out
// step through; the first and last are the smallest and largest zoom.
constexpr std::array<qreal, 15> kZoomSteps{8, 10, 15, 20, 25, 33, 50, 75, 100, 125, 150, 200, 300, 400, 600};

} // namespace

// The pages one under another, each drawn when it comes on screen.
class PageView : public QAbstractScrollArea
{
public:
    enum class Fit {
        None,
        Width,
        Page
    };

    explicit PageView(const PageSpool &pages, QWidget *parent) : QAbstractScrollArea(parent), m_pages(pages)
    {
        m_drawn.setMaxCost(kDrawnBytes);
        m_read.setMaxCost(kPagesKeptRead);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(false);
        verticalScrollBar()->setSingleStep(24);
        horizontalScrollBar()->setSingleStep(24);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (onScroll)
                onScroll();
        });
    }

    std::function<void()> onScroll; // the current page or zoom may have changed

    qreal zoom() const { return m_zoom; }

    // A zoom of the user's own, kept when the window is resized.
    void setZoom(qreal zoom)
    {
        m_fit = Fit::None;
        applyZoom(std::clamp(zoom, minZoom(), maxZoom()));
    }

    qreal minZoom() const { return kZoomSteps.front() / 100.0 * fullSize(); }
    qreal maxZoom() const { return kZoomSteps.back() / 100.0 * fullSize(); }

    void fit(Fit fit)
    {
        const int page = currentPage();
        m_fit = fit;
        applyZoom(fittingZoom());
        // A whole page shows from its top, so that paging moves page by page.
        if (fit == Fit::Page)
            goToPage(page);
    }

    // The page at the top of the window (0-based): the one whose sheet, or
    // the gap above it, the window's top edge crosses. Whatever the zoom and
    // however many pages the window shows, a page moved to the top is the
    // current page, so that paging goes one page on from there.
    int currentPage() const
    {
        return std::clamp(verticalScrollBar()->value() / pitch(), 0, std::max(0, m_pages.pageCount() - 1));
    }

    // Where page `index` (0-based) is drawn in the window.
    QRect pageRect(int index) const
    {
        return QRect(pageLeft(), kGap + index * pitch() - verticalScrollBar()->value(), pageWidth(), pageHeight());
    }

    // Screen pixels per point of paper at 100%: the screen's own dots per inch.
    qreal fullSize() const { return logicalDpiY() / 72.0; }

    // Every page, the last too, can come to the top of the window.
    void goToPage(int index) { verticalScrollBar()->setValue(index * pitch()); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // With a whole page on screen Page Down and Page Up go to the next
        // and the previous page's top, not a window's height on.
        const bool down = event->key() == Qt::Key_PageDown, up = event->key() == Qt::Key_PageUp;
        if (m_fit == Fit::Page && (down || up) && event->modifiers() == Qt::NoModifier) {
            const int at = verticalScrollBar()->value(), step = pitch();
            const int page = down ? at / step + 1 : (at + step - 1) / step - 1;
            goToPage(std::clamp(page, 0, std::max(0, m_pages.pageCount() - 1)));
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (m_fit != Fit::None)
            applyZoom(fittingZoom());
        else
            updateScrollBars();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
        const int step = pitch();
        const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
        for (int n = std::max(0, (top - kGap) / step); n < m_pages.pageCount() && kGap + n * step < bottom; ++n) {
            const QRect page = pageRect(n);
            p.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
            if (const QImage *image = drawn(n)) {
                p.drawImage(page.topLeft(), *image);
            } else {
                p.fillRect(page, Qt::white);
                // A page too large to keep drawn is drawn straight on the
                // screen, only its part in the window.
                if (const Page *items = read(n)) {
                    p.save();
                    p.setClipRect(page.intersected(viewport()->rect()));
                    p.translate(page.topLeft());
                    paintAtZoom(p, *items, viewport()->logicalDpiX(), viewport()->logicalDpiY());
                    p.restore();
                }
            }
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(page.adjusted(0, 0, -1, -1));
        }
    }

private:
    static constexpr int kGap = 12;
    // What the drawn pages kept for scrolling back may take, and the
    // largest one page drawn may be to be kept: a page larger than that (at
    // a large zoom) is drawn on the screen each time instead, so that the
    // memory stays the same at any zoom.
    static constexpr qsizetype kDrawnBytes = qsizetype(48) << 20;
    static constexpr qsizetype kLargestDrawn = kDrawnBytes / 3;
    static constexpr int kPagesKeptRead = 4;

    QSizeF paper() const { return m_pages.pageLayout().fullRectPoints().size(); }
    int pageWidth() const { return std::max(1, int(std::lround(paper().width() * m_zoom))); }
    int pageHeight() const { return std::max(1, int(std::lround(paper().height() * m_zoom))); }
    // From the top of one page to the top of the next.
    int pitch() const { return pageHeight() + kGap; }
    int pageLeft() const
    {
        return std::max(kGap, (viewport()->width() - pageWidth()) / 2) - horizontalScrollBar()->value();
    }

    qreal fittingZoom() const
    {
        const QSizeF size = paper();
        if (size.isEmpty())
            return 1;
        // The room a page has beside the gaps and the scroll bar it may need.
        const qreal w = viewport()->width() - 2 * kGap, h = viewport()->height() - 2 * kGap;
        qreal z = w / size.width();
        if (m_fit == Fit::Page)
            z = std::min(z, h / size.height());
        return std::clamp(z, minZoom(), maxZoom());
    }

    void applyZoom(qreal zoom)
    {
        // Keeps the page on screen at the same place when the zoom changes.
        const qreal at = qreal(verticalScrollBar()->value()) / pitch();
        if (zoom != m_zoom) {
            m_zoom = zoom;
            m_drawn.clear();
        }
        updateScrollBars();
        verticalScrollBar()->setValue(int(std::lround(at * pitch())));
        viewport()->update();
        if (onScroll)
            onScroll();
    }

    void updateScrollBars()
    {
        // Room below the last page for it to come to the top of the window.
        const qint64 count = m_pages.pageCount(), step = pitch(), window = viewport()->height();
        const qint64 height = count == 0 ? kGap : std::max(count * step + kGap, (count - 1) * step + window);
        const int width = pageWidth() + 2 * kGap;
        verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - window, 0, INT_MAX)));
        // A whole page on screen scrolls a page at a time.
        verticalScrollBar()->setPageStep(m_fit == Fit::Page ? int(step) : int(window));
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }

    // Paints a page's items on a painter whose origin is the page's top-left
    // corner on a device of the given dots per inch, at the current zoom.
    void paintAtZoom(QPainter &p, const Page &page, int dpiX, int dpiY) const
    {
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // paintPage draws points at the device's dots per inch; scale that to the zoom.
        p.scale(pageWidth() / paper().width() * 72.0 / dpiX, pageHeight() / paper().height() * 72.0 / dpiY);
        paintPage(p, page);
    }

    // Page n read back from the spool, a few kept; null when the spool
    // cannot give it.
    const Page *read(int n)
    {
        if (const Page *page = m_read.object(n))
            return page;
        auto page = std::make_unique<Page>();
        try {
            *page = m_pages.page(n);
        } catch (const SpoolError &) {
            return nullptr;
        }
        const Page *kept = page.get();
        m_read.insert(n, page.release());
        return kept;
    }

    // Page n drawn at the current zoom: from those kept, else drawn now and
    // kept. Null when the page is too large to keep drawn or cannot be read.
    const QImage *drawn(int n)
    {
        if (const QImage *image = m_drawn.object(n))
            return image;
        const qreal ratio = devicePixelRatioF();
        const QSize size = QSize(pageWidth(), pageHeight()) * ratio;
        const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
        if (bytes > kLargestDrawn)
            return nullptr;
        const Page *page = read(n);
        if (!page)
            return nullptr;
        auto image = std::make_unique<QImage>(size, QImage::Format_RGB32);
        image->setDevicePixelRatio(ratio);
        image->fill(Qt::white);
        {
            QPainter p(image.get());
            paintAtZoom(p, *page, image->logicalDpiX(), image->logicalDpiY());
        }
        const QImage *kept = image.get();
        m_drawn.insert(n, image.release(), bytes);
        return kept;
    }

    const PageSpool &m_pages;
    qreal m_zoom = 1;
    Fit m_fit = Fit::Width;
    QCache<int, QImage> m_drawn; // cost: bytes
    QCache<int, Page> m_read;
};

ReportPreview::ReportPreview(const PageSpool &pages, QPrinter *printer, QWidget *parent)
    : QDialog(parent),
      m_pages(pages),
      m_printer(printer),
      m_view(new PageView(pages, this)),
      m_pageBox(new QLineEdit(this)),
      m_pageOf(new QLabel(this)),
      m_zoomText(new QLabel(this))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(pages.title().isEmpty() ? QStringLiteral("Report") : pages.title());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    printer->setPageLayout(paperLayout(pages.pageLayout()));
    printer->setFullPage(true);
    printer->setDocName(printJobName(pages.title()));

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(key.isEmpty() ? text
                                    : text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + ')');
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("Print..."), QKeySequence::Print, [this] { print(); });
    bar->addSeparator();
    add(QStringLiteral("First Page"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { goToPage(1); });
    add(QStringLiteral("Previous Page"), QKeySequence(), [this] { goToPage(currentPage() - 1); });
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_pageBox));
    m_pageBox->installEventFilter(this);
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setFixedWidth(m_pageBox->fontMetrics().horizontalAdvance(QString::number(pageCount()) + "000"));
    m_pageBox->setToolTip(QStringLiteral("Page: type a number and press Enter"));
    bar->addWidget(m_pageBox);
    m_pageOf->setObjectName(QStringLiteral("pageOf"));
    m_pageOf->setText(QStringLiteral(" of %1 ").arg(pageCount()));
    bar->addWidget(m_pageOf);
    add(QStringLiteral("Next Page"), QKeySequence(), [this] { goToPage(currentPage() + 1); });
    add(QStringLiteral("Last Page"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { goToPage(pageCount()); });
    bar->addSeparator();
    add(QStringLiteral("Zoom Out"), QKeySequence::ZoomOut, [this] { zoomOut(); });
    m_zoomText->setObjectName(QStringLiteral("zoomText"));
    m_zoomText->setAlignment(Qt::AlignCenter);
    m_zoomText->setMinimumWidth(m_zoomText->fontMetrics().horizontalAdvance(QStringLiteral(" 000% ")));
    bar->addWidget(m_zoomText);
    add(QStringLiteral("Zoom In"), QKeySequence::ZoomIn, [this] { zoomIn(); });
    add(QStringLiteral("Fit Width"), QKeySequence(), [this] { fitToWidth(); });
    add(QStringLiteral("Whole Page"), QKeySequence(), [this] { fitToPage(); });
    bar->addSeparator();
    add(QStringLiteral("Close"), QKeySequence(), [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // A number typed and left without Enter is dropped.
    connect(m_pageBox, &QLineEdit::editingFinished, this, [this] {
        m_pageBox->setModified(false);
        showCurrentPage();
    });
    m_view->onScroll = [this] { showCurrentPage(); };
    // Wide enough for the whole tool bar when the window is not maximized.
    QSize size(std::max(800, bar->sizeHint().width()), 600);
    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    m_view->fit(PageView::Fit::Width);
    m_view->setFocus();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return m_pages.pageCount();
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage() + 1;
}

void ReportPreview::goToPage(int page)
{
    m_view->goToPage(std::clamp(page, 1, std::max(1, pageCount())) - 1);
    showCurrentPage();
}

qreal ReportPreview::zoom() const
{
    return m_view->zoom();
}

qreal ReportPreview::zoomPercent() const
{
    return zoom() / m_view->fullSize() * 100;
}

void ReportPreview::zoomIn()
{
    // The next step up from the zoom on screen, which a fitted zoom may have
    // put between two steps.
    const qreal now = zoomPercent();
    const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [&](qreal step) { return step > now + 0.5; });
    m_view->setZoom((next == kZoomSteps.end() ? kZoomSteps.back() : *next) / 100 * m_view->fullSize());
}

void ReportPreview::zoomOut()
{
    const qreal now = zoomPercent();
    const auto next =
        std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [&](qreal step) { return step < now - 0.5; });
    m_view->setZoom((next == kZoomSteps.rend() ? kZoomSteps.front() : *next) / 100 * m_view->fullSize());
}

QRect ReportPreview::pageRect(int page) const
{
    return m_view->pageRect(page - 1);
}

void ReportPreview::fitToWidth()
{
    m_view->fit(PageView::Fit::Width);
}

void ReportPreview::fitToPage()
{
    m_view->fit(PageView::Fit::Page);
}

void ReportPreview::showCurrentPage()
{
    // After every move the box names the page shown: a number typed there
    // and left without Enter is dropped, not kept beside another page.
    m_pageBox->setText(QString::number(currentPage()));
    m_pageBox->setModified(false);
    m_zoomText->setText(QStringLiteral("%1%").arg(std::lround(zoomPercent())));
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the page box goes to the page typed, whatever was typed: a
    // number the report has no page for is refused there.
    if (watched == m_pageBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goToTypedPage();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::goToTypedPage()
{
    bool ok = false;
    const int page = m_pageBox->text().toInt(&ok);
    m_pageBox->setModified(false);
    if (!ok || page < 1 || page > pageCount()) {
        // The box shows the page on screen again, selected for another try.
        QApplication::beep();
        showCurrentPage();
        m_pageBox->selectAll();
        return;
    }
    goToPage(page);
    m_view->setFocus();
}

namespace {

// Keeps the widgets it watches hidden, also when their window shows them again.
class HiddenForGood final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(static_cast<QWidget *>(watched), &QWidget::hide, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool ReportPreview::print()
{
    if (pageCount() == 0)
        return false;
    // Every print starts from the whole report, one copy, first page first:
    // what was chosen for the last one (kept by the printer) would otherwise
    // apply unseen behind the dialog's folded options.
    m_printer->setPrintRange(QPrinter::AllPages);
    m_printer->setFromTo(0, 0);
    m_printer->setCopyCount(1);
    m_printer->setCollateCopies(true);
    m_printer->setPageOrder(QPrinter::FirstPageFirst);
    QPrintDialog dialog(m_printer, this);
    dialog.setMinMax(1, pageCount());
    // Only what the printing honours is offered: a range of pages, copies
    // collated or not, a PDF file. The paper is the report's own, so no
    // page size is offered; there is no selection or current page to print.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile
                      | QAbstractPrintDialog::PrintCollateCopies);
    // The dialog offers odd or even pages for some printers, which the print
    // system would take from the pages as sent (the range, turned when asked,
    // and the copies), not from the report's own numbers: never offered.
    HiddenForGood hidden;
    for (const char *name : {"pageSetLabel", "pageSetCombo"}) {
        if (QWidget *w = dialog.findChild<QWidget *>(QLatin1String(name))) {
            w->hide();
            w->installEventFilter(&hidden);
        }
    }
    if (ui::runModal(dialog) != QDialog::Accepted)
        return false;
    bool printed = false;
    QString error;
    try {
        ui::ProgressDisplay progress(this, windowTitle(), QStringLiteral("Printing..."));
        printed = printPages(m_pages, *m_printer, progress.progress(), &error);
        if (!printed && progress.progress().stopped())
            return false;
    } catch (const SpoolError &e) {
        ui::msgBox(QString::fromStdString(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    if (!printed) {
        const QString where = m_printer->outputFormat() == QPrinter::PdfFormat
            ? QDir::toNativeSeparators(m_printer->outputFileName())
            : m_printer->printerName();
        ui::msgBox(error.isEmpty() ? QStringLiteral("The report could not be printed on %1.").arg(where)
                                   : QStringLiteral("The report could not be printed on %1: %2").arg(where, error),
                   ui::Buttons::Ok, ui::Icon::Stop);
    }
    return printed;
}

} // namespace zt::report
