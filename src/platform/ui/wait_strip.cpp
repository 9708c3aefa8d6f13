#include "platform/ui/wait_strip.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zt {

frmWait::frmWait(QWidget *parent)
    // A tool window stays above its parent without taking the focus from it.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      m_caption(new QLabel(this)),
      m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Please Wait"));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_caption->setObjectName(QStringLiteral("SSPWait"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);
    m_caption->setMinimumWidth(320);
    m_caption->setMargin(8);
    m_progress->setObjectName(QStringLiteral("prgWait"));
    m_progress->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_caption);
    layout->addWidget(m_progress);
}

void frmWait::setCaption(const QString &stage)
{
    m_caption->setText(stage);
    refresh();
}

QString frmWait::caption() const
{
    return m_caption->text();
}

void frmWait::setProgress(int done, int total)
{
    if (total <= 0) {
        m_progress->hide();
    } else {
        m_progress->setRange(0, total);
        m_progress->setValue(qBound(0, done, total));
        m_progress->show();
    }
    refresh();
}

void frmWait::refresh()
{
    if (!isVisible()) {
        adjustSize();
        if (QWidget *p = parentWidget())
            move(p->mapToGlobal(p->rect().center()) - rect().center());
        show();
    }
    raise();
    // Paint now, but keep clicks and keys queued: the operation behind the
    // strip is still running and must not be re-entered from the keyboard.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace zt
