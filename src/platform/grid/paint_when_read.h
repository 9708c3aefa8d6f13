#pragma once
// A list whose rows are read while its window shows itself (a model's
// reading in the background) is painted once, with its rows: not empty
// with the rest of the window first and then again when the rows come in.
#include <QAbstractItemView>
#include <QMetaObject>
#include <QWindow>

namespace zt {

// Holds the painting of `view` until `model` sends `settled` (its rows are
// in, or their reading failed), then lays the view out for them.
template <typename Model> void PaintWhenRead(QAbstractItemView &view, Model *model, void (Model::*settled)())
{
    view.setUpdatesEnabled(false);
    QObject::connect(
        model, settled, &view,
        [&view] {
            view.doItemsLayout();
            // A window not yet on screen paints everything once it is, the
            // rows with it.
            const QWindow *window = view.window()->windowHandle();
            if (!window || !window->isExposed()) {
                view.setUpdatesEnabled(true);
                return;
            }
            // The scroll bars follow the new row count in a queued call; the
            // view is painted after it, once.
            QMetaObject::invokeMethod(
                &view, [&view] { view.setUpdatesEnabled(true); }, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

} // namespace zt
