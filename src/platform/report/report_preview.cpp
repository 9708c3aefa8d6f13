#include "platform/report/report_preview.h"

#include "platform/prompt/prompter.h"
#include "platform/report/page_spool.h"
#include "platform/report/report_output.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCache>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace zt::report {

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
        m_drawn.setMaxCost(kPagesKeptDrawn);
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
        applyZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
    }

    void fit(Fit fit)
    {
        m_fit = fit;
        applyZoom(fittingZoom());
    }

    int currentPage() const // 0-based
    {
        const int pitch = pageHeight() + kGap;
        const int y = verticalScrollBar()->value() + viewport()->height() / 3;
        return std::clamp(y / pitch, 0, std::max(0, m_pages.pageCount() - 1));
    }

    void goToPage(int index) { verticalScrollBar()->setValue(index * (pageHeight() + kGap)); }

protected:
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
        const int pitch = pageHeight() + kGap;
        const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
        const int x = pageLeft();
        for (int n = std::max(0, (top - kGap) / pitch); n < m_pages.pageCount() && kGap + n * pitch < bottom; ++n) {
            const QRect page(x, kGap + n * pitch - top, pageWidth(), pageHeight());
            p.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
            const QImage *image = drawn(n);
            if (image)
                p.drawImage(page.topLeft(), *image);
            else
                p.fillRect(page, Qt::white);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(page.adjusted(0, 0, -1, -1));
        }
    }

private:
    static constexpr int kGap = 12;
    static constexpr int kPagesKeptDrawn = 6;
    static constexpr qreal kMinZoom = 0.1, kMaxZoom = 8.0;

    QSizeF paper() const { return m_pages.pageLayout().fullRectPoints().size(); }
    int pageWidth() const { return std::max(1, int(std::lround(paper().width() * m_zoom))); }
    int pageHeight() const { return std::max(1, int(std::lround(paper().height() * m_zoom))); }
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
        return std::clamp(z, kMinZoom, kMaxZoom);
    }

    void applyZoom(qreal zoom)
    {
        // Keeps the page on screen at the same place when the zoom changes.
        const int pitch = pageHeight() + kGap;
        const qreal at = pitch > 0 ? qreal(verticalScrollBar()->value()) / pitch : 0;
        if (zoom != m_zoom) {
            m_zoom = zoom;
            m_drawn.clear();
        }
        updateScrollBars();
        verticalScrollBar()->setValue(int(std::lround(at * (pageHeight() + kGap))));
        viewport()->update();
        if (onScroll)
            onScroll();
    }

    void updateScrollBars()
    {
        const qint64 height = qint64(m_pages.pageCount()) * (pageHeight() + kGap) + kGap;
        const int width = pageWidth() + 2 * kGap;
        verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - viewport()->height(), 0, INT_MAX)));
        verticalScrollBar()->setPageStep(viewport()->height());
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }

    // Page n drawn at the current zoom: from the few kept, else read from
    // the spool and drawn now. Null when the spool cannot give the page.
    const QImage *drawn(int n)
    {
        if (const QImage *image = m_drawn.object(n))
            return image;
        Page page;
        try {
            page = m_pages.page(n);
        } catch (const SpoolError &) {
            return nullptr;
        }
        const qreal ratio = devicePixelRatioF();
        auto image = std::make_unique<QImage>(QSize(pageWidth(), pageHeight()) * ratio, QImage::Format_RGB32);
        image->setDevicePixelRatio(ratio);
        image->fill(Qt::white);
        {
            QPainter p(image.get());
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            // paintPage draws points at the device's dots per inch; scale that to the zoom.
            p.scale(pageWidth() / paper().width() * 72.0 / image->logicalDpiX(),
                    pageHeight() / paper().height() * 72.0 / image->logicalDpiY());
            paintPage(p, page);
        }
        const QImage *kept = image.get();
        m_drawn.insert(n, image.release());
        return kept;
    }

    const PageSpool &m_pages;
    qreal m_zoom = 1;
    Fit m_fit = Fit::Width;
    QCache<int, QImage> m_drawn;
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
    printer->setDocName(pages.title());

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
    m_pageBox->setValidator(new QIntValidator(1, std::max(1, pageCount()), m_pageBox));
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setFixedWidth(m_pageBox->fontMetrics().horizontalAdvance(QString::number(pageCount()) + "000"));
    m_pageBox->setToolTip(QStringLiteral("Page: type a number and press Enter"));
    bar->addWidget(m_pageBox);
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

    connect(m_pageBox, &QLineEdit::returnPressed, this, &ReportPreview::goToTypedPage);
    m_view->onScroll = [this] { showCurrentPage(); };
    // Wide enough for the whole tool bar when the window is not maximized.
    QSize size(std::max(800, bar->sizeHint().width()), 600);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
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

void ReportPreview::zoomIn()
{
    m_view->setZoom(zoom() * 1.25);
}

void ReportPreview::zoomOut()
{
    m_view->setZoom(zoom() / 1.25);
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
    if (!m_pageBox->hasFocus() || !m_pageBox->isModified()) {
        m_pageBox->setText(QString::number(currentPage()));
        m_pageBox->setModified(false);
    }
    // Screen pixels per point at 100% are the screen's own dots per inch.
    const qreal full = logicalDpiX() / 72.0;
    m_zoomText->setText(QStringLiteral("%1%").arg(std::lround(zoom() / full * 100)));
}

void ReportPreview::goToTypedPage()
{
    bool ok = false;
    const int page = m_pageBox->text().toInt(&ok);
    m_pageBox->setModified(false);
    if (ok)
        goToPage(page);
    else
        showCurrentPage();
    m_view->setFocus();
}

bool ReportPreview::print()
{
    if (pageCount() == 0)
        return false;
    m_printer->setFromTo(0, 0);
    QPrintDialog dialog(m_printer, this);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return false;
    bool printed = false;
    try {
        ui::ProgressDisplay progress(this, windowTitle(), QStringLiteral("Printing..."));
        printed = printPages(m_pages, *m_printer, progress.progress());
        if (!printed && progress.progress().stopped())
            return false;
    } catch (const SpoolError &e) {
        ui::msgBox(QString::fromStdString(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    if (!printed)
        ui::msgBox(
            QStringLiteral("The report could not be printed on %1.")
                .arg(m_printer->outputFileName().isEmpty() ? m_printer->printerName() : m_printer->outputFileName()),
            ui::Buttons::Ok, ui::Icon::Stop);
    return printed;
}

} // namespace zt::report
