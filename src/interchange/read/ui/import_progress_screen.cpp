/*
 * Builds the import dialog entirely in code and keeps pointers to the labels, bar, status line and
 * Cancel button that change later. A reader reports through the observer calls, which write
 * straight into fixed label slots, while runPass lends the bar, status line and Cancel button to a
 * progress display for the length of one pass. A cancel is held as a flag as well as passed to the
 * running display, so it counts whether it comes before or during a pass.
 */
#include "interchange/read/ui/import_progress_screen.h"

#include "platform/text/date_form.h"
#include "platform/text/twips.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/progress_display.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zt {

ImportProgressScreen::ImportProgressScreen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImpDX"));
    setWindowTitle(QStringLiteral("Import Results"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Sizes are in twips, 1440 to the inch: at 96 dpi, 15 twips make a pixel, so 8790 by 6840
    // comes to 586 by 456.
    resize(TwipsToPixels(8790), TwipsToPixels(6840));

    auto *outer = new QVBoxLayout(this);
    QFont bold = font();
    bold.setBold(true);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("lblDxfile"));
    m_file->setFont(bold);
    m_file->setAlignment(Qt::AlignCenter);
    m_file->setWordWrap(true);
    outer->addWidget(m_file);
    for (int i = 0; i < 4; ++i) {
        m_info[i] = new QLabel(this);
        m_info[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        m_info[i]->setFont(bold);
        m_info[i]->setAlignment(Qt::AlignCenter);
        outer->addWidget(m_info[i]);
    }

    auto *counts = new QGroupBox(QStringLiteral("Import Statistics"), this);
    counts->setObjectName(QStringLiteral("SSPCounts"));
    auto *grid = new QGridLayout(counts);
    auto *checkedHead = new QLabel(QStringLiteral(" Records Checked"), counts);
    checkedHead->setObjectName(QStringLiteral("lblSDIF_0"));
    m_processedHead = new QLabel(QStringLiteral("Records Processed"), counts);
    m_processedHead->setObjectName(QStringLiteral("lblSDIF_1"));
    grid->addWidget(checkedHead, 0, 1);
    grid->addWidget(m_processedHead, 0, 2);
    const char *rows[] = {"Meets", "Teams", "Individual Results", "Relay Results", "Splits"};
    for (int i = 0; i < 5; ++i) {
        auto *name = new QLabel(QString::fromLatin1(rows[i]), counts);
        name->setObjectName(QStringLiteral("lblRecs_%1").arg(i));
        grid->addWidget(name, i + 1, 0);
        // Looping over the addresses of the two members lets one body create both cells of a row
        // and store each in its array. Row i sits at grid line i + 1, below the headings.
        for (QLabel **cell : {&m_checked[i], &m_imported[i]}) {
            *cell = new QLabel(QStringLiteral("0"), counts);
            (*cell)->setFrameShape(QFrame::Panel);
            (*cell)->setFrameShadow(QFrame::Sunken);
            (*cell)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            (*cell)->setMinimumWidth(TwipsToPixels(1500));
        }
        m_checked[i]->setObjectName(QStringLiteral("lblChecked_%1").arg(i));
        m_imported[i]->setObjectName(QStringLiteral("lblImported_%1").arg(i));
        grid->addWidget(m_checked[i], i + 1, 1);
        grid->addWidget(m_imported[i], i + 1, 2);
    }
    outer->addWidget(counts);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SSPProgress"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    outer->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdImp_0"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdImp_1"));
    m_cancelButton = cancel;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    outer->addLayout(buttons);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBarImport"));
    m_status->setSizeGripEnabled(false);
    outer->addWidget(m_status);

    // The lambdas make virtual calls at click time, so a derived screen's okPressed or
    // cancelPressed is the one that runs.
    connect(ok, &QPushButton::clicked, this, [this] { okPressed(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelPressed(); });
    ui::setEnterButton(*this);
}

// Works one way: false leaves the captions as they are and does not bring the import wording back.
void ImportProgressScreen::setForReports(bool forReports)
{
    if (!forReports)
        return;
    // The group box has no member and is found by its object name, so this string must match the
    // one set in the constructor; otherwise findChild returns null and the call crashes.
    findChild<QGroupBox *>(QStringLiteral("SSPCounts"))->setTitle(QStringLiteral("File Statistics"));
    m_processedHead->setText(QStringLiteral("DATA Reported"));
    setWindowTitle(QStringLiteral("Export/Import File Reports"));
}

void ImportProgressScreen::setFileLine(const QString &path)
{
    m_file->setText(path);
}

void ImportProgressScreen::showMeet(const QString &meetName, const QDate &start)
{
    m_info[2]->setText(meetName.trimmed()); // centred: trailing blanks would push it aside
    m_info[3]->setText(FormatShortDate(start));
    // setText only schedules a paint for the event loop; repaint draws at once, even if the caller
    // goes on working without returning to it.
    m_info[2]->repaint();
    m_info[3]->repaint();
}

void ImportProgressScreen::setInfo(int index, const QString &text)
{
    if (index >= 0 && index < 4)
        m_info[index]->setText(text);
}

// The index is the row of the statistics grid, so 2 is "Individual Results"; an index outside 0 to
// 4 is ignored.
void ImportProgressScreen::setProcessedCount(int index, int count)
{
    if (index >= 0 && index < 5)
        m_imported[index]->setText(QString::number(count));
}

void ImportProgressScreen::status(const QString &text)
{
    m_status->showMessage(text);
}

void ImportProgressScreen::checkedCount(int index, int count)
{
    if (index >= 0 && index < 5)
        m_checked[index]->setText(QString::number(count));
}

// Fills the upper two information lines; showMeet uses the lower two, so neither overwrites the
// other.
void ImportProgressScreen::description(const QString &software, const QString &contents)
{
    m_info[0]->setText(software);
    m_info[1]->setText(contents);
}

bool ImportProgressScreen::runPass(const std::function<bool(const Progress &)> &pass)
{
    ui::ProgressPanel panel;
    panel.status = m_status;
    panel.bar = m_progress;
    panel.barOnlyWithTotal = true;
    // Cancel goes to cancelPressed, which may ask first.
    panel.cancel = m_cancelButton;
    panel.cancelStops = false;
    ui::ProgressDisplay display(panel);
    // A cancel requested earlier and not cleared still holds, so the pass starts with its display
    // already cancelled.
    if (m_cancel)
        display.cancel();
    m_pass = &display;
    // Declared after the display, so it is destroyed first: m_pass is null again before the
    // display goes, also when the pass throws.
    const auto done = qScopeGuard([this] { m_pass = nullptr; });
    return pass(display.progress());
}

// The flag outlives the pass and stays set until clearCancel, so cancelRequested still answers
// true after runPass has returned.
void ImportProgressScreen::requestCancel()
{
    m_cancel = true;
    if (m_pass)
        m_pass->cancel();
}

} // namespace zt
