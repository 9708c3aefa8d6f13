/*
 * Builds the tabbed dialog that collects the choices for account balances, transaction lists,
 * financial summaries and athlete lists, then prints the chosen one. The constructor only lays out
 * controls; FormLoad has to follow it to fill the combos, set the dates and show the right
 * filters. The create button leads to FinancialReports, which checks the dates that report reads
 * and calls one Create method. That method packs the controls into a choice or request, has the
 * rows built with the club and work databases, and ends in runLayout. The date for athlete ages
 * travels through the global gAsOfDate, which filter() copies.
 */
#include "reports/financial/ui/financial_form.h"

#include "core/amount_text.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "languages/translation_db.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/wait_cursor.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "reports/financial/facility_summary.h"
#include "reports/financial/financial_texts.h"
#include "reports/financial/report_words.h"
#include "reports/ui/report_form.h"
#include "setup_lists/ui/age_groups_form.h"
#include "shell/ui/filters.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

using namespace financial;

namespace {

// Each button carries its option number in its object name, where optionIndex finds it again, so
// options can be listed in any order and with gaps. `checked` is a position in the list, not an
// option number: with options 1, 0, 2 and `checked` 1, option 0 starts selected. `buttons` has to
// come in empty, because the new buttons are appended and the position is counted from its start.
QGroupBox *optionFrame(const QString &title, const QString &name, const QList<QPair<int, QString>> &options,
                       QList<QRadioButton *> &buttons, QWidget *parent, int checked = 0)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (const auto &[index, caption] : options) {
        auto *b = new QRadioButton(caption, box);
        b->setObjectName(ControlElementName(name, index));
        group->addButton(b);
        layout->addWidget(b);
        buttons.append(b);
    }
    buttons.at(checked)->setChecked(true);
    return box;
}

// Makes a named date box that starts on today and ends at 1 January 2050. The minimum is 1980
// unless the caller passes another.
ui::DateBox *dateEdit(const QString &name, QWidget *parent, const QDate &minimum = QDate(1980, 1, 1))
{
    auto *d = new ui::DateBox(minimum, QDate(2050, 1, 1), parent);
    d->setObjectName(name);
    d->setDate(QDate::currentDate());
    return d;
}

// The option of `buttons` (listed as built) whose object name ends in "_<index>".
QRadioButton *option(const QList<QRadioButton *> &buttons, int index)
{
    // The underscore belongs to the suffix so that whole numbers are compared: "_1" does not match
    // a name ending in "_11".
    const QString suffix = QStringLiteral("_%1").arg(index);
    for (QRadioButton *b : buttons)
        if (b->objectName().endsWith(suffix))
            return b;
    return nullptr;
}

// Reads the number after the last underscore of the selected button's name, so optSortAttend_7
// gives 7. The result is the option's number and not its place on screen. With nothing selected it
// is 0, which can't be told apart from option 0.
int optionIndex(const QList<QRadioButton *> &buttons)
{
    for (QRadioButton *b : buttons)
        if (b->isChecked())
            return b->objectName().section(QLatin1Char('_'), -1).toInt();
    return 0;
}

// A plain widget holding `layout`: the controls of a column read as one
// block, top to bottom, before the next column.
QWidget *block(QLayout *layout)
{
    // Created without a parent; the page takes ownership once the block is added to the page's
    // layout.
    auto *w = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

// Raises a DbError when the work database is not open, so that callers can use the reference
// without a null check and the failure reaches the user through their error handling.
db::Database &workDb()
{
    if (!reports::gRptDB)
        throw DbError(3420, QStringLiteral("The report work database is not open."));
    return *reports::gRptDB;
}

// The same check for the club database. Call it inside guarded() or a try block, as the Create
// methods do.
db::Database &clubDb()
{
    if (!gDataDB)
        throw DbError(3420, QStringLiteral("No club database is open."));
    return *gDataDB;
}

// Last step of each report here: call it once the rows are in the work database. Errors are not
// caught, so the caller has to handle them.
void runLayout(const QString &layout, const QString &title, const QString &sortBy, QString teamLine, bool phones,
               int lastPayment, bool escrow, bool groupPerPage = false)
{
    ui::WaitCursor wait;
    // The titles and switches are set before the run, because RunReport itself is given only the
    // layout path and the page-per-group flag.
    reports::gSetReportParameters(title, sortBy, teamLine, QString(), QString(), QString(), false, phones, lastPayment,
                                  escrow, false);
    reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout), .groupPerPage = groupPerPage});
}

} // namespace

// Builds the controls and their connections but loads no data. The tab pages and the bottom panel
// must all exist before the tab order is chained, since the chain names controls from each of
// them.
frmRptFinancial::frmRptFinancial(QWidget *parent) : QDialog(parent)
{
    reports::ReportFormFrame frame =
        reports::BeginReportForm(*this, QStringLiteral("frmRptFinancial"), QStringLiteral("Account Financials"));
    m_tabs = frame.tabs;
    m_tabs->addTab(buildBalancesTab(), QStringLiteral("Account Balances"));
    m_tabs->addTab(buildTransactionsTab(), QStringLiteral("Transaction Summaries"));
    m_tabs->addTab(buildSummariesTab(), QStringLiteral("Financial Summaries"));
    m_tabs->addTab(buildPostingTab(), QStringLiteral("Athlete Posting Lists"));
    QWidget *bottom = buildBottom();
    reports::FinishReportForm(*this, frame, {{bottom, 1}});
    connect(frame.create, &QPushButton::clicked, this, [this] { FinancialReports(); });
    // Connected only after the tabs are added and the bottom panel is built. Adding the first tab
    // already emits currentChanged, and EnableTabOptions would then touch filter frames that don't
    // exist yet.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { EnableTabOptions(); });

    // Tab follows the reading order: each tab's columns top to bottom, left
    // to right, then the filters below and the buttons.
    QList<QWidget *> order{frame.exit, m_tabs};
    // Takes a list or an array of any widget type, so that radio button lists and combo arrays go
    // into the chain the same way.
    const auto add = [&order](const auto &widgets) {
        for (QWidget *w : widgets)
            order << w;
    };
    add(m_optAcctBal);
    // Check box 5 comes before 2 because it stands beside 1 on the same row; the chain follows the
    // screen and not the numbers.
    order << m_chkAcctBal[0] << m_chkAcctBal[1] << m_chkAcctBal[5] << m_chkAcctBal[2] << m_chkAcctBal[3]
          << m_chkAcctBal[4] << m_invoiceBal << m_chkAcctBal[6] << m_dates[4];
    add(m_sortAttendBalances);
    add(m_optTransList);
    add(m_optTransCharge);
    add(m_optInvCat);
    order << m_dates[0] << m_dates[1] << m_search;
    add(m_optFinSummary);
    order << m_dates[2] << m_dates[3];
    add(m_optRoster);
    // The button for editing age groups has no member of its own and is found by object name,
    // which must stay the same as in buildPostingTab.
    order << m_customAgeGroups << findChild<QPushButton *>(QStringLiteral("cmdCustomAgeGroups")) << m_ageUpDate;
    add(m_sortAttendPosting);
    add(m_optAcctActive);
    order << m_facility[0];
    add(m_optTranSort);
    add(m_optAthActive);
    order << m_facility[1];
    add(m_optSort);
    add(m_sex);
    order << m_age[0] << m_age[1];
    add(m_groups);
    order << frame.create << frame.close;
    // Links each widget to the one before it, so a control left out of the list gets no defined
    // place in the Tab sequence.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    ui::setEnterButton(*this);
}

frmRptFinancial::~frmRptFinancial() = default;

void frmRptFinancial::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placed over its owner, the form may still reach past the screen's edge.
    if (QScreen *s = screen()) {
        // The available area leaves out space the desktop reserves, such as a task bar.
        const QRect room = s->availableGeometry();
        QRect frame = frameGeometry();
        // Right and bottom are limited first, left and top last, so that a form larger than the
        // screen keeps its upper left corner visible. On a screen from 0 to 1279, a frame 1400
        // wide at 100 is first moved to -120 and then back to 0.
        frame.moveRight(std::min(frame.right(), room.right()));
        frame.moveBottom(std::min(frame.bottom(), room.bottom()));
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
        // Moves only when a limit applied. For a window, move() places the frame's corner, so
        // frame rectangles are the right ones to compare.
        if (frame.topLeft() != frameGeometry().topLeft())
            move(frame.topLeft());
    }
}

// Page of the account, escrow and athlete balances. Its check boxes are addressed by number
// throughout the form, so their numbers matter more than their place on the page.
QWidget *frmRptFinancial::buildBalancesTab()
{
    auto *page = new QWidget(this);
    auto *choice = optionFrame(QStringLiteral("Report Choice"), QStringLiteral("optAcctBal"),
                               {{0, QStringLiteral("Account Balances")},
                                {1, QStringLiteral("Escrows Only")},
                                {2, QStringLiteral("Athlete Balances")}},
                               m_optAcctBal, page);
    choice->setObjectName(QStringLiteral("fraAcctBal_0"));
    // The options are listed in number order here, so the list position passed to acctBalClicked
    // is also the option number it tests for.
    for (int i = 0; i < 3; ++i)
        connect(m_optAcctBal[i], &QRadioButton::clicked, this, [this, i] { acctBalClicked(i); });
    // A caption's position is the number of its check box. balancesChoice, EnableTabOptions,
    // acctBalClicked and the tab order all rely on these numbers, so a new caption belongs at the
    // end, with the array and loop sizes raised.
    const char *captions[7] = {"Include Home and Office Phone",
                               "Include Last Payment Amount and Date",
                               "Include Accounts with Zero in All Categories",
                               "Each Group on Separate Page for Athlete Balances",
                               "Show Only Accounts with Invoice Balance Due Over :",
                               "Aging Days",
                               "Use Custom Date for Account Balances :"};
    for (int i = 0; i < 7; ++i) {
        m_chkAcctBal[i] = new QCheckBox(QString::fromLatin1(captions[i]), page);
        m_chkAcctBal[i]->setObjectName(ControlElementName(QStringLiteral("chkAcctBal"), i));
    }
    m_chkAcctBal[0]->setChecked(true);
    m_chkAcctBal[2]->setChecked(true);
    m_invoiceBal = new QLineEdit(QStringLiteral("0.00"), page);
    m_invoiceBal->setObjectName(QStringLiteral("txtInvoiceBal"));
    // Limits the characters and not their order: an empty text or "1.2-3" is accepted too. Since
    // such input counts as acceptable, editingFinished still fires and InvoiceBalText can rewrite
    // the text.
    m_invoiceBal->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9.\\-]*")), m_invoiceBal));
    m_invoiceBal->setMaximumWidth(90);
    connect(m_invoiceBal, &QLineEdit::editingFinished, this,
            [this] { m_invoiceBal->setText(InvoiceBalText(m_invoiceBal->text())); });
    m_dates[4] = dateEdit(QStringLiteral("SSDateTrans_4"), page);

    auto *checks = new QGridLayout;
    checks->addWidget(m_chkAcctBal[0], 0, 0, 1, 2);
    // Last payment and aging days share one row, nested in a layout of its own so that their
    // widths don't set the grid's columns.
    auto *payment = new QHBoxLayout;
    payment->addWidget(m_chkAcctBal[1]);
    payment->addWidget(m_chkAcctBal[5]);
    payment->addStretch();
    checks->addLayout(payment, 1, 0, 1, 2);
    checks->addWidget(m_chkAcctBal[2], 2, 0, 1, 2);
    checks->addWidget(m_chkAcctBal[3], 3, 0, 1, 2);
    checks->addWidget(m_chkAcctBal[4], 4, 0);
    checks->addWidget(m_invoiceBal, 4, 1);
    checks->addWidget(m_chkAcctBal[6], 5, 0);
    checks->addWidget(m_dates[4], 5, 1);

    // This frame and the one on the posting tab share the name optSortAttend. Numbering from 5
    // keeps the object names distinct; athleteListChoice takes the 5 off again.
    auto *sort = optionFrame(QStringLiteral("Group Sort"), QStringLiteral("optSortAttend"),
                             {{5, QStringLiteral("None")},
                              {6, QStringLiteral("ZT Group")},
                              {7, QStringLiteral("ZT Group / Subgroup")},
                              {8, QStringLiteral("SX Group")},
                              {9, QStringLiteral("SX Group / Subgroup")}},
                             m_sortAttendBalances, page);
    sort->setObjectName(QStringLiteral("SSFSortBy_0"));
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(choice, 0, Qt::AlignTop);
    layout->addWidget(block(checks), 0, Qt::AlignTop);
    layout->addWidget(sort, 0, Qt::AlignTop);
    return page;
}

// Page of the transaction list: which transactions, which category, which dates and an optional
// search text.
QWidget *frmRptFinancial::buildTransactionsTab()
{
    auto *page = new QWidget(this);
    // The 1 at the end is a list position, so "Both Current and History", option 0, is selected at
    // the start. The transaction types below work the same way.
    auto *list = optionFrame(QStringLiteral("Report Choice"), QStringLiteral("optTransList"),
                             {{1, QStringLiteral("Current Transactions Only")},
                              {0, QStringLiteral("Both Current and History")},
                              {2, QStringLiteral("History Transactions Only")}},
                             m_optTransList, page, 1);
    list->setObjectName(QStringLiteral("fraTrans_0"));
    // The captions of options 1 to 5 are placeholders until FormLoad replaces them with the club's
    // invoice descriptions; option 0 keeps its text.
    auto *cats = optionFrame(QStringLiteral("Invoice Categories"), QStringLiteral("optInvCat"),
                             {{0, QStringLiteral("All Transactions")},
                              {1, QStringLiteral("Dues Only")},
                              {2, QStringLiteral("Entry Fee Only")},
                              {3, QStringLiteral("Travel Fund Only")},
                              {4, QStringLiteral("Taxable Sales Only")},
                              {5, QStringLiteral("Non-Taxable Sales Only")}},
                             m_optInvCat, page);
    cats->setObjectName(QStringLiteral("fraTrans_1"));
    auto *kinds = optionFrame(QStringLiteral("Transaction Types"), QStringLiteral("optTransCharge"),
                              {{1, QStringLiteral("Charges Only")},
                               {0, QStringLiteral("Both Charges and Credits")},
                               {2, QStringLiteral("Credits Only")}},
                              m_optTransCharge, page, 1);
    kinds->setObjectName(QStringLiteral("fraTrans_2"));
    // Slots of m_dates: 0 and 1 hold the transaction range, 2 and 3 the summary range, 4 the
    // custom date for account balances.
    m_dates[0] = dateEdit(QStringLiteral("SSDateTrans_0"), page);
    m_dates[1] = dateEdit(QStringLiteral("SSDateTrans_1"), page);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("txtTransSearch"));
    m_search->setMaxLength(50);
    auto *range = new QGridLayout;
    range->addWidget(new QLabel(QStringLiteral("Date Range for Transactions"), page), 0, 0, 1, 2);
    const auto labelled = [&](const QString &caption, QWidget *w, int row) {
        auto *label = new QLabel(caption, page);
        label->setBuddy(w);
        range->addWidget(label, row, 0);
        range->addWidget(w, row, 1);
    };
    labelled(QStringLiteral("From :"), m_dates[0], 1);
    labelled(QStringLiteral("To :"), m_dates[1], 2);
    labelled(QStringLiteral("Search String :"), m_search, 3);
    // An empty row takes up the spare height, so the fields stay together at the top.
    range->setRowStretch(4, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(list);
    left->addWidget(kinds);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(block(left), 0, Qt::AlignTop);
    layout->addWidget(cats, 0, Qt::AlignTop);
    layout->addWidget(block(range), 1);
    return page;
}

QWidget *frmRptFinancial::buildSummariesTab()
{
    auto *page = new QWidget(this);
    auto *choice = optionFrame(QStringLiteral("Report Choice"), QStringLiteral("optFinSummary"),
                               {{0, QStringLiteral("Current Balances")},
                                {1, QStringLiteral("Charge and Credit Totals")},
                                {2, QStringLiteral("Sales Tax")}},
                               m_optFinSummary, page);
    choice->setObjectName(QStringLiteral("fraAcctBal_1"));
    // Each click refreshes the page, because the date range is shown only for the options that use
    // it.
    for (QRadioButton *b : m_optFinSummary)
        connect(b, &QRadioButton::clicked, this, [this] { EnableTabOptions(); });
    m_fraDateRange = new QGroupBox(QStringLiteral("Date Range"), page);
    m_fraDateRange->setObjectName(QStringLiteral("fraTrans_3"));
    m_dates[2] = dateEdit(QStringLiteral("SSDateTrans_2"), m_fraDateRange);
    m_dates[3] = dateEdit(QStringLiteral("SSDateTrans_3"), m_fraDateRange);
    auto *range = new QGridLayout(m_fraDateRange);
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(i ? QStringLiteral("To :") : QStringLiteral("From :"), m_fraDateRange);
        // Row 0 gets date box 2 as the start and row 1 gets date box 3 as the end of the range.
        label->setBuddy(m_dates[size_t(2 + i)]);
        range->addWidget(label, i, 0);
        range->addWidget(m_dates[size_t(2 + i)], i, 1);
    }
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(choice, 0, Qt::AlignTop);
    layout->addWidget(m_fraDateRange, 0, Qt::AlignTop);
    layout->addStretch();
    return page;
}

// Page of the posting rosters. It also holds the date for athlete ages, which the athlete balances
// on the first tab read as well.
QWidget *frmRptFinancial::buildPostingTab()
{
    auto *page = new QWidget(this);
    auto *choice =
        optionFrame(QStringLiteral("Report Choice"), QStringLiteral("optRoster"),
                    {{0, QStringLiteral("Standard Posting Roster")}, {1, QStringLiteral("Age Group Posting Roster")}},
                    m_optRoster, page);
    choice->setObjectName(QStringLiteral("fraPostList"));
    // Check box and button join the option frame's layout but not m_optRoster, so they have no
    // effect on which roster counts as chosen.
    m_customAgeGroups = new QCheckBox(QStringLiteral("Use Custom Age Groups"), choice);
    m_customAgeGroups->setObjectName(QStringLiteral("chkCustomAgeGroups"));
    auto *editAges = new QPushButton(QStringLiteral("Create Custom Age Groups"), choice);
    editAges->setObjectName(QStringLiteral("cmdCustomAgeGroups"));
    connect(editAges, &QPushButton::clicked, this, [this] { ShowAgeGroups(this); });
    choice->layout()->addWidget(m_customAgeGroups);
    choice->layout()->addWidget(editAges);
    // Starts at 1990 instead of dateEdit's usual 1980.
    m_ageUpDate = dateEdit(QStringLiteral("SSDAgeUpDate"), page, QDate(1990, 1, 1));
    auto *ageLabel = new QLabel(QStringLiteral("Date for Computing Athlete Ages"), page);
    ageLabel->setBuddy(m_ageUpDate);
    // Numbers 0 to 4 are the sort values as athleteListChoice passes them on; the frame on the
    // balances tab offers the same five, shifted by 5.
    auto *sort = optionFrame(QStringLiteral("Group Sort"), QStringLiteral("optSortAttend"),
                             {{0, QStringLiteral("None")},
                              {1, QStringLiteral("ZT Group")},
                              {2, QStringLiteral("ZT Group / Subgroup")},
                              {3, QStringLiteral("SX Group")},
                              {4, QStringLiteral("SX Group / Subgroup")}},
                             m_sortAttendPosting, page);
    sort->setObjectName(QStringLiteral("SSFSortBy_1"));
    auto *ages = new QVBoxLayout;
    ages->addWidget(ageLabel);
    ages->addWidget(m_ageUpDate);
    ages->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(choice, 0, Qt::AlignTop);
    layout->addWidget(block(ages));
    layout->addWidget(sort, 0, Qt::AlignTop);
    layout->addStretch();
    return page;
}

// Builds the filters below the tabs. They are shared by the pages, and EnableTabOptions decides
// which of them are visible.
QWidget *frmRptFinancial::buildBottom()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("vsBottom"));
    // Builds a status frame with its own facility combo. `frame` is the slot in m_fraAth and
    // `facility` the slot in m_facility; filter() reads facility 0 for accounts and 1 for
    // athletes.
    const auto statusFrame = [&](int frame, const QString &title, const QString &name, QList<QRadioButton *> &buttons,
                                 int facility) {
        // The doubled ampersand in the last caption shows as a single one; a lone "&" would be
        // taken as a keyboard shortcut mark.
        auto *box = optionFrame(title, name,
                                {{0, QStringLiteral("Active Only")},
                                 {1, QStringLiteral("Inactive Only")},
                                 {2, QStringLiteral("Active && Inactive")}},
                                buttons, panel);
        m_facility[size_t(facility)] = new ui::MultiColumnCombo(box);
        // LoadFacilityCombo is given the form and this number instead of the combo, so the numbers
        // have to agree with its calls in FormLoad.
        m_facility[size_t(facility)]->setObjectName(ControlElementName(kFacilityCombo, facility));
        m_facility[size_t(facility)]->setMinimumWidth(110);
        auto *label = new QLabel(QStringLiteral("Facility :"), box);
        label->setBuddy(m_facility[size_t(facility)]);
        box->layout()->addWidget(label);
        box->layout()->addWidget(m_facility[size_t(facility)]);
        box->setObjectName(ControlElementName(QStringLiteral("fraAth"), frame));
        // Slot 0 is the account filter and slots 1 to 5 are athlete filters. EnableTabOptions
        // switches the two sets by these numbers, so a new frame has to respect the split.
        m_fraAth[size_t(frame)] = box;
        return box;
    };
    auto *acctStatus =
        statusFrame(0, QStringLiteral("Account Status"), QStringLiteral("optAcctActive"), m_optAcctActive, 0);
    auto *athStatus =
        statusFrame(1, QStringLiteral("Athlete Status"), QStringLiteral("optAthActive"), m_optAthActive, 1);
    // There is no option 1. The number goes into the filter's sort field unchanged, so closing the
    // gap would change what is sent for the two age sorts.
    m_fraAth[2] = optionFrame(
        QStringLiteral("Athlete Sorts"), QStringLiteral("optSort"),
        {{0, QStringLiteral("Name")}, {2, QStringLiteral("Age Descending")}, {3, QStringLiteral("Age Ascending")}},
        m_optSort, panel);
    // "Both" is option 2 but listed first, which makes it the starting choice. The numbers are
    // cast to ReportFilter::Sex and can't be changed on their own.
    m_fraAth[3] = optionFrame(QStringLiteral("Gender"), QStringLiteral("SSOSex"),
                              {{2, QStringLiteral("Both")}, {0, QStringLiteral("Male")}, {1, QStringLiteral("Female")}},
                              m_sex, panel);
    m_fraAth[4] = new QGroupBox(QStringLiteral("Age"), panel);
    auto *ageLayout = new QGridLayout(m_fraAth[4]);
    for (int i = 0; i < 2; ++i) {
        m_age[size_t(i)] = new QLineEdit(m_fraAth[4]);
        m_age[size_t(i)]->setObjectName(ControlElementName(QStringLiteral("txtAge"), i));
        m_age[size_t(i)]->setMaximumWidth(40);
        // Ages stay text, at most three characters long; filter() passes them on as typed, and an
        // empty box stays empty.
        m_age[size_t(i)]->setMaxLength(3);
        auto *label = new QLabel(i ? QStringLiteral("High Age :") : QStringLiteral("Low Age :"), m_fraAth[4]);
        label->setBuddy(m_age[size_t(i)]);
        ageLayout->addWidget(label, i, 0);
        ageLayout->addWidget(m_age[size_t(i)], i, 1);
    }
    m_fraAth[5] = new QGroupBox(QStringLiteral("Group Filters"), panel);
    auto *groupLayout = new QGridLayout(m_fraAth[5]);
    // The order is fixed by filter(): rows 0 to 3 become the group filters and row 4 the school
    // year.
    const QStringList groupLabels = {"Group :", "Subgroup :", "SX Group :", "SX Subgroup :", "School Yr :"};
    for (int i = 0; i < 5; ++i) {
        m_groups[size_t(i)] = new ui::MultiColumnCombo(m_fraAth[5]);
        m_groups[size_t(i)]->setObjectName(ControlElementName(kGroupCombo, i));
        m_groups[size_t(i)]->setMinimumWidth(90);
        auto *label = new QLabel(groupLabels[i], m_fraAth[5]);
        label->setBuddy(m_groups[size_t(i)]);
        groupLayout->addWidget(label, i, 0);
        groupLayout->addWidget(m_groups[size_t(i)], i, 1);
    }
    // Frames 0 and 1 already got their names in statusFrame.
    for (int i = 2; i < 6; ++i)
        m_fraAth[size_t(i)]->setObjectName(ControlElementName(QStringLiteral("fraAth"), i));
    // The number of the chosen option is cast to TransListChoice::Sort, so it has to match that
    // enum.
    m_fraTranSort = optionFrame(QStringLiteral("Transaction Sort"), QStringLiteral("optTranSort"),
                                {{0, QStringLiteral("Acct #")},
                                 {1, QStringLiteral("Account Name")},
                                 {2, QStringLiteral("Posting Date")},
                                 {3, QStringLiteral("Category")},
                                 {4, QStringLiteral("Subcategory")}},
                                m_optTranSort, panel);
    m_fraTranSort->setObjectName(QStringLiteral("fraTrans_4"));

    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Hidden frames take no room, so account and athlete filters can stand in one row: whichever
    // set is visible begins at the left edge.
    layout->addWidget(acctStatus, 0, Qt::AlignTop);
    layout->addWidget(m_fraTranSort, 0, Qt::AlignTop);
    layout->addWidget(athStatus, 0, Qt::AlignTop);
    layout->addWidget(m_fraAth[2], 0, Qt::AlignTop);
    auto *middle = new QVBoxLayout;
    middle->addWidget(m_fraAth[3]);
    middle->addWidget(m_fraAth[4]);
    middle->addStretch();
    layout->addWidget(block(middle));
    layout->addWidget(m_fraAth[5], 0, Qt::AlignTop);
    layout->addStretch();
    return panel;
}

// Prepares the form before it is shown: fills the combos, checks the report language, sets default
// dates and fixes the size. Call it once after construction; a failed combo load is reported and
// the rest still runs.
void frmRptFinancial::FormLoad()
{
    m_tabs->setCurrentIndex(BalancesTab);
    try {
        LoadGroupCombos(*this, true);
        LoadFacilityCombo(*this, 0, true);
        LoadFacilityCombo(*this, 1, true);
    } catch (const std::exception &) {
        ShowErrorMessage(runErrorOf(std::current_exception()));
    }
    // The null test comes first, so the language check never runs without a work database. Either
    // case only brings up a message, and the form still opens.
    if (!reports::gRptDB || !lang::CheckReportLanguage(*reports::gRptDB))
        ui::msgBox(QStringLiteral("Problem updating Language for Reports."));
    // Comes after the combos are loaded, so that the favorite groups are applied to filled lists.
    if (!gFavorite.isEmpty())
        ApplyFavoriteGroups(*this, true, true, true, true, true);

    // The first activation's defaults.
    const QDate today = QDate::currentDate();
    m_ageUpDate->setDate(today);
    // filter() copies this global, so it needs a value before any report is run.
    gAsOfDate = today;
    // Both ranges reach back 30 days: on 31 March they start on 1 March.
    m_dates[0]->setDate(today.addDays(-30));
    m_dates[1]->setDate(today);
    m_dates[2]->setDate(today.addDays(-30));
    m_dates[3]->setDate(today);
    m_dates[4]->setDate(today);
    // Option 0 is skipped, as it covers all categories. Ampersands are doubled so that a
    // description such as "Fees & Fines" is displayed as written. The option is looked up by
    // number and used at once, so numbers 1 to 5 must exist in the frame.
    for (int n = 1; n <= 5; ++n)
        option(m_optInvCat, n)
            ->setText(GetInvoiceDesc(GetInvoiceAbbr(n)).replace(QLatin1Char('&'), QLatin1String("&&")));
    // The form takes the size of its widest filters (the athlete ones) from
    // the start, so that it neither jumps nor runs off the screen when the
    // filters change with the tab and option.
    for (int i = 1; i < 6; ++i)
        m_fraAth[size_t(i)]->show();
    // The account filters stay out of the measurement; they are never visible together with the
    // athlete filters.
    m_fraAth[0]->hide();
    m_fraTranSort->hide();
    adjustSize();
    // The measured size becomes the minimum, so hiding filters later can't shrink the form below
    // it.
    setMinimumSize(size());
    // Has to come after the measurement, because it hides the athlete filters again for the
    // starting tab and option.
    EnableTabOptions();
}

// Brings visible filters and enabled boxes in line with the current tab and options. Runs on each
// tab change, on clicks in the summary options, from acctBalClicked and at the end of FormLoad.
void frmRptFinancial::EnableTabOptions()
{
    const int tab = m_tabs->currentIndex();
    m_fraTranSort->hide();
    // Athlete filters apply to the posting lists and, on the balances tab, to the athlete balances
    // only; otherwise the account status takes their place.
    const bool athletes = tab == PostingListsTab || (tab == BalancesTab && m_optAcctBal[2]->isChecked());
    for (int i = 1; i < 6; ++i)
        m_fraAth[size_t(i)]->setVisible(athletes);
    m_fraAth[0]->setVisible(!athletes);
    if (tab == BalancesTab) {
        // The boxes are switched on first and then off by option, so nothing stays disabled from
        // an earlier choice. Box 5 and the custom date are left as acctBalClicked set them.
        // Disabling a box doesn't remove its tick.
        for (int i : {0, 1, 2, 4, 6})
            m_chkAcctBal[size_t(i)]->setEnabled(true);
        m_invoiceBal->setEnabled(true);
        m_chkAcctBal[3]->setEnabled(false);
        if (m_optAcctBal[1]->isChecked()) {
            m_chkAcctBal[2]->setEnabled(false);
            m_chkAcctBal[4]->setEnabled(false);
            m_invoiceBal->setEnabled(false);
        } else if (m_optAcctBal[2]->isChecked()) {
            m_chkAcctBal[1]->setEnabled(false);
            m_chkAcctBal[2]->setEnabled(false);
            // A separate page for each group is offered for athlete balances only.
            m_chkAcctBal[3]->setEnabled(true);
        }
    }
    if (tab == TransactionsTab)
        m_fraTranSort->show();
    if (tab == SummariesTab) {
        // Current balances need no range, so the date frame disappears for option 0.
        m_fraDateRange->setVisible(!m_optFinSummary[0]->isChecked());
        // The summary request carries no filter, so the account status is hidden here as well.
        m_fraAth[0]->hide();
    }
}

// Sets the balances page for the option just clicked: 1 is escrows only, 2 is athlete balances,
// and 0 leaves all but box 3 enabled.
void frmRptFinancial::acctBalClicked(int index)
{
    // Has to run before the lines below: it enables box 6 on this tab, which would undo the
    // switching off for athlete balances.
    EnableTabOptions();
    for (int i : {0, 1, 2, 4, 5, 6})
        m_chkAcctBal[size_t(i)]->setEnabled(true);
    m_invoiceBal->setEnabled(true);
    m_dates[4]->setEnabled(true);
    m_chkAcctBal[3]->setEnabled(false);
    if (index == 1) {
        m_chkAcctBal[2]->setEnabled(false);
        m_chkAcctBal[4]->setEnabled(false);
        m_invoiceBal->setEnabled(false);
    } else if (index == 2) {
        m_chkAcctBal[1]->setEnabled(false);
        m_chkAcctBal[2]->setEnabled(false);
        m_chkAcctBal[3]->setEnabled(true);
        // Aging days and the custom date belong to account balances, so they are closed for
        // athlete balances.
        m_chkAcctBal[5]->setEnabled(false);
        m_dates[4]->setEnabled(false);
        m_chkAcctBal[6]->setEnabled(false);
    }
}

int frmRptFinancial::checkedIndex(const QList<QRadioButton *> &options)
{
    return optionIndex(options);
}

// Collects the filters below the tabs, whether or not they are visible at the moment. The age date
// comes from gAsOfDate, so a caller that needs another date has to set the global first.
reports::ReportFilter frmRptFinancial::filter() const
{
    reports::ReportFilter f;
    // Only a row above 0 filters by its value; row 0 or no selection gives an empty string.
    for (int i = 0; i < 4; ++i)
        f.groups[size_t(i)] = m_groups[size_t(i)]->listIndex() > 0 ? m_groups[size_t(i)]->value() : QString();
    f.schoolYear = m_groups[4]->listIndex() > 0 ? m_groups[4]->value() : QString();
    f.accountFacility = m_facility[0]->listIndex() > 0 ? m_facility[0]->value() : QString();
    f.athleteFacility = m_facility[1]->listIndex() > 0 ? m_facility[1]->value() : QString();
    f.lowAge = m_age[0]->text();
    f.highAge = m_age[1]->text();
    f.asOf = gAsOfDate;
    // Option numbers are cast straight to the enum, so "Inactive Only" is passed as 1. The numbers
    // in buildBottom and the enum values have to change together.
    f.athleteStatus = reports::ReportFilter::Status(checkedIndex(m_optAthActive));
    f.accountStatus = reports::ReportFilter::Status(checkedIndex(m_optAcctActive));
    f.sex = reports::ReportFilter::Sex(checkedIndex(m_sex));
    f.sort = checkedIndex(m_optSort);
    return f;
}

// Reads the balances page in one go, so that building and printing work from the same choices even
// if a message is shown in between.
BalancesChoice frmRptFinancial::balancesChoice() const
{
    BalancesChoice c;
    c.escrowOnly = m_optAcctBal[1]->isChecked();
    c.includePhones = m_chkAcctBal[0]->isChecked();
    c.lastPayment = m_chkAcctBal[1]->isChecked();
    c.includeZero = m_chkAcctBal[2]->isChecked();
    c.thresholdOn = m_chkAcctBal[4]->isChecked();
    // Amount and date are read whether or not their boxes are ticked; thresholdOn and customDate
    // say if they count.
    c.threshold = LeadingAmount(m_invoiceBal->text());
    c.agingDays = m_chkAcctBal[5]->isChecked();
    c.customDate = m_chkAcctBal[6]->isChecked();
    c.asOfDate = m_dates[4]->date();
    c.filter = filter();
    return c;
}

// Reads the transactions page. Options count by their number and not by screen order, so the
// middle buttons selected at the start give source 0 and kind 0.
TransListChoice frmRptFinancial::transListChoice() const
{
    TransListChoice c;
    c.from = m_dates[0]->date();
    c.to = m_dates[1]->date();
    c.source = TransListChoice::Source(checkedIndex(m_optTransList));
    c.categoryRow = checkedIndex(m_optInvCat);
    c.kind = TransListChoice::Kind(checkedIndex(m_optTransCharge));
    c.search = m_search->text();
    c.sort = TransListChoice::Sort(checkedIndex(m_optTranSort));
    c.filter = filter();
    return c;
}

// Serves both athlete reports: the balances from the first tab and the rosters from the last.
AthleteListChoice frmRptFinancial::athleteListChoice() const
{
    AthleteListChoice c;
    // The tab is tested too, because the balances option stays selected while another tab is open.
    c.balances = m_tabs->currentIndex() == BalancesTab && m_optAcctBal[2]->isChecked();
    c.ageGroupRoster = m_optRoster[1]->isChecked();
    c.customAgeGroups = m_customAgeGroups->isChecked();
    // Brings both sort frames to the same values 0 to 4: "ZT Group / Subgroup" is 7 on the
    // balances tab, and 7 - 5 = 2 is its number on the posting tab.
    c.groupSort = c.balances ? checkedIndex(m_sortAttendBalances) - 5 : checkedIndex(m_sortAttendPosting);
    c.thresholdOn = c.balances && m_chkAcctBal[4]->isChecked();
    c.threshold = LeadingAmount(m_invoiceBal->text());
    const QString code = filter().athleteFacility;
    // The name is looked up only for a real code; a blank one gives an empty name.
    c.facilityName = code.trimmed().isEmpty() ? QString() : GetFacilityName(code).trimmed();
    return c;
}

// Runs one step of a report under an ErrorGuard and returns true only if it went through. When the
// guard reports the work as abandoned, the dialog is closed as well. Callers have to stop on
// false, because their results may not be filled.
bool frmRptFinancial::guarded(const QString &procedure, const std::function<void()> &work)
{
    ErrorGuard guard(QStringLiteral("frmRptFinancial.") + procedure);
    guard.step(work);
    if (guard.abandoned()) {
        reject();
        return false;
    }
    return !guard.failed();
}

void frmRptFinancial::FinancialReports()
{
    const int tab = m_tabs->currentIndex();
    // The date boxes the chosen report reads hold dates, or nothing runs.
    QList<ui::DateBox *> read;
    // Athlete balances are tested before the custom date, since that box can still be ticked while
    // it is disabled. Without this order the wrong date box would be checked.
    if (tab == BalancesTab && m_optAcctBal[2]->isChecked())
        read = {m_ageUpDate};
    else if (tab == BalancesTab && m_chkAcctBal[6]->isChecked())
        read = {m_dates[4]};
    else if (tab == PostingListsTab)
        read = {m_ageUpDate};
    else if (tab == SummariesTab && !m_optFinSummary[0]->isChecked())
        read = {m_dates[2], m_dates[3]};
    else if (tab == TransactionsTab)
        read = {m_dates[0], m_dates[1]};
    // Stops at the first box without a valid date. Reports that read no date, such as the current
    // balances, leave the list empty and go straight on.
    for (ui::DateBox *box : read)
        if (!box->RequireDate(QStringLiteral("Please enter a valid date.")))
            return;
    // Catches what is raised outside guarded(), for instance while the choices are being read.
    try {
        if (tab == BalancesTab && m_optAcctBal[2]->isChecked())
            CreateAthleteBalances();
        else if (tab == BalancesTab)
            CreateBalances();
        else if (tab == PostingListsTab)
            CreateAthleteBalances();
        else if (tab == SummariesTab)
            CreateTotalBalances();
        else if (tab == TransactionsTab)
            CreateTransactionList();
    } catch (const std::exception &) {
        ShowErrorMessage(runErrorOf(std::current_exception()));
    }
}

// Builds the account or escrow balances in one guarded step and prints them in a second, so
// messages about the result appear in between and no layout runs on a failed build.
void frmRptFinancial::CreateBalances()
{
    const BalancesChoice c = balancesChoice();
    BalancesReport r;
    if (!guarded(QStringLiteral("CreateBalances"),
                 [&] { r = BuildAccountBalances(clubDb(), workDb(), c, QDate::currentDate()); }))
        return;
    // Only a notice: the report goes on with the accounts that were built.
    if (r.problems > 0)
        ui::msgBox(QLatin1String(kProblemAccountInfo));
    if (r.accounts == 0) {
        ui::msgBox(QLatin1String(kNoAccountsMeetRestrictions));
        return;
    }
    guarded(QStringLiteral("CreateBalances"), [&] {
        // The last payment option is passed as 0 when the report was made for a past or custom
        // date, that is when r.asOf is set.
        runLayout(r.layout, r.title, QStringLiteral(" "), r.teamLine, c.includePhones, r.asOf ? 0 : r.lastPaymentOption,
                  c.escrowOnly);
    });
}

// Builds and prints athlete balances or posting rosters. It changes gAsOfDate for the duration of
// the report and sets it to today afterwards.
void frmRptFinancial::CreateAthleteBalances()
{
    // Must come before athleteListChoice and filter(), since filter() copies the global into the
    // row filter.
    gAsOfDate = m_ageUpDate->date();
    const AthleteListChoice c = athleteListChoice();
    AthleteListPlan plan = PlanAthleteList(c);
    const reports::ReportFilter f = filter();
    plan.request.orderBy = reports::gAthleteSortOrder(f);
    plan.request.noPrefName = !gUseAthPrefName;
    // Account details are requested only for balances with the phone box ticked; rosters do
    // without them.
    plan.request.includeAccount = c.balances && m_chkAcctBal[0]->isChecked();
    // Errors are caught here so that the last line, which resets gAsOfDate, is still reached after
    // a failed build or print.
    try {
        if (const reports::RowsBuilt built = reports::GetAthletesForReports(clubDb(), workDb(), f, plan.request);
            !built) {
            // An empty result has two causes with a message each: the rows could not be made, or
            // no athlete passed the filter.
            ui::msgBox(QLatin1String(built.notMade() ? reports::kAthletesNotRead : kNoAthletesMeetFilter));
            // This early return skips the reset at the end, so the date is set back here too.
            gAsOfDate = QDate::currentDate();
            return;
        }
        const QString sortBy = gAthPunct1 ? QStringLiteral("YS") : QStringLiteral("NS");
        const QString heading = reports::gGroupFilterCaption(f, reports::FinancialWord(QStringLiteral("l_group")),
                                                             reports::FinancialWord(QStringLiteral("l_subgroup")));
        // "Each Group on Separate Page" counts for the athlete balances.
        runLayout(plan.layout, plan.title, sortBy, heading, m_chkAcctBal[0]->isChecked(), 0, false,
                  c.balances && m_chkAcctBal[3]->isChecked());
    } catch (const std::exception &) {
        ShowErrorMessage(runErrorOf(std::current_exception()));
    }
    gAsOfDate = QDate::currentDate();
}

// Lists the transactions of a date range. The range is checked before any rows are built, and an
// empty list ends in a message instead of a blank report.
void frmRptFinancial::CreateTransactionList()
{
    const TransListChoice c = transListChoice();
    // The check returns the message to show; an empty text means the range can be used.
    if (const QString fault = DateRangeFault(c.from, c.to); !fault.isEmpty()) {
        ui::msgBox(fault);
        return;
    }
    qint64 lines = 0;
    if (!guarded(QStringLiteral("CreateTransactionList"), [&] { lines = FillTransactionList(clubDb(), workDb(), c); }))
        return;
    if (lines == 0) {
        ui::msgBox(QLatin1String(kNoTransactionsInRange));
        return;
    }
    guarded(QStringLiteral("CreateTransactionList"), [&] {
        // The caption goes in the place of the team line.
        runLayout(TransactionListLayout(c), TransactionListTitle(c), QStringLiteral(" "), TransactionListCaption(c),
                  false, 0, false);
    });
}

// Prints the summaries page: current balances, charge and credit totals or sales tax, by option
// number.
void frmRptFinancial::CreateTotalBalances()
{
    reports::FacilitySummaryRequest request;
    request.choice = reports::FacilitySummaryChoice(checkedIndex(m_optFinSummary));
    request.from = m_dates[2]->date();
    request.to = m_dates[3]->date();
    // Taken from the phone box on the balances tab, as this page has none of its own.
    request.includePhones = m_chkAcctBal[0]->isChecked();
    if (const QString fault = reports::FacilitySummaryFault(request); !fault.isEmpty()) {
        ui::msgBox(fault);
        return;
    }
    bool any = false;
    if (!guarded(QStringLiteral("CreateTotalBalances"),
                 [&] { any = reports::CreateTotalBalances(clubDb(), workDb(), request); }))
        return;
    if (!any)
        return; // a club without accounts: nothing to print
    const reports::FacilitySummaryLayout report = reports::FacilitySummaryReport(request);
    guarded(QStringLiteral("CreateTotalBalances"), [&] {
        runLayout(report.layout, report.title, QStringLiteral(" "), QString(), request.includePhones, 0, false);
    });
}

// Runs the form modally on the stack, so it is destroyed on return. FormLoad comes first, because
// it sets the size and defaults the form is shown with.
void OpenFinancialReports(QWidget *owner)
{
    frmRptFinancial form(owner);
    form.FormLoad();
    ui::runModal(form);
}

} // namespace zt
