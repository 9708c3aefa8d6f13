/*
 * Shows two rows of text and a percentage bar, the first for the total and the second for the
 * current item, and lends these widgets to a progress display through panel().
 */
#include "backup/windows/status_bars.h"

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

ui::ProgressPanel ZipStatusBars::panel()
{
    // reset() clears this caption, so call it before panel(), not after.
    m_text[0]->setText(tr("Total"));
    ui::ProgressPanel p;
    p.bar = m_bar[0];
    p.detail = m_text[1];
    p.itemBar = m_bar[1];
    return p;
}

} // namespace zt
