#include "platform/grid/paint_when_read.h"

#include <QEvent>

namespace zt::detail {

namespace {

// Stands over its parent view with the parent's size. Opaque, so that the
// view's own parts under it are not painted at all; clicks and keys go to
// the view.
class ViewCover : public QWidget
{
public:
    explicit ViewCover(QAbstractItemView &view) : QWidget(&view)
    {
        setObjectName(QStringLiteral("ReadingCover"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setBackgroundRole(QPalette::Window);
        setAutoFillBackground(true);
        setGeometry(view.rect());
        view.installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded)
                raise();
        }
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

QWidget *coverView(QAbstractItemView &view)
{
    return new ViewCover(view);
}

} // namespace zt::detail
