#pragma once
// Lays a report out: sorts and groups the rows, places the bands of the
// layout page by page (headers, groups with keep-together, new pages and
// repeated headings, totals and computed fields, growing text, label
// sheets, monospace plain lines with look-ahead and page breaks) and hands
// the pages over one at a time. Needs no window and no printer.
//
// The rows are read twice: a first pass counts the pages (of the report and
// of each first-level group) without keeping them, the second draws them
// with "Page n of m" known, so a report of any length holds one page at a time.
#include "platform/progress/progress.h"
#include "platform/report/layout.h"
#include "platform/report/page_model.h"
#include "platform/report/report_data.h"
#include "platform/report/value_format.h"

#include <exception>
#include <functional>
#include <optional>
#include <QDate>
#include <QHash>

namespace zt::report {

// How values become text: the money and date texts of the program. The
// defaults are this library's own; the report engine puts in the ones every
// window uses, so that a report and a screen show an amount alike.
struct ValueFormats
{
    std::function<QString(Money, MoneyStyle)> money = [](Money m, MoneyStyle s) { return formatMoney(m, s); };
    std::function<QString(const QDate &)> date = [](const QDate &d) { return formatDate(d); };
    // The program's own formats by name: "{ref:name}" prints the value
    // through the function of that name (the layouts' built-in formats go first).
    QHash<QString, std::function<QString(const QVariant &)>> named;
};

// Thrown out of the rendering when the progress callback asks to stop.
class RenderCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The report was cancelled."; }
};

struct RenderOptions
{
    QString title;                              // the report's title (report.title)
    bool groupPerPage = false;                  // each first-level group starts a page
    std::optional<QList<SortKey>> sortOverride; // replaces the layout's record sort
    int firstLabel = 1;                         // label sheets: the first free label (1-based) of the first sheet
    ValueFormats formats;
    // Told of every page begun ("Page 3 of 12", or "Counting pages: 3"
    // while the first pass counts them) and of the pages done of the count;
    // a stop there ends the rendering with RenderCancelled.
    Progress progress;
};

// Receives the finished pages in order.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // The page layout of every page, given once before the first page.
    virtual void begin(const QPageLayout &layout) { Q_UNUSED(layout); }
    virtual void addPage(Page &&page) = 0;
};

// The order a report's rows print in: the group keys, outermost first, then
// the sort override when given, else the layout's own sort. A row source
// hands its rows over in this order.
QList<SortKey> reportSortKeys(const Layout &layout, const RenderOptions &options);

// Renders every page into `sink`; gives the number of pages.
int renderReport(const Layout &layout, const ReportData &data, const RenderOptions &options, PageSink &sink);
// Renders the report into pages held in memory.
RenderedReport renderReport(const Layout &layout, const ReportData &data, const RenderOptions &options = {});

// Expands a text template against a record and the report's rows (exposed for
// the engine's captions; page references give empty text here).
QString expandTemplate(const QString &text, const Record &row, const ReportData &data);
// Expands a text template with each reference's value given by `resolve`,
// printed in its format with `formats`' money and date texts.
QString expandTemplate(const QString &text, const std::function<QVariant(const QString &ref)> &resolve,
                       const ValueFormats &formats);

// Points: the smallest size a text shrinks to so that it still reads; a
// text that needs less is cut instead.
inline constexpr qreal SmallestReadableSize = 6.5;

// How a text item prints: its lines (one unless it wraps), its font and the
// point size it prints at (below the item's own when it shrank), and whether
// the text was cut short (the last line then ends with an ellipsis).
struct FittedText
{
    QStringList lines;
    QString fontFamily;
    qreal pointSize = 0;
    qreal lineSpacing = 0;
    bool cut = false;
};

class TextMeasure;
// The width a text item gets in a band `bandWidth` wide: its own, or up to
// the band's right edge, never past it.
qreal itemWidth(const LayoutItem &item, qreal bandWidth);
// Fits an expanded text to its item as the renderer prints it; a wrapping
// text gets at most the lines that `maxHeight` of band below the item's top holds.
FittedText fitText(const Layout &layout, const LayoutItem &item, QString text, qreal bandWidth, qreal maxHeight,
                   TextMeasure &measure);

} // namespace zt::report
