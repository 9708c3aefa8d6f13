// Codes another workstation (a second connection to the shared club file)
// adds, renames or gives a new code after a window here opened: what the
// user does next in that window uses them as the club holds them. The uses
// that are not a list being filled (the payroll report, the close-out's
// History rows, the Standard Fees grid, Add Transaction's balance panel, the
// browser's balance line) and every drop-down or filter already filled in
// the open window, which offers the club's codes as the user opens it and
// keeps the choice that still exists.
#include "accounts/ui/account_browser.h"
#include "checkbook/accounts.h"
#include "checkbook/reports/ui/chk_reports_form.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "import/entry_fees/ui/entry_fee_windows.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/ui/date_box.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/refill_on_open.h"
#include "support/report_text.h"
#include "transactions/transaction_store.h"
#include "windows/catalog_fixture.h"
#include "windows/record_windows.h"

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>

namespace zt::test {

namespace {

// A key pressed on `w` as the user presses it, and what it sets off run.
void press(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mods);
    settle();
}

// A click with the mouse on the tab `caption` of the window's tab control.
void clickTab(QWidget &w, const QString &caption)
{
    for (QTabWidget *tabs : w.findChildren<QTabWidget *>()) {
        QTabBar *bar = tabs->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(QLatin1Char('&')) == caption) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                settle();
                return;
            }
    }
    ADD_FAILURE() << "no tab " << caption.toStdString() << " in " << w.objectName().toStdString();
}

// The texts of every cell of the named grid, row by row, "|" between cells.
QStringList gridRows(QWidget &w, const char *grid)
{
    QStringList rows;
    auto *view = w.findChild<QTableView *>(QLatin1String(grid));
    if (!view || !view->model()) {
        ADD_FAILURE() << "no grid " << grid << " in " << w.objectName().toStdString();
        return rows;
    }
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString().trimmed();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

bool anyContains(const QStringList &texts, const QString &part)
{
    for (const QString &t : texts)
        if (t.contains(part))
            return true;
    return false;
}

// The rows the named drop-down offers as the user opens it with a click,
// each as its shown texts joined by "|"; the list is closed again after.
QStringList openedList(QWidget &w, const char *control)
{
    QStringList rows;
    auto *box = w.findChild<QComboBox *>(QLatin1String(control));
    if (!box) {
        ADD_FAILURE() << "no drop-down " << control << " in " << w.objectName().toStdString();
        return rows;
    }
    bringForward(*box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    settle();
    const QAbstractItemModel *m = box->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString().trimmed();
        rows << cells.join(QLatin1Char('|'));
    }
    box->hidePopup();
    settle();
    return rows;
}

// Whether one of `rows` shows `text` in its first columns (a multi-column
// list's value column may follow).
bool shows(const QStringList &rows, const QString &text)
{
    for (const QString &row : rows)
        if (row == text || row.startsWith(text + QLatin1Char('|')))
            return true;
    return false;
}

// The choice a drop-down shows: a multi-column list's value, a plain one's
// item data.
QString choiceOf(QWidget &w, const char *control)
{
    QWidget *named = w.findChild<QWidget *>(QLatin1String(control));
    if (auto *combo = qobject_cast<ui::MultiColumnCombo *>(named))
        return combo->value().trimmed();
    if (auto *box = qobject_cast<QComboBox *>(named))
        return box->currentData().toString().trimmed();
    ADD_FAILURE() << "no drop-down " << control;
    return {};
}

class CodeListUses : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        acct = checkbook::CreateAccount(*gDataDB, QStringLiteral("Club Checking"), QStringLiteral("B"),
                                        QDate(2026, 1, 1), Money());
        gLoadInvSubArray(*gDataDB);
        showMainWindow();
        other = openClubForTwoWorkstations();
    }
    void TearDown() override
    {
        other.reset();
        CatalogTest::TearDown();
    }

    // A check of `amount` out of this workstation's account, paid to
    // `payee`, split to the category and subcategory named, saved at the
    // other workstation.
    void otherWritesCheck(const QString &payee, const QString &category, const QString &subcategory, double amount)
    {
        checkbook::TransInput in;
        in.acctNo = acct;
        in.date = QDate(2026, 3, 10);
        in.payee = payee;
        in.paymentText = QString::number(amount, 'f', 2);
        in.depositText = QStringLiteral("0");
        checkbook::gNewChkSplitArray(in.splits);
        const qint32 cat =
            other->scalar(QStringLiteral("SELECT cat_ptr FROM ChkCategories WHERE cat_desc = ?"), {category}).toInt();
        const qint32 sub =
            other->scalar(QStringLiteral("SELECT sub_ptr FROM ChkSubCategories WHERE sub_desc = ?"), {subcategory})
                .toInt();
        checkbook::setSplitRow(in.splits, 1, cat, sub, Money::fromDouble(amount));
        checkbook::SaveTrans(*other, in, true);
    }

    // This workstation's payroll summary of its account for March, from
    // the reports window opened before `change` ran at the other
    // workstation: the text of the report the click on Create Report shows.
    QString payrollSummaryAfter(const std::function<void()> &change)
    {
        frmChkReports form(*gDataDB, window.get());
        form.setAcctNo(acct);
        form.setAcctName(QStringLiteral("Club Checking"));
        EXPECT_TRUE(form.LoadLists());
        form.show();
        settle();
        clickTab(form, QStringLiteral("Payroll"));
        form.findChild<ui::DateBox *>(QStringLiteral("SSDateTrans_0"))->setDate(QDate(2026, 3, 1));
        form.findChild<ui::DateBox *>(QStringLiteral("SSDateTrans_1"))->setDate(QDate(2026, 3, 31));
        change();
        const qsizetype before = reportsShown.size();
        clickOn(form, "cmdPrint_0");
        if (reportsShown.size() != before + 1) {
            ADD_FAILURE() << "no payroll report shown";
            return {};
        }
        return pageText(reportsShown.last());
    }

    // What the close-out stores in History for the account 101's open
    // transactions, run from the Invoices window opened before `change`.
    QStringList closeOutDescriptionsAfter(const std::function<void()> &change)
    {
        QStringList stored;
        bool looked = false;
        openAndLook(catalogEntry(QStringLiteral("frmRptInvoices")), [&](QWidget &w) {
            looked = true;
            change();
            clickOn(w, "cmdSelectAll_0");
            clickTab(w, QStringLiteral("Invoice Close-Out"));
            prompts.press(ui::Button::Yes); // "Are you sure you want to close-out accounts ?"
            prompts.press(ui::Button::Ok);  // how many were moved
            clickOn(w, "cmdPrint_2");
        });
        EXPECT_TRUE(looked);
        const db::ResultSet rs = gDataDB->select(
            QStringLiteral("SELECT h.trans_abbr, h.trans_abbrdesc FROM History h JOIN Family f ON f.family_no = "
                           "h.family_no WHERE f.acct_no = 101 ORDER BY h.tran_ptr"));
        for (const QVariantList &row : rs.rows)
            stored << row[0].toString().trimmed() + QLatin1Char('=') + row[1].toString();
        return stored;
    }

    qint32 acct = 0;
    std::unique_ptr<db::Database> other;
};

// One table: each kind of code changed at the other workstation after the
// window opened, against each use of the code lists that is not a list
// being filled, where that use takes that kind of code.
TEST_F(CodeListUses, WhatAnOpenWindowUsesNextFollowsTheClub)
{
    const struct
    {
        const char *kind;
        const char *use;
        std::function<void()> run;
    } rows[] = {
        {"checkbook category", "payroll report",
         [&] {
             otherWritesCheck(QStringLiteral("Regular Employee"), QStringLiteral("Payroll"),
                              QStringLiteral("Dross Salary"), 500);
             const QString text = payrollSummaryAfter([&] {
                 other->execute(QStringLiteral("INSERT INTO ChkCategories (cat_desc, income_expense) VALUES "
                                               "('Payroll Bonus', 'X')"));
                 otherWritesCheck(QStringLiteral("Bonus Only Employee"), QStringLiteral("Payroll Bonus"),
                                  QStringLiteral("Dross Salary"), 70);
                 otherWritesCheck(QStringLiteral("Bonus Only Employee"), QStringLiteral("Payroll Bonus"),
                                  QStringLiteral("Dross Salary"), 30);
             });
             // The bonus checks under their gross pay line, in a column of
             // their payee, and in the total.
             for (const char *expected : {"Bonus Only", "100.00", "600.00"})
                 EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " not in\n" << text.toStdString();
         }},
        {"checkbook subcategory", "payroll report",
         [&] {
             const QString text = payrollSummaryAfter([&] {
                 other->execute(QStringLiteral("UPDATE ChkSubCategories SET sub_desc = 'Gross Wages' WHERE sub_desc "
                                               "= 'Dross Salary'"));
             });
             EXPECT_TRUE(text.contains(QLatin1String("Gross Wages"))) << text.toStdString();
             EXPECT_FALSE(text.contains(QLatin1String("Dross Salary"))) << text.toStdString();
         }},
        {"checkbook account", "payroll report",
         [&] {
             const QString text = payrollSummaryAfter([&] {
                 other->execute(QStringLiteral("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Payroll "
                                               "Clearing', 'L')"));
                 const qint32 clearing =
                     other
                         ->scalar(QStringLiteral("SELECT acct_no FROM ChkAccount WHERE acct_name = 'Payroll Clearing'"))
                         .toInt();
                 checkbook::TransInput in;
                 in.acctNo = acct;
                 in.date = QDate(2026, 3, 12);
                 in.payee = QStringLiteral("Regular Employee");
                 in.paymentText = QStringLiteral("40.00");
                 in.depositText = QStringLiteral("0");
                 checkbook::gNewChkSplitArray(in.splits);
                 checkbook::setSplitRow(in.splits, 1, -clearing, 0, Money::fromCents(4000));
                 checkbook::SaveTrans(*other, in, true);
             });
             EXPECT_TRUE(text.contains(QLatin1String("Payroll Clearing"))) << text.toStdString();
             EXPECT_TRUE(text.contains(QLatin1String("40.00"))) << text.toStdString();
         }},
        {"invoice category", "close-out's History description",
         [&] {
             const QStringList stored = closeOutDescriptionsAfter([&] {
                 other->execute(
                     QStringLiteral("UPDATE InvoiceCodes SET invoice_desc = 'Member Dues' WHERE row_no = 1"));
             });
             EXPECT_EQ(stored, QStringList{QStringLiteral("D=Member Dues")});
         }},
        {"invoice category code", "close-out's History description",
         [&] {
             other->execute(QStringLiteral(
                 "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, credit_amount, "
                 "trans_description, entered_date) SELECT family_no, 'D', '2024-10-01 00:00:00', 5000, 0, "
                 "'October dues', '2024-10-01 00:00:00' FROM Family WHERE acct_no = 101"));
             const QStringList stored = closeOutDescriptionsAfter([&] {
                 other->execute(QStringLiteral(
                     "UPDATE InvoiceCodes SET invoice_abbr = 'M', invoice_desc = 'Membership' WHERE row_no = 1"));
                 other->execute(QStringLiteral("UPDATE \"Transaction\" SET trans_abbr = 'M' WHERE trans_abbr = 'D'"));
             });
             // The row closed out before keeps what it was stored with.
             EXPECT_EQ(stored, (QStringList{QStringLiteral("D=Member Dues"), QStringLiteral("M=Membership")}));
         }},
        {"group", "Standard Fees grid",
         [&] {
             openAndLook(catalogEntry(QStringLiteral("frmZudurArorera")), [&](QWidget &w) {
                 other->execute(
                     QStringLiteral("INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PR', 'Public Relations', 0)"));
                 other->execute(
                     QStringLiteral("UPDATE GroupCodes SET DESC = 'Gold Squad' WHERE ABBR = 'G' AND TYPE = 0"));
                 clickTab(w, QStringLiteral("Standard Fees"));
                 const QStringList grid = gridRows(w, "TDBGridStdFees");
                 EXPECT_TRUE(anyContains(grid, QStringLiteral("PR Public Relations"))) << grid.join('\n').toStdString();
                 EXPECT_TRUE(anyContains(grid, QStringLiteral("G Gold Squad"))) << grid.join('\n').toStdString();
                 EXPECT_FALSE(anyContains(grid, QStringLiteral("G Gold|"))) << grid.join('\n').toStdString();
             });
         }},
        {"subgroup", "Standard Fees grid",
         [&] {
             openAndLook(catalogEntry(QStringLiteral("frmZudurArorera")), [&](QWidget &w) {
                 clickTab(w, QStringLiteral("Standard Fees"));
                 other->execute(
                     QStringLiteral("INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('MST', 'Masters', 1)"));
                 clickOn(w, "chkShowSubgroups");
                 const QStringList grid = gridRows(w, "TDBGridStdFees");
                 EXPECT_TRUE(anyContains(grid, QStringLiteral("MST Masters"))) << grid.join('\n').toStdString();
             });
         }},
        {"invoice category", "Add Transaction's balance panel",
         [&] {
             openAndLook(catalogEntry(QStringLiteral("frmFamily.transactions")), [&](QWidget &w) {
                 other->execute(QStringLiteral("UPDATE InvoiceCodes SET invoice_desc = 'Club Dues' WHERE row_no = 1"));
                 QString panel;
                 bool shown = false;
                 {
                     ui::ScopedModalDriver entry([&](QDialog &d) {
                         shown = true;
                         if (auto *name = d.findChild<QLabel *>(QStringLiteral("lblInvNames_1")))
                             panel = name->text();
                         return int(QDialog::Rejected);
                     });
                     listsRead(w);
                     clickOn(w, "SSCAthTool_0"); // the transactions' Add
                 }
                 EXPECT_TRUE(shown);
                 EXPECT_EQ(panel, QStringLiteral("Club Dues :"));
             });
         }},
        {"invoice category", "browser's balance line",
         [&] {
             openAndLook(catalogEntry(QStringLiteral("frmFamily.transactions")), [&](QWidget &w) {
                 other->execute(QStringLiteral("UPDATE InvoiceCodes SET invoice_reportname1 = 'Season', "
                                               "invoice_reportname2 = 'Dues' WHERE row_no = 1"));
                 listsRead(w);
                 QTableView *accounts = static_cast<frmFamily &>(w).familyGrid().frozenView();
                 accounts->setFocus();
                 settle();
                 press(accounts, Qt::Key_Down);
                 auto *line = w.findChild<QLabel *>(QStringLiteral("lblBalances_1"));
                 ASSERT_NE(line, nullptr);
                 EXPECT_TRUE(line->text().contains(QLatin1String("Season Dues:"))) << line->text().toStdString();
             });
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " / " + row.use);
        row.run();
    }
}

// The window the entry-fee import shows last, over an empty file.
QWidget *openEntryFeePosting(frmMDI &frame)
{
    return new EntryFeePostingWindow({}, EntryFeeOptions{}, &frame);
}

// The split grid's category cell of its first row, opened for typing.
void editSplitCategory(QWidget &w)
{
    auto *grid = w.findChild<QTableView *>(QStringLiteral("TDBGridDesc"));
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(1, SplitColCategory);
    // The cell opens for typing as it becomes current.
    grid->setCurrentIndex(cell);
    settle();
    if (!w.findChild<QComboBox *>(QStringLiteral("cboSplitCategory")))
        grid->edit(cell);
}

// One table: each kind of code added and then renamed at the other
// workstation while a window that offers it in a drop-down or filter is
// open, the drop-down filled already. Opened by the user, it offers the
// code under the club's name; the choice made before stays. A letter typed
// on the closed box (its search by first letters) finds the code added
// elsewhere, and no longer finds it once it is deleted elsewhere. What the
// user typed into an editable box stays as typed through every refill.
TEST_F(CodeListUses, AFilledDropDownOffersWhatTheClubHoldsWhenOpened)
{
    const struct
    {
        const char *kind;
        const char *window;
        const char *control;
        const char *add;
        const char *rename;
        QString added, renamed;
        char letter = 0;             // the first letter of the code added and renamed
        const char *drop = nullptr;  // the renamed code deleted
        const char *typed = nullptr; // typed into the editable box before the change
        std::function<QWidget *(frmMDI &)> open = {};
        const char *seed = nullptr; // run here before the window opens
        // Makes the drop-down where the window makes it only as asked (a
        // grid cell's editor).
        std::function<void(QWidget &)> reach = {};
    } rows[] = {
        {"group", "frmFamily", "CSCboGroup_0",
         "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PR', 'Public Relations', 0)",
         "UPDATE GroupCodes SET DESC = 'Press' WHERE ABBR = 'PR'", "PR|Public Relations", "PR|Press", 'P',
         "DELETE FROM GroupCodes WHERE ABBR = 'PR'"},
        {"subgroup", "frmFamily", "CSCboGroup_1",
         "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('MST', 'Masters', 1)",
         "UPDATE GroupCodes SET DESC = 'Master Swimmers' WHERE ABBR = 'MST'", "MST|Masters", "MST|Master Swimmers", 'M',
         "DELETE FROM GroupCodes WHERE ABBR = 'MST'"},
        {"facility", "frmFamily", "cboFacility_0",
         "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('ELS', 'Elsinore Pool')",
         "UPDATE PoolCodes SET pool_name = 'Elsinore Lanes' WHERE pool_abbr = 'ELS'", "ELS|Elsinore Pool",
         "ELS|Elsinore Lanes", 'E', "DELETE FROM PoolCodes WHERE pool_abbr = 'ELS'"},
        {"facility", "frmFamily", "cboFacility_1",
         "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('KIN', 'Kingsley Pool')",
         "UPDATE PoolCodes SET pool_name = 'Kingsley Lanes' WHERE pool_abbr = 'KIN'", "KIN|Kingsley Pool",
         "KIN|Kingsley Lanes", 'K', "DELETE FROM PoolCodes WHERE pool_abbr = 'KIN'"},
        {"facility", "frmFamSpeedAdd", "cboFacility_0",
         "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('LAK', 'Lakeside Pool')",
         "UPDATE PoolCodes SET pool_name = 'Lakeside Lanes' WHERE pool_abbr = 'LAK'", "LAK|Lakeside Pool",
         "LAK|Lakeside Lanes", 'L', "DELETE FROM PoolCodes WHERE pool_abbr = 'LAK'"},
        {"invoice category", "frmFamSpeedAdd", "cboInvCode_0",
         "UPDATE InvoiceCodes SET invoice_abbr = 'F', invoice_desc = 'Fundraiser' WHERE row_no = 5",
         "UPDATE InvoiceCodes SET invoice_desc = 'Fund Drive Sales' WHERE row_no = 5", "F|Fundraiser",
         "F|Fund Drive Sales", 'F',
         "UPDATE InvoiceCodes SET invoice_abbr = 'N', invoice_desc = 'Non-Taxable Sales' WHERE row_no = 5"},
        {"checkbook category", "frmChkRegisterAddEdit.add", "cboChkCat_0",
         "INSERT INTO ChkCategories (cat_desc, income_expense) VALUES ('Fundraising', 'I')",
         "UPDATE ChkCategories SET cat_desc = 'Fund Drive' WHERE cat_desc = 'Fundraising'", "Fundraising  (Income)",
         "Fund Drive  (Income)", 'F', "DELETE FROM ChkCategories WHERE cat_desc = 'Fund Drive'"},
        {"checkbook account", "frmChkRegisterAddEdit.add", "cboChkCat_0",
         "INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Club Savings', 'B')",
         "UPDATE ChkAccount SET acct_name = 'Reserve Fund' WHERE acct_name = 'Club Savings'",
         "[Club Savings]  (Transfer)", "[Reserve Fund]  (Transfer)"},
        {"checkbook category", "frmChkDailyDeposit", "cboChkCat_1",
         "INSERT INTO ChkCategories (cat_desc, income_expense) VALUES ('Raffle Sales', 'I')",
         "UPDATE ChkCategories SET cat_desc = 'Raffle Takings' WHERE cat_desc = 'Raffle Sales'", "Raffle Sales",
         "Raffle Takings", 'R', "DELETE FROM ChkCategories WHERE cat_desc = 'Raffle Takings'"},
        {"checkbook subcategory", "frmChkRegisterAddEdit.add", "cboChkCat_1",
         "INSERT INTO ChkSubCategories (sub_desc) VALUES ('Raffle')",
         "UPDATE ChkSubCategories SET sub_desc = 'Raffle Draw' WHERE sub_desc = 'Raffle'", "Raffle", "Raffle Draw", 'R',
         "DELETE FROM ChkSubCategories WHERE sub_desc = 'Raffle Draw'"},
        {"group", "frmExportAthletes.Roster", "CSCboGroup_0",
         "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('DEV', 'Development', 0)",
         "UPDATE GroupCodes SET DESC = 'Juniors' WHERE ABBR = 'DEV'", "DEV - Development", "DEV - Juniors", 'D',
         "DELETE FROM GroupCodes WHERE ABBR = 'DEV'"},
        {"facility", "frmExportAthletes.AccountEmail", "cboFacility_0",
         "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('WES', 'Westside Pool')",
         "UPDATE PoolCodes SET pool_name = 'Westside Lanes' WHERE pool_abbr = 'WES'", "WES - Westside Pool",
         "WES - Westside Lanes", 'W', "DELETE FROM PoolCodes WHERE pool_abbr = 'WES'"},
        {"invoice category code", "frmImpEntryFee", "cboInvCode_0",
         "UPDATE InvoiceCodes SET invoice_abbr = 'F', invoice_desc = 'Fundraiser' WHERE row_no = 5",
         "UPDATE InvoiceCodes SET invoice_abbr = 'G' WHERE row_no = 5", "F", "G", 'F', nullptr, nullptr,
         openEntryFeePosting},
        {"transaction description",
         "frmFamSpeedAdd",
         "cboTranDesc",
         "INSERT INTO Descriptions (desc_name) VALUES ('Fundraiser night')",
         "UPDATE Descriptions SET desc_name = 'Fundraiser evening' WHERE desc_name = 'Fundraiser night'",
         "Fundraiser night",
         "Fundraiser evening",
         0,
         nullptr,
         "Pool party",
         {},
         "INSERT INTO Descriptions (desc_name) VALUES ('Annual dues'), ('Meet fees')"},
        {"transaction description", "frmFamAddEditTran.add", "cboTranDesc",
         "INSERT INTO Descriptions (desc_name) VALUES ('Swim-a-thon')",
         "UPDATE Descriptions SET desc_name = 'Swim-a-thon pledges' WHERE desc_name = 'Swim-a-thon'", "Swim-a-thon",
         "Swim-a-thon pledges", 0, nullptr, "Pool party"},
        {"checkbook category",
         "frmFamTranSplit.checkbook",
         "cboSplitCategory",
         "INSERT INTO ChkCategories (cat_desc, income_expense) VALUES ('Fundraising', 'I')",
         "UPDATE ChkCategories SET cat_desc = 'Fund Drive' WHERE cat_desc = 'Fundraising'",
         "Fundraising  (Income)",
         "Fund Drive  (Income)",
         0,
         nullptr,
         "Pool party",
         {},
         nullptr,
         editSplitCategory},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " in " + row.window + " " + row.control);
        if (row.seed)
            gDataDB->execute(QString::fromLatin1(row.seed));
        bool looked = false;
        const WindowEntry own{QLatin1String(row.window), row.open};
        openAndLook(row.open ? own : catalogEntry(QLatin1String(row.window)), [&](QWidget &w) {
            looked = true;
            if (row.reach)
                row.reach(w);
            auto *box = w.findChild<QComboBox *>(QLatin1String(row.control));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(ui::HasRefillOnOpen(*box));
            // A code the club held as the window opened is chosen first.
            ASSERT_GT(box->count(), 1);
            box->setCurrentIndex(1);
            settle();
            const QString chosen = choiceOf(w, row.control);
            const QString typed = QString::fromLatin1(row.typed);
            // Typed but for its last letter, which is typed after the change.
            if (row.typed) {
                box->lineEdit()->clear();
                QTest::keyClicks(box, typed.chopped(1));
            }
            other->execute(QString::fromLatin1(row.add));
            if (row.typed) {
                press(box, Qt::Key(typed.back().toUpper().unicode()));
                EXPECT_EQ(box->currentText(), typed);
            }
            if (row.letter) {
                // The letter finds the code added, then the choice is put back.
                QTest::keyClick(box, row.letter);
                settle();
                EXPECT_EQ(box->currentText().trimmed(), row.added.section(QLatin1Char('|'), 0, 0))
                    << "the letter does not find the code added";
                for (int r = 0; r < box->count() && choiceOf(w, row.control) != chosen; ++r)
                    box->setCurrentIndex(r);
                settle();
            }
            EXPECT_TRUE(shows(openedList(w, row.control), row.added)) << row.added.toStdString() << " not offered";
            EXPECT_EQ(choiceOf(w, row.control), chosen);
            if (row.typed) {
                EXPECT_EQ(box->currentText(), typed) << "the typed text is not kept";
            }
            other->execute(QString::fromLatin1(row.rename));
            const QStringList offered = openedList(w, row.control);
            EXPECT_TRUE(shows(offered, row.renamed)) << row.renamed.toStdString() << " not offered in\n"
                                                     << offered.join('\n').toStdString();
            EXPECT_FALSE(shows(offered, row.added)) << "the old name is still offered";
            EXPECT_EQ(choiceOf(w, row.control), chosen);
            if (row.typed) {
                EXPECT_EQ(box->currentText(), typed) << "the typed text is not kept";
            }
            if (row.drop) {
                // Deleted elsewhere: the letter finds nothing, the choice stays.
                other->execute(QString::fromLatin1(row.drop));
                QTest::keyClick(box, row.letter);
                settle();
                EXPECT_EQ(choiceOf(w, row.control), chosen) << "the letter finds a code the club no longer holds";
            }
            if (row.open)
                prompts.press(ui::Button::Yes); // "Discontinue the import process ?" as Esc closes it
        });
        EXPECT_TRUE(looked);
    }
}

// A choice renamed elsewhere stays chosen under its new name (a category
// known by its pointer); one the club no longer holds is not kept: the
// filter goes back to its first row, and the window lists by that.
TEST_F(CodeListUses, AChoiceRenamedElsewhereStaysChosenAndOneGoneFallsBackToTheFirstRow)
{
    openAndLook(catalogEntry(QStringLiteral("frmChkRegisterAddEdit.add")), [&](QWidget &w) {
        auto *category = w.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboChkCat_0"));
        ASSERT_NE(category, nullptr);
        for (int r = 0; r < category->listCount(); ++r)
            if (category->column(r, 0) == QLatin1String("Dues  (Income)"))
                category->setListIndex(r);
        const QString pointer = category->column(category->listIndex(), 1);
        ASSERT_EQ(category->currentText(), QLatin1String("Dues  (Income)"));
        other->execute(QStringLiteral("UPDATE ChkCategories SET cat_desc = 'Member Dues' WHERE cat_desc = 'Dues'"));
        openedList(w, "cboChkCat_0");
        EXPECT_EQ(category->currentText(), QLatin1String("Member Dues  (Income)"));
        EXPECT_EQ(category->column(category->listIndex(), 1), pointer);
    });
    openAndLook(catalogEntry(QStringLiteral("frmFamily")), [&](QWidget &w) {
        auto *facility = w.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"));
        ASSERT_NE(facility, nullptr);
        for (int r = 0; r < facility->listCount(); ++r)
            if (facility->column(r, 0).trimmed() == QLatin1String("NP"))
                facility->setListIndex(r);
        settle();
        ASSERT_EQ(facility->value().trimmed(), QLatin1String("NP"));
        int told = 0;
        QObject::connect(facility, &QComboBox::currentIndexChanged, facility, [&] { ++told; });
        other->execute(QStringLiteral("DELETE FROM PoolCodes WHERE pool_abbr = 'NP'"));
        const QStringList offered = openedList(w, "cboFacility_0");
        EXPECT_FALSE(anyContains(offered, QStringLiteral("North Pool")));
        EXPECT_EQ(facility->listIndex(), 0);
        EXPECT_TRUE(facility->value().trimmed().isEmpty());
        EXPECT_EQ(told, 1);
    });
}

} // namespace

} // namespace zt::test
