#include "platform/grid/paint_when_read.h"

#include <QEvent>
#include <QPointer>

namespace zt::detail {

namespace {

// Stands over the view, above it among the view's siblings (above the view's
// own parts, which the view raises as it lays them out, it could not stay),
// with the view's place and size. Opaque, so that nothing of the view under
// it is painted at all; clicks go to the view.
class ViewCover : public QWidget
{
public:
    explicit ViewCover(QAbstractItemView &view)
        : QWidget(view.parentWidget() ? view.parentWidget() : &view), m_watched(&view)
    {
        setObjectName(QStringLiteral("ReadingCover"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setBackgroundRole(QPalette::Window);
        setAutoFillBackground(true);
        follow();
        view.installEventFilter(this);
        connect(&view, &QObject::destroyed, this, &QObject::deleteLater);
        raise();
        setVisible(!view.isHidden());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared as objects: the view is told of its hiding while it is
        // destroyed, when it is no longer a list view, and must not be
        // taken for one then.
        if (watched == m_watched.data()) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize: follow(); break;
            case QEvent::Show: show(); break;
            case QEvent::Hide: hide(); break;
            default: break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void follow()
    {
        if (const auto *view = qobject_cast<const QWidget *>(m_watched.data()))
            setGeometry(parentWidget() == view ? view->rect() : view->geometry());
    }

    QPointer<QObject> m_watched; // the view covered
};

} // namespace

QWidget *coverView(QAbstractItemView &view)
{
    return new ViewCover(view);
}

} // namespace zt::detail
