#pragma once
// One band of a layout laid out for one row: its texts expanded and fitted
// to their widths, wrapping texts broken into lines, the items under a grown
// text moved down. Where the band goes on the page is the renderer's part.
#include "platform/report/layout.h"
#include "platform/report/page_model.h"
#include "platform/report/report_data.h"

#include <QHash>
#include <QList>

namespace zt::report {

class TemplateEvaluator;
class TextMeasure;

// The family of monospace texts and plain reports.
inline const QString MonoFamily = QStringLiteral("DejaVu Sans Mono");

// A band's items for one row, relative to the band's top-left corner, and
// the height the band takes.
struct PreparedBand
{
    QList<PageItem> items;
    qreal height = 0;
};

// Where the shared columns of a layout print in one report, by name: the
// left edge and the width each gets.
struct ColumnPlace
{
    qreal x = 0;
    qreal w = 0;
};
using ColumnPlaces = QHash<QString, ColumnPlace>;

// The places of the shared columns of `layout` when their texts need the
// widths `needs` (by column name; a column not named needs nothing): the
// columns span what they span in the layout, in their order and with their
// gaps, each its need when all fit (what is left over in proportion to
// their widths in the layout), else the short ones their need and the long
// ones the rest evenly.
ColumnPlaces shareColumns(const Layout &layout, const QHash<QString, qreal> &needs);

class BandLayout
{
public:
    BandLayout(const Layout &layout, TemplateEvaluator &values, TextMeasure &measure)
        : L(layout), m_values(values), m_measure(measure)
    { }

    // Whether the band has wrapping texts, and so a height of its own per row.
    static bool grows(const Band &b);
    // Whether the band prints for the row.
    bool visible(const Band &b, const Record &row);
    // The band's height for this row (grown by its wrapping texts, up to
    // `maxHeight`); 0 when it does not print.
    qreal heightOf(const Band &b, const Record &row, qreal bandWidth, qreal maxHeight);
    // Lays out the band's items for one row: texts expanded and fitted to
    // their widths, wrapping texts broken into lines (at most `maxHeight`
    // of band), items under a grown text moved down.
    PreparedBand prepare(const Band &b, const Record &row, qreal bandWidth, qreal maxHeight);

    // The places of the shared columns in this report (none: their places in the layout).
    void setColumnPlaces(ColumnPlaces places) { m_places = std::move(places); }
    // The width a text of the item needs: its widest line in its font.
    qreal need(const LayoutItem &item, const QString &text);

private:
    const Layout &L;
    ColumnPlaces m_places;
    TemplateEvaluator &m_values;
    TextMeasure &m_measure;
};

} // namespace zt::report
