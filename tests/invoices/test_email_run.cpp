// The invoice e-mail run against a mail server of the test's own: one
// message per account with an address, the envelope and HTML body that land,
// the status list and its report lines, a refused recipient, a refused
// log-in and a server that is down ("Not sent" for every account not
// reached), and a cancel in the middle of the run.
#include "invoices/email_run.h"
#include "invoices/invoice_captions.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/statement_fixture.h"
#include "platform/db/transaction.h"
#include "platform/net/mail_server_fixture.h"
#include "reports/engine/report_tables.h"
#include "support/other_workstation.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

using namespace zt;
using namespace zt::test;

namespace {

// What the run tells its progress display, and a Cancel pressed as the
// message after `cancelAfter` starts.
class Observer
{
public:
    // A text goes in only when it differs from the last one kept, so a message that reports
    // progress several times under the same detail counts once and the size stands for messages
    // started.
    QStringList sent;
    // The default of -1 lets the run finish. 0 cancels as the first message is announced, 1 as the
    // second is.
    int cancelAfter = -1;
    bool cancel = false;
    // The lambda holds a pointer to this very object, so an Observer has to stay where it was
    // built for as long as a run uses its progress.
    Progress progress{[this](const Progress::State &s) {
        if (!s.detail.isEmpty() && (sent.isEmpty() || sent.last() != s.detail)) {
            sent << s.detail;
            // With cancelAfter 1, the first new detail gives 1 > 1, false, and the second gives 2
            // > 1, true. As the list only grows, a cancel once given stays given, and states
            // without a detail leave it as it is.
            cancel = cancelAfter >= 0 && sent.size() > cancelAfter;
        }
        // False asks the run to stop. The call that announces a message already carries the
        // answer, so that message is still unsent when the cancel arrives.
        return !cancel;
    }};
};

// Gives each test a club with three accounts whose statements are already built: one with an
// accented name, one without an address and one with a ten-digit account number. Most tests either
// send these through sendTo or build statements for accounts of their own.
class EmailRunTest : public StatementFixture
{
protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        db::createTable(*rpt, reports::reportTableDef(QStringLiteral("RPTWINSX")));
        // The first column begins the subject of each message and the message line opens its body.
        // The plain & in that line is there so that a test can find it as &amp; in the HTML.
        rpt->execute("INSERT INTO RPTWINSX (invoice_emailsubject, emailmsgline_1, invoice_addr1) "
                     "VALUES ('Club invoice', 'Dear families & friends,', 'PO Box 9')");
        // The apostrophe and the accent matter: the body must show the name as Zoë O&#39;Brien,
        // and the To header has to encode it.
        ann = addAccount({{"acct_no", 57},
                          {"primary_lastname", "O'Brien"},
                          {"primary_firstname1", "Zoë"},
                          {"primary_email", "zoe@family.example"},
                          {"curbal_1", 75.0}});
        // Angle brackets and an ampersand in a charge's text would break the HTML if copied as
        // they are; the first test looks for them escaped.
        post(ann, QDate(2024, 9, 1), "D", 75, 0, QStringLiteral("Dues <September> & fees"));
        // No primary_email is given, so a statement is built for this account but the run lists it
        // as "No Email" and sends nothing.
        none = addAccount({{"acct_no", 58}, {"primary_lastname", "Nomail"}, {"curbal_1", 10.0}});
        // Ten digits are more than the seven the status list has room for, while the subject line
        // must show them all.
        bob = addAccount({{"acct_no", 1234567890},
                          {"primary_lastname", "Bee"},
                          {"primary_firstname1", "Bob"},
                          {"primary_email", "bob@family.example"},
                          {"curbal_1", 20.0}});
        // The run later reads these statements from the report database, and its status rows come
        // in the order of this list: ann, none, bob. The assertion below is fatal, so a test body
        // does not start on incomplete statements.
        const InvoiceRunResult run = CreateInvoiceStatements(*club, *rpt, {ann, none, bob}, {}, 0);
        ASSERT_EQ(run.built.size(), 3);
    }

    // Calls SendEmails with the report database alone. The club is not passed, so the tests that
    // look at invoice dates or invoice numbers in it go through SendInvoiceEmails instead.
    EmailRunResult sendTo(net::MailTransport &transport, Observer &observer)
    {
        return SendEmails(*rpt, transport, QStringLiteral("treasurer@club.example"), QStringLiteral("$"),
                          EnglishInvoiceCaptions(), 0, observer.progress);
    }

    // Joins account number and status into one text per row, such as "57:Successful", so that a
    // single comparison checks the outcome and the order of the whole list.
    static QStringList statuses(const EmailRunResult &r)
    {
        QStringList s;
        for (const EmailStatusRow &row : r.rows)
            s << row.acctNo + QLatin1Char(':') + row.status;
        return s;
    }

    // These are family numbers, the key by which the run reports what it sent, and not the acct_no
    // values 57, 58 and 1234567890 that the status rows show.
    qint32 ann = 0, none = 0, bob = 0;
};

} // namespace

TEST_F(EmailRunTest, OneMessagePerAccountWithAnAddress)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    net::SmtpClient client(server.settings());
    Observer observer;
    const EmailRunResult r = sendTo(client, observer);
    EXPECT_EQ(statuses(r), QStringList({"57:Successful", "58:No Email", "1234567890:Successful"}));
    EXPECT_EQ(r.sent, QList<qint32>({ann, bob}));
    // The account without an address is neither announced nor counted, which is why Bob, third in
    // the list, is message (2).
    EXPECT_EQ(observer.sent, QStringList({"(1) Sending Email to Zoë O'Brien", "(2) Sending Email to Bob Bee"}));
    // Both messages travel over one connection; a connection for each message would make this 2.
    EXPECT_EQ(server.log().count(QStringLiteral("CONNECT smtp")), 1);

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("MAIL FROM:<treasurer@club.example>\r\nRCPT TO:<zoe@family.example>\r\n"));
    EXPECT_EQ(MessageHeader(messages[0], "Subject"), "Club invoice - Account#: 57");
    // A mail header carries plain ASCII, so a name with an accent goes as a Base64 encoded word,
    // while the address after it stays readable.
    EXPECT_TRUE(MessageHeader(messages[0], "To").startsWith("=?UTF-8?B?")) << "the accented name is encoded";
    EXPECT_TRUE(MessageHeader(messages[0], "To").endsWith("<zoe@family.example>"));
    const QString html = MessageHtml(messages[0]);
    EXPECT_TRUE(html.startsWith("<HTML><BODY><table width=100%><tr><td><font face=verdana,helvetica size=2>"
                                "Dear families &amp; friends,<br></font>"));
    EXPECT_TRUE(html.contains(">Zoë O&#39;Brien</TD>")) << html.toStdString();
    EXPECT_TRUE(html.contains(">Dues &lt;September&gt; &amp; fees</TD>"));
    // The amount is curbal_1, 75.0, shown with two decimals after the currency sign that sendTo
    // hands over.
    EXPECT_TRUE(html.contains("<b>Please Pay This Amount: $75.00</b>"));
    EXPECT_TRUE(html.endsWith("</BODY></HTML>"));
    EXPECT_EQ(MessageHeader(messages[1], "Subject"), "Club invoice - Account#: 1234567890");
}

// One refused address must cost only its own message: the account gets the failure text as its
// status, stays out of the sent list, and the next account is still mailed over the same client.
TEST_F(EmailRunTest, RefusedRecipientIsAnErrorLineAndTheRunGoesOn)
{
    MailServerOptions serverOptions;
    serverOptions.refuseRecipient = QStringLiteral("zoe@");
    MailServerFixture server(serverOptions);
    ASSERT_TRUE(server.ok());
    net::SmtpClient client(server.settings());
    Observer observer;
    const EmailRunResult r = sendTo(client, observer);
    ASSERT_EQ(r.rows.size(), 3);
    // Ten characters is the width of the status column. A longer text is shown as "Error" in the
    // column, with the text itself on a line below, and the lines checked next rely on that.
    EXPECT_GT(r.rows[0].status.size(), 10);
    EXPECT_EQ(r.rows[2].status, "Successful");
    EXPECT_EQ(r.sent, QList<qint32>({bob}));
    const GridArray lines = EmailStatusLines(r.rows);
    // Rows 0 to 2 are heading. Three accounts and one extra line for the error text take rows 3 to
    // 6, so the last index is 6.
    ASSERT_EQ(lines.rowUpper(), 6);
    // The line is 7 for the account number, 29 for the name, 10 for the status and 40 for the
    // address, with a blank between each: 89 in all. The address here has 18 characters, hence 22
    // blanks after it.
    EXPECT_EQ(lines.value(3, 0).toString(),
              QStringLiteral("     57 Zoë O'Brien                   Error      zoe@family.example") + QString(22, ' '));
    EXPECT_EQ(lines.value(4, 0).toString(), QString(9, ' ') + r.rows[0].status.left(79).leftJustified(79));
}

// Runs the same checks for a wrong password and for a port where no server is expected to answer.
// In both cases the run still returns a full status list, and an account without an address keeps
// "No Email" instead of the connection error.
TEST_F(EmailRunTest, RefusedLogInOrServerDownSendsNothingAndListsEveryone)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    net::SmtpSettings wrong = server.settings();
    wrong.password = QStringLiteral("guess");
    net::SmtpSettings down = server.settings();
    down.port = 1;
    // The fixture's server stays up through both passes, so the check after the loop shows that
    // neither of them got a message through to it.
    for (const net::SmtpSettings &s : {wrong, down}) {
        net::SmtpClient client(s);
        Observer observer;
        const EmailRunResult r = sendTo(client, observer);
        EXPECT_TRUE(r.connectFailed);
        EXPECT_FALSE(r.connectError.isEmpty());
        EXPECT_TRUE(r.sent.isEmpty());
        // Every account not reached says why; the first one that nothing was sent.
        ASSERT_EQ(r.rows.size(), 3);
        // Taken from the last row because the first one is worded differently. "Not sent: " is
        // itself 10 characters, so a size above 10 means that a reason follows.
        const QString why = r.rows[2].status;
        EXPECT_TRUE(why.startsWith("Not sent: ") && why.size() > 10) << why.toStdString();
        // why.mid(3) drops "Not" and keeps " sent: " with the reason, so the first row is expected
        // as "57:None sent: " and the same reason.
        EXPECT_EQ(statuses(r), QStringList({"57:None" + why.mid(3), "58:No Email", "1234567890:" + why}));
        const GridArray lines = EmailStatusLines(r.rows);
        // Column 38 is where the status begins: 7 + 1 + 29 + 1. Only the label stands there; the
        // reason follows on the next line, without its label.
        EXPECT_EQ(lines.value(3, 0).toString().mid(38, 11), "None sent  ");
        EXPECT_EQ(lines.value(4, 0).toString().trimmed(), why.mid(10).trimmed().left(79));
    }
    EXPECT_TRUE(server.messages().isEmpty());
}

// Goes through SendInvoiceEmails, which also has the club and writes invoice_date there. Only an
// account whose message was accepted may get today's date; the refused one and the one without an
// address keep what they had.
TEST_F(EmailRunTest, TheRunStampsOnlyTheAccountsReachedAndCountsEveryStatement)
{
    MailServerOptions serverOptions;
    serverOptions.refuseRecipient = QStringLiteral("zoe@");
    MailServerFixture server(serverOptions);
    ASSERT_TRUE(server.ok());
    net::SmtpClient client(server.settings());
    InvoiceMailSettings mail;
    mail.smtp.senderAddress = QStringLiteral("treasurer@club.example");
    QList<Progress::State> told;
    const Progress progress([&told](const Progress::State &s) {
        told << s;
        return true;
    });
    const QDate today(2024, 10, 3);
    const EmailRunResult r = SendInvoiceEmails(*club, *rpt, client, mail, EnglishInvoiceCaptions(), today, progress);
    EXPECT_EQ(r.sent, QList<qint32>({bob}));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.first().stage, "Preparing the invoice e-mails...");
    // The total counts statements, not messages: the account without an address is one of the 3.
    EXPECT_EQ(told.first().total, 3);
    const auto stamped = [&](qint32 familyNo) {
        return club->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {familyNo}).toDate();
    };
    EXPECT_EQ(stamped(bob), today);
    EXPECT_NE(stamped(ann), today);
    EXPECT_NE(stamped(none), today);
}

// Covers when a number is used up. It is taken just before a message goes, so a refused message
// uses one, and an account without an address does not. With numbering off, the stored number is
// left alone.
TEST_F(EmailRunTest, NumberedInvoicesTakeTheirNumbersAsTheyGoOut)
{
    // The UPDATE that follows changes nothing in an empty table, so there has to be a row first.
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    club->execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 500");
    // Building again replaces the statements made in SetUp, this time with bob first, which
    // decides who gets the first number.
    ASSERT_EQ(CreateInvoiceStatements(*club, *rpt, {bob, none, ann}, {}, 0).built.size(), 3);
    // Bob 500; the account without an address none; Zoë 501, refused by the
    // server: a number once on its way is not given again.
    MailServerOptions serverOptions;
    serverOptions.refuseRecipient = QStringLiteral("zoe@");
    MailServerFixture server(serverOptions);
    ASSERT_TRUE(server.ok());
    net::SmtpClient client(server.settings());
    InvoiceMailSettings mail;
    mail.smtp.senderAddress = QStringLiteral("treasurer@club.example");
    const EmailRunResult r = SendInvoiceEmails(*club, *rpt, client, mail, EnglishInvoiceCaptions(), QDate(2024, 10, 3));
    EXPECT_EQ(r.sent, QList<qint32>({bob}));
    ASSERT_EQ(server.messages().size(), 1);
    const QString html = MessageHtml(server.messages()[0]);
    EXPECT_TRUE(html.contains("<b>Account#: 1234567890</b></TD></TR><TR><TD width=100% align=center>"
                              "<font face=Verdana size=-1><b>Invoice #: 500</b>"))
        << html.toStdString();
    // The option holds the next number to give: 500 went to Bob and 501 to the refused message,
    // leaving 502.
    EXPECT_EQ(club->scalar("SELECT invoice_number FROM OPTIONS").toLongLong(), 502);
    // The message as a reader sees it, kept where ZT_INVOICE_PDF_DIR says.
    if (qEnvironmentVariableIsSet("ZT_INVOICE_PDF_DIR")) {
        QTextDocument page;
        page.setHtml(html);
        QPdfWriter pdf(qEnvironmentVariable("ZT_INVOICE_PDF_DIR") + QStringLiteral("/numbered_email.pdf"));
        page.print(&pdf);
    }

    // Not numbered: no line, and the stored number stays.
    club->execute("UPDATE OPTIONS SET show_invoicenumber = 0");
    ASSERT_EQ(CreateInvoiceStatements(*club, *rpt, {bob}, {}, 0).built.size(), 1);
    // A second server starts with an empty message list, so the count of 1 below belongs to the
    // unnumbered run alone.
    MailServerFixture plain;
    ASSERT_TRUE(plain.ok());
    net::SmtpClient plainClient(plain.settings());
    SendInvoiceEmails(*club, *rpt, plainClient, mail, EnglishInvoiceCaptions(), QDate(2024, 10, 4));
    ASSERT_EQ(plain.messages().size(), 1);
    EXPECT_FALSE(MessageHtml(plain.messages()[0]).contains("Invoice #"));
    EXPECT_EQ(club->scalar("SELECT invoice_number FROM OPTIONS").toLongLong(), 502);
}

namespace {

// The program killed while a message goes out: nothing after it runs.
struct Killed
{ };

// Delivers the first `k` messages; after them the run is killed, or each
// further message fails as on a dropped connection.
class FailingTransport : public net::MailTransport
{
public:
    // A negative k means no limit, so that every message is delivered and kill has no effect.
    FailingTransport(int k, bool kill) : m_k(k), m_kill(kill) { }
    bool connect(QString &) override { return true; }
    bool send(const net::MailMessage &message, QString &error) override
    {
        // Runs ahead of the failure check, so the hook also sees a message that is then not
        // delivered. What it finds in the club is the state after the number was taken and before
        // the account is stamped.
        if (beforeSend)
            beforeSend();
        // With k = 7, the first seven calls find 0 to 6 messages delivered and go through. The
        // eighth finds 7 and fails, and so does each later one, as the list no longer grows.
        if (m_k >= 0 && delivered.size() >= m_k) {
            // The exception leaves the run at once, so no later account is handled. Returning
            // false instead is an ordinary failed send, after which the run carries on with its
            // list.
            if (m_kill)
                throw Killed{};
            error = QStringLiteral("Connection lost");
            return false;
        }
        delivered << message;
        return true;
    }
    void disconnect() override { }

    QList<net::MailMessage> delivered;
    // Looks at the club as each message is about to go.
    std::function<void()> beforeSend;

private:
    int m_k;
    bool m_kill;
};

// The numbers the delivered messages carry, in the order they went out.
QList<qint64> NumbersOn(const QList<net::MailMessage> &messages)
{
    QList<qint64> numbers;
    // A message without an invoice number yields an empty capture, which converts to 0, so it
    // shows up as a 0 in the list instead of being left out.
    static const QRegularExpression number(QStringLiteral("Invoice #: (\\d+)"));
    for (const net::MailMessage &m : messages)
        numbers << number.match(m.html).captured(1).toLongLong();
    return numbers;
}

} // namespace

// A run of 13 numbered invoices that stops after 7 went out, killed or on a
// lost connection: exactly the 7 accounts mailed carry the invoice date, and
// the next run never sends a number that went out already.
TEST_F(EmailRunTest, ARunStoppedAfterSomeMessagesNeverGivesTheirNumbersAgain)
{
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    QList<qint32> families;
    for (int i = 0; i < 13; ++i)
        families << addAccount({{"primary_lastname", QStringLiteral("Family%1").arg(i)},
                                {"primary_email", QStringLiteral("f%1@family.example").arg(i)},
                                {"curbal_1", 10.0}});
    InvoiceMailSettings mail;
    mail.smtp.senderAddress = QStringLiteral("treasurer@club.example");
    const QDate today(2024, 10, 3);
    // Builds the statements afresh for all 13 accounts before sending, so that each run covers the
    // same list whatever the one before it did. A fatal assertion in here leaves only the lambda,
    // not the test.
    const auto run = [&](FailingTransport &transport) {
        ASSERT_EQ(CreateInvoiceStatements(*club, *rpt, families, {}, 0).built.size(), 13);
        SendInvoiceEmails(*club, *rpt, transport, mail, EnglishInvoiceCaptions(), today);
    };
    const auto stored = [&] { return club->scalar("SELECT invoice_number FROM OPTIONS").toLongLong(); };
    const auto stamped = [&] {
        QList<qint32> accounts;
        for (const qint32 f : families)
            if (club->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {f}).toDate() == today)
                accounts << f;
        return accounts;
    };
    for (const bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "connection lost");
        club->execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 100");
        // Dates left by the pass before would otherwise be counted as stamps of this one, since
        // both passes use the same day.
        club->execute("UPDATE Family SET invoice_date = NULL");
        FailingTransport first(7, kill);
        if (kill)
            EXPECT_THROW(run(first), Killed);
        else
            run(first);
        // Seven messages carry 100 to 106. The killed run has also taken 107 for the eighth and
        // stops, so 108 is stored. On a lost connection the remaining six accounts are still
        // tried, each taking a number before its send fails: 100 + 13 = 113.
        EXPECT_EQ(NumbersOn(first.delivered), (QList<qint64>{100, 101, 102, 103, 104, 105, 106}));
        // The eighth message had its number before it was on its way.
        EXPECT_EQ(stored(), kill ? 108 : 113);
        EXPECT_EQ(stamped(), families.mid(0, 7));

        FailingTransport second(-1, false);
        run(second);
        const QList<qint64> again = NumbersOn(second.delivered);
        ASSERT_EQ(again.size(), 13);
        // The second run takes 13 numbers in a row: 108 to 120 after the kill, leaving 121 stored,
        // or 113 to 125 after the lost connection, leaving 126. Numbers that were taken but not
        // delivered stay as gaps.
        EXPECT_EQ(again.first(), stored() - 13);
        EXPECT_GT(again.first(), 106);
        EXPECT_EQ(again.last(), stored() - 1);
    }
}

// Another workstation on the same club sees each account stamped as soon as
// its message has gone, with its number taken, and can write to the club
// while the next message goes out: no write is held open across a send.
TEST_F(EmailRunTest, EachAccountIsStampedInAShortWriteAsItsMessageGoes)
{
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    club->execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 40");
    QList<qint32> families;
    for (int i = 0; i < 4; ++i)
        families << addAccount({{"primary_lastname", QStringLiteral("Family%1").arg(i)},
                                {"primary_email", QStringLiteral("f%1@family.example").arg(i)},
                                {"curbal_1", 10.0}});
    ASSERT_EQ(CreateInvoiceStatements(*club, *rpt, families, {}, 0).built.size(), 4);
    // The fixture's own connection is closed before the file is opened again below, so that only
    // the two shared connections, standing for two workstations, have it open. The pointer is
    // cleared along with it.
    gDataDB.reset();
    club = nullptr;
    db::Database station(dir.file("Club.zdb"), db::OpenMode::Shared);
    db::Database other(dir.file("Club.zdb"), db::OpenMode::Shared);

    const QDate today(2024, 10, 3);
    FailingTransport transport(-1, false);
    QStringList seen;
    // Looks at the club through the other connection, which can see only what the run has
    // committed. Each message adds one text: a mark per account, then the next free number, as in
    // "xx-- 43" when the third is about to go.
    transport.beforeSend = [&] {
        QStringList stamps;
        for (const qint32 f : families)
            stamps << (other.scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {f}).toDate() == today
                           ? QStringLiteral("x")
                           : QStringLiteral("-"));
        seen << stamps.join(QString()) + QLatin1Char(' ')
                + other.scalar("SELECT invoice_number FROM OPTIONS").toString();
        // This write would be kept out if the run held one of its own open at this moment. It
        // touches a column the checks do not read.
        db::Transaction write(other);
        other.execute("UPDATE Family SET reference_no = 'seen' WHERE family_no = ?", {families.last()});
        write.commit();
    };
    InvoiceMailSettings mail;
    mail.smtp.senderAddress = QStringLiteral("treasurer@club.example");
    SendInvoiceEmails(station, *rpt, transport, mail, EnglishInvoiceCaptions(), today);
    // As message n goes, the n - 1 before it are stamped and n numbers are taken.
    EXPECT_EQ(seen, (QStringList{"---- 41", "x--- 42", "xx-- 43", "xxx- 44"}));
    EXPECT_EQ(NumbersOn(transport.delivered), (QList<qint64>{40, 41, 42, 43}));
    // The stamp of the fourth account comes after its send, when the hook is not called any more,
    // so it is checked here.
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM Family WHERE invoice_date = ?", {today}).toInt(), 4);
}

// Another workstation reads across the stamp of the second account for
// longer than the busy time-out. The stamp is
// rolled back and asked about with nothing held: Retry stamps it; Ignore
// and Abort list the account as sent without its date and stop the run,
// leaving the rest not sent. Every run ends with its status list.
TEST_F(EmailRunTest, AWriteKeptWaitingByAReadIsAnsweredAndTheListSaysWhatWent)
{
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    QList<qint32> families;
    for (int i = 0; i < 4; ++i)
        families << addAccount({{"acct_no", 70 + i},
                                {"primary_lastname", QStringLiteral("Family%1").arg(i)},
                                {"primary_email", QStringLiteral("f%1@family.example").arg(i)},
                                {"curbal_1", 10.0}});
    const QString path = dir.file("Club.zdb");
    gDataDB.reset();
    club = nullptr;
    db::Database station(path, db::OpenMode::Shared);
    // Far shorter than the 20 seconds the reader is set to hold on, so the stamp gives up and the
    // question comes quickly.
    station.setBusyTimeout(150);
    db::Database third(path, db::OpenMode::Shared);
    const QDate today(2024, 10, 3);
    const QString unstamped = "Sent: invoice date not stored: ";
    struct Case
    {
        const char *name;
        ui::Button answer;
        QStringList statuses;
        QString stamped; // x: the account carries today's date
        // Messages delivered, which can be more than the accounts stamped: the second one has gone
        // before its stamp fails, so Ignore and Abort give 2 messages and one x.
        int messages;
    };
    const Case cases[] = {
        {"Retry", ui::Button::Retry, {"70:Successful", "71:Successful", "72:Successful", "73:Successful"}, "xxxx", 4},
        {"Ignore",
         ui::Button::Ignore,
         {"70:Successful", "71:" + unstamped, "72:Not sent: ", "73:Not sent: "},
         "x---",
         2},
        {"Abort", ui::Button::Abort, {"70:Successful", "71:" + unstamped, "72:Not sent: ", "73:Not sent: "}, "x---", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        station.execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 1");
        station.execute("UPDATE Family SET invoice_date = NULL");
        ASSERT_EQ(CreateInvoiceStatements(station, *rpt, families, {}, 0).built.size(), 4);
        FailingTransport transport(-1, false);
        std::unique_ptr<OtherWorkstation> reader;
        // The read begins as the second message goes, before its stamp.
        transport.beforeSend = [&] {
            // One delivered message means that the second is on its way. The check on reader keeps
            // a single read going, so the first account is stamped undisturbed.
            if (transport.delivered.size() == 1 && !reader)
                reader = std::make_unique<OtherWorkstation>(path, OtherWorkstation::Reading, std::chrono::seconds(20));
        };
        const qsizetype boxesBefore = prompts.shown().size();
        bool othersWrote = false;
        const PrompterWithHook hooked(prompts, [&] {
            // Nothing is held while the user is asked: once the read is over
            // another workstation writes at once.
            reader.reset();
            // With no waiting allowed, the write succeeds only if the run has already let go of
            // the club when it asks; a lock still held would fail it at once.
            third.setBusyTimeout(0);
            db::Transaction write(third);
            third.execute("UPDATE Family SET reference_no = 'asked' WHERE family_no = ?", {families.first()});
            write.commit();
            othersWrote = true;
        });
        // The answer is set before the run starts, as the run asks its question from inside the
        // call below. The hook ends the read during that question, so a Retry finds the way clear.
        prompts.press(c.answer);
        InvoiceMailSettings mail;
        mail.smtp.senderAddress = QStringLiteral("treasurer@club.example");
        const EmailRunResult r = SendInvoiceEmails(station, *rpt, transport, mail, EnglishInvoiceCaptions(), today);
        reader.reset();
        // Exactly one new box, so after Ignore or Abort the accounts left over are not asked about
        // one by one.
        ASSERT_EQ(prompts.shown().size(), boxesBefore + 1);
        const QString box = prompts.shown().last().text;
        EXPECT_TRUE(box.contains("Error Source: frmRptInvoices.SendEmails\n")) << box.toStdString();
        // The message went: the box says so, and that its date was not stored.
        EXPECT_TRUE(box.contains("The invoice e-mail went out")) << box.toStdString();
        EXPECT_TRUE(box.contains("its invoice date was not saved.")) << box.toStdString();
        EXPECT_FALSE(box.contains("Nothing was saved.")) << box.toStdString();
        EXPECT_TRUE(othersWrote);
        // The reason after each label is the lock's.
        QStringList got = statuses(r);
        // Takes the lock's text out and leaves the labels, so "71:Sent: invoice date not stored: "
        // can be compared as a whole, trailing blank included.
        for (QString &g : got)
            g.remove("Could not update; currently locked by another user. Nothing was saved.");
        EXPECT_EQ(got, c.statuses);
        QString stamps;
        for (const qint32 f : families)
            stamps += station.scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {f}).toDate() == today
                ? QLatin1Char('x')
                : QLatin1Char('-');
        EXPECT_EQ(stamps, c.stamped);
        EXPECT_EQ(transport.delivered.size(), c.messages);
        // The last index is 2 plus the number of lines, and four accounts need at least four
        // lines, so a complete list comes to 6 or more.
        EXPECT_GT(EmailStatusLines(r.rows).rowUpper(), 2 + 3);
    }
}

// Another workstation holds the club's write lock as a run of five
// numbered invoices begins, for longer than the busy time-out: the first
// number cannot be taken. One question for the run, whatever the answer:
// Ignore and Abort stop it with nothing sent, no number taken, nothing
// stamped and every account listed as not sent, saying why; Retry (the
// other workstation done by then) sends each message once with its own
// number and stamps it.
TEST_F(EmailRunTest, ARunWhoseFirstNumberIsKeptOutAsksOnceForTheRun)
{
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    QList<qint32> families;
    for (int i = 0; i < 5; ++i)
        families << addAccount({{"acct_no", 80 + i},
                                {"primary_lastname", QStringLiteral("Family%1").arg(i)},
                                {"primary_email", QStringLiteral("f%1@family.example").arg(i)},
                                {"curbal_1", 10.0}});
    const QString path = dir.file("Club.zdb");
    gDataDB.reset();
    club = nullptr;
    db::Database station(path, db::OpenMode::Shared);
    station.setBusyTimeout(100);
    const QDate today(2024, 10, 3);
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        const bool retry = answer == ui::Button::Retry;
        SCOPED_TRACE(retry ? "Retry" : answer == ui::Button::Ignore ? "Ignore" : "Abort");
        station.execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 300");
        station.execute("UPDATE Family SET invoice_date = NULL");
        ASSERT_EQ(CreateInvoiceStatements(station, *rpt, families, {}, 0).built.size(), 5);
        std::optional<OtherWorkstation> writer;
        // The lock is taken only after the two updates and the building of the statements, as the
        // updates have to write to the club themselves.
        writer.emplace(path, OtherWorkstation::Writing, std::chrono::seconds(20));
        const qsizetype boxesBefore = prompts.shown().size();
        // The lock is gone once the question is up, whatever the answer. After Ignore or Abort it
        // is therefore the answer, and not the lock, that keeps the remaining messages from going.
        const PrompterWithHook hooked(prompts, [&] { writer.reset(); });
        prompts.press(answer);
        FailingTransport transport(-1, false);
        InvoiceMailSettings mail;
        mail.smtp.senderAddress = QStringLiteral("treasurer@club.example");
        const EmailRunResult r = SendInvoiceEmails(station, *rpt, transport, mail, EnglishInvoiceCaptions(), today);
        writer.reset();
        EXPECT_EQ(prompts.shown().size(), boxesBefore + 1) << "one question for the run";
        QStringList got = statuses(r);
        if (retry) {
            EXPECT_EQ(
                got,
                QStringList({"80:Successful", "81:Successful", "82:Successful", "83:Successful", "84:Successful"}));
            EXPECT_EQ(NumbersOn(transport.delivered), (QList<qint64>{300, 301, 302, 303, 304}));
        } else {
            // Each says why: the lock's description after the label.
            for (QString &g : got) {
                // Finds the end of the label. In "80:None sent: " the colon after the account
                // number has no blank behind it, so the search passes over it and the cut leaves
                // "80:None sent".
                const qsizetype why = g.indexOf(QStringLiteral(": "));
                EXPECT_TRUE(why > 0 && g.mid(why).contains("locked by another user")) << g.toStdString();
                g.truncate(why);
            }
            EXPECT_EQ(got, QStringList({"80:None sent", "81:Not sent", "82:Not sent", "83:Not sent", "84:Not sent"}));
            EXPECT_TRUE(transport.delivered.isEmpty());
        }
        EXPECT_EQ(station.scalar("SELECT invoice_number FROM OPTIONS").toInt(), retry ? 305 : 300);
        EXPECT_EQ(station.scalar("SELECT COUNT(*) FROM Family WHERE invoice_date = ?", {today}).toInt(), retry ? 5 : 0);
    }
}

// Either of the two options is enough to make the run log in; with both at 0 it does not.
TEST_F(EmailRunTest, ALogInForThePopCheckIsALogInForTheRun)
{
    const struct
    {
        int login, popLogin;
        bool expected;
    } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (invoice_smtpserver) VALUES ('mail.club.example')");
    for (const auto &c : cases) {
        club->execute("UPDATE OPTIONS SET invoice_emaillogin = ?, invoice_emailpoplogin = ?", {c.login, c.popLogin});
        EXPECT_EQ(InvoiceMailForRun(*club, {}).smtp.login, c.expected) << c.login << c.popLogin;
    }
}

TEST_F(EmailRunTest, CancelLeavesTheRestNotSent)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    net::SmtpClient client(server.settings());
    Observer observer;
    // Zoë's message is announced and sent. Bob's announcement makes the count 2 > 1 and is
    // answered with a cancel, so his message stays unsent. The account between them announces
    // nothing and does not count.
    observer.cancelAfter = 1;
    const EmailRunResult r = sendTo(client, observer);
    EXPECT_EQ(observer.sent.size(), 2) << "the second message was on its way when Cancel came";
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.sent, QList<qint32>({ann}));
    EXPECT_EQ(statuses(r), QStringList({"57:Successful", "58:No Email", "1234567890:Not sent"}));
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(EmailStatusReport, FixedColumnsOf89)
{
    // The rows sit on the edges of the layout: a name over 29 characters, an account number over 7
    // digits, a status of exactly 10 characters that still fits, one of 11 that does not, and a
    // labelled status with its reason.
    const QList<EmailStatusRow> rows{
        {"Ann Lee", "ann@x.example", "Successful", "57", 1},
        {"A name longer than twenty-nine characters", " ", "No Email", "1234567890", 2},
        {"Cy", "cy@x.example", "0123456789", "3", 3},
        {"Di", "di@x.example", "0123456789A", "4", 4},
        {"Ed", "ed@x.example", "Not sent: the server offers no encrypted connection", "5", 5}};
    const GridArray lines = EmailStatusLines(rows);
    ASSERT_EQ(lines.rowUpper(), 2 + 7);
    EXPECT_EQ(lines.value(1, 0).toString(), "  Acct# Sent To                       Status     Email Address");
    EXPECT_TRUE(lines.value(1, 1).toBool());
    EXPECT_EQ(lines.value(2, 0).toString().size(), 89);
    // Each line is 7 + 1 + 29 + 1 + 10 + 1 + 40 = 89 wide. A long account number keeps its last
    // seven digits, 4567890, while a long name keeps its beginning. The 11-character status turns
    // into "Error" with its text on the next line.
    const QStringList expected{
        "     57 Ann Lee                       Successful ann@x.example                           ",
        "4567890 A name longer than twenty-nin No Email" + QString(43, ' '),
        "      3 Cy                            0123456789 cy@x.example                            ",
        "      4 Di                            Error      di@x.example                            ",
        "         0123456789A" + QString(68, ' '),
        // Not sent, with the reason below.
        "      5 Ed                            Not sent   ed@x.example                            ",
        "         the server offers no encrypted connection" + QString(38, ' ')};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines.value(3 + i, 0).toString(), expected[i]);
        // Entries 4 and 6 are the reason lines, indented by 9 and padded to 79, so they are 88
        // wide and not 89.
        EXPECT_EQ(lines.value(3 + i, 0).toString().size(), (i == 4 || i == 6) ? 9 + 79 : 89) << i;
        EXPECT_FALSE(lines.value(3 + i, 1).toBool());
    }
    EXPECT_EQ(EmailStatusLines({}).rowUpper(), 2);

    // A reason longer than its line goes on over further lines, broken at
    // blanks, and a word longer than a line inside it: nothing is cut.
    const QString why = "the invoice date could not be stored: Could not update; currently locked by another "
                        "user. Nothing was saved.";
    const QString word(85, 'w');
    // "Sent" and "Not sent" go into the status column and only the text behind them is wrapped.
    // The first line ends after "locked by" at 75 characters, as " another" would make it 83. The
    // 85-letter word has no blank to break at and splits into 79 and 6.
    const GridArray wrapped = EmailStatusLines(
        {{"Fy", "fy@x.example", "Sent: " + why, "6", 6}, {"Gu", "gu@x.example", "Not sent: " + word, "7", 7}});
    const QStringList wrappedLines{
        "      6 Fy                            Sent       fy@x.example                            ",
        "         the invoice date could not be stored: Could not update; currently locked by",
        "         another user. Nothing was saved.",
        "      7 Gu                            Not sent   gu@x.example                            ",
        "         " + word.left(79),
        "         " + word.mid(79)};
    ASSERT_EQ(wrapped.rowUpper(), 2 + wrappedLines.size());
    // Both sides are trimmed, so this compares where the text breaks and not the indent or the
    // padding.
    for (int i = 0; i < wrappedLines.size(); ++i)
        EXPECT_EQ(wrapped.value(3 + i, 0).toString().trimmed(), wrappedLines[i].trimmed()) << i;
}

TEST_F(EmailRunTest, FirstAccountNotReachedSaysNoneSentAndAnEmptyRunHasItsOneRow)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    net::SmtpClient client(server.settings());
    Observer observer;
    // The very first announcement is answered with a cancel, so nothing goes out and the first
    // account says "None sent" where the later one says "Not sent".
    observer.cancelAfter = 0;
    const EmailRunResult r = sendTo(client, observer);
    EXPECT_TRUE(r.sent.isEmpty());
    EXPECT_EQ(statuses(r), QStringList({"57:None sent", "58:No Email", "1234567890:Not sent"}));

    // With no accounts left in the report database, the run itself adds one row, shown with
    // account 0 and "None sent". EmailStatusLines does not do this: given an empty list, it
    // returns the heading alone.
    rpt->execute("DELETE FROM RACCOUNT");
    const EmailRunResult empty = sendTo(client, observer);
    ASSERT_EQ(empty.rows.size(), 1);
    EXPECT_EQ(EmailStatusLines(empty.rows).value(3, 0).toString(),
              "      0" + QString(31, ' ') + "None sent" + QString(42, ' '));
}

// Blank text means the standard SMTP port, 25. Otherwise the leading digits count and what follows
// is ignored, so " 587 (TLS)" gives 587. Text that starts with no digit gives 0 and does not fall
// back to 25.
TEST(MailPortText, LeadingNumberOr25)
{
    EXPECT_EQ(MailPortFromText(""), 25);
    EXPECT_EQ(MailPortFromText("   "), 25);
    EXPECT_EQ(MailPortFromText("2525"), 2525);
    EXPECT_EQ(MailPortFromText(" 587 (TLS)"), 587);
    EXPECT_EQ(MailPortFromText("smtp"), 0);
}
