#pragma once
// Grid columns wide enough for the values they show: a column of dates or
// amounts is sized for the widest value of its kind (the caller gives the
// texts), not for the values on show today, so that no later value is cut.
#include <QFont>
#include <QStringList>

class QAbstractItemView;
class QTableView;

namespace zt {

// The width a column of `view` needs to show each of `texts` whole in
// `font`, with the margins a cell keeps around its text.
int ColumnWidthFor(const QAbstractItemView &view, const QStringList &texts, const QFont &font);

// Widens `column` of `view` to show each of `texts` whole in the view's
// font; a column already wider keeps its width.
void WidenColumnFor(QTableView &view, int column, const QStringList &texts);

} // namespace zt
