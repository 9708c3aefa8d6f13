/*
 * Lets the user choose a date range, a facility and optional sections, then fills the report work
 * table and runs the plain-lines report from it. The constructor builds the controls; LoadDates
 * must succeed before the dialog is shown, as it supplies the starting dates. On Create Report the
 * input is gathered into one request, checked, and handed to the fill step under an error guard
 * and a progress display. Only a completed fill reaches the report runner.
 */
#include "reports/financial/ui/daily_report_dialog.h"

#include "core/error_guard.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "reports/ui/report_form.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

frmRptDailyReport::frmRptDailyReport(db::Database &club, QWidget *parent) : QDialog(parent), m_club(club)
{
    setObjectName(QStringLiteral("frmRptDailyReport"));
    setWindowTitle(QStringLiteral("Daily Report"));
    // A fixed-size dialog with a close box only: no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    // Created without a parent, like most controls here; the dialog takes ownership when the
    // layouts are installed.
    QToolButton *exit = reports::MakeExitTool(nullptr, [this] { reject(); });

    auto *range = new QGroupBox(QStringLiteral("Date Range"));
    range->setObjectName(QStringLiteral("fraTrans_2"));
    auto *rangeGrid = new QGridLayout(range);
    const char *captions[2] = {"&From :", "&To :"};
    for (int i = 0; i < 2; ++i) {
        m_dates[i] = new ui::DateBox(QDate(1980, 1, 1), QDate(2050, 1, 1));
        m_dates[i]->setObjectName(QStringLiteral("SSDateTrans_%1").arg(i));
        auto *label = new QLabel(QString::fromLatin1(captions[i]));
        label->setBuddy(m_dates[i]);
        rangeGrid->addWidget(label, i, 0);
        rangeGrid->addWidget(m_dates[i], i, 1);
    }

    const char *checks[3] = {"Include Transactions that have been &Edited", "Include New &Accounts Added",
                             "Include New Ath&letes Added"};
    auto *sections = new QVBoxLayout;
    // The positions matter: request() reads box 0 as edited postings, 1 as new accounts and 2 as
    // new athletes.
    for (int i = 0; i < 3; ++i) {
        m_chkDaily[i] = new QCheckBox(QString::fromLatin1(checks[i]));
        m_chkDaily[i]->setObjectName(QStringLiteral("chkDaily_%1").arg(i));
        sections->addWidget(m_chkDaily[i]);
    }

    auto *facility = new ui::MultiColumnCombo;
    // request() finds the combo by this name. Under another name the lookup there gives null and
    // the report is made without a facility filter.
    facility->setObjectName(QStringLiteral("cboFacility_0"));
    auto *facilityLabel = new QLabel(QStringLiteral("Fa&cility :"));
    facilityLabel->setBuddy(facility);
    auto *facilityRow = new QHBoxLayout;
    facilityRow->addWidget(facilityLabel);
    facilityRow->addWidget(facility, 1);
    sections->addLayout(facilityRow);
    sections->addStretch();

    auto *create = new QPushButton(QStringLiteral("Create Report"));
    create->setObjectName(QStringLiteral("cmdPrint_0"));
    auto *close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("cmdPrint_1"));
    // Creating a report does not close the dialog, so several can be made in a row; only an
    // abandoned run closes it.
    connect(create, &QPushButton::clicked, this, [this] { DailyReport(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *middle = new QHBoxLayout;
    middle->addWidget(range, 0, Qt::AlignTop);
    middle->addLayout(sections, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(create);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(exit, 0, Qt::AlignLeft);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    // Ties the dialog to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget *chain[] = {m_dates[0], m_dates[1], m_chkDaily[0], m_chkDaily[1], m_chkDaily[2],
                        facility,   create,     close,         exit};
    // Links each control to the one before it. This has to follow the layouts, since setTabOrder
    // needs both widgets in the same window. The exit button stands first on screen but comes last
    // in the chain.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    InstallWindowKeys(this, [this] { reject(); });

    // Is given the dialog and not the combo, so it runs once the layouts have made the combo part
    // of the dialog.
    LoadFacilityCombo(*this, 0, true);
    ui::setEnterButton(*this);
}

bool frmRptDailyReport::LoadDates()
{
    // A repeated call succeeds without reading again and leaves dates the user has changed alone.
    if (m_loaded)
        return true;
    // Both dates start on the day the last open posting was entered. Read
    // before the dialog shows: a dialog whose read was kept out is not shown.
    ErrorGuard guard(QStringLiteral("frmRptDailyReport.Form_Activate"));
    const std::optional<QDate> start =
        guard.value<QDate>([&] { return reports::DailyReportDefaultDate(m_club, QDate::currentDate()); });
    // m_loaded stays false here, so a later call tries the read again.
    if (!start)
        return false;
    m_dates[0]->setDate(*start);
    m_dates[1]->setDate(*start);
    m_loaded = true;
    return true;
}

void frmRptDailyReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Position and focus are set on the first showing only; a dialog shown again stays where the
    // user moved it.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    PlaceForm(*this, 0.4f, 0.3f);
    m_dates[0]->setFocus();
}

reports::DailyReportRequest frmRptDailyReport::request() const
{
    reports::DailyReportRequest r;
    r.from = m_dates[0]->date();
    r.to = m_dates[1]->date();
    auto *facility = findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"));
    if (facility && facility->listIndex() > 0) // the blank first row stands for every facility
        r.facility = facility->value();
    r.editedPostings = m_chkDaily[0]->isChecked();
    r.newAccounts = m_chkDaily[1]->isChecked();
    r.newAthletes = m_chkDaily[2]->isChecked();
    return r;
}

void frmRptDailyReport::DailyReport()
{
    // Stops at the first box without a usable date, before request() reads either of them. The
    // order of the two dates is left to DailyReportFault below.
    for (ui::DateBox *box : m_dates)
        if (!box->RequireDate(QStringLiteral("Please enter a valid date.")))
            return;
    const reports::DailyReportRequest r = request();
    if (const QString fault = reports::DailyReportFault(r); !fault.isEmpty()) {
        ui::msgBox(fault);
        return;
    }
    ErrorGuard guard(QStringLiteral("frmRptDailyReport.DailyReport"));
    // The lines go straight into the plain report's work table as they are
    // made; a long report shows how far it has come and can be cancelled,
    // which leaves the work table as it was and prints nothing.
    reports::DailyReport titles;
    // Stays false if the guarded step fails before the fill returns, so the test further down
    // covers that case too.
    bool filled = false;
    {
        // The block ends the progress display before the dialog closes or the report opens.
        ui::ProgressDisplay::Options look;
        look.title = windowTitle();
        look.stage = QStringLiteral("Preparing the report...");
        look.delayMs = 1000;
        ui::ProgressDisplay progress(this, look);
        // A missing work database is thrown as a DbError inside the step, so the guard handles it
        // the same way as a failing query.
        guard.step([&] {
            if (!reports::gRptDB)
                throw DbError(91, QStringLiteral("Object variable or With block variable not set"));
            titles = reports::DailyReportTitles(r, QDate::currentDate());
            filled = reports::FillDailyReport(m_club, *reports::gRptDB, r, progress.progress());
        });
    }
    // An abandoned run closes the dialog, whereas a fill that merely returned false leaves it open
    // with its entries for another try.
    if (guard.abandoned()) {
        reject();
        return;
    }
    if (!filled)
        return;
    // The lines are already in the work table, so only the title, the heading and the page
    // settings are passed on.
    reports::RunReport({.kind = reports::ReportKind::PlainLines,
                        .title = titles.title,
                        .linesWritten = true,
                        .teamLine = titles.heading,
                        .landscape = true});
}

} // namespace zt
