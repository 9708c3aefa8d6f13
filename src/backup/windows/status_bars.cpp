#include "backup/windows/status_bars.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace zt {

ZipStatusBars::ZipStatusBars(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_text[i] = new QLabel;
        m_bar[i] = new QProgressBar;
        m_bar[i]->setObjectName(QStringLiteral("dynastat1_%1").arg(i));
        m_bar[i]->setRange(0, 100);
        grid->addWidget(m_text[i], i, 0);
        grid->addWidget(m_bar[i], i, 1);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    reset();
}

void ZipStatusBars::reset()
{
    for (int i = 0; i < 2; ++i) {
        m_text[i]->clear();
        m_bar[i]->setValue(0);
    }
}

bool ZipStatusBars::display(const zip::Progress &p)
{
    m_text[0]->setText(tr("Total"));
    m_bar[0]->setValue(p.totalPercent);
    m_text[1]->setText(p.item);
    m_bar[1]->setValue(p.itemPercent);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

zip::ProgressFn ZipStatusBars::receiver()
{
    return [this](const zip::Progress &p) { return display(p); };
}

} // namespace zt
