#include "platform/ui/banded_style.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <limits>

namespace zt::ui {

namespace {

// The engine hands a piece of painting to its threads from 96 rows on; a
// band of 64 rows stays under that.
constexpr int kBandRows = 64;

// Paints `paint` once per band of `rect`'s rows. The first band reaches up
// without end and the last down, every band the full width: whatever the
// painting puts outside `rect` lands in exactly one band. A short rectangle,
// another engine or a painter that scales or turns is painted at once.
template <typename Paint> void inBands(QPainter *painter, const QRect &rect, const Paint &paint)
{
    if (!painter || rect.height() < 2 * kBandRows || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster
        || painter->transform().type() > QTransform::TxTranslate) {
        paint();
        return;
    }
    constexpr int kFar = std::numeric_limits<int>::max() / 4;
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
        const int bandTop = top == rect.top() ? -kFar : top;
        const int bandBottom = top + kBandRows > rect.bottom() ? kFar : top + kBandRows - 1;
        painter->save();
        painter->setClipRect(QRect(QPoint(-kFar, bandTop), QPoint(kFar, bandBottom)), Qt::IntersectClip);
        paint();
        painter->restore();
    }
}

} // namespace

BandedStyle::BandedStyle(QStyle *base, const QString &baseName) : QProxyStyle(base)
{
    setObjectName(baseName);
}

void BandedStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *header = qobject_cast<QHeaderView *>(widget))
        header->setHighlightSections(false);
}

void BandedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    const auto paint = [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); };
    switch (element) {
    case PE_FrameTabWidget:
    case PE_Frame:
    case PE_FrameGroupBox:
        if (option) {
            inBands(painter, option->rect, paint);
            return;
        }
        break;
    default: break;
    }
    paint();
}

namespace {

// The platform style the program's style paints with, as the application
// chose it before the program's style took its place.
QString &platformStyleName()
{
    static QString name;
    return name;
}

} // namespace

QStyle *NewProgramStyle()
{
    if (platformStyleName().isEmpty())
        platformStyleName() = QApplication::style()->name();
    QStyle *base = QStyleFactory::create(platformStyleName());
    return base ? new BandedStyle(base, platformStyleName()) : nullptr;
}

void UseProgramStyle()
{
    if (qobject_cast<const BandedStyle *>(QApplication::style()))
        return;
    if (QStyle *style = NewProgramStyle())
        QApplication::setStyle(style);
}

} // namespace zt::ui
