#include "platform/grid/text_cell_delegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace zt {

namespace {

bool isStyleSheetStyle(const QStyle *style)
{
    return qstrcmp(style->metaObject()->className(), "QStyleSheetStyle") == 0;
}

} // namespace

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // A cell neither selected nor focused, without a background of its own,
    // has nothing but its text and tick to paint (the view has filled its
    // base already); a style sheet may still give it a background.
    const bool bare = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        && opt.backgroundBrush.style() == Qt::NoBrush && !isStyleSheetStyle(style);
    if (bare && opt.text.isEmpty() && !(opt.features & QStyleOptionViewItem::HasDecoration)
        && !(opt.state & QStyle::State_Editing)) {
        // An empty cell, or a tick alone: the tick where and as the style puts it.
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            QStyleOptionViewItem tick = opt;
            tick.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
            tick.state = tick.state & ~QStyle::State_HasFocus;
            tick.state |= opt.checkState == Qt::Checked  ? QStyle::State_On
                : opt.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                         : QStyle::State_Off;
            painter->save();
            painter->setClipRect(opt.rect);
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &tick, painter, widget);
            painter->restore();
        }
        return;
    }
    bool plain = !(opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))
        && !(opt.state & QStyle::State_Editing) && !opt.text.isEmpty() && !opt.text.contains(QLatin1Char('\n'))
        && !opt.text.contains(QChar::LineSeparator);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetricsF metrics(opt.font);
    qreal width = plain ? metrics.horizontalAdvance(opt.text) : 0;
    // A view that wraps its texts lays out one that fits on one line as one
    // that does not wrap; a longer one is the style's to wrap.
    if ((opt.features & QStyleOptionViewItem::WrapText) && width > textRect.width())
        plain = false;
    if (!plain) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The background, the selection and the focus frame as the style draws
    // them; then the text where the style puts it (inside the focus frame's
    // margin), in its colour, elided as the view asks when it does not fit.
    const QString text = opt.text;
    opt.text.clear();
    if (!bare)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    QString shown = text;
    if (width > textRect.width()) {
        shown = metrics.elidedText(text, opt.textElideMode, textRect.width());
        width = metrics.horizontalAdvance(shown);
    }
    // Where the style puts a one-line paragraph of the text: a line as tall
    // as the font's ascent and descent to the next whole pixel, placed on
    // whole pixels by the vertical alignment; inside the line, the text at
    // the horizontal alignment.
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    const int height = int(std::ceil(metrics.ascent() + metrics.descent()));
    qreal x = textRect.left();
    if (align & Qt::AlignRight)
        x += textRect.width() - width;
    else if (align & Qt::AlignHCenter)
        x += (textRect.width() - width) / 2;
    const QRect line =
        QStyle::alignedRect(Qt::LeftToRight, align & Qt::AlignVertical_Mask, QSize(textRect.width(), height), textRect);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->drawText(QPointF(x, line.top() + metrics.ascent()), shown);
    painter->restore();
}

} // namespace zt
