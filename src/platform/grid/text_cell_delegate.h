#pragma once
// The delegate of the program's lists: a cell of one line of plain text (no
// check box, no icon, no wrapping) is painted as the base delegate paints
// it, but its text is drawn straight onto the grid instead of being laid
// out as a paragraph first, and elided only when it does not fit: a screen
// of cells paints in a fraction of the time and looks the same. Any other
// cell is painted by the base delegate.
#include <QStyledItemDelegate>

namespace zt {

class TextCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace zt
