/*
 * Draws the icon with vector strokes instead of loading an image: one pixmap for each of six
 * sizes, gathered in a QIcon that is built once and then shared.
 */
#include "shell/ui/program_icon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zt {

namespace {

QPixmap drawIcon(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = size / 5.0;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), radius, radius);
    p.fillPath(tile, QColor(0x1f, 0x5f, 0x8b));
    // The letter as three strokes, so that it reads the same in any font.
    QPen pen(Qt::white, std::max(1.5, size / 8.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    // At size 32 the margin is 8.64, so the corners lie at 8.64 and 23.36.
    const qreal m = size * 0.27;
    const qreal e = size - m;
    const QPointF stroke[] = {{m, m}, {e, m}, {m, e}, {e, e}};
    p.drawPolyline(stroke, 4);
    return picture;
}

} // namespace

QIcon programIcon()
{
    // QPixmap needs the GUI application object, so the first call must come after it exists.
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 24, 32, 48, 64, 128})
            made.addPixmap(drawIcon(size));
        return made;
    }();
    return icon;
}

} // namespace zt
