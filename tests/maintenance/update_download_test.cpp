/*
 * Checks the client side of looking for an update: building the version query, reading the answer,
 * and fetching the package from a file server. The first two tests work on plain text. The others
 * start a local server fixture, and where they want a failure they copy its settings and change
 * one field, so one cause explains each failure. A session runs in the order log-on, list,
 * download, log-off. Network calls return a NetError that counts as true when something failed,
 * which is why success is tested with ASSERT_FALSE.
 */
#include "maintenance/update_download.h"
#include "update_fixture.h"
#include "update_servers.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::maintenance;
using namespace zt::test;

namespace {

TEST(VersionQuery, QueryStringAndReplies)
{
    // The version is sent whole and in two parts: 5.1Fe gives VERSION=51, the number without its
    // dot, and SUBVERSION=Fe, the letters. The date goes as year, month and day without
    // separators.
    EXPECT_EQ(VersionQueryString(QStringLiteral("5.1Fe"), QDate(2004, 5, 17)),
              QStringLiteral("?DATE=20040517&FULLVERSION=5.1Fe&VERSION=51&SUBVERSION=Fe"));

    struct Case
    {
        QString reply;
        VersionReply::Kind kind;
        QString shown;
    };
    // In the long reply 32 characters stand in front of the colon; less eleven leaves 21, the
    // sentence up to and including its last space. With exactly eleven in front nothing is left,
    // and with fewer the text is empty too, yet the kind is still Newer.
    const Case cases[] = {
        {QString(), VersionReply::Empty, QString()},
        {QStringLiteral("  \r\n"), VersionReply::Empty, QString()},
        {QStringLiteral("Your version is current."), VersionReply::UpToDate,
         QStringLiteral("Your version is current.")},
        // Only the exact lower-case word means up to date.
        {QStringLiteral("Current. But 5.2A is out"), VersionReply::Newer, QStringLiteral("Current. But 5.2A is out")},
        // The text is cut before the eleven characters in front of the colon.
        {QStringLiteral("Version 5.2A is out. Update size:1234"), VersionReply::Newer,
         QStringLiteral("Version 5.2A is out. ")},
        {QStringLiteral("12345678901:99"), VersionReply::Newer, QString()}, // colon at position 12
        {QStringLiteral("short:1"), VersionReply::Newer, QString()},        // colon before position 12
    };
    for (const Case &c : cases) {
        const VersionReply reply = ParseVersionReply(c.reply);
        EXPECT_EQ(reply.kind, c.kind) << c.reply.toStdString();
        EXPECT_EQ(reply.text, c.shown) << c.reply.toStdString();
    }
}

TEST(VersionQuery, ListingsOfBothForms)
{
    // Two lines are in the Unix form and two in the DOS form, one file and one folder in each.
    // Folders are dropped, and a name keeps its spaces and its case.
    const QList<ListedFile> files =
        ParseFtpListing("-rw-r--r--   1 owner group   123456 Nov 30 10:15 zentallyupdate.zip\r\n"
                        "drwxr-xr-x   2 owner group     4096 Nov 30 10:15 old\r\n"
                        "11-30-26  10:15AM               777 Zentally Update.ZIP\r\n"
                        "11-30-26  10:15AM       <DIR>          folder\r\n");
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, QStringLiteral("zentallyupdate.zip"));
    EXPECT_EQ(files[0].size, 123456);
    EXPECT_EQ(files[1].name, QStringLiteral("Zentally Update.ZIP"));
    EXPECT_EQ(files[1].size, 777);
}

TEST(VersionQuery, AskedOverVerifiedHttps)
{
    UpdateServersFixture fixture;
    ASSERT_TRUE(fixture.ok());
    const QString query = VersionQueryString(QStringLiteral("5.1Fe"), QDate(2026, 1, 2));
    QString reply;
    const NetError error = FetchVersionReply(fixture.servers(), query, &reply);
    ASSERT_FALSE(error) << error.description.toStdString();
    EXPECT_EQ(reply, ServerOptions().reply);
    // The server must have seen exactly one request, with the query joined to the path unaltered.
    EXPECT_EQ(fixture.requests(), QStringList{QStringLiteral("/Updates/ZentallyAutoUpdatesFTP.asp") + query});

    // A server whose certificate is not trusted is not asked.
    UpdateServers untrusted = fixture.servers();
    untrusted.caFile.clear();
    // The reply still holds the text of the fetch before, so the emptiness checked next shows that
    // a failed fetch clears it.
    EXPECT_TRUE(FetchVersionReply(untrusted, query, &reply));
    EXPECT_TRUE(reply.isEmpty());
    // Plain HTTP is refused before any connection.
    UpdateServers plain = fixture.servers();
    plain.versionPage.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    // A refused scheme is reported with the same number as a server that cannot be reached, so the
    // number alone does not tell the two apart.
    EXPECT_EQ(FetchVersionReply(plain, query, &reply).number, kCannotConnect);
    // A dead site.
    UpdateServers dead = fixture.servers();
    dead.versionPage = QStringLiteral("https://127.0.0.1:%1/Updates/ZentallyAutoUpdatesFTP.asp").arg(deadPort());
    EXPECT_EQ(FetchVersionReply(dead, query, &reply).number, kCannotConnect);
}

TEST(UpdateServer, PassiveDownloadWithProgress)
{
    UpdateServersFixture fixture;
    ASSERT_TRUE(fixture.ok());
    // The bytes change from one to the next (0, then 221, then 187), so data that is altered or
    // shifted by a few places breaks the comparison below. The size matters too: more than one
    // progress call is expected.
    QByteArray package(300 * 1024, '\0');
    for (qsizetype i = 0; i < package.size(); ++i)
        package[i] = char((i * 7919) >> 3);
    writeAll(QDir(fixture.root()).filePath(QStringLiteral("zentallyupdate.zip")), package);

    FtpSession session(fixture.servers());
    ASSERT_FALSE(session.logOn()) << "log-on";
    EXPECT_TRUE(session.isConnected());
    QList<ListedFile> files;
    const NetError listed = session.list(&files);
    ASSERT_FALSE(listed) << listed.description.toStdString();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].size, package.size());

    TempDir dir;
    const QString local = dir.file(QStringLiteral("ZentallyUpdate.zip"));
    // Below every byte count, so the first report passes whatever it is. At the end it must equal
    // the full size, so the last report may not be left out.
    qint64 last = -1;
    int calls = 0;
    const NetError got = session.download(files[0].name, local, Progress([&](const Progress::State &s) {
                                              EXPECT_GE(s.done, last);
                                              last = s.done;
                                              ++calls;
                                              return true;
                                          }));
    ASSERT_FALSE(got) << got.description.toStdString();
    EXPECT_EQ(readAll(local), package) << "byte for byte";
    EXPECT_EQ(last, package.size());
    EXPECT_GT(calls, 1);
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral(".part")));

    // Cancel leaves no file behind (an earlier download of the name is replaced only when complete).
    writeAll(local, "earlier");
    // The callback returns true only while no byte has arrived, so the transfer is under way when
    // it is stopped.
    const NetError cancelled =
        session.download(files[0].name, local, Progress([](const Progress::State &s) { return s.done == 0; }));
    EXPECT_EQ(cancelled.number, kCancelledByUser);
    EXPECT_EQ(readAll(local), QByteArray("earlier"));
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral(".part")));
    session.logOff();
    EXPECT_FALSE(session.isConnected());
}

TEST(UpdateServer, LogOnFailures)
{
    UpdateServersFixture fixture;
    ASSERT_TRUE(fixture.ok());
    UpdateServers wrong = fixture.servers();
    wrong.ftpPassword = QStringLiteral("wrong");
    FtpSession refused(wrong);
    const NetError denied = refused.logOn();
    // A server that answers but refuses the password gives libcurl's own number, unlike the dead
    // port further down, which gives kCannotConnect.
    EXPECT_EQ(denied.number, int(CURLE_LOGIN_DENIED));
    EXPECT_FALSE(refused.isConnected());

    UpdateServers untrusted = fixture.servers();
    untrusted.caFile.clear();
    FtpSession unverified(untrusted);
    EXPECT_TRUE(unverified.logOn()) << "the certificate is checked";

    UpdateServers dead = fixture.servers();
    dead.ftpPort = deadPort();
    FtpSession nobody(dead);
    EXPECT_EQ(nobody.logOn().number, kCannotConnect);
}

// A server that refuses passive data connections: the passive listing fails
// with the data-connection number, and an active session is tried.
TEST(UpdateServer, ActiveModeAfterPassiveFails)
{
    ServerOptions options;
    options.noPassive = true;
    UpdateServersFixture fixture(options);
    ASSERT_TRUE(fixture.ok());
    writeAll(QDir(fixture.root()).filePath(QStringLiteral("ZentallyUpdate.ZIP")), "package bytes");

    FtpSession session(fixture.servers());
    ASSERT_FALSE(session.logOn());
    QList<ListedFile> files;
    EXPECT_EQ(session.list(&files).number, kDataConnection);
    // The mode is changed between two log-ons, so the second listing runs in a session that was
    // active from its start.
    session.logOff();

    session.setPassive(false);
    ASSERT_FALSE(session.logOn());
    const NetError active = session.list(&files);
    // libcurl before 8.0 does not start TLS on an active data connection, so
    // there the active attempt ends in a data-connection failure too.
    if (curl_version_info(CURLVERSION_NOW)->version_num < 0x080000) {
        // version_num holds major, minor and patch in one byte each: 7.88.1 is 0x075801 and comes
        // here, while 8.0.0 is 0x080000 and takes the other branch.
        EXPECT_EQ(active.number, kDataConnection);
    } else {
        ASSERT_FALSE(active) << active.description.toStdString();
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0].name, QStringLiteral("ZentallyUpdate.ZIP"));
    }
}

} // namespace
