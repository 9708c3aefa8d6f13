// The financial report form as the treasurer reaches it: from the main
// window's Reports menu and from the account browser's, each report printed
// from a small club (its pages kept as PDF files where ZT_FIN_PDF_DIR says,
// pictures of the tabs where ZT_FIN_SHOT_DIR says), the controls each tab
// and option shows, and the messages instead of an empty report.
#include "accounts/ui/account_browser.h"
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/date_text.h"
#include "core/lookups.h"
#include "invoices/statement/statement_builder.h"
#include "platform/report/report_output.h"
#include "platform/ui/date_box.h"
#include "reports/financial/ui/financial_form.h"
#include "shell/code_lists.h"
#include "support/report_text.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

namespace zt::test {
namespace {

// Works the financial report form through its own controls, then checks the reports it printed,
// the messages it gave and the globals it left. openClub comes first in a test, since the later
// steps need its club and main window. The test then registers a handler for the modal
// frmRptFinancial and triggers a menu action; the handler does the clicking while the form is
// open. Reports collect in reportsShown in the order of printing and messages in prompts, and both
// are examined after the form has closed.
class FinancialForm : public TreasurerTest
{
protected:
    // A new club with three accounts, their athletes and postings of today
    // and of ten days ago, one of them closed out into History.
    void openClub()
    {
        startWithNewClub();
        // ASSERT_ macros return from the function they stand in, so this helper has to be void.
        ASSERT_TRUE(gDataDB);
        db::Database &club = *gDataDB;
        // Postings are dated from today because the form's default range is the last 30 days; ten
        // days ago falls inside it whenever the test runs.
        const QDate today = QDate::currentDate();
        // The new club's one facility, which the form's facility lists start on.
        ASSERT_EQ(club.scalar("SELECT COUNT(*) FROM PoolCodes").toInt(), 1);
        const QString pool = club.scalar("SELECT pool_abbr FROM PoolCodes").toString();
        // Dues go to curbal_1 and escrow to curbal_2, where a negative amount is a credit: -30
        // prints as "30.00 CR". Each account also gets one athlete with its last name.
        const auto account = [&](int acct, const char *last, double dues, double escrow) {
            club.execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, curbal_1, curbal_2, "
                         "primary_homephone, facility_abbr) VALUES (?, ?, 'Pat', ?, ?, '555-0100', ?)",
                         {acct, QString::fromLatin1(last), QVariant::fromValue(Money::fromDouble(dues)),
                          QVariant::fromValue(Money::fromDouble(escrow)), pool});
            // Read before the athlete is inserted, because that insert changes the last row id.
            const qint64 f = club.lastInsertRowId();
            club.execute("INSERT INTO AthleteZT (family_no, last_name, first_name, birth_date, ath_sex, facility_abbr) "
                         "VALUES (?, ?, 'Kim', '2014-06-01 00:00:00', 'F', ?)",
                         {f, QString::fromLatin1(last), pool});
            return f;
        };
        const qint64 a = account(11, "Archer", 60, 0);
        const qint64 b = account(12, "Brook", 0, -30);
        // No balance and no postings, so the returned key is not needed.
        account(13, "Cho", 0, 0);
        // The table name cannot be a bound value, so it is put into the text, in quotes because
        // TRANSACTION is an SQL keyword. Both tables take the same columns.
        const auto post = [&](const char *table, qint64 f, QDate d, double debit, double credit, const char *desc) {
            club.execute(QStringLiteral("INSERT INTO \"%1\" (family_no, posting_date, trans_abbr, trans_description, "
                                        "debit_amount, credit_amount) VALUES (?, ?, ?, ?, ?, ?)")
                             .arg(QLatin1String(table)),
                         {f, d, GetInvoiceAbbr(1), QString::fromLatin1(desc),
                          QVariant::fromValue(Money::fromDouble(debit)),
                          QVariant::fromValue(Money::fromDouble(credit))});
        };
        // Archer's charges, 60 today and 40 ten days ago, make the 100.00 expected in the facility
        // summary.
        post("Transaction", a, today, 60, 0, "Monthly dues");
        post("History", a, today.addDays(-10), 40, 0, "Last month dues");
        post("History", b, today.addDays(-10), 0, 40, "Payment received");
    }
    static QTabWidget *tabs(QWidget &form) { return child<QTabWidget>(form, "vsIndexTab"); }
    // isVisibleTo also looks at the parents up to the form, so a control on a tab page that is not
    // in front counts as not shown. Select the tab before asking.
    static bool shown(QWidget &form, const char *name) { return child<QWidget>(form, name)->isVisibleTo(&form); }
    // False too when a parent frame is disabled, not only the control itself.
    static bool enabled(QWidget &form, const char *name) { return child<QWidget>(form, name)->isEnabled(); }
    void keepShot(QWidget &w, const QString &name)
    {
        // Without the variable no picture is taken and the test runs the same; the results of the
        // saves are not checked either.
        if (!qEnvironmentVariableIsSet("ZT_FIN_SHOT_DIR"))
            return;
        // Lets pending layout and paint events run, so that the picture shows the tab or option
        // just chosen.
        QApplication::processEvents();
        w.grab().save(qEnvironmentVariable("ZT_FIN_SHOT_DIR") + '/' + name);
        // On a real display the whole screen too, window frame and all, once drawn.
        if (QScreen *screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() == "xcb") {
            // Keeps the event loop running while the window system draws the frame; grabWindow(0)
            // then takes the whole screen and not just this widget.
            QTest::qWait(300);
            screen->grabWindow(0).save(qEnvironmentVariable("ZT_FIN_SHOT_DIR") + "/screen_" + name);
        }
    }
    void keepPdf(const report::RenderedReport &r, const QString &name)
    {
        // Without the variable the files go to the fixture's scratch directory, so the writing is
        // tested either way.
        const QString dir =
            qEnvironmentVariableIsSet("ZT_FIN_PDF_DIR") ? qEnvironmentVariable("ZT_FIN_PDF_DIR") : scratch.path();
        const QString path = dir + '/' + name;
        ASSERT_TRUE(report::writePdf(r, path)) << path.toStdString();
        // A size check only, to catch a file with next to nothing in it; the text of the pages is
        // checked by the tests.
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }
    TempDir scratch;
};

TEST_F(FinancialForm, EveryReportPrintsFromTheMainWindowsReportsMenu)
{
    openClub();
    // Registered before the menu is triggered, because the form is modal and the trigger returns
    // only after it closes. The order of the cmdPrint_0 clicks fixes the indexes into reportsShown
    // used below.
    modals.on(QStringLiteral("frmRptFinancial"), [this](QWidget &form) {
        // The defaults of the first activation.
        EXPECT_EQ(child<ui::DateBox>(form, "SSDateTrans_1")->date(), QDate::currentDate());
        EXPECT_EQ(child<ui::DateBox>(form, "SSDateTrans_0")->date(), QDate::currentDate().addDays(-30));
        // The category buttons take their texts from the club's invoice codes, button 1 from code
        // 1.
        EXPECT_EQ(child<QRadioButton>(form, "optInvCat_1")->text(), GetInvoiceDesc(GetInvoiceAbbr(1)));
        for (int tab = 0; tab < 4; ++tab) {
            tabs(form)->setCurrentIndex(tab);
            keepShot(form, QStringLiteral("financial_tab%1.png").arg(tab));
        }
        // The picture loop ended on the last tab, so the tab is chosen again before printing.
        tabs(form)->setCurrentIndex(frmRptFinancial::BalancesTab);
        click(form, "cmdPrint_0"); // account balances
        click(form, "optAcctBal_2");
        keepShot(form, QStringLiteral("financial_athlete_balances.png"));
        click(form, "cmdPrint_0"); // athlete balances
        tabs(form)->setCurrentIndex(frmRptFinancial::TransactionsTab);
        click(form, "optTranSort_3");
        click(form, "cmdPrint_0"); // transaction list by category
        tabs(form)->setCurrentIndex(frmRptFinancial::SummariesTab);
        click(form, "cmdPrint_0"); // current balances by facility
        click(form, "optFinSummary_1");
        click(form, "cmdPrint_0"); // charges and credits by facility
        tabs(form)->setCurrentIndex(frmRptFinancial::PostingListsTab);
        click(form, "cmdPrint_0"); // standard posting roster
        click(form, "optRoster_1");
        click(form, "cmdPrint_0"); // age-group posting roster
        // Prints nothing: the seven reports come from the seven cmdPrint_0 clicks. This click
        // leaves the form.
        click(form, "cmdPrint_1");
    });
    trigger("mnuReport_1");
    // Zero means the handler was used, so the form did open.
    EXPECT_EQ(modals.pending(), 0);
    // Fatal on a mismatch, since the lines below index up to 6.
    ASSERT_EQ(reportsShown.size(), 7);
    // In the order of the print clicks in the handler.
    const char *names[7] = {"account_balances.pdf",  "athlete_balances.pdf", "transactions_by_category.pdf",
                            "facility_balances.pdf", "facility_charges.pdf", "posting_roster.pdf",
                            "posting_by_age.pdf"};
    for (int i = 0; i < 7; ++i)
        keepPdf(reportsShown[i], QString::fromLatin1(names[i]));
    const QString balances = pageText(reportsShown[0]);
    EXPECT_TRUE(balances.contains("Account Balances as of " + FormatShortDate(QDate::currentDate())));
    EXPECT_TRUE(balances.contains(GetFacilityName(gDataDB->scalar("SELECT pool_abbr FROM PoolCodes").toString())));
    EXPECT_TRUE(balances.contains("Archer")) << balances.toStdString();
    // Brook's escrow of -30.
    EXPECT_TRUE(balances.contains("30.00 CR"));
    EXPECT_TRUE(pageText(reportsShown[1]).contains("Athlete Balances - ")) << pageText(reportsShown[1]).toStdString();
    const QString list = pageText(reportsShown[2]);
    // One posting is in Transaction and the other in History, so the list has to read both tables.
    EXPECT_TRUE(list.contains("Monthly dues"));
    EXPECT_TRUE(list.contains("Payment received"));
    EXPECT_TRUE(pageText(reportsShown[3]).contains("Current Balances"));
    EXPECT_TRUE(pageText(reportsShown[4]).contains("Charges And Credits"));
    EXPECT_TRUE(pageText(reportsShown[4]).contains("100.00")) << pageText(reportsShown[4]).toStdString();
    EXPECT_TRUE(pageText(reportsShown[5]).contains("Posting List - "));
    EXPECT_TRUE(pageText(reportsShown[6]).contains("Brook, Kim"));
    // The age-group roster must leave this global at today for whatever counts ages next.
    EXPECT_EQ(gAsOfDate, QDate::currentDate());
}

TEST_F(FinancialForm, TheBrowsersReportsMenuOpensItAndEachTabShowsItsFilters)
{
    openClub();
    trigger("mnuFamily");
    // The browser exists only once mnuFamily has been triggered.
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    modals.on(QStringLiteral("frmRptFinancial"), [this](QWidget &form) {
        // Account balances: the account filters; athlete balances: the athlete ones.
        EXPECT_TRUE(shown(form, "fraAth_0"));
        EXPECT_FALSE(shown(form, "fraAth_5"));
        // clang-format off
        struct Row { const char *option; bool last, aging, zero, perPage, over, custom; };
        // Expected states for account, escrow and athlete balances. The flag over covers both the
        // check box and its amount, custom the check box and its date. Clicking the options in
        // turn also tests switching back: over goes on, off and on again.
        const Row rows[] = {
            {"optAcctBal_0", true,  true,  true,  false, true,  true},
            {"optAcctBal_1", true,  true,  false, false, false, true},
            {"optAcctBal_2", false, false, false, true,  true,  false},
        };
        // clang-format on
        for (const Row &r : rows) {
            SCOPED_TRACE(r.option);
            click(form, r.option);
            EXPECT_TRUE(enabled(form, "chkAcctBal_0"));
            EXPECT_EQ(enabled(form, "chkAcctBal_1"), r.last);
            EXPECT_EQ(enabled(form, "chkAcctBal_5"), r.aging);
            EXPECT_EQ(enabled(form, "chkAcctBal_2"), r.zero);
            EXPECT_EQ(enabled(form, "chkAcctBal_3"), r.perPage);
            EXPECT_EQ(enabled(form, "chkAcctBal_4"), r.over);
            EXPECT_EQ(enabled(form, "txtInvoiceBal"), r.over);
            EXPECT_EQ(enabled(form, "chkAcctBal_6"), r.custom);
            EXPECT_EQ(enabled(form, "SSDateTrans_4"), r.custom);
        }
        // Option 2, the athlete balances, is still chosen from the last row of the loop.
        EXPECT_TRUE(shown(form, "fraAth_5"));
        EXPECT_FALSE(shown(form, "fraAth_0"));
        click(form, "optAcctBal_0");
        EXPECT_TRUE(shown(form, "fraAth_0"));
        tabs(form)->setCurrentIndex(frmRptFinancial::TransactionsTab);
        EXPECT_TRUE(shown(form, "fraTrans_4"));
        EXPECT_TRUE(shown(form, "fraAth_0"));
        tabs(form)->setCurrentIndex(frmRptFinancial::SummariesTab);
        EXPECT_FALSE(shown(form, "fraTrans_3"));
        EXPECT_FALSE(shown(form, "fraAth_0"));
        // fraTrans_3 belongs to charges and credits; the current balances chosen before it leave
        // the frame hidden.
        click(form, "optFinSummary_1");
        EXPECT_TRUE(shown(form, "fraTrans_3"));
        tabs(form)->setCurrentIndex(frmRptFinancial::PostingListsTab);
        EXPECT_TRUE(shown(form, "fraAth_1"));
        EXPECT_FALSE(shown(form, "fraTrans_4"));

        // The threshold box reads as money when left.
        auto *threshold = child<QLineEdit>(form, "txtInvoiceBal");
        for (const auto &[typed, shownText] : {std::pair{"", "0.00"}, {"-5", "-5.00"}, {"12.5", "12.50"}}) {
            threshold->setText(QString::fromLatin1(typed));
            // setText does not emit editingFinished, so the signal that leaving the box would give
            // is sent by hand.
            emit threshold->editingFinished();
            EXPECT_EQ(threshold->text(), QString::fromLatin1(shownText));
        }

        // Messages instead of empty reports.
        tabs(form)->setCurrentIndex(frmRptFinancial::BalancesTab);
        click(form, "optAcctBal_0");
        child<QCheckBox>(form, "chkAcctBal_4")->setChecked(true);
        // The largest balance in the club is 60.00, so no account reaches this amount.
        threshold->setText("1000.00");
        // The answer is queued before the click, because the message box opens inside the click
        // and waits for a button.
        prompts.press(ui::Button::Ok); // "None of the accounts selected meet the invoice restrictions."
        click(form, "cmdPrint_0");
        tabs(form)->setCurrentIndex(frmRptFinancial::TransactionsTab);
        child<ui::DateBox>(form, "SSDateTrans_0")->setDate(QDate(2020, 2, 2));
        child<ui::DateBox>(form, "SSDateTrans_1")->setDate(QDate(2020, 2, 1));
        prompts.press(ui::Button::Ok); // the end-date message
        click(form, "cmdPrint_0");
        // Now a valid range of one day, but years before the postings, so it gives the other
        // message.
        child<ui::DateBox>(form, "SSDateTrans_1")->setDate(QDate(2020, 2, 2));
        prompts.press(ui::Button::Ok); // nothing in range
        click(form, "cmdPrint_0");
        // No athlete in the age range: the message, and ages count on today again.
        tabs(form)->setCurrentIndex(frmRptFinancial::PostingListsTab);
        // The athletes, born on 1 June 2014, are 5 on this date, far below the lower limit of 90.
        child<ui::DateBox>(form, "SSDAgeUpDate")->setDate(QDate(2020, 1, 1));
        child<QLineEdit>(form, "txtAge_0")->setText("90");
        prompts.press(ui::Button::Ok); // "No Athletes meet the Filter criteria"
        click(form, "cmdPrint_0");
        // Checked after a run that ended in a message: the date is put back on that path too, not
        // only after printing.
        EXPECT_EQ(gAsOfDate, QDate::currentDate());
        // Escrows as of an earlier day: the credit held before it was paid out.
        tabs(form)->setCurrentIndex(frmRptFinancial::BalancesTab);
        // The restriction box and its 1000.00 are still set from above, but this option disables
        // them, and Brook's 40.00 prints all the same.
        click(form, "optAcctBal_1");
        child<QCheckBox>(form, "chkAcctBal_6")->setChecked(true);
        // Yesterday leaves out today's charge and keeps the postings of ten days ago.
        child<ui::DateBox>(form, "SSDateTrans_4")->setDate(QDate::currentDate().addDays(-1));
        click(form, "cmdPrint_0");
        click(form, "cmdPrint_1");
    });
    // Both windows have an action of this name; searching under the browser finds the one in its
    // own menu.
    auto *action = browser->findChild<QAction *>(QStringLiteral("mnuReport_1"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(modals.pending(), 0);
    // Gathers the texts so that each message can be looked for whatever its position.
    const QStringList texts = [&] {
        QStringList t;
        for (const ui::ShownPrompt &p : prompts.shown())
            t << p.text;
        return t;
    }();
    EXPECT_TRUE(texts.contains("None of the accounts selected meet the invoice restrictions."))
        << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("The Date Range has the end date earlier than the start date."));
    EXPECT_TRUE(texts.contains("No Athletes meet the Filter criteria"));
    EXPECT_TRUE(
        texts.contains("None of the accounts have transactions within the date range and filter criteria selected."));
    // Of the five print clicks four end in a message, and only the escrow report gets through.
    ASSERT_EQ(reportsShown.size(), 1);
    keepPdf(reportsShown[0], "escrow_as_of.pdf");
    const QString escrow = pageText(reportsShown[0]);
    EXPECT_TRUE(escrow.contains("Escrow Balances as of " + FormatShortDate(QDate::currentDate().addDays(-1))));
    // 40.00 is the payment posted ten days ago, not the 30.00 stored in curbal_2: a balance as of
    // a day follows the postings.
    EXPECT_TRUE(escrow.contains("40.00 CR")) << escrow.toStdString();
    // The mode must be off again after printing, since it is a global that outlives the form.
    EXPECT_FALSE(gBalAsOfMode);
}

} // namespace
} // namespace zt::test
