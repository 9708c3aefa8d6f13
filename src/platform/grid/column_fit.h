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

// The width each of `columns` of `view` needs to show its heading and the
// texts of the rows on screen whole, in the order given. Before the view
// is shown, the rows from its top row that the screen could hold are
// measured: never more than a screenful, however long the list.
QList<int> ColumnNeeds(const QTableView &view, const QList<int> &columns);

// The widths `needs` get when they share `room`: each its need when all fit,
// the room left over shared in proportion to the needs; otherwise each need
// up to a common level, so that short texts keep their width whole and the
// long ones share the rest evenly. No width falls below its `least`.
QList<int> ShareByNeed(const QList<int> &needs, const QList<int> &least, int room);

// How many rows a long list reads at once before its first screen shows,
// the rest after: twice the rows the screen's height holds at `view`'s row
// height, and never fewer than 100.
int RowsReadFirst(const QTableView &view);

// Gives `columns` of `view` the width the grid's other shown columns leave,
// shared by what their texts need (above).
void ShareColumnsByNeed(QTableView &view, const QList<int> &columns);

// Shares `columns` of `view` by need now and again whenever the grid is
// shown, resized or scrolled or the rows of its model change (the model must
// be set first). The needs are those of the rows on screen: each row is
// measured once, as it first comes on screen, and kept until the rows
// change, so that scrolling measures only the rows it brings; a text
// scrolled away no longer takes room from those shown.
void KeepColumnsSharedByNeed(QTableView &view, const QList<int> &columns);

// While one lives, what changes the rows of `view`'s model or scrolls it
// (a list read again by itself, as another workstation committed) does not
// share its columns again (KeepColumnsSharedByNeed): they keep the widths
// they have until the grid is next resized or scrolled, or its rows change,
// once it is gone. The rows on screen are measured anew as they are.
class ColumnWidthsHeld
{
public:
    explicit ColumnWidthsHeld(QTableView &view);
    ~ColumnWidthsHeld();
    ColumnWidthsHeld(const ColumnWidthsHeld &) = delete;
    ColumnWidthsHeld &operator=(const ColumnWidthsHeld &) = delete;

private:
    QTableView &m_view;
};

// Widens each of `columns` of `view` to what the texts of the rows on
// screen need, up to `most` pixels, now and whenever the rows change or the
// grid is scrolled (never narrower): for a grid that scrolls sideways or
// reads its rows as they come on screen.
void KeepColumnsWideEnough(QTableView &view, const QList<int> &columns, int most);

// Gives the columns `first` up to (not including) `end` of `view` the widths
// of their layout in `columns`, each widened for its widest values where it
// has them.
void SizeLayoutColumns(QTableView &view, const QList<GridColumn> &columns, int first, int end);

} // namespace zt
