/*
 * Builds the progress window's controls and turns each way of dismissing it into one request to
 * stop. The item line, the bar and Cancel start hidden and appear only through their setters.
 * Cancel, Esc and a close from the window system all end as a click on the button, which emits
 * cancelRequested. That request leaves the window open.
 */
#include "platform/ui/wait_strip.h"

#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

frmWait::frmWait(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_caption(new QLabel(this)),
      m_detail(new QLabel(this)),
      m_progress(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Please Wait"));

    m_caption->setObjectName(QStringLiteral("SSPWait"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);
    m_caption->setMinimumWidth(360);
    m_caption->setMargin(8);
    m_caption->setWordWrap(true);
    m_detail->setObjectName(QStringLiteral("lblWaitItem"));
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->hide();
    m_progress->setObjectName(QStringLiteral("prgWait"));
    m_progress->hide();
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter typed for a box that is about to open must not stop the work.
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &frmWait::cancelRequested);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_caption);
    layout->addWidget(m_detail);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    ui::setEnterButton(*this);
}

void frmWait::setCaption(const QString &stage)
{
    m_caption->setText(stage);
}

QString frmWait::caption() const
{
    return m_caption->text();
}

void frmWait::setDetail(const QString &detail)
{
    // A hidden line takes no room in the layout, so an empty item leaves no gap.
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

void frmWait::setProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_progress->hide();
        return;
    }
    // The bar counts in thousandths, so that any total fits its int range.
    m_progress->setRange(0, 1000);
    // Clamping comes first, so a count past the total stays at full: 3 of 8 gives 375, 12 of 8
    // gives 1000. The division rounds down, so the bar fills only when done reaches total.
    m_progress->setValue(int(qBound<qint64>(0, done, total) * 1000 / total));
    m_progress->show();
}

void frmWait::setCancellable(bool on)
{
    m_cancel->setVisible(on);
}

// QDialog::reject is deliberately not called, as it would hide the window while the work still
// runs. With Cancel hidden, the key does nothing.
void frmWait::reject()
{
    // Esc and the close button press Cancel, where it is offered.
    if (m_cancel->isVisible())
        m_cancel->click();
}

void frmWait::closeEvent(QCloseEvent *event)
{
    // The window goes when the work ends, not before.
    if (event->spontaneous()) {
        // A close event arrives accepted; unless ignored, the window would close whatever reject()
        // does.
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace zt
