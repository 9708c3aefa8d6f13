// The checkbook reports as the treasurer reaches them: the register's
// Reports command, the budget typed into the budget editor and saved, and
// each report printed from the form, its pages kept as PDF files where
// ZT_CHK_PDF_DIR says.
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/session_state.h"
#include "platform/ui/date_box.h"

#include "checkbook/reports/ui/budget_editor.h"
#include "checkbook/reports/ui/chk_reports_form.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "checkbook/ui/register_window.h"
#include "core/date_text.h"
#include "platform/report/report_output.h"
#include "setup_lists/ui/groups_select.h"
#include "shell/code_lists.h"
#include "support/other_workstation.h"
#include "support/report_text.h"

#include <atomic>
#include <thread>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace zt::test {
namespace {

class ChkReportsWindow : public TreasurerTest
{
protected:
    // A new club with one bank account "Operating" open in the register,
    // two categories and three rows in March. `shared`: the club open as
    // several workstations share it, and `other` a second connection to it.
    void openRegister(bool shared = false)
    {
        startWithNewClub();
        ASSERT_TRUE(gDataDB);
        if (shared) {
            const QString path = gDataDB->path();
            gDataDB.reset();
            gSingleUser = false;
            gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
            LoadCodeLists(*gDataDB);
            other = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        }
        db::Database &club = *gDataDB;
        club.execute("DELETE FROM ChkCategories");
        club.execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (11, 'Dues', 'I'), "
                     "(12, 'Supplies', 'X')");
        modals.on(QStringLiteral("frmChkAccount"), [this](QWidget &list) {
            modals.on(QStringLiteral("frmChkAccountAddEdit"), [](QWidget &d) {
                type(d, QStringLiteral("txtAcctName"), QStringLiteral("Operating"));
                type(d, QStringLiteral("txtBalance"), QStringLiteral("500.00"));
                click(d, QStringLiteral("cmdOK"));
            });
            click(list, QStringLiteral("SSCTool_0"));
            QTest::keyClick(child<QTableWidget>(list, QStringLiteral("TDBGridAcct")), Qt::Key_Return);
        });
        trigger("mnuCheckBook");
        reg = window->findChild<frmChkRegister *>();
        ASSERT_NE(reg, nullptr);
        acct = reg->CurrAcctNo();
        // The opening row is dated today; the report ranges below are fixed.
        club.execute("UPDATE ChkTrans SET check_date = '2026-01-01 00:00:00' WHERE acct_no = ?", {acct});
        gLoadInvSubArray(club);
        const auto row = [&](int day, const QString &payee, const QString &pay, const QString &dep, qint32 cat,
                             double amount) {
            checkbook::TransInput in;
            in.acctNo = acct;
            in.date = QDate(2026, 3, day);
            in.payee = payee;
            in.paymentText = pay;
            in.depositText = dep;
            checkbook::gNewChkSplitArray(in.splits);
            checkbook::setSplitRow(in.splits, 1, cat, 0, Money::fromDouble(amount));
            checkbook::SaveTrans(club, in, true);
        };
        row(2, "Member dues", "0", "1000", 11, 1000);
        row(3, "O'Brien Stationers", "800", "0", 12, 800);
        row(4, "Team shop", "0", "25", 11, 25);
        reg->GetTrans(true);
    }
    // Sets the form's tab and its date range.
    static void setRange(QWidget &form, int tab, QDate from, QDate to)
    {
        child<QTabWidget>(form, "vsIndexTab")->setCurrentIndex(tab);
        child<ui::DateBox>(form, "SSDateTrans_0")->setDate(from);
        child<ui::DateBox>(form, "SSDateTrans_1")->setDate(to);
    }
    // Types into the open cell editor of the budget grid and ends with `key`.
    static void typeCell(QTableWidget &grid, int row, int column, const QString &text, Qt::Key key)
    {
        grid.setCurrentCell(row, column);
        QApplication::processEvents();
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid.viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "no editor at " << row << "," << column;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, key);
        QApplication::processEvents();
    }
    // The window as it shows, kept where ZT_CHK_SHOT_DIR says (for looking at it).
    static void keepShot(QWidget &w, const QString &name)
    {
        if (qEnvironmentVariableIsSet("ZT_CHK_SHOT_DIR"))
            w.grab().save(qEnvironmentVariable("ZT_CHK_SHOT_DIR") + '/' + name);
    }
    void keepPdf(const report::RenderedReport &r, const char *name)
    {
        const QString dir =
            qEnvironmentVariableIsSet("ZT_CHK_PDF_DIR") ? qEnvironmentVariable("ZT_CHK_PDF_DIR") : scratch.path();
        const QString path = dir + '/' + QString::fromLatin1(name);
        ASSERT_TRUE(report::writePdf(r, path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }

    // Runs the register's Reports command from its menu or its Print button.
    void registerCommand(const char *name)
    {
        auto *a = reg->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    // The payroll category "Payroll" (13) with the gross pay subcategory
    // "Gross Salary", and one employee's check of 2,205.00 in March.
    void addPayroll()
    {
        db::Database &club = *gDataDB;
        club.execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (13, 'Payroll', 'X')");
        club.execute("INSERT INTO ChkSubCategories (sub_desc) VALUES ('Gross Salary')");
        grossSalary = club.scalar("SELECT sub_ptr FROM ChkSubCategories WHERE sub_desc = 'Gross Salary'").toInt();
        gLoadInvSubArray(club);
        writeCheck(club, "Avery Montgomery", 13, 2205, 5);
    }
    // A check of `amount` in March paid to `payee`, split to the category
    // and the gross pay subcategory, stored through `at`.
    void writeCheck(db::Database &at, const QString &payee, qint32 cat, double amount, int day)
    {
        // Another workstation's store asks its own club about codes, never
        // this workstation's.
        CodeMissReader *const ours = gCodeMissReader;
        if (&at != gDataDB.get())
            gCodeMissReader = nullptr;
        const auto restore = qScopeGuard([&] { gCodeMissReader = ours; });
        checkbook::TransInput in;
        in.acctNo = acct;
        in.date = QDate(2026, 3, day);
        in.payee = payee;
        in.paymentText = QString::number(amount, 'f', 2);
        in.depositText = "0";
        checkbook::gNewChkSplitArray(in.splits);
        checkbook::setSplitRow(in.splits, 1, cat, grossSalary, Money::fromDouble(amount));
        checkbook::SaveTrans(at, in, true);
    }
    // The text of the report that Create Report shows, clicked as the user
    // clicks it (the look at the club before the click included).
    QString createReport(QWidget &form)
    {
        const qsizetype before = reportsShown.size();
        QTest::mouseClick(child<QPushButton>(form, "cmdPrint_0"), Qt::LeftButton);
        if (reportsShown.size() != before + 1) {
            ADD_FAILURE() << "no report shown";
            return {};
        }
        return pageText(reportsShown.last());
    }

    frmChkRegister *reg = nullptr;
    qint32 acct = 0;
    qint32 grossSalary = 0;
    std::unique_ptr<db::Database> other;
    TempDir scratch;
};

// An employee's first check, written at another workstation to a payroll
// category and subcategory the club had (no code changed) while the form is
// open: the Summary and By Employee reports count it, and the Selected
// Employees picker lists its payee, each as the club holds it then; the
// title names the account as renamed there meanwhile.
TEST_F(ChkReportsWindow, ANewPayeesFirstCheckWrittenElsewhereIsInEveryPayrollReport)
{
    openRegister(true);
    addPayroll();
    const QString newPayee = "Wilhelmina Featherstonehaugh-Ng";
    QString summary, byEmployee, pickedOnly;
    QStringList picked;
    modals.on(QStringLiteral("frmChkReports"), [&](QWidget &form) {
        setRange(form, frmChkReports::PayrollTab, QDate(2026, 3, 1), QDate(2026, 3, 31));
        writeCheck(*other, newPayee, 13, 100, 9);
        other->execute("UPDATE ChkAccount SET acct_name = 'Operating Funds' WHERE acct_no = ?", {acct});
        summary = createReport(form);
        click(form, "optPayRept_1");
        byEmployee = createReport(form);
        writeCheck(*other, "Quincy Adebayo", 13, 40, 10);
        modals.on(QStringLiteral("frmZTGroupsSelect"), [&](QWidget &d) {
            auto &picker = static_cast<frmZTGroupsSelect &>(d);
            const QAbstractItemModel *m = child<QTableView>(d, "TDBGridGrp")->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->index(r, c).data().toString().contains("Quincy"))
                        picked << m->index(r, c).data().toString().trimmed();
            const GridArray &rows = picker.GrpNew_();
            for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r)
                if (rows.value(r, 1).toString() == "Quincy Adebayo")
                    picker.clickRow(r, false);
            click(d, "cmdOk");
        });
        QTest::mouseClick(child<QRadioButton>(form, "optEmployee_1"), Qt::LeftButton);
        // (A picker that lacks the payee leaves nobody ticked: no report.)
        if (!picked.isEmpty())
            pickedOnly = createReport(form);
        click(form, "cmdPrint_1");
    });
    registerCommand("mnuReports");
    // Under the account's name as the club holds it, 2,205.00 and 100.00 in
    // their payees' columns, 2,305.00 in the total.
    for (const char *expected : {"Payroll - Operating Funds", "Wilhelmina", "2,205.00", "100.00", "2,305.00"})
        EXPECT_TRUE(summary.contains(QLatin1String(expected))) << expected << " not in\n" << summary.toStdString();
    EXPECT_TRUE(byEmployee.contains(newPayee)) << byEmployee.toStdString();
    EXPECT_TRUE(byEmployee.contains("Avery Montgomery")) << byEmployee.toStdString();
    EXPECT_EQ(byEmployee.count("Net Payment"), 2) << byEmployee.toStdString();
    EXPECT_EQ(picked, QStringList{"Quincy Adebayo"});
    EXPECT_TRUE(pickedOnly.contains("Quincy Adebayo")) << pickedOnly.toStdString();
    EXPECT_TRUE(pickedOnly.contains("40.00")) << pickedOnly.toStdString();
    EXPECT_FALSE(pickedOnly.contains("Avery Montgomery")) << pickedOnly.toStdString();
    keepPdf(reportsShown.value(0), "payroll_summary.pdf");
    keepPdf(reportsShown.value(1), "payroll_by_employee.pdf");
}

// A payroll category and a check to it committed at another workstation,
// then the club held by it (a commit under way) as Create Report is clicked:
// the look at the club that the click gives is kept out, and the report,
// which waits for the club, is made from what the club holds once it gets
// in: its total is the club's.
TEST_F(ChkReportsWindow, AReportWhoseLookWasKeptOutIsMadeFromWhatTheClubHolds)
{
    openRegister(true);
    addPayroll();
    QString summary;
    long long waited = 0;
    modals.on(QStringLiteral("frmChkReports"), [&](QWidget &form) {
        setRange(form, frmChkReports::PayrollTab, QDate(2026, 3, 1), QDate(2026, 3, 31));
        other->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (14, 'Payroll Bonus', "
                       "'X')");
        writeCheck(*other, "Avery Montgomery", 14, 100, 12);
        // Held from before the click until this workstation's read waits for
        // it (the date box already left, so the click is all that happens).
        child<QPushButton>(form, "cmdPrint_0")->setFocus();
        QApplication::processEvents();
        const qint64 pauses = gDataDB->lockPauses();
        OtherWorkstation holding(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(60));
        std::atomic<bool> done{false};
        std::thread letGo([&] {
            while (!done && gDataDB->lockPauses() == pauses)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            holding.letGo();
        });
        summary = createReport(form);
        done = true;
        letGo.join();
        waited = gDataDB->lockPauses() - pauses;
        click(form, "cmdPrint_1");
    });
    registerCommand("mnuReports");
    EXPECT_GT(waited, 0) << "the report never met the other workstation's lock";
    const Money held = Money::fromRaw(other
                                          ->scalar("SELECT SUM(split_amount) FROM ChkSplitTran WHERE acct_no = ? "
                                                   "AND cat_ptr IN (13, 14)",
                                                   {acct})
                                          .toLongLong());
    EXPECT_EQ(held, Money::fromCents(230500));
    EXPECT_TRUE(summary.contains("Total Payroll Expense")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("2,305.00")) << summary.toStdString();
}

TEST_F(ChkReportsWindow, ABudgetTypedInTheEditorIsPrintedAgainstTheActuals)
{
    openRegister();
    modals.on(QStringLiteral("frmChkReports"), [this](QWidget &form) {
        setRange(form, frmChkReports::BudgetTab, QDate(2026, 3, 1), QDate(2026, 3, 31));
        modals.on(QStringLiteral("frmChkBudgetEdit"), [this](QWidget &d) {
            auto &grid = *child<QTableWidget>(d, "TDBGridBudget");
            ASSERT_EQ(grid.rowCount(), 2);
            EXPECT_EQ(grid.item(0, 0)->text(), "Dues");
            // A refused amount keeps the old one and the cell.
            prompts.press(ui::Button::Ok); // "Amounts must be between 0.00 and 99,999.00"
            typeCell(grid, 0, 4, "123456", Qt::Key_Return);
            EXPECT_EQ(grid.item(0, 4)->text(), "0.00");
            EXPECT_EQ(grid.currentColumn(), 4);
            typeCell(grid, 0, 4, "1200", Qt::Key_Return); // March; Enter runs on to April
            EXPECT_EQ(grid.item(0, 4)->text(), "1,200.00");
            EXPECT_EQ(grid.currentRow(), 0);
            EXPECT_EQ(grid.currentColumn(), 5);
            typeCell(grid, 0, 13, ".", Qt::Key_Tab); // a lone point is 0.00; December runs on to the next January
            EXPECT_EQ(grid.item(0, 13)->text(), "0.00");
            EXPECT_EQ(grid.currentRow(), 1);
            EXPECT_EQ(grid.currentColumn(), 2);
            typeCell(grid, 1, 4, "700", Qt::Key_Return);
            keepShot(d, "budget_editor.png");
            EXPECT_TRUE(static_cast<frmChkBudgetEdit &>(d).BudgetChanged());
            click(d, "cmdOk");
        });
        click(form, "cmdEditBudgetAmounts");
        click(form, "cmdPrint_0");
        click(form, "cmdPrint_1");
    });
    registerCommand("mnuReports");
    EXPECT_EQ(gDataDB->scalar("SELECT month_3 FROM ChkCategories WHERE cat_ptr = 11").toLongLong(), 12000000);
    EXPECT_EQ(gDataDB->scalar("SELECT month_3 FROM ChkCategories WHERE cat_ptr = 12").toLongLong(), 7000000);
    ASSERT_EQ(reportsShown.size(), 1);
    EXPECT_TRUE(pageText(reportsShown[0]).contains(" - Operating")) << pageText(reportsShown[0]).toStdString();
    const QString text = pageText(reportsShown[0]);
    for (const char *expected : {"Total Income", "1,025.00", "1,200.00", "-175.00", "Total Expenses", "800.00",
                                 "700.00", "100.00", "Total Income/Expense", "225.00", "500.00", "-275.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << " in\n" << text.toStdString();
    keepPdf(reportsShown[0], "budget.pdf");
}

// The tool bar's Exit tool, "Exit this Form", closes the form as Close does.
TEST_F(ChkReportsWindow, TheExitToolClosesTheForm)
{
    openRegister();
    modals.on(QStringLiteral("frmChkReports"), [](QWidget &form) {
        auto *exit = child<QToolButton>(form, "SSCTool_6");
        ASSERT_NE(exit, nullptr);
        EXPECT_TRUE(exit->isVisible());
        EXPECT_EQ(exit->toolTip(), "Exit this Form");
        QTest::mouseClick(exit, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    registerCommand("mnuReports");
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_TRUE(reportsShown.isEmpty());
}

TEST_F(ChkReportsWindow, EveryReportOfTheFormPrintsFromTheRegister)
{
    openRegister();
    modals.on(QStringLiteral("frmChkReports"), [this](QWidget &form) {
        setRange(form, frmChkReports::SummaryTab, QDate(2026, 1, 1), QDate(2026, 12, 31));
        for (int tab = 0; tab < 5; ++tab) {
            child<QTabWidget>(form, "vsIndexTab")->setCurrentIndex(tab);
            keepShot(form, QStringLiteral("form_tab%1.png").arg(tab));
        }
        child<QTabWidget>(form, "vsIndexTab")->setCurrentIndex(frmChkReports::SummaryTab);
        click(form, "cmdPrint_0");
        setRange(form, frmChkReports::TransactionsTab, QDate(2026, 1, 1), QDate(2026, 12, 31));
        click(form, "cmdPrint_0");
        child<QTabWidget>(form, "vsIndexTab")->setCurrentIndex(frmChkReports::BalancesTab);
        child<ui::DateBox>(form, "SSDateTrans_2")->setDate(QDate(2026, 3, 3));
        click(form, "cmdPrint_0");
        // An empty range says so before anything is printed.
        setRange(form, frmChkReports::BudgetTab, QDate(2025, 3, 1), QDate(2025, 3, 31));
        prompts.press(ui::Button::Ok);
        click(form, "cmdPrint_0");
        setRange(form, frmChkReports::SummaryTab, QDate(2026, 3, 2), QDate(2026, 3, 1));
        prompts.press(ui::Button::Ok); // the end-date message
        click(form, "cmdPrint_0");
        click(form, "cmdPrint_1");
    });
    registerCommand("SSCTool_mnuReports");
    ASSERT_EQ(reportsShown.size(), 3);
    EXPECT_TRUE(pageText(reportsShown[0]).contains(" - Operating")) << pageText(reportsShown[0]).toStdString();
    const QString summary = pageText(reportsShown[0]);
    for (const char *expected : {"Income", "Dues", "1,025.00", "Supplies", "800.00", "Total Income/Expense"})
        EXPECT_TRUE(summary.contains(QString::fromLatin1(expected))) << expected << " in\n" << summary.toStdString();
    EXPECT_TRUE(pageText(reportsShown[1]).contains(" - Operating")) << pageText(reportsShown[1]).toStdString();
    const QString list = pageText(reportsShown[1]);
    for (const char *expected : {"O'Brien Stationers", "Supplies", "Member dues", "Opening Balance"})
        EXPECT_TRUE(list.contains(QString::fromLatin1(expected))) << expected << " in\n" << list.toStdString();
    const QString balances = pageText(reportsShown[2]);
    EXPECT_TRUE(balances.contains("As of " + FormatShortDate(QDate(2026, 3, 3)))) << balances.toStdString();
    EXPECT_TRUE(balances.contains("700.00")) << balances.toStdString(); // 500 + 1,000 - 800
    EXPECT_TRUE(balances.contains("Total Net Worth")) << balances.toStdString();
    keepPdf(reportsShown[0], "summary.pdf");
    keepPdf(reportsShown[1], "transactions.pdf");
    keepPdf(reportsShown[2], "balances.pdf");
    EXPECT_TRUE(prompts.failures().isEmpty());
}

} // namespace
} // namespace zt::test
