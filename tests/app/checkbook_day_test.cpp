// A treasurer's checkbook through the main window's Checkbook menu: two
// accounts, a check with two splits, a deposit, a transfer to savings, a
// memorized check used again, and a bank reconciliation finished against a
// statement, with the club database checked after each step.
#include "core/connections.h"
#include "treasurer_fixture.h"

#include "checkbook/ui/reconcile_dialogs.h"
#include "checkbook/ui/register_window.h"
#include "core/date_text.h"
#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"
#include "support/user_typing.h"
#include "transactions/ui/split_dialog.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace zt::test {
namespace {

using ui::Button;

class CheckbookDay : public TreasurerTest
{
protected:
    QVariant cell(const QString &sql, const QVariantList &params = {}) const
    {
        return gDataDB->select(sql, params).rows.value(0).value(0);
    }
    Money money(const QString &sql, const QVariantList &params = {}) const
    {
        return Money::fromRaw(cell(sql, params).toLongLong());
    }
    QStringList splits(qint64 key) const
    {
        QStringList out;
        for (const QVariantList &r : gDataDB
                                         ->select("SELECT cat_ptr, split_amount FROM ChkSplitTran WHERE "
                                                  "splittran_ptr = ? ORDER BY split_order",
                                                  {key})
                                         .rows)
            out << r[0].toString() + ":" + QString::number(Money::fromRaw(r[1].toLongLong()).toDouble());
        return out;
    }
    qint64 category(const QString &desc, const QString &type) const
    {
        return cell("SELECT cat_ptr FROM ChkCategories WHERE cat_desc = ? AND income_expense = ?", {desc, type})
            .toLongLong();
    }
    frmChkRegister *reg() const { return window->findChild<frmChkRegister *>(); }

    // Fills the editor: payee, check number, payment, deposit.
    static void fill(QWidget &d, const QString &payee, const QString &number, const QString &pay, const QString &dep)
    {
        type(d, QStringLiteral("txtPayee"), payee);
        type(d, QStringLiteral("txtCheckNo"), number);
        type(d, QStringLiteral("txtAmount_0"), pay);
        type(d, QStringLiteral("txtAmount_1"), dep);
    }
    qint64 lastKey() const
    {
        return cell("SELECT MAX(splittran_ptr) FROM ChkTrans WHERE acct_no = ?", {operating}).toLongLong();
    }

    qint64 operating = 0;
    qint64 savings = 0;
};

TEST_F(CheckbookDay, ChecksDepositsTransfersMemorizedAndAReconciliation)
{
    startWithNewClub();
    ASSERT_TRUE(gDataDB);

    // Checkbook: the account list, two new accounts, Operating picked.
    modals.on(QStringLiteral("frmChkAccount"), [this](QWidget &list) {
        modals.on(QStringLiteral("frmChkAccountAddEdit"), [](QWidget &d) {
            type(d, QStringLiteral("txtAcctName"), QStringLiteral("Savings"));
            child<QComboBox>(d, QStringLiteral("cboAcctType"))->setCurrentIndex(0); // Asset
            type(d, QStringLiteral("txtBalance"), QStringLiteral("0"));
            click(d, QStringLiteral("cmdOK"));
        });
        modals.on(QStringLiteral("frmChkAccountAddEdit"), [](QWidget &d) {
            type(d, QStringLiteral("txtAcctName"), QStringLiteral("Operating"));
            type(d, QStringLiteral("txtBalance"), QStringLiteral("1000.00"));
            click(d, QStringLiteral("cmdOK"));
        });
        click(list, QStringLiteral("SSCTool_0"));
        click(list, QStringLiteral("SSCTool_0"));
        click(list, QStringLiteral("SSCTool_5"));
        // Enter picks the account that stands selected: the one just added.
        QTest::keyClick(child<QTableWidget>(list, QStringLiteral("TDBGridAcct")), Qt::Key_Return);
    });
    trigger("mnuCheckBook");
    ASSERT_NE(reg(), nullptr);
    // The account list's report: the club's default payroll accounts and the two new ones.
    ASSERT_EQ(reportsShown.size(), 1);
    EXPECT_EQ(reportsShown.last().title, "Checkbook Accounts");
    EXPECT_EQ(reportsShown.last().pages.size(), 1);
    operating = cell("SELECT acct_no FROM ChkAccount WHERE acct_name = 'Operating'").toLongLong();
    savings = cell("SELECT acct_no FROM ChkAccount WHERE acct_name = 'Savings'").toLongLong();
    ASSERT_GT(operating, 0);
    EXPECT_EQ(reg()->CurrAcctNo(), operating);
    EXPECT_EQ(cell("SELECT check_desc || '|' || check_stat FROM ChkTrans WHERE acct_no = ?", {operating}).toString(),
              "Opening Balance|C");
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(1000));

    // A check of 100 split 60 office supplies, 40 travel.
    modals.on(QStringLiteral("frmChkRegisterAddEdit"), [this](QWidget &d) {
        fill(d, QStringLiteral("Stationer"), QStringLiteral("101"), QStringLiteral("100"), QStringLiteral("0"));
        modals.on(QStringLiteral("frmFamTranSplit"), [](QWidget &w) {
            auto &split = static_cast<frmFamTranSplit &>(w);
            EXPECT_EQ(split.commitCell(1, 1, QStringLiteral("Office Supplies X")), QString());
            EXPECT_EQ(split.commitCell(1, 3, QStringLiteral("60")), QString());
            EXPECT_EQ(split.commitCell(2, 1, QStringLiteral("Travel X")), QString());
            EXPECT_EQ(split.commitCell(2, 3, QStringLiteral("40")), QString());
            split.cmdOk_Click();
        });
        click(d, QStringLiteral("cmdSave_2"));
        click(d, QStringLiteral("cmdSave_0"));
    });
    trigger("mnuAdd");
    const qint64 check = lastKey();
    EXPECT_EQ(
        cell("SELECT check_number || '|' || check_desc FROM ChkTrans WHERE splittran_ptr = ?", {check}).toString(),
        "101|Stationer");
    EXPECT_EQ(splits(check),
              QStringList({QString::number(category("Office Supplies", "X")) + ":60",
                           QString::number(category("Travel", "X")) + ":40"}));
    EXPECT_EQ(reg()->CurrTransPtr(), check);

    // A deposit of 250 without a category keeps one uncategorised split.
    modals.on(QStringLiteral("frmChkRegisterAddEdit"), [](QWidget &d) {
        fill(d, QStringLiteral("Dues"), QString(), QStringLiteral("0"), QStringLiteral("250"));
        click(d, QStringLiteral("cmdSave_0"));
    });
    trigger("mnuAdd");
    const qint64 deposit = lastKey();
    EXPECT_EQ(splits(deposit), QStringList({"0:250"}));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(1150));

    // A transfer of 300 to savings, chosen as the category.
    modals.on(QStringLiteral("frmChkRegisterAddEdit"), [this](QWidget &d) {
        fill(d, QStringLiteral("To savings"), QStringLiteral("102"), QStringLiteral("300"), QStringLiteral("0"));
        auto *cat = child<ui::MultiColumnCombo>(d, QStringLiteral("cboChkCat_0"));
        for (int i = 0; i < cat->listCount(); ++i)
            if (cat->column(i, 1).toLongLong() == -savings)
                cat->setListIndex(i);
        click(d, QStringLiteral("cmdSave_0"));
    });
    trigger("mnuAdd");
    const qint64 transfer = lastKey();
    EXPECT_EQ(splits(transfer), QStringList({QString::number(-savings) + ":300"}));
    EXPECT_EQ(money("SELECT credit_amount FROM ChkTrans WHERE acct_no = ? AND check_desc = 'To savings'", {savings}),
              Money::fromUnits(300));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {savings}), Money::fromUnits(300));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(850));

    // Memorize the split check (Ctrl+M on its row) and write it again from the list.
    QTableView &grid = reg()->grid();
    grid.setCurrentIndex(reg()->model().index(reg()->model().rowOfKey(qint32(check)), 0));
    prompts.press(Button::Yes); // "Memorize selected transaction ?"
    trigger("mnuMemorize");
    EXPECT_EQ(cell("SELECT check_desc || '|' || cat_ptr2 || '|' || split_amt1 FROM ChkMemorizedTran").toString(),
              QStringLiteral("Stationer|%1|600000").arg(category("Travel", "X")));
    modals.on(QStringLiteral("frmChkRegisterAddEdit"), [this](QWidget &d) {
        // Enter in the list picks the template the list stands on.
        modals.on(QStringLiteral("frmChkMemList"),
                  [](QWidget &list) { QTest::keyClick(list.window()->windowHandle(), Qt::Key_Return); });
        click(d, QStringLiteral("cmdSave_3"));
        type(d, QStringLiteral("txtCheckNo"), QStringLiteral("103"));
        click(d, QStringLiteral("cmdSave_0"));
    });
    trigger("mnuAdd");
    const qint64 reused = lastKey();
    EXPECT_EQ(splits(reused), splits(check));
    EXPECT_EQ(money("SELECT debit_amount FROM ChkTrans WHERE splittran_ptr = ?", {reused}), Money::fromUnits(100));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(750));

    // Reconcile: the statement shows the first check and the deposit; 1,000 + 250 - 100.
    modals.on(QStringLiteral("frmChkReconcile"), [this](QWidget &d) {
        EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("txtBal_0"))->text(), "1,000.00");
        type(d, QStringLiteral("txtBal_1"), QStringLiteral("1150"));
        modals.on(QStringLiteral("frmChkReconcileList"), [](QWidget &w) {
            auto &list = static_cast<frmChkReconcileList &>(w);
            auto *view = child<QTableView>(w, QStringLiteral("TDBGridRec"));
            // Tick the two rows on the statement (the list shows deposits first).
            for (int r = 1; r <= view->model()->rowCount(); ++r) {
                const QString payee = view->model()->index(r - 1, 5).data().toString().trimmed();
                const QString amount = view->model()->index(r - 1, 3).data().toString().trimmed();
                if ((payee == "Dues" && amount == "250.00")
                    || (payee == "Stationer" && amount == "-100.00" && view->model()->index(r - 1, 1).data() == "101"))
                    list.clickRow(r, false);
            }
            EXPECT_EQ(list.totals()[8], Money());
            click(w, QStringLiteral("cmdOk"));
        });
        click(d, QStringLiteral("cmdSave_0"));
    });
    trigger("mnuReconcile");
    EXPECT_EQ(cell("SELECT group_concat(check_stat, '') FROM (SELECT check_stat FROM ChkTrans WHERE acct_no = ? "
                   "ORDER BY splittran_ptr)",
                   {operating})
                  .toString(),
              "CCC  ");
    EXPECT_EQ(money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(1150));
    EXPECT_EQ(prompts.pending(), 0);

    // Changing the cleared check asks first; No saves the change and leaves the beginning balance.
    grid.setCurrentIndex(reg()->model().index(reg()->model().rowOfKey(qint32(check)), 0));
    modals.on(QStringLiteral("frmChkRegisterAddEdit"), [this](QWidget &d) {
        type(d, QStringLiteral("txtAmount_0"), QStringLiteral("120"));
        prompts.press(Button::No); // "... Cleared check/deposit has been changed. ... Proceed with changes (Y/N) ?"
        click(d, QStringLiteral("cmdSave_0"));
        EXPECT_FALSE(d.isVisible());
    });
    trigger("mnuEdit");
    EXPECT_TRUE(prompts.shown().last().text.contains("Cleared check/deposit has been changed."));
    EXPECT_EQ(money("SELECT debit_amount FROM ChkTrans WHERE splittran_ptr = ?", {check}), Money::fromUnits(120));
    EXPECT_EQ(money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(1150));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(730));

    // The automatic deposit finds no member payments in this new club and posts nothing.
    const int rows = cell("SELECT COUNT(*) FROM ChkTrans").toInt();
    modals.on(QStringLiteral("frmChkDailyDeposit"), [this](QWidget &d) {
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblAmt_6"))->text().trimmed(), "0.00");
        prompts.press(Button::Ok); // "There are no amounts to post."
        click(d, QStringLiteral("cmdPost_0"));
        click(d, QStringLiteral("cmdClose"));
    });
    trigger("mnuAutoDeposit");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM ChkTrans").toInt(), rows);
    EXPECT_EQ(prompts.shown().last().text, "There are no amounts to post.");

    // A member's payment of 40 in the first invoice category is posted once as a deposit.
    gDataDB->execute("INSERT INTO Family (family_no) VALUES (1)");
    gDataDB->execute(
        "INSERT INTO \"Transaction\" (family_no, trans_abbr, credit_amount, debit_amount, entered_date, "
        "posting_date) VALUES (1, ?, ?, 0, ?, ?)",
        {GetInvoiceAbbr(1), QVariant::fromValue(Money::fromUnits(40)), QDate::currentDate(), QDate::currentDate()});
    modals.on(QStringLiteral("frmChkDailyDeposit"), [this](QWidget &d) {
        // The club's one facility stands chosen; the blank entry counts every account.
        child<ui::MultiColumnCombo>(d, QStringLiteral("cboFacility_0"))->setListIndex(0);
        EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblAmt_6"))->text().trimmed(), "40.00");
        prompts.press(Button::Ok); // "Automatic Deposit posted to the Current Checkbook Account."
        click(d, QStringLiteral("cmdPost_0"));
        EXPECT_FALSE(child<QAbstractButton>(d, QStringLiteral("cmdPost_0"))->isEnabled());
        click(d, QStringLiteral("cmdPost_0")); // a second press posts nothing
        click(d, QStringLiteral("cmdClose"));
    });
    trigger("mnuAutoDeposit");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM ChkTrans WHERE check_desc = 'Automatic Deposit'").toInt(), 1);
    const qint64 autoKey =
        cell("SELECT splittran_ptr FROM ChkTrans WHERE check_desc = 'Automatic Deposit'").toLongLong();
    EXPECT_EQ(money("SELECT credit_amount FROM ChkTrans WHERE splittran_ptr = ?", {autoKey}), Money::fromUnits(40));
    EXPECT_EQ(splits(autoKey), QStringList({QString::number(category("Dues", "I")) + ":40"}));
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {operating}), Money::fromUnits(770));

    // Closing the club closes the register first.
    EXPECT_EQ(OpenDatabaseWindowCount(), 1);
    CloseDatabaseWindows();
    QApplication::processEvents();
    EXPECT_EQ(reg(), nullptr);
}

// A check's date typed key by key and left by Tab, as a user does: stored as
// typed in the order of the regional settings (never a day earlier or
// later), today for an empty box, and a date that cannot be is refused with
// a word, the editor staying open with nothing stored.
TEST_F(CheckbookDay, ACheckDateIsStoredAsTypedOrRefused)
{
    startWithNewClub();
    modals.on(QStringLiteral("frmChkAccount"), [this](QWidget &list) {
        modals.on(QStringLiteral("frmChkAccountAddEdit"), [](QWidget &d) {
            type(d, QStringLiteral("txtAcctName"), QStringLiteral("Operating"));
            click(d, QStringLiteral("cmdOK"));
        });
        click(list, QStringLiteral("SSCTool_0"));
        QTest::keyClick(child<QTableWidget>(list, QStringLiteral("TDBGridAcct")), Qt::Key_Return);
    });
    trigger("mnuCheckBook");
    ASSERT_NE(reg(), nullptr);
    operating = cell("SELECT acct_no FROM ChkAccount WHERE acct_name = 'Operating'").toLongLong();
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });

    const QLocale us(QLocale::English, QLocale::UnitedStates), gb(QLocale::English, QLocale::UnitedKingdom);
    const struct
    {
        QLocale locale;
        const char *typed;
        QDate stored; // invalid: refused
    } cases[] = {
        {us, "12/14/2026", {2026, 12, 14}}, {us, "121426", {2026, 12, 14}},     {us, "2/30/2026", {}},
        {us, "", QDate::currentDate()},     {gb, "14/12/2026", {2026, 12, 14}}, {gb, "12/14/2026", {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        QLocale::setDefault(c.locale);
        const QString payee = QStringLiteral("Payee %1").arg(++n);
        const qsizetype shown = prompts.shown().size();
        if (!c.stored.isValid())
            prompts.press(Button::Ok).press(Button::Ok); // on leaving the box, and again at OK
        modals.on(QStringLiteral("frmChkRegisterAddEdit"), [&](QWidget &d) {
            fill(d, payee, QString(), QStringLiteral("10"), QStringLiteral("0"));
            TypeAsUser(*child<QWidget>(d, QStringLiteral("SSDPostingDate")), QString::fromLatin1(c.typed));
            click(d, QStringLiteral("cmdSave_0"));
            if (d.isVisible())
                click(d, QStringLiteral("cmdSave_1"));
        });
        trigger("mnuAdd");
        const QVariant stored = cell("SELECT check_date FROM ChkTrans WHERE check_desc = ?", {payee});
        if (c.stored.isValid()) {
            EXPECT_EQ(DateFromValue(stored), c.stored) << stored.toString().toStdString();
        } else {
            EXPECT_FALSE(stored.isValid()) << "stored " << stored.toString().toStdString();
            const QStringList said = [&] {
                QStringList texts;
                for (qsizetype i = shown; i < prompts.shown().size(); ++i)
                    texts << prompts.shown()[i].text;
                return texts;
            }();
            ASSERT_EQ(said.size(), 2);
            EXPECT_TRUE(said[0].startsWith(QLatin1Char('"') + QLatin1String(c.typed) + "\" is not a valid date."))
                << said[0].toStdString();
        }
    }
}

} // namespace
} // namespace zt::test
