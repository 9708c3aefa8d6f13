/*
 * Builds the tabbed checkbook report window and turns the choices on it into a summary,
 * transaction list, balance, payroll or budget report. LoadLists has to succeed before the window
 * is shown. Create Report then goes through CheckBookReports, which reloads the saved selections
 * the current tab uses and calls that tab's Create method. Summary, transactions and budget write
 * their rows to the shared report work database and print them through a layout file, while
 * balances and payroll hand finished lines straight to the report runner. The account and category
 * grids and one selection path are members shared by the pickers and the reports, so a reload has
 * to come before a save or a report that relies on them.
 */
#include "checkbook/reports/ui/chk_reports_form.h"

#include "checkbook/reports/net_worth.h"
#include "checkbook/reports/payroll.h"
#include "checkbook/reports/summary.h"
#include "checkbook/reports/transaction_list.h"
#include "checkbook/reports/ui/budget_editor.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/selection_grids.h"
#include "languages/report_db_text.h"
#include "languages/translation_db.h"
#include "platform/db/db_error.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/wait_cursor.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "reports/ui/report_form.h"
#include "setup_lists/ui/groups_select.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/window_keys.h"

#include <memory>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

using namespace checkbook;

namespace {

// The report work database's caption, as the layouts print it.
QString languageText(const char *table, const QString &column, const QString &english)
{
    // The pointer is passed on as it is, null included, because the form can be open without a
    // report work database. The English text goes along with the table and column names.
    return lang::ReportDbText(reports::gRptDB.get(), QLatin1String(table), column, english);
}

// Gives the open report work database or throws, so it belongs inside the work passed to guarded.
// There the missing database becomes an error box and a report that is not made, instead of a null
// dereference.
db::Database &workDb()
{
    if (!reports::gRptDB)
        throw DbError(3420, QStringLiteral("The report work database is not open."));
    return *reports::gRptDB;
}

// What a report whose work did not land says, in place of what it found.
constexpr auto kReportNotMade = "The report was not made.";

// Runs a layout file over rows already written to the work database. The title and the date line
// travel only through the global report parameters, since RunReport is given nothing but the
// layout path, so they have to be set first.
void runLayout(const QString &layout, const QString &title, const QDate &from, const QDate &to)
{
    // Lives to the end of the function, so the wait cursor covers the whole run and is put back
    // even when the run throws.
    ui::WaitCursor wait;
    QString teamLine = FormatShortDate(from) + QStringLiteral(" to ") + FormatShortDate(to);
    reports::gSetReportParameters(title, QStringLiteral(" "), teamLine, QString(), QString(), QString(), false, false,
                                  0, false, false);
    reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout)});
}

// The button is made without a parent; the layout it is added to gives it one, and with that its
// owner.
QToolButton *pickButton(const QString &name, const QString &tip)
{
    return MakeToolButton(nullptr, name, QStringLiteral("..."), tip);
}

} // namespace

// Builds the pages first, then the shared area, the tab order and the signals. Most widgets start
// without a parent and are adopted when their layout belongs to a widget, so the form ends up
// owning them.
frmChkReports::frmChkReports(db::Database &club, QWidget *parent) : QDialog(parent), m_club(club)
{
    setObjectName(QStringLiteral("frmChkReports"));
    setWindowTitle(QStringLiteral("Checkbook Reports"));
    // Takes the question mark button off the title bar and leaves the other window flags as they
    // were.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The tool bar strip above the tabs holds the Exit tool, which closes the form like Close.
    QToolButton *exit = reports::MakeExitTool(this, [this] { reject(); });

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("vsIndexTab"));

    // Summary
    auto *summaryPage = new QWidget;
    auto *current = new QGroupBox(QStringLiteral("Current Account"));
    current->setObjectName(QStringLiteral("fraTrans_0"));
    m_acctLabel = new QLabel(QStringLiteral("My Account"));
    m_acctLabel->setObjectName(QStringLiteral("lblChk_0"));
    m_acctLabel->setAlignment(Qt::AlignCenter);
    m_acctLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: #8b0000;"));
    (new QVBoxLayout(current))->addWidget(m_acctLabel);
    (new QVBoxLayout(summaryPage))->addWidget(current);
    m_tabs->addTab(summaryPage, QStringLiteral("Summary"));

    // Transactions
    auto *transPage = new QWidget;
    auto *sort = new QGroupBox(QStringLiteral("Transaction Sort"));
    sort->setObjectName(QStringLiteral("fraTrans_1"));
    auto *sortLayout = new QHBoxLayout(sort);
    // Radio buttons under one parent exclude each other, so each choice needs a group box of its
    // own. Index 0 is by date, and choice() reads only that button.
    m_optTranSort[0] = new QRadioButton(QStringLiteral("By Date"));
    m_optTranSort[1] = new QRadioButton(QStringLiteral("Alphabetical"));
    for (int i = 0; i < 2; ++i) {
        m_optTranSort[i]->setObjectName(QStringLiteral("optTranSort_%1").arg(i));
        sortLayout->addWidget(m_optTranSort[i]);
    }
    m_optTranSort[0]->setChecked(true);
    (new QVBoxLayout(transPage))->addWidget(sort);
    m_tabs->addTab(transPage, QStringLiteral("Transactions"));

    // Account balances
    auto *balPage = new QWidget;
    auto *asOf = new QGroupBox(QStringLiteral("As Of Date"));
    asOf->setObjectName(QStringLiteral("fraTrans_2"));
    // Budget
    auto *budgetPage = new QWidget;
    // The budget page is built here, but its tab is added last, after Payroll. The order of the
    // addTab calls fixes the indexes: Summary 0, Transactions 1, Account Balances 2, Payroll 3,
    // Budget 4. ShowTabOptions, the pickers and CheckBookReports compare these with the tab
    // constants, so moving a tab means changing both.
    auto *editBudget = new QPushButton(QStringLiteral("Edit Monthly Budget  Amounts"));
    editBudget->setObjectName(QStringLiteral("cmdEditBudgetAmounts"));
    connect(editBudget, &QPushButton::clicked, this, &frmChkReports::editBudget);
    (new QVBoxLayout(budgetPage))->addWidget(editBudget, 0, Qt::AlignCenter);

    // Boxes 0 and 1 are the From and To of the shared date frame; box 2 is the As Of date on the
    // balances page. Each accepts the same span, 1980 to 2050.
    for (int i = 0; i < 3; ++i) {
        m_dates[i] = new ui::DateBox(QDate(1980, 1, 1), QDate(2050, 1, 1));
        m_dates[i]->setObjectName(QStringLiteral("SSDateTrans_%1").arg(i));
    }
    // Read once, so the three defaults agree even if midnight passes meanwhile. A form opened in
    // mid March starts with 1 January of that year to today, and today as the As Of date.
    const QDate today = QDate::currentDate();
    m_dates[0]->setDate(QDate(today.year(), 1, 1));
    m_dates[1]->setDate(today);
    m_dates[2]->setDate(today);
    (new QHBoxLayout(asOf))->addWidget(m_dates[2]);
    (new QVBoxLayout(balPage))->addWidget(asOf);
    m_tabs->addTab(balPage, QStringLiteral("Account Balances"));

    // Payroll
    auto *payPage = new QWidget;
    auto *choice = new QGroupBox(QStringLiteral("Report Choice"));
    choice->setObjectName(QStringLiteral("fraTrans_3"));
    auto *choiceLayout = new QVBoxLayout(choice);
    m_optPayRept[0] = new QRadioButton(QStringLiteral("Summary"));
    m_optPayRept[1] = new QRadioButton(QStringLiteral("By Employee"));
    for (int i = 0; i < 2; ++i) {
        m_optPayRept[i]->setObjectName(QStringLiteral("optPayRept_%1").arg(i));
        choiceLayout->addWidget(m_optPayRept[i]);
    }
    m_optPayRept[0]->setChecked(true);
    auto *who = new QGroupBox;
    who->setObjectName(QStringLiteral("fraTrans_4"));
    auto *whoLayout = new QGridLayout(who);
    m_optEmployee[0] = new QRadioButton(QStringLiteral("All Employees"));
    m_optEmployee[1] = new QRadioButton(QStringLiteral("Selected Employees"));
    for (int i = 0; i < 2; ++i) {
        m_optEmployee[i]->setObjectName(QStringLiteral("optEmployee_%1").arg(i));
        whoLayout->addWidget(m_optEmployee[i], i, 0);
    }
    m_optEmployee[0]->setChecked(true);
    auto *employeeSelect = pickButton(QStringLiteral("cmdEmpSelect"), QStringLiteral("Choose the employees"));
    whoLayout->addWidget(employeeSelect, 1, 1);
    // Setting the option from code does not emit clicked, so the picker opens once here and not a
    // second time through the connection below. The option stays on Selected Employees even when
    // the picker is cancelled.
    connect(employeeSelect, &QToolButton::clicked, this, [this] {
        m_optEmployee[1]->setChecked(true);
        pickEmployees();
    });
    // Uses clicked and not toggled, so pressing the option again while it is already on reopens
    // the picker, and changes made from code do not open it.
    connect(m_optEmployee[1], &QRadioButton::clicked, this, [this] { pickEmployees(); });
    auto *payLayout = new QHBoxLayout(payPage);
    payLayout->addWidget(choice);
    payLayout->addWidget(who);
    m_tabs->addTab(payPage, QStringLiteral("Payroll"));
    m_tabs->addTab(budgetPage, QStringLiteral("Budget"));

    // The shared area.
    m_accountFrame = new QGroupBox;
    m_accountFrame->setObjectName(QStringLiteral("fraBottom_0"));
    auto *accounts = new QGridLayout(m_accountFrame);
    const QString accountCaptions[] = {QStringLiteral("Current Account"), QStringLiteral("All Accounts"),
                                       QStringLiteral("Selected Accounts")};
    for (int i = 0; i < 3; ++i) {
        m_optAccount[i] = new QRadioButton(accountCaptions[i]);
        m_optAccount[i]->setObjectName(QStringLiteral("optAccount_%1").arg(i));
        accounts->addWidget(m_optAccount[i], i, 0);
    }
    m_optAccount[0]->setChecked(true);
    auto *accountSelect = pickButton(QStringLiteral("cmdAccountSelect"), QStringLiteral("Choose the accounts"));
    accounts->addWidget(accountSelect, 2, 1);
    // Works as the employee button does: the option is switched without a clicked signal, then the
    // picker is opened exactly once.
    connect(accountSelect, &QToolButton::clicked, this, [this] {
        m_optAccount[2]->setChecked(true);
        pickAccounts();
    });
    connect(m_optAccount[2], &QRadioButton::clicked, this, [this] { pickAccounts(); });

    m_categoryFrame = new QGroupBox;
    m_categoryFrame->setObjectName(QStringLiteral("fraBottom_1"));
    auto *cats = new QGridLayout(m_categoryFrame);
    m_optCategory[0] = new QRadioButton(QStringLiteral("All Categories"));
    m_optCategory[1] = new QRadioButton(QStringLiteral("Selected Categories"));
    for (int i = 0; i < 2; ++i) {
        m_optCategory[i]->setObjectName(QStringLiteral("optCategory_%1").arg(i));
        cats->addWidget(m_optCategory[i], i, 0);
    }
    m_optCategory[0]->setChecked(true);
    auto *categorySelect = pickButton(QStringLiteral("cmdCategorySelect"), QStringLiteral("Choose the categories"));
    cats->addWidget(categorySelect, 1, 1);
    connect(categorySelect, &QToolButton::clicked, this, [this] {
        m_optCategory[1]->setChecked(true);
        pickCategories();
    });
    connect(m_optCategory[1], &QRadioButton::clicked, this, [this] { pickCategories(); });
    m_showSubs = new QCheckBox(QStringLiteral("Show Subcategories"));
    m_showSubs->setObjectName(QStringLiteral("chkAcctBal_5"));
    m_showSubs->setChecked(true);
    cats->addWidget(m_showSubs, 2, 0, 1, 2);

    // The range is shared by four of the tabs; only the balances tab hides it and uses its own
    // date.
    m_dateFrame = new QGroupBox(QStringLiteral("Date Range"));
    m_dateFrame->setObjectName(QStringLiteral("fraBottom_2"));
    auto *dates = new QGridLayout(m_dateFrame);
    auto *fromLabel = new QLabel(QStringLiteral("From :"));
    auto *toLabel = new QLabel(QStringLiteral("To :"));
    fromLabel->setBuddy(m_dates[0]);
    toLabel->setBuddy(m_dates[1]);
    dates->addWidget(fromLabel, 0, 0);
    dates->addWidget(m_dates[0], 0, 1);
    dates->addWidget(toLabel, 1, 0);
    dates->addWidget(m_dates[1], 1, 1);

    auto *create = new QPushButton(QStringLiteral("Create Report"));
    create->setObjectName(QStringLiteral("cmdPrint_0"));
    auto *close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("cmdPrint_1"));
    connect(create, &QPushButton::clicked, this, [this] { CheckBookReports(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_accountFrame);
    bottom->addWidget(m_categoryFrame);
    bottom->addWidget(m_dateFrame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(create);
    buttons->addWidget(close);

    auto *tools = new QHBoxLayout;
    tools->addWidget(exit);
    tools->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_tabs);
    layout->addLayout(bottom);
    layout->addLayout(buttons);

    // Tab runs from the Exit tool through the tab's own page, then the shared area as it reads.
    QWidget *chain[] = {exit,
                        m_tabs,
                        m_optTranSort[0],
                        m_optTranSort[1],
                        m_dates[2],
                        m_optPayRept[0],
                        m_optPayRept[1],
                        m_optEmployee[0],
                        m_optEmployee[1],
                        employeeSelect,
                        editBudget,
                        m_optAccount[0],
                        m_optAccount[1],
                        m_optAccount[2],
                        accountSelect,
                        m_optCategory[0],
                        m_optCategory[1],
                        categorySelect,
                        m_showSubs,
                        m_dates[0],
                        m_dates[1],
                        create,
                        close};
    // Starts at 1 because each step links a widget to the one before it. Qt can only order widgets
    // of the same window, so this has to follow the layouts that adopt them. Tab skips hidden
    // widgets, which lets one chain serve all five pages.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // Connected only now because adding the first tab already emits currentChanged, and
    // ShowTabOptions would then use frames that do not exist yet. The direct call further down
    // sets up the first tab instead.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { ShowTabOptions(); });
    InstallWindowKeys(this, [this] { reject(); });

    // With no work database open there is no report language to check and the form still opens. A
    // failed check is only reported; it does not stop the form.
    if (reports::gRptDB && !lang::CheckReportLanguage(*reports::gRptDB))
        ui::msgBox(QStringLiteral("Problem updating Language for Reports."));
    ShowTabOptions();
    ui::setEnterButton(*this);
}

// Keeps the stored name and the label on the Summary page in step; setting m_acctName alone would
// leave the old name on show.
void frmChkReports::setAcctName(const QString &name)
{
    m_acctName = name;
    m_acctLabel->setText(name);
}

bool frmChkReports::LoadLists()
{
    // Read before the form shows: a form whose read failed is not shown, so
    // nothing here closes a form that is showing itself.
    m_loaded = m_loaded || ReadPayrollLists();
    // Once a read has succeeded, later calls return true without reading again. The picker and the
    // payroll report call ReadPayrollLists directly, since they need the lists as they are now.
    return m_loaded;
}

bool frmChkReports::ReadPayrollLists()
{
    // Made anew from the club each time: an employee's first check, or a
    // payroll category, written at another workstation while the form is
    // open changes no list the form could follow. The ticks and numbers of
    // the employees stand in the club, so they come back.
    ErrorGuard guard(QStringLiteral("frmChkReports.CreateEmployeeList"));
    // The step fills locals, and the members are replaced only after it has finished. A failed
    // read therefore leaves the three earlier lists whole and still matching one another.
    std::optional<GridArray> employees;
    QList<qint32> cats;
    QList<qint32> subCats;
    if (guard.step([&] {
            cats = CreatePayrollCats();
            subCats = CreatePayrollSubCats();
            employees = CreateEmployeeList(m_club, m_acctNo, cats, subCats);
        })
        != ErrorGuard::Outcome::Done)
        return false;
    m_payrollCats = cats;
    m_payrollSubCats = subCats;
    m_employees = *employees;
    return true;
}

// Besides returning the name for a report title, this refreshes the stored name and the label when
// it finds the account. An account whose name is blank keeps the name held before.
QString frmChkReports::accountNameNow()
{
    // The register's account as the club names it now (renamed at another
    // workstation, say); the name it was opened with once it is gone.
    for (const CategoryEntry &e : CategoryList())
        if (e.kind == QLatin1String("A") && e.ptr == m_acctNo) {
            if (!e.desc.trimmed().isEmpty())
                setAcctName(e.desc);
            break;
        }
    return m_acctName;
}

// Returns a picker that is ready to run but not shown. The caller shows it and may delete it
// sooner than the parent would. The club is held by reference and has to outlive the picker, while
// the list is copied into the store step.
frmZTGroupsSelect *NewEmployeePicker(db::Database &club, const GridArray &employees, QWidget *parent)
{
    auto *picker = new frmZTGroupsSelect(parent);
    picker->setGrpArray(employees);
    // Each of the three pickers passes its own number: 10 for accounts, 11 for categories and 12
    // for employees.
    picker->setGrpType(12);
    // The ticks are stored before the picker closes: Retry stores them
    // again, any other answer keeps the picker open with its ticks.
    picker->setStoreOnOk([&club, shown = employees](const GridArray &chosen) {
        ErrorGuard guard(QStringLiteral("frmChkReports.cmdEmpSelect_Click"));
        // Both the list as first shown and the list as ticked go to the save. Only a finished step
        // gives true; every other outcome of the guard gives false.
        return guard.step([&] { SaveEmployeeChoices(club, shown, chosen); }) == ErrorGuard::Outcome::Done;
    });
    return picker;
}

void frmChkReports::pickEmployees()
{
    // The list is read again before each pick, and after a failed read no picker opens, so ticks
    // are not made on an outdated list.
    if (!ReadPayrollLists())
        return;
    RunHandler(QStringLiteral("frmChkReports.cmdEmpSelect_Click"), [&] {
        // The form is the picker's parent and would otherwise keep each used picker until it
        // closes itself. Deleting the picker here also takes it off the form's list of children.
        const std::unique_ptr<frmZTGroupsSelect> picker(NewEmployeePicker(m_club, m_employees, this));
        ui::runModal(*picker);
        if (picker->Accept())
            m_employees = picker->GrpNew_();
    });
}

// Rereads the lists, checks the range, builds the rows and then prints one of two forms: detail
// lines by employee, or a summary with a column count. Nothing goes to the work database, so no
// layout file is needed.
void frmChkReports::CreatePayroll()
{
    if (!ReadPayrollLists()) {
        ui::msgBox(QLatin1String(kReportNotMade));
        return;
    }
    const QDate from = m_dates[0]->date(), to = m_dates[1]->date();
    // An empty text means the range is acceptable; otherwise the text is the message to show. The
    // other reports with a date range use their checks in the same way.
    if (const QString fault = DateRangeFault(from, to); !fault.isEmpty()) {
        ui::msgBox(fault);
        return;
    }
    PayrollChoice c;
    c.acctNo = m_acctNo;
    c.acctType = m_acctType;
    c.byEmployee = m_optPayRept[1]->isChecked();
    c.allEmployees = m_optEmployee[0]->isChecked();
    c.employees = m_employees;
    c.payrollCats = m_payrollCats;
    c.from = from;
    c.to = to;
    std::vector<PayrollRow> rows;
    // When this is false, guarded has already told the user or closed the form, so no further
    // message is added.
    if (!guarded(QStringLiteral("CreatePayroll"), [&] { rows = BuildPayrollRows(m_club, c); }))
        return;
    if (rows.empty()) {
        ui::msgBox(QLatin1String(kNoPayroll));
        return;
    }
    if (c.byEmployee) {
        reports::RunReport({.kind = reports::ReportKind::PlainLines,
                            .title = QStringLiteral(" "),
                            .lines = PayrollDetailLines(rows, m_employees, from, to),
                            .payroll = true});
        return;
    }
    // PayrollSummaryLines fills this in, so the call has to come before the page direction is
    // chosen. Four columns still print upright; five turn the page to landscape.
    int columns = 0;
    GridArray lines =
        PayrollSummaryLines(rows, languageText("Words", QStringLiteral("l_total"), QStringLiteral("Total")), columns);
    reports::RunReport({.kind = reports::ReportKind::PlainLines,
                        .title = languageText("Words", QStringLiteral("l_payroll"), QStringLiteral("Payroll"))
                            + QStringLiteral(" - ") + accountNameNow(),
                        .lines = std::move(lines),
                        .teamLine = FormatShortDate(from) + QStringLiteral(" to ") + FormatShortDate(to),
                        .landscape = columns > 4});
}

// Shows only the shared frames that the current tab's report uses. Transactions gets categories
// and dates, balances gets accounts alone, payroll gets dates alone, and budget gets all three
// frames without the subcategory box. Hiding a frame does not reset what was chosen in it.
void frmChkReports::ShowTabOptions()
{
    const int tab = m_tabs->currentIndex();
    m_accountFrame->setVisible(tab == SummaryTab || tab == BalancesTab || tab == BudgetTab);
    m_categoryFrame->setVisible(tab == SummaryTab || tab == TransactionsTab || tab == BudgetTab);
    m_showSubs->setVisible(tab != BudgetTab);
    m_dateFrame->setVisible(tab != BalancesTab);
}

// Refills the account grid for the given types, then lays the saved selection over it. The path
// that comes back replaces the one from any earlier reload, accounts or categories, so a save has
// to follow the reload of its own grid.
void frmChkReports::reloadAccounts(const QString &types)
{
    LoadChkSelectGrid(QStringLiteral("A"), types, m_acctSel);
    m_selectionPath = LoadChkSelection(m_acctSel, QStringLiteral("A"), kCheckbookContext);
}

// The category twin of reloadAccounts. Both write m_selectionPath, so after an account reload
// followed by this one the path belongs to the categories.
void frmChkReports::reloadCategories(const QString &kinds, const QString &types)
{
    LoadChkSelectGrid(kinds, types, m_catSel);
    m_selectionPath = LoadChkSelection(m_catSel, QStringLiteral("C"), kCheckbookContext);
}

void frmChkReports::pickAccounts()
{
    const int tab = m_tabs->currentIndex();
    RunHandler(QStringLiteral("frmChkReports.cmdAccountSelect_Click"), [&] {
        // The types depend on the tab: ABL for balances, B for budget, and the current account's
        // own type elsewhere. CheckBookReports passes the same values for its tabs; if the two
        // drift apart, the report reads a different list from the one the user ticked.
        reloadAccounts(tab == BalancesTab     ? QStringLiteral("ABL")
                           : tab == BudgetTab ? QStringLiteral("B")
                                              : m_acctType);
        frmZTGroupsSelect picker(this);
        picker.setGrpArray(m_acctSel);
        picker.setGrpType(10);
        ui::runModal(picker);
        // The member grid and the saved selection change only on acceptance. After a cancel the
        // grid keeps what the reload put there.
        if (picker.Accept()) {
            m_acctSel = picker.GrpNew_();
            SaveChkSelection(m_acctSel, m_selectionPath);
        }
    });
}

void frmChkReports::pickCategories()
{
    const bool budget = m_tabs->currentIndex() == BudgetTab;
    RunHandler(QStringLiteral("frmChkReports.cmdCategorySelect_Click"), [&] {
        // These kinds and types have to match those CheckBookReports uses to reload the
        // categories: C with B for the budget, CSA with ABL for the other tabs.
        reloadCategories(budget ? QStringLiteral("C") : QStringLiteral("CSA"),
                         budget ? QStringLiteral("B") : QStringLiteral("ABL"));
        frmZTGroupsSelect picker(this);
        picker.setGrpArray(m_catSel);
        picker.setGrpType(11);
        ui::runModal(picker);
        if (picker.Accept()) {
            m_catSel = picker.GrpNew_();
            SaveChkSelection(m_catSel, m_selectionPath);
        }
    });
}

void frmChkReports::editBudget()
{
    RunHandler(QStringLiteral("frmChkReports.cmdEditBudgetAmounts_Click"), [&] {
        // Nothing is carried back from the editor, because CreateBudget builds its lines from the
        // club on each run.
        frmChkBudgetEdit editor(m_club, this);
        if (editor.hasCategories())
            ui::runModal(editor);
    });
}

// Takes a copy of the form's state, so a report works from fixed values. The grids are copied as
// they stand, which is why CheckBookReports reloads them before a Create method calls this. The As
// Of date and the payroll options are not part of it.
checkbook::ChkReportChoice frmChkReports::choice() const
{
    ChkReportChoice c;
    c.acctNo = m_acctNo;
    c.acctName = m_acctName;
    c.acctType = m_acctType;
    // Current is what remains when neither All nor Selected is on, so it needs no test of its own.
    c.accounts = m_optAccount[1]->isChecked() ? AccountChoice::All
        : m_optAccount[2]->isChecked()        ? AccountChoice::Selected
                                              : AccountChoice::Current;
    c.selectedCategories = m_optCategory[1]->isChecked();
    c.showSubcategories = m_showSubs->isChecked();
    c.byDate = m_optTranSort[0]->isChecked();
    c.acctSel = m_acctSel;
    c.catSel = m_catSel;
    c.from = m_dates[0]->date();
    c.to = m_dates[1]->date();
    return c;
}

void frmChkReports::CheckBookReports()
{
    // The saved selections, reloaded for the report (a failed reload is
    // reported and the report still runs).
    const auto reload = [&](const std::function<void()> &step) {
        // Each reload is caught on its own, so a failure in the accounts does not keep the
        // categories from being reloaded.
        try {
            step();
        } catch (const std::exception &) {
            ShowErrorMessage(runErrorOf(std::current_exception()));
        }
    };
    // The dates the chosen report reads hold dates, or nothing runs.
    QList<ui::DateBox *> read;
    if (m_tabs->currentIndex() == BalancesTab)
        read = {m_dates[2]};
    else if (m_tabs->currentIndex() != BudgetTab)
        read = {m_dates[0], m_dates[1]};
    for (ui::DateBox *box : read)
        if (!box->RequireDate(QStringLiteral("Please enter a valid date.")))
            return;
    switch (m_tabs->currentIndex()) {
    case SummaryTab:
        reload([&] { reloadAccounts(m_acctType); });
        reload([&] { reloadCategories(QStringLiteral("CSA"), QStringLiteral("ABL")); });
        CreateSummary();
        break;
    case TransactionsTab:
        // Only categories are reloaded, because this tab does not offer the account choice.
        reload([&] { reloadCategories(QStringLiteral("CSA"), QStringLiteral("ABL")); });
        CreateTransactionList();
        break;
    case BalancesTab:
        reload([&] { reloadAccounts(QStringLiteral("ABL")); });
        CreateAcctBalances();
        break;
    case PayrollTab: CreatePayroll(); break;
    case BudgetTab:
        reload([&] { reloadAccounts(QStringLiteral("B")); });
        reload([&] { reloadCategories(QStringLiteral("C"), QStringLiteral("B")); });
        CreateBudget();
        break;
    default: break;
    }
}

// Runs one step of a report and returns true only when it finished. On failure it either closes
// the form, when the guard asks for that, or says that the report was not made. Callers just
// return on false. The work may run again on Retry, so it should assign its results and not add to
// them.
bool frmChkReports::guarded(const QString &procedure, const std::function<void()> &work)
{
    ErrorGuard guard(QStringLiteral("frmChkReports.") + procedure);
    if (guard.step(work) == ErrorGuard::Outcome::Done)
        return true;
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    ui::msgBox(QLatin1String(kReportNotMade));
    return false;
}

void frmChkReports::CreateSummary()
{
    const ChkReportChoice c = choice();
    if (const QString fault = DateRangeFault(c.from, c.to); !fault.isEmpty()) {
        ui::msgBox(fault);
        return;
    }
    // Checked before any building, so an empty selection gets its own message and is not reported
    // as a lack of transactions.
    if (ChosenAccounts(c).isEmpty()) {
        ui::msgBox(QLatin1String(kNoAccountsSelected));
        return;
    }
    std::vector<SummaryLine> lines;
    // Building and writing form one step, so Retry repeats both and the work database gets the
    // lines just built. An empty result is written too, before it is tested below.
    if (!guarded(QStringLiteral("CreateSummary"), [&] {
            lines = BuildSummary(m_club, c);
            WriteSummaryLines(workDb(), lines);
        }))
        return;
    if (lines.empty()) {
        ui::msgBox(QLatin1String(kNoTransactionsFound));
        return;
    }
    const QString title = languageText("Phrases", QStringLiteral("l_Summary"), QStringLiteral("Summary"))
        + QStringLiteral(" - ") + accountNameNow();
    // Printing is a separate step from building: a retry here runs the layout again over the rows
    // already written and does not read the club a second time.
    guarded(QStringLiteral("CreateSummary"), [&] { runLayout(QStringLiteral("ZTChkSummary"), title, c.from, c.to); });
}

void frmChkReports::CreateTransactionList()
{
    const ChkReportChoice c = choice();
    if (const QString fault = DateRangeFault(c.from, c.to); !fault.isEmpty()) {
        ui::msgBox(fault);
        return;
    }
    std::vector<TransListRow> rows;
    // Follows the same path as the summary: build and write in one step, stop on an empty result,
    // then print in a second step.
    if (!guarded(QStringLiteral("CreateTransactionList"), [&] {
            rows = BuildTransactionList(m_club, c);
            WriteTransactionRows(workDb(), rows);
        }))
        return;
    if (rows.empty()) {
        ui::msgBox(QLatin1String(kNoTransactionsFound));
        return;
    }
    const QString title =
        languageText("Phrases", QStringLiteral("l_TransactionList"), QStringLiteral("Transaction List"))
        + QStringLiteral(" - ") + accountNameNow();
    guarded(QStringLiteral("CreateTransactionList"),
            [&] { runLayout(QStringLiteral("ZTChkTransactions"), title, c.from, c.to); });
}

void frmChkReports::CreateAcctBalances()
{
    ChkReportChoice c = choice();
    // Read straight from its box because choice() carries only the From and To dates.
    const QDate asOf = m_dates[2]->date();
    const QList<qint32> accounts = ChosenAccounts(c);
    if (accounts.isEmpty()) {
        ui::msgBox(QLatin1String(kNoAccountsWithCriteria));
        return;
    }
    GridArray lines;
    if (!guarded(QStringLiteral("CreateAcctBalances"), [&] { lines = AccountBalanceLines(m_club, accounts, asOf); }))
        return;
    // Chosen accounts can still yield no lines, so the result is tested as well as the selection.
    // Both cases give the same message.
    if (!lines.hasRows()) {
        ui::msgBox(QLatin1String(kNoAccountsWithCriteria));
        return;
    }
    reports::RunReport(
        {.kind = reports::ReportKind::PlainLines,
         .title = languageText("Phrases", QStringLiteral("l_AccountBalances"), QStringLiteral("Account Balances")),
         .lines = std::move(lines),
         .teamLine = QStringLiteral("As of ") + FormatShortDate(asOf)});
}

void frmChkReports::CreateBudget()
{
    const ChkReportChoice c = choice();
    // The budget has a range check of its own, separate from the one the summary, transaction and
    // payroll reports use.
    if (const QString fault = BudgetRangeFault(c.from, c.to); !fault.isEmpty()) {
        ui::msgBox(fault);
        return;
    }
    QString title;
    // The current account puts its name in the title and needs no check that something is
    // selected. All or selected accounts are printed together under the combined title, and only
    // then can the selection turn out empty.
    if (c.accounts == AccountChoice::Current) {
        title = languageText("Words", QStringLiteral("l_Budget"), QStringLiteral("Budget")) + QStringLiteral(" - ")
            + accountNameNow();
    } else {
        if (ChosenAccounts(c).isEmpty()) {
            ui::msgBox(QLatin1String(kNoAccountsSelected));
            return;
        }
        title = languageText("Phrases", QStringLiteral("l_CombinedBudget"), QStringLiteral("Combined Budget"));
    }
    std::vector<SummaryLine> lines;
    if (!guarded(QStringLiteral("CreateBudget"), [&] {
            lines = BuildBudget(m_club, c);
            WriteSummaryLines(workDb(), lines);
        }))
        return;
    // Said before anything is printed: an empty report helps nobody.
    if (lines.empty()) {
        ui::msgBox(QLatin1String(kNoTransactionsFound));
        return;
    }
    guarded(QStringLiteral("CreateBudget"), [&] { runLayout(QStringLiteral("ZTChkBudget"), title, c.from, c.to); });
}

} // namespace zt
