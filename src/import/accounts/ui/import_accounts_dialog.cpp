/*
 * Asks how a roster is to be imported, runs the scan with that choice and reports the outcome. OK
 * calls StartScan, which gathers the caller's inputs and the options into one ImportScanInput and
 * answers the scan's questions about single athletes through AccountChoiceDialog. The inputs must
 * therefore be set before the dialog runs. Cancel and the window's close both end in reject, which
 * asks first. m_closingByProgram marks an ending already decided, so that the question is not put
 * again.
 */
#include "import/accounts/ui/import_accounts_dialog.h"

#include "core/connections.h"
#include "core/session_state.h"
#include "import/accounts/import_scan.h"
#include "import/accounts/ui/account_choice_dialog.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_runner.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

ImportAccountsDialog::ImportAccountsDialog(QWidget *parent) : QDialog(parent), ScanBatch(kImportBatchAthletes)
{
    setObjectName(QStringLiteral("frmImpAccounts"));
    setWindowTitle(QStringLiteral("Import Accounts/Athletes"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("Options"), this);
    auto *frameLayout = new QVBoxLayout(frame);
    const QString captions[3] = {QStringLiteral("Add New Athletes"),
                                 QStringLiteral("Update existing address and administrative information"),
                                 QStringLiteral("Add and Update")};
    for (int i = 0; i < 3; ++i) {
        m_option[i] = new QRadioButton(captions[i], frame);
        m_option[i]->setObjectName(QStringLiteral("optOption_%1").arg(i));
        frameLayout->addWidget(m_option[i]);
    }
    m_option[0]->setChecked(true);
    layout->addWidget(frame);
    m_updateGroups = new QCheckBox(QStringLiteral("Update Groups and Subgroups"), this);
    m_updateGroups->setObjectName(QStringLiteral("chkUpdateGroups"));
    // Matches the first option, ticked above before the handlers are connected; the initial state
    // is not set by them.
    m_updateGroups->setEnabled(false);
    layout->addWidget(m_updateGroups);
    for (int i = 0; i < 3; ++i)
        connect(m_option[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of option fires toggled twice, once for the button going off and once for
            // the one going on. Only the latter decides, so the order of the two signals does not
            // matter.
            if (on)
                m_updateGroups->setEnabled(i != 0);
        });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdSave_0"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdSave_1"));
    layout->addWidget(buttons);
    // The flag is set before accept so that a close event while the dialog ends is let through.
    // StartScan's answer is not used here: the dialog ends as accepted after an abandoned scan
    // too.
    connect(ok, &QPushButton::clicked, this, [this] {
        StartScan();
        m_closingByProgram = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &ImportAccountsDialog::reject);
    InstallWindowKeys(this, [this] { close(); });
    ui::setEnterButton(*this);
}

bool ImportAccountsDialog::StartScan()
{
    // This window stays out of sight during the scan, which is why the progress display and the
    // choice dialogs take parentWidget() as owner and not this dialog.
    hide();
    ImportScanInput input;
    input.lines = ListArray;
    input.teamAbbr = TeamAbbr;
    input.option = m_option[1]->isChecked() ? ImportOption::UpdateOnly
        : m_option[2]->isChecked()          ? ImportOption::AddAndUpdate
                                            : ImportOption::AddNew;
    input.settings.maker = Maker;
    input.settings.updateGroups = m_updateGroups->isChecked();
    input.settings.sport = gSport;
    input.batchAthletes = ScanBatch;

    // A large file takes a while: a progress display with Cancel, shown
    // only when the scan lasts, and hidden while a choice dialog is open.
    ui::ProgressDisplay progress(parentWidget(), windowTitle(), QStringLiteral("Importing athletes..."));
    // The scan calls this for an athlete that needs a decision. Quit is tested first and so
    // outranks the other two flags; a dialog that ended with no flag set gives None.
    auto choose = [&](const ImportAthleteRecord &rec, const ImportSettings &settings) {
        AccountChoiceDialog dialog(rec, settings, parentWidget());
        ui::runModal(dialog);
        if (dialog.QuitImport)
            return ChoiceOutcome::Quit;
        if (dialog.AthAdded)
            return ChoiceOutcome::Added;
        return dialog.AthSkipped ? ChoiceOutcome::Skipped : ChoiceOutcome::None;
    };
    const ImportScanResult result = RunAccountImportScan(*gDataDB, input, choose, progress.progress());
    // Closed before the result message, so that the two windows do not stand on top of each other.
    progress.close();
    // Stopped by an error or not, the message counts what was stored.
    const QString message = importResultsMessage(result);
    // With nothing scanned there is no list to offer, so the message comes without the question
    // about the report.
    if (result.scanned == 0) {
        ui::msgBox(message);
        return !result.abandoned;
    }
    if (ui::msgBox(message, ui::Buttons::YesNo) == ui::Button::Yes) {
        // The grid's rows count from 1 and its columns from 0, hence i + 1 below: three results
        // fill rows 1 to 3, with name, action and sort key in columns 0 to 2.
        GridArray list(1, int(result.rows.size()), 0, 2);
        for (int i = 0; i < result.rows.size(); ++i) {
            list.setValue(i + 1, 0, result.rows[i].name);
            list.setValue(i + 1, 1, result.rows[i].action);
            list.setValue(i + 1, 2, result.rows[i].sortKey);
        }
        reports::RunReport({.kind = reports::ReportKind::ImportList,
                            .title = QStringLiteral("Import of Accounts/Athletes"),
                            .lines = std::move(list)});
    }
    return !result.abandoned;
}

bool ImportAccountsDialog::confirmCancel()
{
    return ui::msgBox(QStringLiteral("Discontinue the import process ?"), ui::Buttons::YesNo) == ui::Button::Yes;
}

// On No nothing happens and the dialog stays open with its options. On Yes the flag must be set
// before the base class ends the dialog, or a close event raised on the way would ask a second
// time.
void ImportAccountsDialog::reject()
{
    if (confirmCancel()) {
        m_closingByProgram = true;
        QDialog::reject();
    }
}

void ImportAccountsDialog::closeEvent(QCloseEvent *event)
{
    // isHidden covers the time of the scan, when a close event must not bring up the question for
    // a window the user cannot see.
    if (m_closingByProgram || isHidden()) {
        event->accept();
        return;
    }
    // The event is refused first, so a No in reject leaves the window standing; a Yes ends the
    // dialog through QDialog::reject instead.
    event->ignore();
    reject();
}

} // namespace zt
