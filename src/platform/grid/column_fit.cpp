#include "platform/grid/column_fit.h"

#include "platform/grid/keyed_query_model.h"
#include "platform/text/twips.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace zt {

int ColumnWidthFor(const QAbstractItemView &view, const QStringList &texts, const QFont &font)
{
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString &t : texts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    // A cell keeps the focus frame's margin and one pixel on each side of
    // its text; a few pixels more keep the text off the grid line.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return widest + 2 * margin + 4;
}

namespace {

QByteArray widestProperty(int column)
{
    return "ztWidestTexts" + QByteArray::number(column);
}

} // namespace

void SetColumnWidestTexts(QAbstractItemView &view, int column, const QStringList &texts)
{
    view.setProperty(widestProperty(column).constData(), texts);
}

QStringList ColumnWidestTexts(const QAbstractItemView &view, int column)
{
    return view.property(widestProperty(column).constData()).toStringList();
}

void WidenColumnFor(QTableView &view, int column, const QStringList &texts)
{
    SetColumnWidestTexts(view, column, texts);
    view.setColumnWidth(column, std::max(view.columnWidth(column), ColumnWidthFor(view, texts, view.font())));
}

void SizeLayoutColumns(QTableView &view, const QList<GridColumn> &columns, int first, int end)
{
    end = std::min(end, int(columns.size()));
    for (int c = std::max(first, 0); c < end; ++c) {
        view.setColumnWidth(c, TwipsToPixels(columns[c].widthTwips));
        if (!columns[c].widest.isEmpty())
            WidenColumnFor(view, c, columns[c].widest);
    }
}

} // namespace zt
