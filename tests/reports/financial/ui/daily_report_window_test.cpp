// The daily report as the treasurer reaches it: the account browser's Daily
// Report command opens the dialog on the day of the last entry, a range that
// ends before it starts is refused, and the report prints in landscape with
// the day's postings, kept as a PDF file where ZT_REPORT_PDF_DIR says.
#include "app/treasurer_fixture.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "platform/ui/date_box.h"

#include "accounts/ui/account_browser.h"
#include "core/date_text.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/grid/keyed_query_model.h"
#include "platform/report/report_output.h"
#include "platform/ui/multi_column_combo.h"
#include "support/report_text.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPageLayout>

namespace zt::test {
namespace {

class DailyReportWindow : public TreasurerTest
{
protected:
    // Two accounts with a charge and a payment entered on 5 March 2026 and
    // one posting entered the day before.
    void clubWithPostings()
    {
        startWithNewClub();
        ASSERT_TRUE(gDataDB);
        db::Database &club = *gDataDB;
        const QString dues = gInvCodeArray.value(1).invoice_abbr;
        // The new club's one facility, which the browser and the dialog choose already.
        ASSERT_EQ(gPoolArray.size(), 2);
        const QString facility = gPoolArray[0].pool_abbr;
        ASSERT_FALSE(dues.trimmed().isEmpty());
        auto account = [&](const char *acct, const char *last, const char *first, double balance) {
            club.execute(
                "INSERT INTO family (acct_no, primary_lastname, primary_firstname1, curbal_1, start_date, "
                "facility_abbr) VALUES (?,?,?,?,?,?)",
                {acct, last, first, QVariant::fromValue(Money::fromDouble(balance)), QDate(2026, 3, 5), facility});
            return qint32(club.lastInsertRowId());
        };
        auto posting = [&](qint32 family, QDate posted, QDate entered, const char *text, double debit, double credit) {
            club.execute("INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, trans_description, "
                         "debit_amount, credit_amount, entered_date) VALUES (?,?,?,?,?,?,?)",
                         {family, posted, dues, text, QVariant::fromValue(Money::fromDouble(debit)),
                          QVariant::fromValue(Money::fromDouble(credit)), entered});
        };
        const qint32 brandt = account("101", "Brandt", "Karl", 75);
        const qint32 ortiz = account("102", "Ortiz", "Lena", -20);
        posting(brandt, QDate(2026, 3, 1), QDate(2026, 3, 5), "Spring dues", 120, 0);
        posting(brandt, QDate(2026, 3, 5), QDate(2026, 3, 5), "Payment, thank you", 0, 45);
        posting(ortiz, QDate(2026, 3, 2), QDate(2026, 3, 4), "Entered the day before", 99, 0);
        // An edit of Ortiz's posting and an athlete of Brandt's, both of 5 March.
        for (const char *oldNew : {"Old", "New"})
            club.execute("INSERT INTO TranEdit (family_no, old_new, posting_date, trans_abbr, trans_description, "
                         "debit_amount, credit_amount, edit_date) VALUES (?,?,?,?,?,?,0,?)",
                         {ortiz, oldNew, QDate(2026, 3, 2), dues, "Corrected amount",
                          QVariant::fromValue(Money::fromDouble(oldNew[0] == 'O' ? 99 : 89)),
                          QDateTime(QDate(2026, 3, 5), QTime(10, 15))});
        club.execute("INSERT INTO athletezt (family_no, last_name, first_name, facility_abbr, birth_date, begin_date) "
                     "VALUES (?,?,?,?,?,?)",
                     {brandt, "Brandt", "Mia", facility, QDate(2012, 4, 2), QDate(2026, 3, 5)});
        trigger("mnuFamily");
        browser = window->findChild<frmFamily *>();
        ASSERT_NE(browser, nullptr);
        ASSERT_EQ(browser->familyModel().rowCount(), 2);
    }
    void keepPdf(const report::RenderedReport &r, const char *name)
    {
        const QString dir =
            qEnvironmentVariableIsSet("ZT_REPORT_PDF_DIR") ? qEnvironmentVariable("ZT_REPORT_PDF_DIR") : scratch.path();
        const QString path = dir + '/' + QString::fromLatin1(name);
        ASSERT_TRUE(report::writePdf(r, path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 1000);
    }

    frmFamily *browser = nullptr;
    TempDir scratch;
};

TEST_F(DailyReportWindow, TheBrowsersDailyCommandPrintsTheDaysPostings)
{
    clubWithPostings();
    modals.on(QStringLiteral("frmRptDailyReport"), [this](QWidget &d) {
        auto *from = child<ui::DateBox>(d, "SSDateTrans_0");
        auto *to = child<ui::DateBox>(d, "SSDateTrans_1");
        // Both dates start on the day of the last entry.
        EXPECT_EQ(from->date(), QDate(2026, 3, 5));
        EXPECT_EQ(to->date(), QDate(2026, 3, 5));
        EXPECT_EQ(child<ui::MultiColumnCombo>(d, "cboFacility_0")->listIndex(), 1);
        // An end before the start is refused and nothing prints.
        to->setDate(QDate(2026, 3, 4));
        prompts.press(ui::Button::Ok);
        click(d, "cmdPrint_0");
        EXPECT_EQ(reportsShown.size(), 0);
        to->setDate(QDate(2026, 3, 5));
        for (const char *box : {"chkDaily_0", "chkDaily_1", "chkDaily_2"})
            child<QCheckBox>(d, box)->setChecked(true);
        click(d, "cmdPrint_0");
        // The dialog stays open for another report.
        EXPECT_TRUE(d.isVisible());
        click(d, "cmdPrint_1");
    });
    browser->findChild<QAction *>(QStringLiteral("mnuDailyReport"))->trigger();
    ASSERT_EQ(reportsShown.size(), 1);
    const report::RenderedReport &r = reportsShown[0];
    ASSERT_FALSE(r.pages.isEmpty());
    EXPECT_EQ(r.pageLayout.orientation(), QPageLayout::Landscape);
    const QString text = pageText(r);
    const QString range = FormatShortDate(QDate(2026, 3, 5));
    for (const QString &expected :
         {"Daily Report - " + range + " to " + range, QStringLiteral("Spring dues"),
          QStringLiteral("Payment, thank you"), QStringLiteral("Brandt, Karl"), QStringLiteral("120.00"),
          QStringLiteral("45.00"), QStringLiteral("New Accounts"), QStringLiteral("Ortiz, Lena"),
          QStringLiteral("Modified Transactions"), QStringLiteral("89.00"), QStringLiteral("New Athletes"),
          QStringLiteral("Brandt, Mia")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Entered the day before")) << text.toStdString();
    keepPdf(r, "daily_report.pdf");
}

} // namespace
} // namespace zt::test
