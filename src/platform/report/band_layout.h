#pragma once
// One band of a layout laid out for one row: its texts expanded and fitted
// to their widths, wrapping texts broken into lines, the items under a grown
// text moved down. Where the band goes on the page is the renderer's part.
#include "platform/report/layout.h"
#include "platform/report/page_model.h"
#include "platform/report/report_data.h"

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

private:
    const Layout &L;
    TemplateEvaluator &m_values;
    TextMeasure &m_measure;
};

} // namespace zt::report
