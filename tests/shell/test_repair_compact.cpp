// File > Repair/Compact: every row kept, the database open again afterwards,
// and the refusal when the disk has too little room.
#include "connection_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"

#include "shell/ui/repair_compact.h"

#include <QFileInfo>

namespace zt::test {
namespace {

using ui::Button;

// Runs the repair on a real club and checks the outcome, the message and whether the database is
// open afterwards. The club is found through the globals gDBPath, gDataDB and gDBOpen. Free disk
// space comes from a replaceable function, so a test can set it to the kilobyte, and the hook that
// loads the settings only counts its calls. The button for the closing message is queued before
// the repair starts.
class RepairTest : public ConnectionTest
{
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        gDBPath = makeClub();
        ASSERT_TRUE(OpenLocalDB());
        for (int i = 0; i < 300; ++i)
            gDataDB->execute(QStringLiteral("INSERT INTO Family (primary_lastname, acct_no) VALUES (?, ?)"),
                             {QStringLiteral("Name %1").arg(i), i});
        // Accounts 0 to 299 were added; 0 to 199 stay, which makes 200 rows with "Name 199" as the
        // last.
        gDataDB->execute(QStringLiteral("DELETE FROM Family WHERE acct_no >= 200"));
        startupDeps().loadDatabaseSettings = [this] { ++settingsLoads; };
    }
    void TearDown() override
    {
        // One source captures a test's local variables by reference, so it must not outlive that
        // test.
        setDiskFreeBytesSource({});
        ConnectionTest::TearDown();
    }

    int settingsLoads = 0;
};

TEST_F(RepairTest, KeepsEveryRowAndOpensTheDatabaseAgain)
{
    // 10 GiB; the shift needs 64 bits, as the result does not fit in an int.
    setDiskFreeBytesSource([](const QString &) { return qint64(10) << 30; });
    prompts.press(Button::Ok);
    ASSERT_TRUE(RepairDB());
    EXPECT_EQ(shownTexts(), QStringList{"Database Optimization Completed."});
    EXPECT_TRUE(gDBOpen);
    // The counter was hooked in after SetUp had opened the club, so this one load belongs to the
    // repair.
    EXPECT_EQ(settingsLoads, 1);
    EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Family")).toInt(), 200);
    EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT primary_lastname FROM Family WHERE acct_no = 199")).toString(),
              "Name 199");
    // Nothing is left beside the database but its own files.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.startsWith("MyTeam.") || name == "sys.db") << name.toStdString();
}

TEST_F(RepairTest, RefusesWhenTheFreeSpaceDoesNotExceedTheSizeByTheMargin)
{
    const qint64 sizeKb = KilobytesOf(QFileInfo(gDBPath).size());
    for (const qint64 spareKb : {qint64(999), qint64(1000)}) {
        // The refused pass leaves the club closed, so each pass starts by opening it anew.
        gDataDB.reset();
        gDBOpen = false;
        ASSERT_TRUE(OpenLocalDB());
        const QByteArray before = [&] {
            QFile f(gDBPath);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        setDiskFreeBytesSource([&](const QString &) { return (sizeKb + spareKb) * 1024; });
        prompts.press(Button::Ok);
        const bool repaired = RepairDB();
        // A spare amount equal to the margin is already enough; only less is refused.
        if (spareKb < kRepairMarginKb) {
            EXPECT_FALSE(repaired);
            const QString text = prompts.shown().last().text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("There are ")
                                        + QLocale(QLocale::English).toString(sizeKb + spareKb)
                                        + " Kbytes of disk space left on "))
                << text.toStdString();
            // The need is stated as the size alone, without the margin.
            EXPECT_TRUE(text.endsWith(QStringLiteral("This operation will need at least ")
                                      + QLocale(QLocale::English).toString(sizeKb)
                                      + " Kbytes for temporary files.\n\nThere is not enough extra disk space "
                                        "available to optimize/repair this database."));
            // A refusal leaves the club closed and its file unchanged byte for byte.
            EXPECT_FALSE(gDBOpen);
            EXPECT_FALSE(gDataDB);
            QFile f(gDBPath);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        } else {
            EXPECT_TRUE(repaired);
            EXPECT_EQ(prompts.shown().last().text, "Database Optimization Completed.");
        }
    }
}

TEST(RepairSizes, KilobytesRoundHalvesToEven)
{
    EXPECT_EQ(KilobytesOf(1536), 2); // 1.5
    EXPECT_EQ(KilobytesOf(2560), 2); // 2.5
    EXPECT_EQ(KilobytesOf(2561), 3);
    // 6,442,450,944 bytes give 6,291,456 KB.
    EXPECT_EQ(KilobytesOf(qint64(3) << 31), qint64(3) << 21); // beyond 2 GiB is not capped
}

} // namespace
} // namespace zt::test
