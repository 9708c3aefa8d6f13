// The invoice e-mail run from the account browser's Invoices command of the
// wired program, against a mail server of the test's own: the messages that
// land, the "Email Status" report (kept as PDF), the invoice date on the
// accounts whose message went out only, and a server that is down.
#include "accounts/ui/account_browser.h"
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/workstation_options.h"
#include "invoices/ui/email_run_window.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/grid/keyed_query_model.h"
#include "platform/net/mail_server_fixture.h"
#include "platform/report/report_output.h"
#include "platform/text/date_form.h"
#include "platform/ui/wait_strip.h"
#include "settings/invoice_settings.h"
#include "settings/secret_store.h"
#include "support/real_dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>

using namespace zt;
using namespace zt::test;

namespace {

// Sends through the SMTP client with the test's certificate trusted, and can
// keep a picture of the screen while the first message goes out.
class WatchedClient : public net::SmtpClient
{
public:
    using SmtpClient::SmtpClient;
    bool send(const net::MailMessage &m, QString &error) override
    {
        if (pressCancel) {
            // The treasurer presses Cancel while the first message is on its way.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *progress = qobject_cast<frmWait *>(w); progress && progress->isVisible())
                    progress->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        }
        if (!m_shot && qEnvironmentVariableIsSet("ZT_EMAIL_SHOT")) {
            m_shot = true;
            QTest::qWait(600);
            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZT_EMAIL_SHOT"));
        }
        if (dieAfter >= 0 && sentInRun++ >= dieAfter)
            throw std::runtime_error("The program stopped while a message went out.");
        return SmtpClient::send(m, error);
    }

    static inline bool pressCancel = false;
    // The run ends abruptly, as when the program is killed, while the
    // message after this many goes out (-1: never).
    static inline int dieAfter = -1;
    int sentInRun = 0;

private:
    bool m_shot = false;
};

class EmailRunWindow : public TreasurerTest
{
protected:
    void SetUp() override
    {
        TreasurerTest::SetUp();
        setSecretStore(&secrets);
    }
    void TearDown() override
    {
        WatchedClient::pressCancel = false;
        WatchedClient::dieAfter = -1;
        setMailTransportFactory({});
        setSecretStore(nullptr);
        TreasurerTest::TearDown();
    }

    void clubWithMail(const MailServerFixture &server, int port)
    {
        startWithNewClub();
        db::Database &club = *gDataDB;
        club.execute("UPDATE OPTIONS SET invoice_smtpserver = '127.0.0.1', invoice_emailport = '2525', "
                     "invoice_email = 'treasurer@club.example', invoice_emaillogin = 1, "
                     "invoice_emailusername = ?, default_country = 'USA'",
                     {MailServerFixture::user()});
        secrets.write(InvoiceMailSecretKey(gDBPath, QStringLiteral("127.0.0.1"), MailServerFixture::user()),
                      MailServerFixture::password());
        club.execute("INSERT INTO InvoiceEmailMsg (msg_name, msgline_1) "
                     "VALUES ('October statement', 'Dear swimming families,')");
        gInvEmailMsgPtr = qint32(club.lastInsertRowId());
        const auto account = [&](int acct, const char *last, const char *first, const char *email, double bal) {
            // The club's one facility ('B') is the one the Invoices window opens on.
            club.execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, primary_address1, "
                         "primary_city, primary_state, primary_zip, primary_email, curbal_1, facility_abbr) "
                         "VALUES (?, ?, ?, '12 Elm Street', 'Springfield', 'IL', '62701', ?, ?, 'B')",
                         {acct, QString::fromUtf8(last), QString::fromUtf8(first), QString::fromLatin1(email),
                          QVariant::fromValue(Money::fromDouble(bal))});
            return qint32(club.lastInsertRowId());
        };
        lee = account(57, "Lee & Sons", "Ann", "ann@family.example", 75);
        ash = account(7, "Ash", "Zoë", "zoe@family.example", 20);
        kim = account(9, "Kim", "Bo", "", 30);
        // The club's port field holds four digits; the test's server listens
        // on a port the system gave it, put in place of the stored 2525.
        const net::SmtpSettings trusted = server.settings();
        setMailTransportFactory(
            [this, trusted, port](const net::SmtpSettings &s) -> std::unique_ptr<net::MailTransport> {
                settingsSeen = s;
                net::SmtpSettings withTestCa = s;
                withTestCa.port = port;
                withTestCa.caFile = trusted.caFile;
                withTestCa.connectTimeoutSeconds = 3;
                withTestCa.messageTimeoutSeconds = 10;
                return std::make_unique<WatchedClient>(withTestCa);
            });
    }

    // Ticks every account, or what `tick` ticks, and e-mails their invoices.
    void emailFromInvoicesWindow(const std::function<void(QWidget &)> &tick = {})
    {
        trigger("mnuFamily");
        auto *browser = window->findChild<frmFamily *>();
        ASSERT_NE(browser, nullptr);
        auto *command = browser->findChild<QAction *>(QStringLiteral("mnuInvoices"));
        ASSERT_NE(command, nullptr);
        bool opened = false;
        modals.on(QStringLiteral("frmRptInvoices"), [&](QWidget &w) {
            opened = true;
            if (tick)
                tick(w);
            else
                click(w, QStringLiteral("cmdSelectAll_0"));
            if (qEnvironmentVariableIsSet("ZT_INVOICE_SHOT")) {
                QTest::qWait(800);
                QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZT_INVOICE_SHOT"));
            }
            click(w, QStringLiteral("cmdPrint_3"));
            for (QWidget *top : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<frmWait *>(top) && top->isVisible())
                    << "the progress window is gone after the run";
            click(w, QStringLiteral("cmdPrint_1")); // Close
        });
        command->trigger();
        EXPECT_TRUE(opened);
    }

    // "Last Invoice Date" as the account editor shows it, opened by a double
    // click on the account in the account browser.
    QString lastInvoiceDateShown(qint32 familyNo)
    {
        trigger("mnuFamily");
        auto *browser = window->findChild<frmFamily *>();
        EXPECT_NE(browser, nullptr);
        if (!browser)
            return {};
        int row = -1;
        for (int r = 0; r < browser->familyModel().rowCount(); ++r)
            if (browser->familyModel().key(r) == familyNo)
                row = r;
        EXPECT_GE(row, 0) << familyNo;
        QString shown;
        modals.on(QStringLiteral("frmFamAddEdit"), [&](QWidget &d) {
            shown = child<QLabel>(d, QStringLiteral("lblInvoiceDate"))->text();
            static_cast<QDialog &>(d).reject();
        });
        // The name cell of the frozen columns.
        QTableView *view = browser->familyGrid().frozenView();
        const QPoint cell = view->visualRect(view->model()->index(row, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        return shown;
    }

    QStringList reportLines(const report::RenderedReport &r)
    {
        QStringList texts;
        for (const report::Page &p : r.pages)
            for (const report::PageItem &i : p.items)
                texts << i.text;
        return texts;
    }

    MemorySecretStore secrets;
    net::SmtpSettings settingsSeen;
    qint32 lee = 0, ash = 0, kim = 0;
};

} // namespace

TEST_F(EmailRunWindow, InvoicesGoOutAndTheStatusReportTellsWhoGotOne)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    clubWithMail(server, server.settings().port);
    emailFromInvoicesWindow();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    // The window lists the accounts by name: Ash, Kim (no address), Lee.
    EXPECT_TRUE(messages[0].contains("RCPT TO:<zoe@family.example>"));
    EXPECT_EQ(MessageHeader(messages[0], "Subject"), "October statement - Account#: 7");
    EXPECT_TRUE(messages[1].contains("RCPT TO:<ann@family.example>"));
    const QString html = MessageHtml(messages[1]);
    EXPECT_TRUE(html.contains("Dear swimming families,<br>"));
    EXPECT_TRUE(html.contains(">Ann Lee &amp; Sons</TD>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<b>Please Pay This Amount: $75.00</b>"));
    EXPECT_TRUE(server.log().filter("AUTHOK").first().endsWith(" TLS"));
    // What the run took from the club's settings and the keyring.
    EXPECT_EQ(settingsSeen.port, 2525);
    EXPECT_EQ(settingsSeen.security, net::MailSecurity::StartTls);
    EXPECT_EQ(settingsSeen.password, MailServerFixture::password());
    EXPECT_EQ(settingsSeen.senderAddress, "treasurer@club.example");

    ASSERT_EQ(reportsShown.size(), 1);
    const QStringList lines = reportLines(reportsShown.first());
    EXPECT_TRUE(lines.contains("Email Status")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.filter("Successful").size() == 2) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression("^\\s+9 .*No Email")).size() == 1) << lines.join('|').toStdString();
    // Only the accounts whose message went out carry the invoice date.
    EXPECT_FALSE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {lee}).isNull());
    EXPECT_FALSE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {ash}).isNull());
    EXPECT_TRUE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {kim}).isNull());

    TempDir scratch;
    const QString dir =
        qEnvironmentVariableIsSet("ZT_INVOICE_PDF_DIR") ? qEnvironmentVariable("ZT_INVOICE_PDF_DIR") : scratch.path();
    ASSERT_TRUE(report::writePdf(reportsShown.first(), dir + QStringLiteral("/email_status.pdf")));
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/email_status.pdf")).size(), 1000);
}

TEST_F(EmailRunWindow, ServerDownSaysUnableToConnectAndStampsNobody)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    clubWithMail(server, 1);       // nothing listens there
    prompts.press(ui::Button::Ok); // "Unable to connect: ..."
    emailFromInvoicesWindow();
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_TRUE(prompts.shown().last().text.startsWith("Unable to connect:\n\n"))
        << prompts.shown().last().text.toStdString();
    ASSERT_EQ(reportsShown.size(), 1);
    const QStringList lines = reportLines(reportsShown.first());
    // The first account says that nothing was sent, the other one that it was not.
    EXPECT_EQ(lines.filter("None sent").size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter("Not sent").size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt(), 0);
}

// The same with the program's real boxes: the message is the active window
// over the run and takes its click; the run then ends with its report.
TEST_F(EmailRunWindow, UnableToConnectIsOnTopAndTakesItsClick)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    clubWithMail(server, 1);
    modals.stop();
    RealBoxes boxes;
    RealDialogs dialogs;
    dialogs
        .dialog(QStringLiteral("frmRptInvoices"),
                [](QWidget &w) {
                    RealDialogs::click(w, QStringLiteral("cmdSelectAll_0"));
                    RealDialogs::click(w, QStringLiteral("cmdPrint_3"));
                    RealDialogs::click(w, QStringLiteral("cmdPrint_1")); // Close
                })
        .message(QStringLiteral("Unable to connect"), QStringLiteral("OK"));
    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    RealDialogs::runFromEventLoop([&] { browser->findChild<QAction *>(QStringLiteral("mnuInvoices"))->trigger(); });
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(reportsShown.size(), 1);
    EXPECT_EQ(reportLines(reportsShown.first()).filter("None sent").size(), 1);
    EXPECT_EQ(reportLines(reportsShown.first()).filter("Not sent").size(), 1);
    EXPECT_TRUE(RealDialogs::visibleWindows(window.get()).isEmpty())
        << RealDialogs::visibleWindows(window.get()).join(", ").toStdString();
}

TEST_F(EmailRunWindow, NoChosenEmailMessageStopsTheRun)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    clubWithMail(server, server.settings().port);
    gInvEmailMsgPtr = 0;
    prompts.press(ui::Button::Ok);
    emailFromInvoicesWindow();
    EXPECT_EQ(prompts.shown().last().text, "You must select an Invoice Email Message as your Favorite.");
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(reportsShown.isEmpty());
}

TEST_F(EmailRunWindow, CancelInTheProgressWindowStopsTheRun)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    clubWithMail(server, server.settings().port);
    WatchedClient::pressCancel = true;
    emailFromInvoicesWindow();
    EXPECT_TRUE(server.messages().isEmpty());
    ASSERT_EQ(reportsShown.size(), 1);
    const QStringList lines = reportLines(reportsShown.first());
    // The first account says that nothing was sent, the other one that it was not.
    EXPECT_EQ(lines.filter("None sent").size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter("Not sent").size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt(), 0);
}

// A run that ends abruptly while the second message goes out (as when the
// program is killed): the account mailed first shows today as its "Last
// Invoice Date", the others keep theirs. The treasurer leaves it unticked the
// next time, and only the accounts not mailed are mailed again, each under
// a number of its own.
TEST_F(EmailRunWindow, ARunThatDiesPartWayLeavesTheAccountsMailedStamped)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    clubWithMail(server, server.settings().port);
    gDataDB->execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 300");
    gDataDB->execute("UPDATE Family SET primary_email = 'kim@family.example' WHERE family_no = ?", {kim});
    const QString today = QStringLiteral("Last Invoice Date : ") + FormatShortDate(QDate::currentDate());
    WatchedClient::dieAfter = 1;
    // The program error, after the first account's stamp landed: what was
    // saved stays, and the run is not run again (its box asks nothing).
    prompts.press(ui::Button::Ok);
    emailFromInvoicesWindow();
    EXPECT_TRUE(prompts.shown().last().text.contains("The program stopped while a message went out."))
        << prompts.shown().last().text.toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    // The window lists the accounts by name: Ash went out, Kim was on its way.
    EXPECT_TRUE(server.messages()[0].contains("RCPT TO:<zoe@family.example>"));
    EXPECT_EQ(lastInvoiceDateShown(ash), today);
    EXPECT_EQ(lastInvoiceDateShown(kim), "");
    EXPECT_EQ(lastInvoiceDateShown(lee), "");

    WatchedClient::dieAfter = -1;
    emailFromInvoicesWindow([](QWidget &w) {
        // Kim and Lee, the second and third of the list, ticked by a click on their "Select" cells.
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        for (int row : {1, 2})
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, 1)).center());
    });
    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[1].contains("RCPT TO:<kim@family.example>"));
    EXPECT_TRUE(messages[2].contains("RCPT TO:<ann@family.example>"));
    QStringList numbers;
    for (const QByteArray &m : messages)
        numbers << QRegularExpression(QStringLiteral("Invoice #: (\\d+)")).match(MessageHtml(m)).captured(1);
    // 301 went with the message that never got out.
    EXPECT_EQ(numbers, (QStringList{"300", "302", "303"}));
    for (const qint32 account : {ash, kim, lee})
        EXPECT_EQ(lastInvoiceDateShown(account), today) << account;
}

TEST_F(EmailRunWindow, AServerWithoutTlsIsNamedAsTheReasonAndUsedOnceAllowed)
{
    settings::SetServerWithoutTls(QStringLiteral("127.0.0.1"), false);
    MailServerOptions options;
    options.noTls = true;
    MailServerFixture server(options);
    ASSERT_TRUE(server.ok());
    clubWithMail(server, server.settings().port);
    prompts.press(ui::Button::Ok);
    emailFromInvoicesWindow();
    ASSERT_FALSE(prompts.shown().isEmpty());
    const QString box = prompts.shown().last().text;
    EXPECT_TRUE(box.startsWith("Unable to connect:\n\nThe server offers no encrypted connection."))
        << box.toStdString();
    EXPECT_TRUE(box.contains(settings::kAllowWithoutTlsCaption)) << box.toStdString();
    EXPECT_TRUE(server.log().filter("AUTH").isEmpty()) << "no password sent in the clear";
    ASSERT_EQ(reportsShown.size(), 1);
    const QStringList lines = reportLines(reportsShown.first());
    // The first account says that nothing was sent, the other one that it was not.
    EXPECT_EQ(lines.filter("None sent").size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter("Not sent").size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter("the server offers no encrypted connection").size(), 2) << lines.join('|').toStdString();
    EXPECT_TRUE(server.messages().isEmpty());

    // Allowed by name (as the set-up's check box keeps it): the invoices go out.
    settings::SetServerWithoutTls(QStringLiteral("127.0.0.1"), true);
    emailFromInvoicesWindow();
    EXPECT_EQ(settingsSeen.security, net::MailSecurity::None);
    EXPECT_EQ(server.messages().size(), 2);
    settings::SetServerWithoutTls(QStringLiteral("127.0.0.1"), false);
}
