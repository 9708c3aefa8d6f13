// The checkbook reports as the treasurer reaches them: the register's
// Reports command, the budget typed into the budget editor and saved, and
// each report printed from the form, its pages kept as PDF files where
// ZT_CHK_PDF_DIR says.
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "platform/ui/date_box.h"

#include "checkbook/reports/ui/budget_editor.h"
#include "checkbook/reports/ui/chk_reports_form.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "checkbook/ui/register_window.h"
#include "core/date_text.h"
#include "platform/report/report_output.h"
#include "shell/code_lists.h"
#include "support/report_text.h"

#include <QFileInfo>
#include <QLineEdit>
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
    // two categories and three rows in March.
    void openRegister()
    {
        startWithNewClub();
        ASSERT_TRUE(gDataDB);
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

    frmChkRegister *reg = nullptr;
    qint32 acct = 0;
    TempDir scratch;
};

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
