// The Invoices window driven from the account browser of the wired program on
// a fixture club: printed statements (one page per account, addresses, lines,
// totals) and a close-out, with what lands in the club database.
#include "accounts/account_browser.h"
#include "app/treasurer_fixture.h"
#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/report/report_output.h"
#include "shell/menu_commands.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTableView>
#include <QTest>

using namespace zt;
using namespace zt::test;

namespace {

class InvoiceWindow : public TreasurerTest
{
protected:
    void addFixtureClub()
    {
        db::Database &club = *gDataDB;
        // A new club's first invoice category is D, Dues.
        ASSERT_EQ(GetInvoiceAbbr(1), "D");
        const auto account = [&](int acct, const char *last, const char *first, const char *street, double bal) {
            club.execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, primary_address1, "
                         "primary_city, primary_state, primary_zip, curbal_1) VALUES (?, ?, ?, ?, 'Springfield', "
                         "'IL', '62701', ?)",
                         {acct, QString::fromLatin1(last), QString::fromLatin1(first), QString::fromLatin1(street),
                          QVariant::fromValue(Money::fromDouble(bal))});
            return qint32(club.lastInsertRowId());
        };
        lee = account(57, "Lee", "Ann", "12 Elm Street", 75);
        ash = account(7, "Ash", "Zed", "4 Oak Road", 20);
        const auto post = [&](qint32 f, QDate d, const char *desc, double debit, double credit) {
            club.execute("INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, trans_description, "
                         "debit_amount, credit_amount) VALUES (?, ?, 'D', ?, ?, ?)",
                         {f, d, QString::fromLatin1(desc),
                          debit ? QVariant::fromValue(Money::fromDouble(debit)) : QVariant(),
                          credit ? QVariant::fromValue(Money::fromDouble(credit)) : QVariant()});
        };
        post(lee, QDate(2024, 9, 1), "September dues", 100, 0);
        post(lee, QDate(2024, 9, 10), "Payment, thank you", 0, 25);
        post(ash, QDate(2024, 9, 1), "September dues", 20, 0);
    }

    void openInvoices(const std::function<void(QWidget &)> &step)
    {
        trigger("mnuFamily");
        auto *browser = window->findChild<frmFamily *>();
        ASSERT_NE(browser, nullptr);
        auto *command = browser->findChild<QAction *>(QStringLiteral("mnuInvoices"));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        bool opened = false;
        modals.on(QStringLiteral("frmRptInvoices"), [&](QWidget &w) {
            opened = true;
            step(w);
            click(w, QStringLiteral("cmdExit"));
        });
        command->trigger();
        EXPECT_TRUE(opened);
    }

    static void tickAll(QWidget &w)
    {
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            grid->model()->setData(grid->model()->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    }

    qint32 lee = 0;
    qint32 ash = 0;
};

QStringList pageTexts(const report::Page &p)
{
    QStringList texts;
    for (const report::PageItem &i : p.items)
        texts << i.text.trimmed();
    return texts;
}

TEST_F(InvoiceWindow, PrintsOneStatementPerTickedAccountAndStampsThem)
{
    startWithNewClub();
    addFixtureClub();
    openInvoices([&](QWidget &w) {
        prompts.press(ui::Button::Ok); // "No Accounts selected."
        click(w, QStringLiteral("cmdPrint_0"));
        tickAll(w);
        // A picture of the whole screen with the window, where ZT_INVOICE_SHOT says.
        if (qEnvironmentVariableIsSet("ZT_INVOICE_SHOT")) {
            QTest::qWait(800);
            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZT_INVOICE_SHOT"));
        }
        click(w, QStringLiteral("cmdPrint_0"));
    });
    QStringList boxes;
    for (const ui::ShownPrompt &p : prompts.shown())
        boxes << p.text;
    EXPECT_TRUE(boxes.contains("No Accounts selected.")) << boxes.join('|').toStdString();
    ASSERT_EQ(reportsShown.size(), 1);
    const report::RenderedReport &r = reportsShown.first();
    ASSERT_EQ(r.pages.size(), 2);
    // Sorted by name: Ash first, then Lee.
    const QStringList ashPage = pageTexts(r.pages[0]);
    const QStringList leePage = pageTexts(r.pages[1]);
    for (const char *t : {"Zed Ash", "4 Oak Road", "Springfield, IL 62701", "September dues", "20.00"})
        EXPECT_TRUE(ashPage.contains(QString::fromLatin1(t))) << t << "\n" << ashPage.join('|').toStdString();
    for (const char *t : {"Ann Lee", "12 Elm Street", "September dues", "Payment, thank you", "100.00", "25.00",
                          "75.00", "Please Pay This Amount"})
        EXPECT_TRUE(leePage.contains(QString::fromLatin1(t))) << t << "\n" << leePage.join('|').toStdString();
    EXPECT_FALSE(leePage.contains("Zed Ash"));
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt(), 2);

    // The pages as a reader sees them, kept where ZT_INVOICE_PDF_DIR says.
    TempDir scratch;
    const QString dir =
        qEnvironmentVariableIsSet("ZT_INVOICE_PDF_DIR") ? qEnvironmentVariable("ZT_INVOICE_PDF_DIR") : scratch.path();
    ASSERT_TRUE(report::writePdf(r, dir + QStringLiteral("/invoices.pdf")));
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/invoices.pdf")).size(), 1000);
}

TEST_F(InvoiceWindow, BrowserPrintsTheCurrentAccountsStatement)
{
    startWithNewClub();
    addFixtureClub();
    CommandContext c;
    c.account = lee;
    runCommand(CommandId::CreateInvoice, c);
    ASSERT_EQ(reportsShown.size(), 1);
    ASSERT_EQ(reportsShown.first().pages.size(), 1);
    const QStringList page = pageTexts(reportsShown.first().pages.first());
    EXPECT_TRUE(page.contains("Ann Lee")) << page.join('|').toStdString();
    EXPECT_FALSE(page.contains("Zed Ash"));
    EXPECT_FALSE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {lee}).isNull());
    EXPECT_TRUE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {ash}).isNull());
}

TEST_F(InvoiceWindow, ClosesOutTheTickedAccounts)
{
    startWithNewClub();
    addFixtureClub();
    openInvoices([&](QWidget &w) {
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        // Tick Lee only (the list is sorted by name: Ash, Lee).
        grid->model()->setData(grid->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        prompts.press(ui::Button::No);
        click(w, QStringLiteral("cmdCloseOut"));
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM History").toInt(), 0);
        prompts.press(ui::Button::Yes).press(ui::Button::Ok);
        click(w, QStringLiteral("cmdCloseOut"));
    });
    EXPECT_EQ(prompts.shown().last().text, "1 accounts had 2 transactions moved to history.");
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM History WHERE family_no = ?", {lee}).toInt(), 2);
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\"").toInt(), 1);
    EXPECT_EQ(gDataDB->scalar("SELECT prevbal_1 FROM Family WHERE family_no = ?", {lee}).toLongLong(), 750000);
    EXPECT_EQ(gDataDB->scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {lee}).toInt(), 1);
}

} // namespace
