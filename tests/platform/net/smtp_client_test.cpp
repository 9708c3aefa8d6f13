// The SMTP client against a mail server of the test's own on the loopback
// address: what lands (envelope, headers, body), TLS and log-in, one
// connection for several messages, POP3 log-in first, and the failures a run
// must report (refused log-in, refused recipient, untrusted certificate, a
// server that never answers, nothing listening, a cancel).
#include "platform/net/mail_server_fixture.h"
#include "platform/net/smtp_client.h"

#include <QElapsedTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::net;
using namespace zt::test;

namespace {

// The recipient's address is the one thing a caller can vary. Body checks compare with
// sample().html, but header and envelope checks spell out the names, addresses and subject, so a
// change to those here has to be repeated there.
MailMessage sample(const QString &to = QStringLiteral("ann@family.example"))
{
    return {{QStringLiteral("treasurer@club.example"), QStringLiteral("Springfield Swim Club")},
            {to, QStringLiteral("Ann Lee")},
            QStringLiteral("September invoice - Account#: 57"),
            QStringLiteral("<HTML><BODY>Dues &amp; fees</BODY></HTML>")};
}

// Decodes RFC 2047 encoded words (B encoding, UTF-8) as a mail reader does.
QString decodeWords(const QByteArray &value)
{
    // The header must be unfolded first, since words are told apart by spaces. An encoded word is
    // appended with no space before it, because RFC 2047 drops the white space between
    // neighbouring encoded words; a plain word gets its space back. For "=?UTF-8?B?Wm/Dqw==?=" (20
    // characters) mid(10, 8) skips the 10 of prefix and leaves out the 2 of suffix, and "Wm/Dqw=="
    // decodes to Zoë.
    QString out;
    for (const QByteArray &word : value.split(' ')) {
        if (word.startsWith("=?UTF-8?B?") && word.endsWith("?="))
            out += QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)));
        else
            out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromLatin1(word);
    }
    return out;
}

} // namespace

TEST(MailHeaders, LoseLineBreaksAndEncodeNonAscii)
{
    // A subject that tries to add a header of its own stays on its line.
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Invoice\r\nBcc: all@example.com")), "Invoice  Bcc: all@example.com");
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Plain subject")), "Plain subject");
    // Too long for a single encoded word: the 79 UTF-8 bytes become 108 base64 characters, and a
    // word of 75 has room for 63 after its 12 of framing.
    const QString accented = QStringLiteral("Facture d'inscription – Zoë Müller-Ångström, très importante, numéro 57");
    const QByteArray encoded = EncodeHeaderText(accented);
    for (const QByteArray &line : encoded.split('\n')) {
        // Trimming removes the carriage return left by the split and the space that starts a
        // folded line.
        const QByteArray word = line.trimmed();
        EXPECT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.constData();
        // RFC 2047 allows an encoded word 75 characters at most, framing included.
        EXPECT_LE(word.size(), 75);
    }
    // Each word is decoded on its own, so a character whose bytes were split between two words
    // would come back damaged and fail here.
    EXPECT_EQ(decodeWords(QByteArray(encoded).replace("\r\n ", " ")), accented);

    // In the address the CR and LF turn into two spaces and the inner angle brackets vanish, so
    // nothing closes the mailbox early. In the name the quotes are escaped and the line feed
    // becomes a space.
    EXPECT_EQ(EncodeMailbox({QStringLiteral("a@b.example\r\nRCPT TO:<x@y>"), QStringLiteral("A \"B\"\nC")}),
              "\"A \\\"B\\\" C\" <a@b.example  RCPT TO:x@y>");
    EXPECT_EQ(EncodeMailbox({QStringLiteral("a@b.example"), QString()}), "<a@b.example>");
    EXPECT_EQ(decodeWords(EncodeMailbox({QStringLiteral("z@b.example"), QStringLiteral("Zoë")}).split(' ').first()),
              QStringLiteral("Zoë"));
}

TEST(MailMessageText, HtmlBodyInBase64AfterTheHeaders)
{
    // A fixed time in UTC makes the Date line exact, down to the padded hour and the +0000 offset.
    const QByteArray m = BuildMimeMessage(sample(), QDateTime(QDate(2026, 12, 13), QTime(9, 5, 0), QTimeZone::utc()));
    EXPECT_TRUE(m.startsWith("Date: Sun, 13 Dec 2026 09:05:00 +0000\r\n")) << m.constData();
    EXPECT_EQ(MessageHeader(m, "From"), "\"Springfield Swim Club\" <treasurer@club.example>");
    EXPECT_EQ(MessageHeader(m, "To"), "\"Ann Lee\" <ann@family.example>");
    EXPECT_EQ(MessageHeader(m, "Subject"), "September invoice - Account#: 57");
    EXPECT_EQ(MessageHeader(m, "Content-Type"), "text/html; charset=UTF-8");
    EXPECT_EQ(MessageHtml(m), sample().html);
    // A line's carriage return survives the split and counts towards the 78.
    for (const QByteArray &line : m.split('\n'))
        EXPECT_LE(line.size(), 78);
}

TEST(MailPort, ImpliesTheKindOfTls)
{
    EXPECT_EQ(SecurityForPort(465), MailSecurity::ImplicitTls);
    EXPECT_EQ(SecurityForPort(25), MailSecurity::StartTls);
    EXPECT_EQ(SecurityForPort(587), MailSecurity::StartTls);
}

TEST(SmtpClientServer, SendsEveryMessageOverOneProtectedConnection)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    SmtpClient client(server.settings());
    QString error;
    ASSERT_TRUE(client.connect(error)) << error.toStdString();
    // Both sends use the connection opened above; a reconnect in send would show as a second
    // CONNECT entry in the count below.
    ASSERT_TRUE(client.send(sample(), error)) << error.toStdString();
    MailMessage second = sample(QStringLiteral("zed@family.example"));
    second.to.name = QStringLiteral("Zoë O'Brien");
    second.subject = QStringLiteral("Rechnung für Zoë\r\nBcc: everyone@example.com");
    ASSERT_TRUE(client.send(second, error)) << error.toStdString();
    client.disconnect();

    const QStringList log = server.log();
    EXPECT_EQ(log.count(QStringLiteral("CONNECT smtp")), 1) << log.join('|').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("STARTTLS")));
    // The log-in happened after the upgrade to TLS, never in the clear.
    EXPECT_EQ(log.filter(QStringLiteral("AUTHOK")).size(), 1);
    EXPECT_TRUE(log.filter(QStringLiteral("AUTHOK")).first().endsWith(QStringLiteral(" TLS")));
    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("MAIL FROM:<treasurer@club.example>\r\nRCPT TO:<ann@family.example>\r\n"));
    EXPECT_EQ(MessageHtml(messages[0]), sample().html);
    EXPECT_TRUE(messages[1].contains("RCPT TO:<zed@family.example>\r\n"));
    // Bcc may stand inside the subject's text but not at the start of a line, where it would be a
    // header.
    EXPECT_FALSE(messages[1].contains("\r\nBcc:"));
    EXPECT_EQ(decodeWords(MessageHeader(messages[1], "Subject")),
              QStringLiteral("Rechnung für Zoë  Bcc: everyone@example.com"));
}

TEST(SmtpClientServer, TlsFromTheFirstByteAndPopLogInFirst)
{
    MailServerOptions serverOptions;
    serverOptions.implicitTls = true;
    MailServerFixture server(serverOptions);
    ASSERT_TRUE(server.ok());
    SmtpSettings settings = server.settings();
    settings.popLogin = true;
    settings.login = false;
    settings.pop3Server = server.pop3Server();
    SmtpClient client(settings);
    QString error;
    // No connect call comes first: send opens the connection itself, POP3 log-in included.
    ASSERT_TRUE(client.send(sample(), error)) << error.toStdString();
    client.disconnect();
    const QStringList log = server.log();
    const qsizetype pop = log.indexOf(QStringLiteral("POPLOGIN")), smtp = log.indexOf(QStringLiteral("CONNECT smtp"));
    ASSERT_GE(pop, 0) << log.join('|').toStdString();
    // indexOf gives -1 for a missing entry, so this also fails when no SMTP connection was logged,
    // pop being at least 0 by now.
    EXPECT_LT(pop, smtp);
    EXPECT_TRUE(log.contains(QStringLiteral("POP STLS")));
    EXPECT_FALSE(log.contains(QStringLiteral("STARTTLS"))); // already protected
    EXPECT_EQ(server.messages().size(), 1);
}

TEST(SmtpClientServer, RefusalsAreReportedAndTheRunCanGoOn)
{
    MailServerOptions serverOptions;
    serverOptions.refuseRecipient = QStringLiteral("nobody@");
    MailServerFixture server(serverOptions);
    ASSERT_TRUE(server.ok());
    {
        SmtpSettings wrong = server.settings();
        wrong.password = QStringLiteral("guess");
        SmtpClient client(wrong);
        QString error;
        EXPECT_FALSE(client.connect(error));
        EXPECT_FALSE(error.isEmpty());
    }
    SmtpClient client(server.settings());
    QString error;
    EXPECT_FALSE(client.send(sample(QStringLiteral("nobody@family.example")), error));
    // Either the reply code or the name of the failed command will do, so the check does not hang
    // on the exact wording.
    EXPECT_TRUE(error.contains(QStringLiteral("550")) || error.contains(QStringLiteral("RCPT"))) << error.toStdString();
    // The same client has to stay usable after a refused recipient, or one bad address would end
    // the whole run.
    EXPECT_TRUE(client.send(sample(), error)) << error.toStdString();
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_FALSE(client.send(sample(QStringLiteral("two words@x")), error));
    EXPECT_EQ(error, "Invalid e-mail address");
}

TEST(SmtpClientServer, CertificateIsVerifiedAndTlsIsRequired)
{
    MailServerFixture server;
    ASSERT_TRUE(server.ok());
    SmtpSettings untrusted = server.settings();
    untrusted.caFile.clear(); // the test certificate is trusted by nobody else
    SmtpClient client(untrusted);
    QString error;
    EXPECT_FALSE(client.connect(error));
    // filter matches parts of entries, so this fails on a log-in attempt as well as on a completed
    // one, if the entry contains AUTH.
    EXPECT_TRUE(server.log().filter(QStringLiteral("AUTH")).isEmpty());

    MailServerOptions plainOptions;
    plainOptions.noTls = true;
    MailServerFixture plain(plainOptions);
    ASSERT_TRUE(plain.ok());
    // The fixture derives the security from implicitTls alone, so these settings still ask for
    // STARTTLS although the server runs without it.
    SmtpClient refused(plain.settings());
    EXPECT_FALSE(refused.connect(error));
    EXPECT_EQ(error, "the server offers no encrypted connection"); // the reason, not a library's words
    EXPECT_TRUE(plain.log().filter(QStringLiteral("AUTH")).isEmpty()) << "no password sent in the clear";
    // Only when the user turned TLS off for this server does it go out plainly.
    SmtpSettings optedOut = plain.settings();
    optedOut.security = MailSecurity::None;
    SmtpClient allowed(optedOut);
    ASSERT_TRUE(allowed.send(sample(), error)) << error.toStdString();
    EXPECT_EQ(plain.messages().size(), 1);
}

TEST(SmtpClientServer, SilentOrMissingServerFailsInTimeAndCancelStopsTheWait)
{
    MailServerOptions silentOptions;
    silentOptions.silent = true;
    MailServerFixture silent(silentOptions);
    // ok() can hold for a silent server because it rests on the line of ports the script prints at
    // start, not on an answer over the network.
    ASSERT_TRUE(silent.ok());
    QElapsedTimer clock;
    clock.start();
    {
        SmtpClient client(silent.settings()); // 3 s to connect
        QString error;
        EXPECT_FALSE(client.connect(error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_LT(clock.elapsed(), 15000);

    clock.restart();
    {
        SmtpSettings s = silent.settings();
        // With 60 s allowed for connecting, the cancel has to be what ends the wait within the 10
        // s checked below.
        s.connectTimeoutSeconds = 60;
        SmtpClient client(s);
        // Returning false asks for the cancel, here once more than 500 ms have passed. The lambda
        // holds clock by reference, so clock must outlive the client.
        client.setProgress(Progress([&](const Progress::State &) { return clock.elapsed() <= 500; }));
        QString error;
        EXPECT_FALSE(client.connect(error));
        EXPECT_EQ(error, "Cancelled");
    }
    EXPECT_LT(clock.elapsed(), 10000);

    SmtpSettings dead = silent.settings();
    dead.port = 1; // nothing listens there
    SmtpClient client(dead);
    QString error;
    EXPECT_FALSE(client.connect(error));
}
