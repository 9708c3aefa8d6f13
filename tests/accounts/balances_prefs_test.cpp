// Balance recomputation of one account, the filter memory file and the
// workstation settings the account browser keeps.
#include "accounts/account_balances.h"
#include "accounts/browser_prefs.h"
#include "browser_fixture.h"
#include "core/connections.h"
#include "core/workstation_options.h"
#include "platform/db/statement.h"

#include <QFile>

namespace zt::test {
namespace {

using Balances = BrowserClub;

// One open transaction in whole cents. As -1 stands for Null, a negative amount cannot be
// expressed here.
struct Posting
{
    const char *code;
    qint64 debitCents;  // -1: Null
    qint64 creditCents; // -1: Null
};

// The arrays hold the five categories in column order, so index 0 is `curbal_1` or `prevbal_1`.
// `expectedWrites` counts the balance columns whose stored value has to change.
struct BalanceCase
{
    const char *name;
    std::array<qint64, 5> prevCents;
    bool curbal3Null;
    QList<Posting> postings;
    std::array<qint64, 5> expectedCents;
    int expectedWrites;
};

// Converts to the stored scale of ten-thousandths: 5000 cents become 500000. An invalid variant is
// bound as Null, so previous balances passed through here must not be negative.
QVariant cents(qint64 c)
{
    return c < 0 ? QVariant() : QVariant(c * 100);
}

TEST_F(Balances, RecomputesEachCategoryFromPreviousBalanceAndOpenTransactions)
{
    // A balance is the previous balance plus debits minus credits. In the third case 50.00 +
    // 100.00 - 30.00 gives 120.00. The codes D, E, T, S and N belong to rows 1 to 5 in that order;
    // in the fifth case E gives 1.00 + 2.00 = 3.00, T 7.00 and N -0.50, so three columns are
    // written.
    const QList<BalanceCase> cases = {
        {"nothing open, all zero", {0, 0, 0, 0, 0}, false, {}, {0, 0, 0, 0, 0}, 0},
        {"null stored balance is written even when zero", {0, 0, 0, 0, 0}, true, {}, {0, 0, 0, 0, 0}, 1},
        {"charge and payment on the previous balance",
         {5000, 0, 0, 0, 0},
         false,
         {{"D", 10000, 0}, {"D", 0, 3000}},
         {12000, 0, 0, 0, 0},
         1},
        {"payment larger than all charges", {5000, 0, 0, 0, 0}, false, {{"D", 0, 8000}}, {-3000, 0, 0, 0, 0}, 1},
        {"each code to its own row",
         {0, 100, 0, 0, 0},
         false,
         {{"E", 200, 0}, {"N", 0, 50}, {"T", 700, 0}},
         {0, 300, 700, 0, -50},
         3},
        {"unknown, empty and lower-case codes count nowhere",
         {0, 0, 0, 0, 0},
         false,
         {{"B", 9900, 0}, {"", 100, 0}, {"d", 100, 0}},
         {0, 0, 0, 0, 0},
         0},
        {"empty amounts count as zero",
         {0, 0, 0, 0, 0},
         false,
         {{"D", -1, 2500}, {"S", 400, -1}},
         {-2500, 0, 0, 400, 0},
         2},
    };
    for (const BalanceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Current balances start at 0, so only results other than zero count as writes, apart from
        // the Null case. Rows of earlier cases stay in the table, and the new `family_no` keeps
        // the cases apart.
        gDataDB->execute(
            QStringLiteral(
                "INSERT INTO Family (acct_no, prevbal_1, prevbal_2, prevbal_3, prevbal_4, prevbal_5, "
                "curbal_1, curbal_2, curbal_3, curbal_4, curbal_5) VALUES (1, ?, ?, ?, ?, ?, 0, 0, ?, 0, 0)"),
            {cents(c.prevCents[0]), cents(c.prevCents[1]), cents(c.prevCents[2]), cents(c.prevCents[3]),
             cents(c.prevCents[4]), c.curbal3Null ? QVariant() : QVariant(0)});
        // Must be read before the transactions are inserted, as each insert changes the last row
        // id.
        const qint32 family = qint32(gDataDB->lastInsertRowId());
        for (const Posting &p : c.postings)
            gDataDB->execute(
                QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, debit_amount, credit_amount) "
                               "VALUES (?, ?, ?, ?)"),
                {family, QString::fromLatin1(p.code), cents(p.debitCents), cents(p.creditCents)});

        const BalanceRecomputation r = RecomputeAccountBalances(*gDataDB, family);
        EXPECT_TRUE(r.found);
        // For the Null case this is the check that matters, because the stored comparison below
        // reads Null as 0 too.
        EXPECT_EQ(r.columnsWritten, c.expectedWrites);
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(r.balances[size_t(n)], Money::fromCents(c.expectedCents[size_t(n)])) << "row " << n + 1;
            const QVariant stored = gDataDB->scalar(
                QStringLiteral("SELECT curbal_%1 FROM Family WHERE family_no = ?").arg(n + 1), {family});
            EXPECT_EQ(stored.toLongLong(), c.expectedCents[size_t(n)] * 100) << "stored row " << n + 1;
        }
        // A second run finds nothing to write.
        EXPECT_EQ(RecomputeAccountBalances(*gDataDB, family).columnsWritten, 0);
    }
}

TEST_F(Balances, MissingAccountIsNotFoundAndWritesNothing)
{
    const BalanceRecomputation r = RecomputeAccountBalances(*gDataDB, 4711);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.columnsWritten, 0);
}

TEST_F(Balances, BalanceLineNamesEachCategoryAndMarksCredits)
{
    // Same order as the balance columns. A negative balance is shown without its sign and marked
    // CR, so -3000 cents become "30.00 CR".
    const CategoryBalances b = {Money::fromCents(12000), Money::fromCents(0), Money::fromCents(123450),
                                Money::fromCents(-3000), Money::fromCents(5)};
    EXPECT_EQ(BalanceLine(b),
              QStringLiteral(" |  Dues:  120.00  |  Entry Fee:  0.00  |  Travel Fund:  1,234.50"
                             "  |  Taxable Sales:  30.00 CR  |  No Tax Sales:  0.05"));
}

// --- familypref.mem --------------------------------------------------------------------------

class FamilyPrefsFile : public ::testing::Test
{
protected:
    QByteArray readAll() const
    {
        // The marker keeps a missing file apart from an empty one, which would give an empty
        // array.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QByteArray &bytes) const
    {
        QFile f(path);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TempDir dir;
    QString path = dir.file(QStringLiteral("familypref.mem"));
};

TEST_F(FamilyPrefsFile, MissingFileIsCreatedWithTheDefaults)
{
    // Loading has a side effect: when the file is missing, the defaults are also written to it,
    // one state per line.
    EXPECT_EQ(LoadFamilyPrefsFile(path), DefaultFamilyPrefs());
    EXPECT_EQ(readAll(), QByteArray("2\r\n0\r\n2\r\n2\r\n"));
}

TEST_F(FamilyPrefsFile, ReadsTrimmedLinesAndKeepsDefaultsForMissingOnes)
{
    struct Case
    {
        QByteArray file;
        FamilyPrefArray expected;
    };
    // A short file keeps the defaults for the lines it lacks, so "1" gives 1, 0, 2, 2. Blanks
    // around a state are trimmed, both line endings are accepted, and lines after the fourth are
    // ignored.
    const QList<Case> cases = {
        {"1", {"1", "0", "2", "2"}},
        {" 0 \r\n-1\r\n1\r\n1\r\n", {"0", "-1", "1", "1"}},
        {"0\n-1\n1\n1\nextra\nmore\n", {"0", "-1", "1", "1"}},
    };
    for (const Case &c : cases) {
        write(c.file);
        EXPECT_EQ(LoadFamilyPrefsFile(path), c.expected) << c.file.toStdString();
    }
    // The next save writes four lines only.
    SaveFamilyPrefsFile(path, LoadFamilyPrefsFile(path));
    // The file still holds the last case, with plain line feeds and two extra lines; loading and
    // saving it drops those lines and writes CR LF endings.
    EXPECT_EQ(readAll(), QByteArray("0\r\n-1\r\n1\r\n1\r\n"));
}

TEST_F(FamilyPrefsFile, StatesMapToTickBoxes)
{
    // State 0 ticks the first box and 1 the second; any other text ticks neither, which is saved
    // as 2.
    EXPECT_EQ(PairTicks("0"), std::make_pair(true, false));
    EXPECT_EQ(PairTicks("1"), std::make_pair(false, true));
    EXPECT_EQ(PairTicks("x"), std::make_pair(false, false));
    EXPECT_EQ(PairState(false, false), "2");
    EXPECT_EQ(PairState(false, true), "1");
    EXPECT_FALSE(ShowAllTicked("0"));
    EXPECT_TRUE(ShowAllTicked("junk"));
}

TEST_F(FamilyPrefsFile, UnwritableFolderIsAFileError)
{
    // Saving does not create missing folders; it reports the failure as an exception.
    EXPECT_THROW(SaveFamilyPrefsFile(dir.file(QStringLiteral("no/such/folder/familypref.mem")), DefaultFamilyPrefs()),
                 FileError);
}

// --- LocalOptions -------------------------------------------------------------------------------

TEST_F(Balances, ColumnOptionsAndHistoryPreferencesLandInLocalOptions)
{
    // The options are taken from the global flags, so only these two of the five columns are
    // expected as 1.
    gBrowseShowAges = true;
    gBrowseShowRegID = true;
    SaveBrowserOptions(*gSysDB, {});
    const db::ResultSet rs = gSysDB->select(QStringLiteral(
        "SELECT Browser_ShowAthAges, Browser_ShowAthBirthDate, Browser_ShowAthClassYear, Browser_ShowAthRegID, "
        "Browser_ShowAthPrefName FROM LocalOptions"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.rows[0], (QVariantList{1, 0, 0, 1, 0}));

    SaveHistoryPreferences(*gSysDB, {}, 1, QDate(2023, 2, 1));
    EXPECT_EQ(gHistSortOrder, 1);
    EXPECT_EQ(gSysDB->scalar(QStringLiteral("SELECT HistSort_Order FROM LocalOptions")).toInt(), 1);
    EXPECT_EQ(gSysDB->scalar(QStringLiteral("SELECT HistSince_Date FROM LocalOptions")).toString(),
              QStringLiteral("2023-02-01 00:00:00"));
    // Both saves share one row: the second must update it rather than insert another.
    EXPECT_EQ(gSysDB->scalar(QStringLiteral("SELECT COUNT(*) FROM LocalOptions")).toInt(), 1);
}

TEST(HistorySince, DatesBefore1960OrMissingShowAYearAgo)
{
    const QDate today(2024, 6, 15);
    EXPECT_EQ(HistorySinceShown(QDate(2020, 1, 1), today), QDate(2020, 1, 1));
    // The day before 1960 begins, the last one to be replaced. A year means 365 days, so across
    // the leap day 2024-06-15 gives 2023-06-16.
    EXPECT_EQ(HistorySinceShown(QDate(1959, 12, 31), today), today.addDays(-365));
    EXPECT_EQ(HistorySinceShown(QDate(), today), today.addDays(-365));
}

} // namespace
} // namespace zt::test
