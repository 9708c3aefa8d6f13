/*
 * Splits the text at its separators and packs the pieces greedily into lines. The height asked of
 * the layout and the painting both go through linesFor() with the width inside the margins, so the
 * room reserved matches the lines drawn.
 */
#include "accounts/ui/balance_line_label.h"

#include <QPainter>
#include <QStyle>

namespace zt {

namespace {

const QString kSeparator = QStringLiteral("  |  ");

// The items of the line, each but the first with the separator before it.
QStringList pieces(const QString &text)
{
    QStringList out;
    qsizetype from = 0;
    for (;;) {
        // `from` rests on the separator that opens the current piece, so the search starts one
        // past it; from `from` itself it would find the same one forever. "A  |  B" gives "A" and
        // "  |  B".
        const qsizetype at = text.indexOf(kSeparator, from + 1);
        if (at < 0) {
            out << text.mid(from);
            return out;
        }
        out << text.mid(from, at - from);
        from = at;
    }
}

} // namespace

BalanceLineLabel::BalanceLineLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // A label that wraps: its layout gives it the height its width needs.
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QStringList BalanceLineLabel::linesFor(int width) const
{
    const QFontMetrics fm(font());
    QStringList lines;
    for (const QString &piece : pieces(text())) {
        // With pieces 100, 80 and 90 wide and a width of 200, the first two share a line and the
        // third starts another. A piece wider than `width` still gets its own line.
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + piece) <= width)
            lines.last() += piece;
        else
            lines << piece;
    }
    return lines;
}

int BalanceLineLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int lines = int(linesFor(width - m.left() - m.right()).size());
    return std::max(1, lines) * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

QSize BalanceLineLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(text()) + m.left() + m.right(),
            fontMetrics().lineSpacing() + m.top() + m.bottom()};
}

QSize BalanceLineLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    int widest = 0;
    // Measured with its leading separator, which a continuation line keeps when drawn.
    for (const QString &piece : pieces(text()))
        widest = std::max(widest, fontMetrics().horizontalAdvance(piece));
    return {widest + m.left() + m.right(), fontMetrics().lineSpacing() + m.top() + m.bottom()};
}

void BalanceLineLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect room = contentsRect();
    const int step = fontMetrics().lineSpacing();
    int y = room.top();
    for (const QString &line : linesFor(room.width())) {
        style()->drawItemText(&painter, QRect(room.left(), y, room.width(), step),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(), isEnabled(), line,
                              foregroundRole());
        y += step;
    }
}

} // namespace zt
