/*
 * Builds the tabbed window for administrative reports and labels and carries the user's choice
 * through to a printed report. The constructor only makes the controls; FormLoad has to follow, as
 * it fills the lists, the stored options and the starting tab. The create button leads to
 * runReport, which checks the entries, gathers the controls into one request, has the rows built
 * in gRptDB and then runs the layout over them. The shared gAsOfDate is set for rosters on the
 * way, read by the filter and put back to today afterwards. Edited label options are stored when
 * the window closes.
 */
#include "reports/athletes/ui/admin_reports_window.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/error_guard.h"
#include "core/event_words.h"
#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/text/val.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/wait_cursor.h"
#include "registration/ui/registration_browser.h"
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/athletes/account_rows.h"
#include "reports/athletes/admin_report_rows.h"
#include "reports/athletes/report_options.h"
#include "reports/athletes/ui/label_select_dialog.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "reports/ui/report_form.h"
#include "setup_lists/ui/age_groups_form.h"
#include "shell/access_rules.h"
#include "shell/ui/filters.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/report_language.h"
#include "shell/ui/window_catalog.h"
#include "shell/ui/window_keys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

using namespace reports;

const QString kNoAthletes = QStringLiteral("No Athletes meet the Filter criteria");
const QString kNoAccounts = QStringLiteral("No Accounts meet the Filter criteria");

// A frame of options, each named "<name>_<index>"; the first is chosen.
QGroupBox *optionFrame(const QString &title, const QString &name, const QList<QPair<int, QString>> &options,
                       QList<QRadioButton *> &buttons, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (const auto &[index, caption] : options) {
        auto *b = new QRadioButton(caption, box);
        // The index goes only into the object name. checkedIndex gives the position in `buttons`,
        // and the two differ where the indexes do not count from 0: "ZT Group" of the roster sort
        // is named with 6 but read as 1.
        b->setObjectName(ControlElementName(name, index));
        group->addButton(b);
        layout->addWidget(b);
        buttons.append(b);
    }
    // Takes the first button of the whole list, so `buttons` must come in empty and `options` must
    // hold at least one entry.
    buttons.first()->setChecked(true);
    return box;
}

QCheckBox *checkBox(const QString &caption, const QString &name, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// One column of the report language's words or phrases row in the report
// work database, found without regard to case.
QString reportText(const QString &table, const QString &column)
{
    if (!gRptDB)
        return {};
    try {
        // The whole row is read and the column looked up in the result, so an unknown column gives
        // an empty text instead of a failing statement.
        const db::ResultSet rows =
            gRptDB->select(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(db::quoteIdent(table)));
        const int c = rows.columnIndex(column);
        return rows.isEmpty() || c < 0 ? QString() : rows.rows.first().at(c).toString();
    } catch (const std::exception &) {
        // A database error also ends as an empty text: a missing word leaves a gap in a title but
        // does not stop the report.
        return {};
    }
}

} // namespace

frmRptAthletes::frmRptAthletes(QWidget *parent) : QDialog(parent)
{
    ReportFormFrame frame =
        BeginReportForm(*this, QStringLiteral("frmRptAthletes"), QStringLiteral("Administrative Reports and Labels"));
    m_tabs = frame.tabs;
    // The tabs must be added in the order of AdminTab, because the current index is cast to that
    // enum and FormLoad selects tabs by its values.
    m_tabs->addTab(buildListsTab(), QStringLiteral("&Address / Account Lists"));
    m_tabs->addTab(buildRostersTab(), QStringLiteral("Athlete &Rosters"));
    m_tabs->addTab(buildAttendanceTab(), QStringLiteral("Attendance List&s"));
    m_tabs->addTab(buildLabelsTab(), QStringLiteral("Mailing &Labels"));
    m_tabs->addTab(buildMedicalTab(), QStringLiteral("&Medical / Custom Info"));
    m_tabs->addTab(buildRegistrationTab(), QStringLiteral("Registration Chec&k"));

    QWidget *filters = buildFilterPanel(); // before the buttons, which follow it in Tab order
    m_regProgress = new QProgressBar(this);
    m_regProgress->setObjectName(QStringLiteral("SSPImp"));
    m_regProgress->hide();
    FinishReportForm(*this, frame, {{filters}, {m_regProgress}});
    m_print = frame.create;
    connect(m_print, &QPushButton::clicked, this, [this] { AthleteReports(); });
    // Connected before FormLoad picks the starting tab, so a window opened on the labels tab
    // already shows "Create Labels".
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        m_print->setText(tab == int(AdminTab::Labels) ? QStringLiteral("Create Labels")
                                                      : QStringLiteral("Create Report"));
    });

    // optionFrame checked the first label style before the toggled signals were connected, so the
    // matching state has to be set once by hand.
    EnableLabelOptions();
    ui::setEnterButton(*this);
}

frmRptAthletes::~frmRptAthletes() = default;

QWidget *frmRptAthletes::buildListsTab()
{
    auto *page = new QWidget(this);
    auto *lists = optionFrame(QStringLiteral("Report Choice"), QStringLiteral("optList"),
                              {{0, QStringLiteral("Contact Information")},
                               {1, QStringLiteral("Mailing Information")},
                               {2, QStringLiteral("Telephone List")},
                               {3, QStringLiteral("Account # List")},
                               {4, QStringLiteral("Email List")}},
                              m_list, page);
    auto *style =
        optionFrame(QStringLiteral("Style"), QStringLiteral("optAddressStyle"),
                    {{0, QStringLiteral("For Account")}, {1, QStringLiteral("For Athlete")}}, m_addressStyle, page);
    const QStringList captions = {"Exclude Account Number", "Exclude Office Phone", "Exclude Home Phone", "Exclude Fax",
                                  "Exclude Email",          "Exclude Cell Phone"};
    // Made in the order they are shown in, so that Tab follows them down.
    std::array<QCheckBox *, 6> boxes{};
    auto *excludes = new QVBoxLayout;
    // Each box goes into slot i whatever its place on the page, since choice() and rowsRequest()
    // read m_exclude by these numbers. The cell phone box, for one, is shown fourth but stays
    // m_exclude[5].
    for (int i : {0, 2, 1, 5, 4, 3}) {
        boxes[i] = checkBox(captions[i], ControlElementName(QStringLiteral("chkAddress"), i), page);
        excludes->addWidget(boxes[i]);
    }
    m_exclude = QList<QCheckBox *>(boxes.begin(), boxes.end());
    excludes->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(lists);
    layout->addWidget(style, 0, Qt::AlignTop);
    layout->addLayout(excludes);
    return page;
}

QWidget *frmRptAthletes::buildRostersTab()
{
    auto *page = new QWidget(this);
    auto *choice =
        optionFrame(QStringLiteral("Report Choice"), QStringLiteral("optRoster"),
                    {{0, QStringLiteral("Standard Roster")}, {1, QStringLiteral("Age Group Roster")}}, m_roster, page);
    // Shares its object name with the attendance sort, which uses 0 to 4; starting at 5 keeps the
    // names of the single buttons apart. The request still gets the position, 0 to 4, from either
    // frame.
    auto *sort = optionFrame(QStringLiteral("Standard Roster Sort"), QStringLiteral("optSortAttend"),
                             {{5, QStringLiteral("Athlete Name")},
                              {6, QStringLiteral("ZT Group")},
                              {7, QStringLiteral("ZT Group / Subgroup")},
                              {8, QStringLiteral("SX Group")},
                              {9, QStringLiteral("SX Group / Subgroup")}},
                             m_rosterSort, page);
    m_joinDate = checkBox(QStringLiteral("Include Join Date"), QStringLiteral("chkRoster_1"), page);
    m_customAges = checkBox(QStringLiteral("Use Custom Age Groups"), QStringLiteral("chkRoster_0"), page);
    auto *ageGroups = new QPushButton(QStringLiteral("Create Custom Age Groups"), page);
    ageGroups->setObjectName(QStringLiteral("cmdCustomAgeGroups"));
    connect(ageGroups, &QPushButton::clicked, this, [this] { ShowAgeGroups(this); });
    m_ageUpDate = new ui::DateBox(QDate(1990, 1, 1), QDate(2050, 1, 1), page);
    m_ageUpDate->setObjectName(QStringLiteral("SSDAgeUpDate"));
    m_ageUpDate->setDate(QDate::currentDate());
    auto *dateLabel = new QLabel(QStringLiteral("Date for Computing Athlete Ages"), page);
    dateLabel->setBuddy(m_ageUpDate);
    auto *right = new QVBoxLayout;
    right->addWidget(m_joinDate);
    right->addWidget(m_customAges);
    right->addWidget(ageGroups);
    right->addWidget(dateLabel);
    right->addWidget(m_ageUpDate);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(choice, 0, Qt::AlignTop);
    layout->addWidget(sort);
    layout->addLayout(right);
    return page;
}

QWidget *frmRptAthletes::buildAttendanceTab()
{
    auto *page = new QWidget(this);
    auto *format = optionFrame(QStringLiteral("Attendance Format"), QStringLiteral("optAttendance"),
                               {{0, QStringLiteral("Weekly - Portrait ")},
                                {1, QStringLiteral("Bi-Weekly - Landscape ")},
                                {2, QStringLiteral("Monthly - Landscape ")}},
                               m_attendance, page);
    // Any date of the month to report.
    m_month = new ui::DateBox(QDate(1950, 1, 1), QDate(2050, 12, 31), page);
    m_month->setObjectName(QStringLiteral("SSDateMonth"));
    m_month->setDate(QDate::currentDate());
    // The weekly format is checked at the start, and the month counts only for the monthly one.
    m_month->setEnabled(false);
    // Changing the format sends one signal from the button left and one from the button chosen.
    // The handler ignores which it was and asks the monthly button itself, so both end in the
    // right state.
    for (int i = 0; i < m_attendance.size(); ++i)
        connect(m_attendance[i], &QRadioButton::toggled, this,
                [this] { m_month->setEnabled(m_attendance[2]->isChecked()); });
    auto *sort = optionFrame(QStringLiteral("Attendance Sort"), QStringLiteral("optSortAttend"),
                             {{0, QStringLiteral("Athlete Name")},
                              {1, QStringLiteral("ZT Group")},
                              {2, QStringLiteral("ZT Group / Subgroup")},
                              {3, QStringLiteral("SX Group")},
                              {4, QStringLiteral("SX Group / Subgroup")}},
                             m_attendSort, page);
    // The positions matter: choice() reads 0 for the phones, and printReport() reads 1 for the two
    // rows of boxes and 2 for the page per group.
    const QStringList captions = {"Include Primary Phones", "Include Two Rows of Boxes",
                                  "Each Group on Separate Pages"};
    auto *options = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_attend.append(checkBox(captions[i], ControlElementName(QStringLiteral("chkAttend"), i), page));
        options->addWidget(m_attend[i]);
    }
    options->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(format);
    left->addWidget(m_month);
    left->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(sort);
    layout->addLayout(options);
    return page;
}

QWidget *frmRptAthletes::buildLabelsTab()
{
    auto *page = new QWidget(this);
    auto *types = new QGroupBox(QStringLiteral("Label Types"), page);
    auto *typeLayout = new QVBoxLayout(types);
    auto *typeGroup = new QButtonGroup(types);
    const auto heading = [types](const QString &text) {
        auto *l = new QLabel(text, types);
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
        return l;
    };
    typeLayout->addWidget(heading(QStringLiteral("Laser/Ink Jet")));
    // The position in this list is the label type that GetReportTitle and LabelsPerSheet switch
    // on, and also the number gLabelType holds. The headings are not appended to m_labelType, so
    // they do not shift it; a new type belongs at the end.
    const QStringList captions = {" 2 x 10", " 3 x 10", "A4 - UK    (2x8)", "A4 - Aus  (3x11)", "1x"};
    for (int i = 0; i < 5; ++i) {
        if (i == 4)
            typeLayout->addWidget(heading(QStringLiteral("Dot Matrix")));
        auto *b = new QRadioButton(captions[i], types);
        b->setObjectName(ControlElementName(QStringLiteral("SSOLabels"), i));
        typeGroup->addButton(b);
        typeLayout->addWidget(b);
        m_labelType.append(b);
    }
    // The 3 x 10 sheet is the default; FormLoad replaces it when gLabelType names a type.
    m_labelType[1]->setChecked(true);
    auto *style = optionFrame(QStringLiteral("Style"), QStringLiteral("optMailingLabelStyle"),
                              {{0, QStringLiteral("Account")},
                               {1, QStringLiteral("Athlete")},
                               {2, QStringLiteral("Birthday")},
                               {3, QStringLiteral("Repeating")}},
                              m_labelStyle, page);
    for (QRadioButton *b : m_labelStyle)
        connect(b, &QRadioButton::toggled, this, [this] { EnableLabelOptions(); });

    m_customSelect = checkBox(QStringLiteral("Custom Select"), QStringLiteral("chkCustomSelect"), page);
    auto *repeating = new QGroupBox(QStringLiteral("Repeating Address"), page);
    auto *repLayout = new QVBoxLayout(repeating);
    for (int i = 0; i < 4; ++i) {
        m_repeating[i] = new QLineEdit(repeating);
        m_repeating[i]->setObjectName(ControlElementName(QStringLiteral("txtRepeating"), i + 1));
        // No longer than the narrowest column the lines are cut to in GetRepeatingLabelsForReports
        // (30 for the two address lines), so a line typed here is not shortened there.
        m_repeating[i]->setMaxLength(30);
        repLayout->addWidget(m_repeating[i]);
    }
    m_repeatCount = new QLineEdit(page);
    m_repeatCount->setObjectName(QStringLiteral("txtRepeatingCnt"));
    // Up to four digits or blanks, so no sign or decimal point can be typed. This does not bound
    // the labels: 9999 sheets of 30 would be 299,970, and the limit of 32,767 is kept where the
    // rows are written.
    m_repeatCount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,4}")), this));
    m_repeatCount->setMaximumWidth(60);
    auto *countLabel = new QLabel(QStringLiteral("# of Sheets for Repeating Label"), page);
    countLabel->setBuddy(m_repeatCount);
    auto *count = new QHBoxLayout;
    count->addWidget(countLabel);
    count->addWidget(m_repeatCount);
    repLayout->addLayout(count);

    m_inclBirth = checkBox(QStringLiteral("Include Birth Date on Label"), QStringLiteral("chkInclBirthDate"), page);
    auto *range = new QHBoxLayout;
    auto *rangeLabel = new QLabel(QStringLiteral("Month/Day Range"), page);
    auto *to = new QLabel(QStringLiteral("to"), page);
    range->addWidget(rangeLabel);
    for (int i = 0; i < 2; ++i) {
        m_monthDay[i] = new QLineEdit(page);
        m_monthDay[i]->setObjectName(ControlElementName(QStringLiteral("txtMonthDay"), i));
        m_monthDay[i]->setInputMask(QStringLiteral("99/99"));
        m_monthDay[i]->setMaximumWidth(60);
        range->addWidget(m_monthDay[i]);
        if (i == 0)
            range->addWidget(to);
    }
    range->addStretch();
    // EnableLabelOptions switches these together; a further control for birthday labels only needs
    // to be added to this list.
    m_birthdayControls = {rangeLabel, to, m_monthDay[0], m_monthDay[1], m_inclBirth};

    auto *middle = new QVBoxLayout;
    middle->addWidget(style);
    middle->addWidget(m_customSelect);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(repeating);
    right->addLayout(range);
    right->addWidget(m_inclBirth);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(types, 0, Qt::AlignTop);
    layout->addLayout(middle);
    layout->addLayout(right, 1);
    return page;
}

QWidget *frmRptAthletes::buildMedicalTab()
{
    auto *page = new QWidget(this);
    auto *choice = optionFrame(QStringLiteral("Report Choice"), QStringLiteral("optMedical"),
                               {{0, QStringLiteral("Medical Information")}, {1, QStringLiteral("Custom Information")}},
                               m_medical, page);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(choice, 0, Qt::AlignTop);
    layout->addStretch();
    return page;
}

QWidget *frmRptAthletes::buildRegistrationTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Creates ID Exception Report"), page));
    auto *browse = new QHBoxLayout;
    browse->addWidget(new QLabel(QStringLiteral("Browse a Registration .re1 File :"), page));
    auto *button = new QPushButton(QStringLiteral("..."), page);
    button->setObjectName(QStringLiteral("cmdBrowseReg"));
    button->setToolTip(QStringLiteral("Browse a Registration .re1 File"));
    // The handler reads m_regProgress at the click. The constructor makes the bar only after this
    // page, so capturing the pointer's value here would take it too early.
    connect(button, &QPushButton::clicked, this, [this] {
        RunHandler(QStringLiteral("frmRptAthletes.cmdBrowseReg_Click"),
                   [this] { BrowseRegistrationList(this, m_regInfo, m_regProgress); });
    });
    browse->addWidget(button);
    browse->addStretch();
    layout->addLayout(browse);
    // Shared by two jobs: browsing a registration file reports into it, and so does the check that
    // buildRows() runs before printing the exceptions.
    m_regInfo = new QLabel(page);
    m_regInfo->setObjectName(QStringLiteral("SSPInfo"));
    m_regInfo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_regInfo->hide();
    layout->addWidget(m_regInfo);
    layout->addStretch();
    return page;
}

QWidget *frmRptAthletes::buildFilterPanel()
{
    auto *panel = new QWidget(this);
    auto *sorts = optionFrame(QStringLiteral("Athlete Sorts"), QStringLiteral("optSort"),
                              {{0, QStringLiteral("Name")},
                               {2, QStringLiteral("Age Descending")},
                               {3, QStringLiteral("Age Ascending")},
                               {4, QStringLiteral("Athlete ID Number")}},
                              m_sort, panel);
    auto *sex = optionFrame(QStringLiteral("Gender"), QStringLiteral("SSOSex"),
                            {{0, QStringLiteral("Male")}, {1, QStringLiteral("Female")}, {2, QStringLiteral("Both")}},
                            m_sex, panel);
    // optionFrame has checked Male; the group is exclusive, so this takes that check off again.
    m_sex[2]->setChecked(true);
    auto *age = new QGroupBox(QStringLiteral("Age"), panel);
    auto *ageLayout = new QGridLayout(age);
    const QStringList ageLabels = {"Low Age :", "High Age :"};
    for (int i = 0; i < 2; ++i) {
        m_age[i] = new QLineEdit(age);
        m_age[i]->setObjectName(ControlElementName(QStringLiteral("txtAge"), i));
        m_age[i]->setMaximumWidth(40);
        auto *label = new QLabel(ageLabels[i], age);
        label->setBuddy(m_age[i]);
        ageLayout->addWidget(label, i, 0);
        ageLayout->addWidget(m_age[i], i, 1);
    }
    auto *groups = new QGroupBox(QStringLiteral("Group Filters"), panel);
    auto *groupLayout = new QGridLayout(groups);
    const QStringList groupLabels = {"Group :", "Subgroup :", "SX Group :", "SX Subgroup :", "School Yr :"};
    for (int i = 0; i < 5; ++i) {
        m_groups[i] = new ui::MultiColumnCombo(groups);
        m_groups[i]->setObjectName(ControlElementName(kGroupCombo, i));
        m_groups[i]->setMinimumWidth(90);
        auto *label = new QLabel(groupLabels[i], groups);
        label->setBuddy(m_groups[i]);
        // Two filters to a row, each with a label column and a combo column: i = 3 goes to row 1,
        // columns 2 and 3, and i = 4 stands alone in row 2.
        groupLayout->addWidget(label, i / 2, (i % 2) * 2);
        groupLayout->addWidget(m_groups[i], i / 2, (i % 2) * 2 + 1);
    }
    // `facility` is the slot in m_facility and the index in the combo's name: 0 for accounts, 1
    // for athletes. filter() and the LoadFacilityCombo calls rely on the same numbers.
    const auto statusFrame = [&](const QString &title, const QString &name, QList<QRadioButton *> &buttons,
                                 int facility) {
        auto *box = optionFrame(title, name,
                                {{0, QStringLiteral("Active Only")},
                                 {1, QStringLiteral("Inactive Only")},
                                 {2, QStringLiteral("Active && Inactive")}},
                                buttons, panel);
        m_facility[facility] = new ui::MultiColumnCombo(box);
        m_facility[facility]->setObjectName(ControlElementName(kFacilityCombo, facility));
        auto *label = new QLabel(QStringLiteral("Facility :"), box);
        label->setBuddy(m_facility[facility]);
        box->layout()->addWidget(label);
        box->layout()->addWidget(m_facility[facility]);
        return box;
    };
    auto *athStatus = statusFrame(QStringLiteral("Athlete Status"), QStringLiteral("optAthActive"), m_athActive, 1);
    auto *acctStatus = statusFrame(QStringLiteral("Account Status"), QStringLiteral("optAcctActive"), m_acctActive, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(sex);
    left->addWidget(age);
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorts, 0, 0, 2, 1);
    layout->addLayout(left, 0, 1, 2, 1);
    layout->addWidget(groups, 0, 2, 2, 1);
    layout->addWidget(athStatus, 0, 3, 2, 1);
    layout->addWidget(acctStatus, 0, 4, 2, 1);
    return panel;
}

void frmRptAthletes::EnableLabelOptions()
{
    const bool birthday = m_labelStyle[2]->isChecked();
    for (QWidget *w : m_birthdayControls)
        w->setEnabled(birthday);
    // Repeated labels are all alike, so there is nothing to select among. Disabling the box leaves
    // its check in place, which is why buildRows() tests the style as well.
    m_customSelect->setEnabled(!m_labelStyle[3]->isChecked());
}

// Runs once after the constructor and before the window is shown. The forLabels, forRosters and
// forAccounts flags must be set before the call, as they are read only here to choose the tab.
void frmRptAthletes::FormLoad()
{
    m_tabs->setCurrentIndex(0);
    LoadFields();
    // The first failure skips the combos after it, but it is shown and the window still opens.
    try {
        LoadGroupCombos(*this, true);
        LoadFacilityCombo(*this, 0, true);
        LoadFacilityCombo(*this, 1, true);
    } catch (const std::exception &) {
        ShowErrorMessage(runErrorOf(std::current_exception()));
    }
    if (!ApplyReportLanguage())
        ui::msgBox(QStringLiteral("Problem updating Language for Reports."));
    if (!gFavorite.trimmed().isEmpty())
        ApplyFavoriteGroups(*this, true, true, true, true, true);
    // With no flag set, the first tab chosen above stays. The tests are independent, so if several
    // flags were set the last one would win; OpenAdminReports sets one at most.
    if (forLabels)
        m_tabs->setCurrentIndex(int(AdminTab::Labels));
    if (forRosters)
        m_tabs->setCurrentIndex(int(AdminTab::Rosters));
    if (forAccounts)
        m_tabs->setCurrentIndex(int(AdminTab::Lists));
    // A number outside 0 to 4 leaves the 3 x 10 default checked.
    if (gLabelType >= 0 && gLabelType < m_labelType.size())
        m_labelType[gLabelType]->setChecked(true);
    m_ageUpDate->setDate(QDate::currentDate());
    // Reports other than rosters count ages from this shared date, so it must not keep a day left
    // from earlier.
    gAsOfDate = QDate::currentDate();
}

void frmRptAthletes::LoadFields()
{
    for (QLineEdit *e : m_repeating)
        e->clear();
    // Set before the database is looked at, so that the range is usable when there is no settings
    // database or the read fails.
    m_monthDay[0]->setText(QStringLiteral("01/01"));
    m_monthDay[1]->setText(QStringLiteral("12/31"));
    if (!gSysDB)
        return;
    ErrorGuard guard(QStringLiteral("frmRptAthletes.LoadFields"));
    // A base for SaveOptions in case the first read below fails: the fields then still hold these
    // values, and only what the user edits counts as a change.
    m_loadedOptions = shownOptions();
    guard.step([&] {
        const reports::AdminReportOptions options = reports::LoadAdminReportOptions(*gSysDB);
        for (int i = 0; i < 4; ++i)
            m_repeating[i]->setText(options.repeating[i]);
        m_monthDay[0]->setText(options.lowMonthDay);
        m_monthDay[1]->setText(options.highMonthDay);
        // What is stored, not what is shown: the range shown for none stored is stored as shown.
        m_loadedOptions = reports::StoredAdminReportOptions(*gSysDB);
    });
    // Read back from the controls and not copied from the options, so it has been through the same
    // input mask and length limit as the text it is compared with on saving.
    m_shownOptions = shownOptions();
    // Queued, because FormLoad is still running and the window is not shown yet; the close takes
    // place once events are handled.
    if (guard.abandoned())
        QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

reports::AdminReportOptions frmRptAthletes::shownOptions() const
{
    reports::AdminReportOptions options;
    for (int i = 0; i < 4; ++i)
        options.repeating[i] = m_repeating[i]->text();
    options.lowMonthDay = m_monthDay[0]->text();
    options.highMonthDay = m_monthDay[1]->text();
    return options;
}

void frmRptAthletes::SaveOptions()
{
    if (!gSysDB || m_saved)
        return;
    // Set before the write, so a save that failed is not tried again by a later close.
    m_saved = true;
    try {
        // Where the stored bounds are NULL, m_loadedOptions holds empty texts while the shown and
        // current ones hold 01/01 and 12/31. The range therefore counts as changed and gets
        // stored, though the user never touched it.
        reports::SaveAdminReportOptions(*gSysDB, m_loadedOptions, shownOptions(), m_shownOptions);
    } catch (const std::exception &) {
        // A failed save never keeps the window open.
    }
}

void frmRptAthletes::closeEvent(QCloseEvent *event)
{
    SaveOptions();
    QDialog::closeEvent(event);
}

// Gives the position in the list, not the index in the button's name. With nothing checked it
// gives 0, which is a valid position as optionFrame never leaves a list empty.
int frmRptAthletes::checkedIndex(const QList<QRadioButton *> &options) const
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i]->isChecked())
            return i;
    return 0;
}

ReportFilter frmRptAthletes::filter() const
{
    ReportFilter f;
    // Row 0 and no chosen row (-1) both give an empty text; only the rows from 1 on pass their
    // value.
    for (int i = 0; i < 4; ++i)
        f.groups[i] = m_groups[i]->listIndex() > 0 ? m_groups[i]->value() : QString();
    f.schoolYear = m_groups[4]->listIndex() > 0 ? m_groups[4]->value() : QString();
    f.accountFacility = m_facility[0]->listIndex() > 0 ? m_facility[0]->value() : QString();
    f.athleteFacility = m_facility[1]->listIndex() > 0 ? m_facility[1]->value() : QString();
    f.lowAge = m_age[0]->text();
    f.highAge = m_age[1]->text();
    // Taken from the shared date at each call, so runReport() has to set gAsOfDate before
    // rowsRequest() calls this.
    f.asOf = gAsOfDate;
    // The three casts rely on the buttons standing in the order of the enum values; reordering the
    // captions would change what is filtered.
    f.athleteStatus = ReportFilter::Status(checkedIndex(m_athActive));
    f.accountStatus = ReportFilter::Status(checkedIndex(m_acctActive));
    f.sex = ReportFilter::Sex(checkedIndex(m_sex));
    // The sort numbers skip 1, so the position is translated: "Age Descending" is at position 1
    // and gives 2. The entries must match the indexes given to the sort frame in
    // buildFilterPanel().
    static const int sortIndex[4] = {0, 2, 3, 4};
    f.sort = sortIndex[checkedIndex(m_sort)];
    return f;
}

AdminReportChoice frmRptAthletes::choice() const
{
    AdminReportChoice c;
    c.tab = AdminTab(m_tabs->currentIndex());
    c.list = checkedIndex(m_list);
    c.forAccount = m_addressStyle[0]->isChecked();
    c.standardRoster = m_roster[0]->isChecked();
    c.attendance = checkedIndex(m_attendance);
    c.includePhones = m_attend[0]->isChecked();
    c.excludeEmail = m_exclude[4]->isChecked();
    c.custom = m_medical[1]->isChecked();
    c.labelType = checkedIndex(m_labelType);
    c.month = m_month->date();
    // Only the lists for accounts name the account facility in the title. An athlete list, and
    // each of the other tabs, names the athlete facility, even if both combos are set.
    const bool accountFacility = c.tab == AdminTab::Lists && c.forAccount;
    const QString code = filter().*(accountFacility ? &ReportFilter::accountFacility : &ReportFilter::athleteFacility);
    c.facilityName = code.trimmed().isEmpty() ? QString() : GetFacilityName(code).trimmed();
    return c;
}

bool frmRptAthletes::GetMonthToReport()
{
    if (!m_month->CheckDate())
        return false;
    const QDate month = m_month->date();
    // Passing CheckDate() does not settle that there is a date at all, so this is tested
    // separately; printReport() needs a real month to work out its first weekday.
    if (!month.isValid()) {
        ui::msgBox(QStringLiteral("Please select a month to report."));
        return false;
    }
    // Answering No returns false, which ends the run before rows are built.
    return ui::msgBox(QStringLiteral("Print Attendance Form for: ")
                          + QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy"))
                          + QStringLiteral("?"),
                      ui::Buttons::YesNo)
        == ui::Button::Yes;
}

// On true, `first` and `last` hold the bounds as month * 100 + day. On false they may be unset or
// out of order, and the caller must not use them.
bool frmRptAthletes::checkBirthdayRange(int &first, int &last)
{
    // Relies on the 99/99 mask: the month is the first two characters and the day the last two, so
    // 03/15 gives 3 and 15.
    const auto part = [](const QString &text, bool month) { return int(Val(month ? text.left(2) : text.right(2))); };
    const QString from = m_monthDay[0]->text(), to = m_monthDay[1]->text();
    const int m1 = part(from, true), m2 = part(to, true), d1 = part(from, false), d2 = part(to, false);
    // Days are checked against 31 in every month, so 02/31 passes and becomes 231, a bound just
    // above the 229 of 02/29.
    if (m1 < 1 || m1 > 12 || m2 < 1 || m2 > 12 || d1 < 1 || d1 > 31 || d2 < 1 || d2 > 31) {
        ui::msgBox(QStringLiteral("Invalid month and day"));
        m_monthDay[0]->setFocus();
        return false;
    }
    // Month times 100 plus day sorts as the calendar does within a year: 03/15 is 315 and 12/31 is
    // 1231. A range over the new year, such as 12/15 to 01/15, gives 1215 and 115 and is refused
    // below.
    first = m1 * 100 + d1;
    last = m2 * 100 + d2;
    if (first > last) {
        ui::msgBox(QStringLiteral("The Start month and day must be earlier than the End month and day"));
        m_monthDay[0]->setFocus();
        return false;
    }
    return true;
}

void frmRptAthletes::AthleteReports()
{
    RunHandler(QStringLiteral("frmRptAthletes.AthleteReports"), [this] { runReport(); });
    // Stands outside runReport() so that its early returns are covered too; otherwise the date of
    // one roster would set the ages in the next report.
    gAsOfDate = QDate::currentDate();
}

bool frmRptAthletes::checkEntries(AdminTab tab, int labelStyle)
{
    if (tab == AdminTab::Labels && labelStyle == 3) {
        // The four lines are joined before the test, so one filled line is enough and any of them
        // may stay empty.
        QString all;
        for (QLineEdit *e : m_repeating)
            all += e->text();
        if (all.trimmed().isEmpty()) {
            ui::msgBox(QStringLiteral("Please enter your Repeating Address Information"));
            m_repeating[0]->setFocus();
            return false;
        }
        // An empty count reads as 0 and is stopped here; without this the run would go on to make
        // no labels.
        if (Val(m_repeatCount->text()) < 1) {
            ui::msgBox(QStringLiteral("Please enter the number of sheets for the Repeating Label"));
            m_repeatCount->setFocus();
            return false;
        }
    }
    // The order of the conditions matters: GetMonthToReport() puts a question to the user, so it
    // may run only for the monthly format.
    if (tab == AdminTab::Attendance && m_attendance[2]->isChecked() && !GetMonthToReport())
        return false;
    // For a tab other than rosters this is true at once, and the age date is not looked at.
    return tab != AdminTab::Rosters || m_ageUpDate->RequireDate(QStringLiteral("Please enter a valid date."));
}

// Gathers the controls into one request, so that building and printing work from the same values.
// The birthday bounds are not filled in here; runReport() adds them after its own check.
AdminRowsRequest frmRptAthletes::rowsRequest(const AdminReportChoice &chosen, const AdminReport &report,
                                             const ReportWord &words, const ReportWord &phrases) const
{
    AdminRowsRequest r;
    r.choice = chosen;
    r.report = report;
    r.filter = filter();
    r.labelStyle = checkedIndex(m_labelStyle);
    // Both sort frames give 0 to 4 in the same order of groupings. An age group roster, like the
    // other tabs, keeps the default grouping of the request.
    if (chosen.tab == AdminTab::Attendance)
        r.grouping = checkedIndex(m_attendSort);
    else if (chosen.tab == AdminTab::Rosters && chosen.standardRoster)
        r.grouping = checkedIndex(m_rosterSort);
    if (chosen.tab == AdminTab::Rosters)
        r.ageMode = chosen.standardRoster ? 1 : (m_customAges->isChecked() ? 2 : 0);
    r.exclude.acctNo = m_exclude[0]->isChecked();
    r.exclude.officePhone = m_exclude[1]->isChecked();
    r.exclude.homePhone = m_exclude[2]->isChecked();
    r.exclude.fax = m_exclude[3]->isChecked();
    r.exclude.email = m_exclude[4]->isChecked();
    // The cell-phone box counts on every list that shows phones.
    r.exclude.cellPhone = m_exclude[5]->isChecked();
    // Uses r.filter, so the filter must have been filled in above.
    r.athletes.orderBy = gAthleteSortOrder(r.filter);
    r.athletes.noPrefName = !gUseAthPrefName;
    // The two readers are captured by value because the function is kept in the request, which
    // outlives this call.
    r.athletes.ageGroupLabel = [words, phrases](int low, int high) { return AgeGroupLabel(low, high, words, phrases); };
    r.includeBirthDate = m_inclBirth->isChecked();
    for (int i = 0; i < 4; ++i)
        r.repeating[i] = m_repeating[i]->text();
    // Read for every report but checked only for repeating labels, so elsewhere an empty count
    // simply arrives as 0.
    r.repeatSheets = int(Val(m_repeatCount->text()));
    return r;
}

// True means that there is something to print; on false runReport() stops without a report. Both
// databases must be open, which runReport() has tested before.
bool frmRptAthletes::buildRows(const AdminRowsRequest &request)
{
    db::Database &work = *gRptDB;
    switch (BuildAdminReportRows(*gDataDB, work, request)) {
    case AdminRowsOutcome::Built: break;
    case AdminRowsOutcome::NoAthletes: ui::msgBox(kNoAthletes); return false;
    case AdminRowsOutcome::NoAccounts: ui::msgBox(kNoAccounts); return false;
    case AdminRowsOutcome::AthletesNotRead: ui::msgBox(QLatin1String(kAthletesNotRead)); return false;
    case AdminRowsOutcome::AccountsNotRead: ui::msgBox(QLatin1String(kAccountsNotRead)); return false;
    case AdminRowsOutcome::Abandoned: return false; // an abandoned build prints nothing
    }
    // The rows have to be built first, since the dialog works on the same database they were
    // written to. What the dialog's Accept() returns decides whether printing goes on.
    if (request.report.kind == AdminReport::Labels && m_customSelect->isChecked() && request.labelStyle != 3) {
        frmRptAthLabelsSelect select(work, this);
        ui::runModal(select);
        return select.Accept();
    }
    if (request.report.kind == AdminReport::RegistrationExceptions) {
        // The check prints only when it ran to its end.
        const bool checked = WithPanelProgress(
            m_regInfo, m_regProgress, [&](const Progress &p) { return registration::CheckRegistrationIDs(work, p); });
        // Hidden whatever the outcome, so that the progress of this check does not stay on the
        // page.
        m_regInfo->hide();
        m_regProgress->hide();
        return checked;
    }
    return true;
}

void frmRptAthletes::printReport(const AdminRowsRequest &request, const ReportWord &words)
{
    const AdminReportChoice &chosen = request.choice;
    const AdminTab tab = chosen.tab;
    // `sortBy` is a string of codes, not a column name: two letters for the name punctuation come
    // first, and the additions below are appended after them, so the order must stay.
    QString sortBy = gAthPunct1 ? QStringLiteral("YS") : QStringLiteral("NS");
    if (tab == AdminTab::Attendance && chosen.attendance == 2) {
        const QDate first(chosen.month.year(), chosen.month.month(), 1);
        // Adds the weekday of the 1st, counted from Sunday as 1, and the days of the month. Qt
        // counts Monday as 1 and Sunday as 7, hence the remainder: March 2024 starts on a Friday,
        // 5 % 7 + 1 = 6, and has 31 days, so "631" is added.
        sortBy += QString::number(first.dayOfWeek() % 7 + 1) + QString::number(first.daysInMonth());
    }
    // The box is asked only for contact lists, as the conditions before it cut the test short, and
    // only once rows were found.
    if (tab == AdminTab::Lists && chosen.list == 0
        && ui::msgBox(QStringLiteral("Include Primary Address Information?"), ui::Buttons::YesNo) == ui::Button::Yes)
        sortBy += QLatin1Char('A');
    const bool attendance = tab == AdminTab::Attendance;
    QString teamLine =
        gGroupFilterCaption(request.filter, words(QStringLiteral("l_group")), words(QStringLiteral("l_subgroup")));
    // An attendance list grouped by anything but the name gets a single blank here instead of the
    // filter caption.
    if (request.report.kind == AdminReport::Attendance && request.grouping != 0)
        teamLine = QStringLiteral(" ");
    const AdminReport &report = request.report;
    // The attendance boxes keep their checks while another tab is open, so they are passed on only
    // for attendance. The join date box goes along with every report.
    gSetReportParameters(report.title, sortBy, teamLine, QString(), QString(), QString(),
                         attendance && m_attend[1]->isChecked(), attendance && chosen.includePhones, 0, false,
                         m_joinDate->isChecked());
    // FormLoad has already used this flag to choose the tab; from here on it tells whether the
    // last run was labels, and it sets the label printer option below.
    forLabels = tab == AdminTab::Labels;
    RunReport({.layoutPath = ReportLayoutPath(report.layout),
               .title = report.title,
               .groupPerPage = attendance && m_attend[2]->isChecked(),
               .labelPrinter = forLabels});
}

void frmRptAthletes::runReport()
{
    if (!gDataDB || !gRptDB)
        return;
    const AdminTab tab = AdminTab(m_tabs->currentIndex());
    const int style = checkedIndex(m_labelStyle);
    // Comes first, so that a missing entry is reported before the database is read for titles.
    if (!checkEntries(tab, style))
        return;
    const ReportWord words = [](const QString &c) { return reportText(QStringLiteral("Words"), c); };
    const ReportWord phrases = [](const QString &c) { return reportText(QStringLiteral("Phrases"), c); };
    const AdminReportChoice chosen = choice();
    const AdminReport report = GetReportTitle(chosen, words, phrases);
    // Both stay 0 unless birthday labels are chosen; the range fields are then not checked,
    // whatever they hold.
    int firstDay = 0, lastDay = 0;
    if (tab == AdminTab::Labels && style == 2 && !checkBirthdayRange(firstDay, lastDay))
        return;
    // Must come before rowsRequest(), whose filter copies the shared date. choice() above also
    // builds a filter, but takes only the facility from it.
    if (tab == AdminTab::Rosters)
        gAsOfDate = m_ageUpDate->date();
    AdminRowsRequest request = rowsRequest(chosen, report, words, phrases);
    request.firstMonthDay = firstDay;
    request.lastMonthDay = lastDay;
    // Made after the questions about entries, and undone when the function is left by any path.
    ui::WaitCursor wait;
    if (buildRows(request))
        printReport(request, words);
}

// The window lives on the stack for as long as the modal run lasts. The Lists start sets no flag
// and ends on the same tab as Accounts, since FormLoad begins there.
void OpenAdminReports(QWidget *owner, AdminReportsStart start)
{
    frmRptAthletes window(owner);
    window.forLabels = start == AdminReportsStart::Labels;
    window.forRosters = start == AdminReportsStart::Rosters;
    window.forAccounts = start == AdminReportsStart::Accounts;
    window.FormLoad();
    ui::runModal(window);
}

void RegisterAthleteReportCommands()
{
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::ReportAdministrative,
                        [](const CommandContext &c) { OpenAdminReports(c.owner(), AdminReportsStart::Lists); });
    registry.setHandler(CommandId::Labels,
                        [](const CommandContext &c) { OpenAdminReports(c.owner(), AdminReportsStart::Labels); });
    registry.setHandler(CommandId::AccountListPrint,
                        [](const CommandContext &c) { OpenAdminReports(c.owner(), AdminReportsStart::Accounts); });
    registry.setHandler(CommandId::AthleteListPrint,
                        [](const CommandContext &c) { OpenAdminReports(c.owner(), AdminReportsStart::Rosters); });
    registerWindow({QStringLiteral("frmRptAthletes"),
                    [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        // Opened without a start flag, so it begins on the address lists. It
                        // belongs to the main window through its parent, unlike the one in
                        // OpenAdminReports.
                        auto *w = new frmRptAthletes(&frame);
                        w->FormLoad();
                        return w;
                    },
                    {},
                    true});
    // The label selection over a few labels of the open club.
    registerWindow({.key = QStringLiteral("frmRptAthLabelsSelect"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB || !gRptDB)
                            return nullptr;
                        // The selection needs rows to show, so plain mailing labels with an empty
                        // filter are made first; if that fails there is no window.
                        AccountReportRequest labels;
                        labels.forMailingLabels = true;
                        // As the report opens it: only over labels that were made.
                        if (!GetAccountsForReports(*gDataDB, *gRptDB, {}, labels))
                            return nullptr;
                        return new frmRptAthLabelsSelect(*gRptDB, &frame);
                    },
                    .escCloses = false, // Esc asks first, as Exit does
                    .list = QStringLiteral("TDBGridLabel")});
}

} // namespace zt
