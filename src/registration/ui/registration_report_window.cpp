/*
 * Lets the user pick registration statuses, a batch, filters and a year, then prints either a
 * registration report or application forms. The constructor builds empty controls; FormLoad must
 * run next, because it fills the lists and m_years, on which the year buttons and the print
 * depend. On OK, RegistrationReport turns the controls into a filter and status letters, has
 * matching rows written to the report work database and runs a layout over them.
 * PrintApplicationForm takes the same road for one athlete, but lays the values on the
 * registration form over the stored ones.
 */
#include "registration/ui/registration_report_window.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/settings.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/wait_cursor.h"
#include "registration/registration_report.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "shell/ui/filters.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zt {

using namespace registration;

namespace {

const QString kNoStatus = QStringLiteral("You must select at least one Print Option.");
const QString kNoAthletes = QStringLiteral("No Athletes to Report.");
const QString kNoAthleteInfo = QStringLiteral("Not enough Athlete Information to report.");

// Gives a control its numbered object name, base name and index, as in "SSChkReg_0". The list
// loaders called by FormLoad get the window, not the controls, so these names have to stay as they
// are.
QString element(const char *name, int index)
{
    return ControlElementName(QString::fromLatin1(name), index);
}

// Title and flags reach the report through gSetReportParameters, not through RunReport, which gets
// just the layout path and the window title. The parameters therefore have to be set before the
// run.
void runRegistrationLayout(const QString &layout, const QString &title, const QString &flags,
                           const QString &windowTitle)
{
    QString teamLine;
    reports::gSetReportParameters(title, flags, teamLine, QString(), QString(), QString(), false, false, 0, false,
                                  false);
    reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout), .title = windowTitle});
}

} // namespace

frmRptRegistration::frmRptRegistration(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRptRegistration"));
    setWindowTitle(QStringLiteral("Registration Report"));

    auto *options = new QGroupBox(QStringLiteral("Report Options"), this);
    options->setObjectName(QStringLiteral("SSFrameReg"));
    auto *optionLayout = new QGridLayout(options);
    const QStringList captions = {"Include New Registrations", "Include Renewals", "Include Changes",
                                  "Include Deletes"};
    // The position of a box is its meaning: RegistrationReport passes the ticks to StatusLetters
    // by index, so the captions must keep the order that function expects. The boxes start ticked,
    // so an untouched window reports the four statuses together.
    for (int i = 0; i < 4; ++i) {
        m_status[size_t(i)] = new QCheckBox(captions.at(i), options);
        m_status[size_t(i)]->setObjectName(element("SSChkReg", i));
        m_status[size_t(i)]->setChecked(true);
        optionLayout->addWidget(m_status[size_t(i)], i, 0);
    }
    auto *batchLabel = new QLabel(QStringLiteral("Batch #:"), options);
    batchLabel->setObjectName(element("Label1", 0));
    m_batch = new QSpinBox(options);
    m_batch->setObjectName(QStringLiteral("CSSpinBatch"));
    // A new spin box stands at 0, which asks for the registrations not yet exported; 1 to 999 name
    // an exported batch.
    m_batch->setRange(0, 999);
    batchLabel->setBuddy(m_batch);
    auto *lastLabel = new QLabel(QStringLiteral("Last Batch Exported:"), options);
    lastLabel->setObjectName(element("Label1", 1));
    m_lastBatch = new QLabel(options);
    m_lastBatch->setObjectName(QStringLiteral("lblBatch"));
    m_lastBatch->setStyleSheet(QStringLiteral("color: blue"));
    auto *hint = new QLabel(QStringLiteral("To report a previously exported batch, select the batch # of the group you "
                                           "wish to print.  A Batch number of 0 will only export Registrations that "
                                           "have not been exported in a previous batch."),
                            options);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setWordWrap(true);
    m_forms = new QCheckBox(QStringLiteral("Print Application Forms instead of Report"), options);
    m_forms->setObjectName(QStringLiteral("SSChkRegApp"));
    // The batch under the status boxes, so that Tab reads down the frame.
    auto *batchRow = new QHBoxLayout;
    batchRow->addWidget(batchLabel);
    batchRow->addWidget(m_batch);
    batchRow->addSpacing(16);
    batchRow->addWidget(lastLabel);
    batchRow->addWidget(m_lastBatch);
    batchRow->addStretch();
    optionLayout->addLayout(batchRow, 4, 0);
    optionLayout->addWidget(hint, 5, 0);
    optionLayout->addWidget(m_forms, 6, 0);

    auto *filters = new QGroupBox(QStringLiteral("Report Filters"), this);
    filters->setObjectName(QStringLiteral("SSFrameTeam"));
    auto *filterLayout = new QGridLayout(filters);
    struct FilterRow
    {
        const char *label;
        int labelIndex;
        const char *caption;
    };
    // clang-format off
    const FilterRow rows[] = {
        {"lblAth", 9, "Specific Group :"},
        {"lblAth", 10, "Specific Subgroup :"},
        {"lblAth", 1, "Specific SX Group :"},
        {"lblAth", 0, "Specific SX Subgroup :"},
        {"lblAth", 11, "Specific  School Year :"},
    };
    // clang-format on
    for (int i = 0; i < 5; ++i) {
        // Two numberings meet here: the label takes its number from the table, the list takes i.
        // Lists 0 to 3 become filter.groups and list 4 becomes filter.schoolYear, so reordering
        // the rows would send a choice to the wrong filter.
        auto *label = new QLabel(QString::fromLatin1(rows[i].caption), filters);
        label->setObjectName(element(rows[i].label, rows[i].labelIndex));
        m_groups[size_t(i)] = new ui::MultiColumnCombo(filters);
        m_groups[size_t(i)]->setObjectName(element("CSCboGroup", i));
        label->setBuddy(m_groups[size_t(i)]);
        filterLayout->addWidget(label, i, 0);
        filterLayout->addWidget(m_groups[size_t(i)], i, 1);
    }
    auto *facilityLabel = new QLabel(QStringLiteral("Facility :"), filters);
    facilityLabel->setObjectName(element("lblFilter", 9));
    // Element 1 is the number FormLoad hands to LoadFacilityCombo; the two must agree for the list
    // to be filled.
    m_facility = new ui::MultiColumnCombo(filters);
    m_facility->setObjectName(element("cboFacility", 1));
    facilityLabel->setBuddy(m_facility);
    filterLayout->addWidget(facilityLabel, 5, 0);
    filterLayout->addWidget(m_facility, 5, 1);
    filterLayout->setColumnStretch(1, 1);

    // The year buttons get a parent of their own: Qt makes radio buttons under one parent
    // exclusive, so checking one clears the other.
    auto *yearPanel = new QWidget(this);
    auto *yearLayout = new QHBoxLayout(yearPanel);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_year[size_t(i)] = new QRadioButton(yearPanel);
        m_year[size_t(i)]->setObjectName(element("optYear", i));
        yearLayout->addWidget(m_year[size_t(i)]);
    }
    yearLayout->addStretch();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(element("SSCPrint", 0));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(element("SSCPrint", 1));
    // Push buttons in a dialog are auto-default in Qt, so without this Enter would press Cancel
    // when it has the focus.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmRptRegistration::RegistrationReport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(yearPanel);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(filters);
    layout->addLayout(buttons);
    // Wide enough for the hint to stand on three lines.
    setMinimumWidth(hint->fontMetrics().horizontalAdvance(hint->text()) / 3 + 80);
    InstallWindowKeys(this, [this] { reject(); });
    ui::setEnterButton(*this);
}

frmRptRegistration::~frmRptRegistration() = default;

bool frmRptRegistration::FormLoad(const QDate &today)
{
    // The last batch is what the report is asked for by: a read kept out
    // shows nothing rather than a batch 0 that was never exported.
    const std::optional<qint16> last = ReadBatch(*gDataDB);
    if (!last)
        return false;
    LoadGroupCombos(*this, true);
    LoadFacilityCombo(*this, 1, true);
    m_lastBatch->setText(QString::number(*last));
    ApplyFavoriteGroups(*this, true, true, true, true, true);
    // Kept in the member because the print needs it again: RegistrationYearAtPrint works out the
    // year from these options and the checked button.
    m_years = YearOptionsFor(today);
    for (int i = 0; i < 2; ++i)
        m_year[size_t(i)]->setText(m_years.caption(i));
    // Both buttons are set from the one flag, so exactly one ends up checked, even if it is then
    // disabled.
    m_year[0]->setChecked(m_years.firstChosen);
    m_year[1]->setChecked(!m_years.firstChosen);
    m_year[0]->setEnabled(m_years.firstEnabled);
    m_year[1]->setEnabled(m_years.secondEnabled);
    return true;
}

void frmRptRegistration::RegistrationReport()
{
    RunHandler(QStringLiteral("frmRptRegistration.RegistrationReport"), [this] {
        std::array<bool, 4> ticked{};
        for (size_t i = 0; i < 4; ++i)
            ticked[i] = m_status[i]->isChecked();
        // Tested before the work database is touched, so a refusal leaves the rows of an earlier
        // report alone.
        const QString letters = StatusLetters(ticked);
        if (letters.isEmpty()) {
            ui::msgBox(kNoStatus);
            return;
        }
        reports::ReportFilter filter;
        // Row 0 of a list is its blank row, so an index of 0 or less gives an empty text; index 2,
        // say, gives the value of the third row.
        for (int i = 0; i < 4; ++i)
            filter.groups[size_t(i)] = m_groups[size_t(i)]->listIndex() > 0 ? m_groups[size_t(i)]->value() : QString();
        filter.schoolYear = m_groups[4]->listIndex() > 0 ? m_groups[4]->value() : QString();
        filter.athleteFacility = m_facility->listIndex() > 0 ? m_facility->value() : QString();
        const int batch = m_batch->value();
        filter.batch = batch;
        // RowsBuilt tests false both when the athletes could not be read and when none matched;
        // notMade() tells the two apart for the message.
        if (const reports::RowsBuilt built = FillRegistrationRows(*gDataDB, *reports::gRptDB, filter, letters);
            !built) {
            ui::msgBox(built.notMade() ? QString::fromLatin1(reports::kAthletesNotRead) : kNoAthletes);
            return;
        }
        // Set after the message boxes, which so keep the normal cursor, and held until the handler
        // returns, so that it covers the report run.
        ui::WaitCursor wait;
        // The date is taken afresh, not kept from FormLoad: a window left open past midnight
        // prints by the day of the print.
        const int year = RegistrationYearAtPrint(m_years, m_year[1]->isChecked(), QDate::currentDate());
        const bool forms = m_forms->isChecked();
        const QString flags = RegistrationReportFlags(gAthPunct1, batch);
        const QString title = RegistrationReportTitle(forms, year, batch);
        QString layout = kRegistrationReportLayout;
        if (forms) {
            // The form layout depends on the year and on which button gave it. The registration
            // table has to be filled before that layout runs; the plain report goes without it.
            layout = ApplicationFormLayout(year, m_year[0]->isChecked());
            reports::gFillRegistrationTable(*gDataDB, *reports::gRptDB);
        }
        runRegistrationLayout(layout, title, flags, QStringLiteral("Registration Report"));
    });
}

// The stored athlete is written to the work database first and the entries are laid over that row
// afterwards. Unsaved changes therefore print, and what the entries do not cover keeps its stored
// value.
void PrintApplicationForm(qint32 athNo, const RegistrationEntries &entries, const YearOptions &years,
                          bool secondYearChosen, bool firstYearChosen)
{
    RunHandler(QStringLiteral("frmRegis.RegistrationReport"), [&] {
        if (const reports::RowsBuilt built = FillSingleAthleteRow(*gDataDB, *reports::gRptDB, athNo); !built) {
            ui::msgBox(built.notMade() ? QString::fromLatin1(reports::kAthletesNotRead) : kNoAthleteInfo);
            return;
        }
        // Two ticked codes pass, a third is refused. The test stands before OverwriteFormRow, so a
        // refused form is neither overwritten nor printed.
        if (TickedEthnicCount(entries) > 2) {
            ui::msgBox(RefusalMessage(EntryRefusal::Ethnicity));
            return;
        }
        OverwriteFormRow(*reports::gRptDB, entries);
        ui::WaitCursor wait;
        const int year = RegistrationYearAtPrint(years, secondYearChosen, QDate::currentDate());
        reports::gFillRegistrationTable(*gDataDB, *reports::gRptDB);
        runRegistrationLayout(ApplicationFormLayout(year, firstYearChosen), ApplicationFormTitle(year), QString(),
                              QStringLiteral("Registration Form"));
    });
}

} // namespace zt
