// A treasurer's day through the menus of the real main window: set-up lists,
// an account with two athletes, a charge and a payment, a Speed Add posting,
// a plain report; then an exit and a second start that finds it all again,
// and a report-only user refused the accounts.
#include "core/connections.h"
#include "core/session_state.h"
#include "treasurer_fixture.h"

#include "accounts/ui/account_browser.h"
#include "accounts/ui/athlete_editor.h"
#include "accounts/ui/browser_grids.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/ui/date_box.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/connection.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

namespace zt::test {
namespace {

using ui::Button;

// Takes one club through set-up, accounts, postings and a restart, using the menus and windows as
// a user would and checking the results with SQL. The helpers each do one job in the windows and
// build on one another: the facility NPL must exist before an account can choose it, the account
// before its athletes, and the transactions before the balance is checked. Handlers and prompt
// answers are queued before the click that needs them. The last test starts the same kind of club
// as a report-only user and expects the accounts to stay closed.
class TreasurerDay : public TreasurerTest
{
protected:
    // The first value of the first row. Without a row the result is an invalid QVariant, which
    // reads as 0 or as an empty string, so a missing row and a zero look alike to the caller.
    QVariant cell(const QString &sql, const QVariantList &params = {}) const
    {
        return gDataDB->select(sql, params).rows.value(0).value(0);
    }
    int count(const QString &sql, const QVariantList &params = {}) const { return cell(sql, params).toInt(); }

    // Looked up afresh on each call, as the window belongs to the running program and is gone
    // after an exit. Null when the accounts have not been opened.
    frmFamily *browser() const { return window->findChild<frmFamily *>(); }

    // Setting the text from code does not pass through the keyboard, so the box is told to
    // reformat the amount itself.
    static void amount(QWidget &d, const QString &name, const QString &text)
    {
        if (auto *box = child<ui::MoneyEdit>(d, name)) {
            box->setText(text);
            box->reformat();
        }
    }
    // The text is put in as free text and need not be an entry of the combo's list.
    static void describe(QWidget &d, const QString &text)
    {
        if (auto *combo = child<ui::MultiColumnCombo>(d, QStringLiteral("cboTranDesc")))
            combo->setEditText(text);
    }

    static void pickFacility(QWidget &d, const QString &code)
    {
        auto *facility = child<ui::MultiColumnCombo>(d, QStringLiteral("cboFacility_0"));
        if (!facility)
            return;
        // Compares the value column, which holds the code, and not the text the list shows.
        for (int i = 0; i < facility->listCount(); ++i)
            if (facility->column(i, facility->valueColumn()) == code)
                facility->setListIndex(i);
        // A code missing from the list leaves the choice unchanged, and this check is what reports
        // it.
        EXPECT_EQ(facility->value(), code);
    }

    // Set-up > Facility and Invoice Setup: a facility "NPL" and a new name
    // for invoice category 5.
    void setUpFacilityAndCategory()
    {
        modals.on(QStringLiteral("frmFacilitySetup"), [this](QWidget &w) {
            // The same window serves the facility and the invoice category. Each handler is
            // registered just before its own click, so that the two are not mixed up.
            modals.on(QStringLiteral("frmFacilityAddEdit"), [](QWidget &d) {
                type(d, QStringLiteral("txtDesc_0"), QStringLiteral("NPL"));
                type(d, QStringLiteral("txtDesc_1"), QStringLiteral("North Pool"));
                type(d, QStringLiteral("txtDesc_2"), QStringLiteral("Harbour Swim Club"));
                type(d, QStringLiteral("txtDesc_3"), QStringLiteral("Harbour Swim Club"));
                click(d, QStringLiteral("cmdSave_0"));
            });
            click(w, QStringLiteral("SSCTool_0"));
            auto *categories = child<QTableWidget>(w, QStringLiteral("TDBGridInvoice"));
            // Row index 4 is category 5, row_no 5 in the table.
            categories->setCurrentCell(4, 1);
            modals.on(QStringLiteral("frmFacilityAddEdit"), [](QWidget &d) {
                // Only the description is typed; the code of the category stays as it is.
                type(d, QStringLiteral("txtDesc_1"), QStringLiteral("Lessons"));
                click(d, QStringLiteral("cmdSave_0"));
            });
            click(w, QStringLiteral("SSCInvTool_1"));
            click(w, QStringLiteral("cmdSave_0"));
            click(w, QStringLiteral("cmdSave_1"));
        });
        trigger("mnuFacilitySetup");
    }

    // Set-up > Groups and Subgroups: the group code "SEN" Seniors, then its report.
    void addGroupCodeAndReport()
    {
        trigger("mnuCodes");
        QWidget *codes = nullptr;
        // This window is not modal: the command returns while it is open, so it is found among the
        // visible top-level windows by its object name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmCodes") && w->isVisible())
                codes = w;
        // A failed ASSERT leaves only this helper. The test carries on, and its own checks of the
        // code and the report then fail too.
        ASSERT_NE(codes, nullptr);
        modals.on(QStringLiteral("frmCodMt"), [](QWidget &d) {
            type(d, QStringLiteral("txtCode"), QStringLiteral("SEN"));
            type(d, QStringLiteral("txtDesc"), QStringLiteral("Seniors"));
            click(d, QStringLiteral("SSOCode_0"));
            click(d, QStringLiteral("cmdSave_0"));
        });
        click(*codes, QStringLiteral("SSCTool_0"));
        click(*codes, QStringLiteral("SSCTool_3")); // the report
        click(*codes, QStringLiteral("SSCTool_4"));
    }

    // Accounts: the Brandt account and its athletes Mia and Noah.
    void addAccountAndAthletes()
    {
        trigger("mnuFamily");
        frmFamily *b = browser();
        ASSERT_NE(b, nullptr);
        modals.on(QStringLiteral("frmFamAddEdit"), [](QWidget &d) {
            type(d, QStringLiteral("txtFirstNameMr_0"), QStringLiteral("Karl"));
            type(d, QStringLiteral("txtLastNameMr_0"), QStringLiteral("Brandt"));
            pickFacility(d, QStringLiteral("NPL"));
            click(d, QStringLiteral("cmdSave_0"));
            click(d, QStringLiteral("cmdSave_1"));
        });
        click(*b, QStringLiteral("SSCTool_0"));
        // A new club has no accounts, so the one row must be the account just added, and row 0 can
        // be selected for the athletes.
        ASSERT_EQ(b->familyModel().rowCount(), 1);
        b->selectFamilyRow(0);
        const auto athlete = [](const QString &first, int sex, const QDate &birth) {
            // The inner function copies name, sex and date, because it runs when the window opens,
            // after the call that made it has returned.
            return [=](QWidget &d) {
                type(d, QStringLiteral("txtFirst"), first);
                pickFacility(d, QStringLiteral("NPL"));
                child<ui::DateBox>(d, QStringLiteral("SSDBirth"))->setDate(birth);
                // Setting the date from code moves no focus, so the step that follows leaving the
                // box is called by hand. The cast is unchecked: the function may only be
                // registered for the athlete window.
                static_cast<frmFamAddEditAth &>(d).SSDBirth_LostFocus();
                child<QRadioButton>(d, QStringLiteral("optSex_%1").arg(sex))->setChecked(true);
                click(d, QStringLiteral("cmdSave_0"));
                click(d, QStringLiteral("cmdSave_1"));
            };
        };
        modals.on(QStringLiteral("frmFamAddEditAth"), athlete(QStringLiteral("Mia"), 1, QDate(2012, 4, 2)));
        click(*b, QStringLiteral("SSCAthTool_0"));
        modals.on(QStringLiteral("frmFamAddEditAth"), athlete(QStringLiteral("Noah"), 0, QDate(2014, 9, 30)));
        click(*b, QStringLiteral("SSCAthTool_0"));
    }

    // In the transactions view: a charge of 120.00 and a payment of 45.00.
    void chargeAndPayment()
    {
        frmFamily *b = browser();
        b->selectFamilyRow(0);
        // Switches the lower part of the browser to transactions. The button SSCAthTool_0, which
        // added athletes before, now opens the transaction window.
        b->findChild<QAction *>(QStringLiteral("mnuTransactions"))->trigger();
        modals.on(QStringLiteral("frmFamAddEditTran"), [](QWidget &d) {
            describe(d, QStringLiteral("Spring dues"));
            amount(d, QStringLiteral("txtAmount_0"), QStringLiteral("120"));
            // Saving leaves the window open, so the payment is entered in the same visit, with a
            // new description and in the second amount box.
            click(d, QStringLiteral("cmdSave_0"));
            describe(d, QStringLiteral("Cheque 1001"));
            amount(d, QStringLiteral("txtAmount_1"), QStringLiteral("45"));
            click(d, QStringLiteral("cmdSave_0"));
            click(d, QStringLiteral("cmdSave_1"));
        });
        click(*b, QStringLiteral("SSCAthTool_0"));
    }

    // Speed Add: a meet fee of 12.50 to every account listed.
    void speedAddToAll()
    {
        modals.on(QStringLiteral("frmFamSpeedAdd"), [this](QWidget &d) {
            child<ui::MultiColumnCombo>(d, QStringLiteral("cboFacility_0"))->setListIndex(0); // every facility
            QAbstractItemModel *grid = child<QTableView>(d, QStringLiteral("TDBGridFamily"))->model();
            // Column 2 takes the amount for each account. With the single account of this club
            // that makes one posting of 12.50.
            for (int r = 0; r < grid->rowCount(); ++r)
                grid->setData(grid->index(r, 2), QStringLiteral("12.50"), Qt::EditRole);
            describe(d, QStringLiteral("Meet fee"));
            // Two answers for the posting, a Yes and then an Ok, queued before the click.
            prompts.press(Button::Yes).press(Button::Ok);
            click(d, QStringLiteral("cmdPost_0"));
            click(d, QStringLiteral("SSCTool_6"));
        });
        browser()->findChild<QAction *>(QStringLiteral("mnuSpeedAdd"))->trigger();
    }
};

TEST_F(TreasurerDay, WhatIsEnteredThroughTheMenusLandsInTheDatabaseAndIsThereAfterARestart)
{
    // The path is kept to be compared with the database that the second start opens by itself.
    const QString club = startWithNewClub();
    ASSERT_TRUE(gDBOpen);

    setUpFacilityAndCategory();
    EXPECT_EQ(cell(QStringLiteral("SELECT pool_name FROM PoolCodes WHERE pool_abbr = 'NPL'")).toString(),
              QStringLiteral("North Pool"));

    EXPECT_EQ(cell(QStringLiteral("SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 5")).toString(),
              QStringLiteral("Lessons"));

    addGroupCodeAndReport();
    EXPECT_EQ(cell(QStringLiteral("SELECT \"DESC\" FROM GroupCodes WHERE ABBR = 'SEN'")).toString(),
              QStringLiteral("Seniors"));
    // Stops here if no report was shown, since first() below needs one.
    ASSERT_EQ(reportsShown.size(), 1);
    QStringList reportText;
    for (const auto &page : reportsShown.first().pages)
        reportText << page.texts();
    EXPECT_TRUE(reportText.join('\n').contains(QStringLiteral("Seniors"))) << reportText.join('|').toStdString();

    addAccountAndAthletes();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Family WHERE primary_lastname = 'Brandt'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AthleteZT WHERE last_name = 'Brandt'")), 2);

    chargeAndPayment();
    speedAddToAll();
    // The column holds the raw integer of Money, not cents, so it is read through fromRaw. In
    // cents, 12000 - 4500 + 1250 = 8750, the 87.50 looked for in the balance line below.
    const Money balance = Money::fromRaw(cell(QStringLiteral("SELECT curbal_1 FROM Family")).toLongLong());
    EXPECT_EQ(balance, Money::fromCents(12000 - 4500 + 1250));
    // The charge, the payment and the meet fee from Speed Add.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\"")), 3);
    const QString line = browser()->findChild<QLabel *>(QStringLiteral("lblBalances_1"))->text();
    EXPECT_TRUE(line.contains(QStringLiteral("87.50"))) << line.toStdString();

    exitProgram();
    EXPECT_EQ(gDataDB, nullptr); // the database was closed at exit

    // The second start opens the recent database after the log-in.
    logInAs(0);
    startProgram();
    ASSERT_TRUE(gDBOpen);
    // The test gives the second start no path, so the program must have found the club among its
    // recent databases.
    EXPECT_EQ(gDBPath, club);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zentally - Database:") + club);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PoolCodes WHERE pool_abbr = 'NPL'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AthleteZT")), 2);
    // The same 87.50 as before the exit, now read through a newly opened connection.
    EXPECT_EQ(Money::fromRaw(cell(QStringLiteral("SELECT curbal_1 FROM Family")).toLongLong()), Money::fromCents(8750));
}

// The first start creates the club and the second opens it as a report-only user. The command must
// answer with the refusal and must not create the accounts window.
TEST_F(TreasurerDay, AReportOnlyUserIsRefusedTheAccounts)
{
    startWithNewClub();
    exitProgram();

    logInAs(6, 1);
    startProgram();
    ASSERT_TRUE(gDBOpen);
    // The answer to the refusal message has to be waiting before the command is run.
    prompts.press(Button::Ok);
    trigger("mnuFamily");
    // Guards last() below, which needs at least one message.
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("Access Denied to Report Only Users"));
    EXPECT_EQ(browser(), nullptr);
}

} // namespace
} // namespace zt::test
