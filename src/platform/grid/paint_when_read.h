#pragma once
// A list whose rows are read while its window shows itself (a model's
// reading in the background) is painted once, with its rows: not empty
// with the rest of the window first and then again when the rows come in.
// Until then its area shows the window's background.
#include <QAbstractItemView>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>

namespace zt {

namespace detail {
// A plain cover in the window's background colour over the whole of `view`
// (frame, headings, scroll bars), following its place and size: the view
// paints nothing under it, and its area never shows unpainted pixels.
QWidget *coverView(QAbstractItemView &view);
} // namespace detail

// Holds the painting of `view` until `model` sends `settled` (its rows are
// in, or their reading failed), then lays the view out for them.
template <typename Model> void PaintWhenRead(QAbstractItemView &view, Model *model, void (Model::*settled)())
{
    const QPointer<QWidget> cover = detail::coverView(view);
    QObject::connect(
        model, settled, &view,
        [&view, cover] {
            view.doItemsLayout();
            // A window not yet on screen paints everything once it is, the
            // rows with it.
            const QWindow *window = view.window()->windowHandle();
            if (!window || !window->isExposed()) {
                delete cover.data();
                return;
            }
            // The scroll bars follow the new row count in a queued call; the
            // view is painted after it, once.
            QMetaObject::invokeMethod(
                &view, [cover] { delete cover.data(); }, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

} // namespace zt
