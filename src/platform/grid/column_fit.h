#pragma once
// Grid columns wide enough for the values they show: a column of dates or
// amounts is sized for the widest value of its kind (the caller gives the
// texts), not for the values on show today, so that no later value is cut.
#include <QFont>
#include <QStringList>

class QAbstractItemView;
class QTableView;

namespace zt {

struct GridColumn;

// The width a column of `view` needs to show each of `texts` whole in
// `font`, with the margins a cell keeps around its text.
int ColumnWidthFor(const QAbstractItemView &view, const QStringList &texts, const QFont &font);

// Widens `column` of `view` to show each of `texts` whole in the view's
// font; a column already wider keeps its width. The texts are kept as the
// column's widest values (below).
void WidenColumnFor(QTableView &view, int column, const QStringList &texts);

// The widest values `column` of `view` can hold, where its entry bounds
// them below the widest value of their kind (fees of at most 9,999.99, say):
// kept on the view, so that whoever checks the column's width measures what
// it can really show. Empty where none were given.
void SetColumnWidestTexts(QAbstractItemView &view, int column, const QStringList &texts);
QStringList ColumnWidestTexts(const QAbstractItemView &view, int column);

// Gives the columns `first` up to (not including) `end` of `view` the widths
// of their layout in `columns`, each widened for its widest values where it
// has them.
void SizeLayoutColumns(QTableView &view, const QList<GridColumn> &columns, int first, int end);

} // namespace zt
