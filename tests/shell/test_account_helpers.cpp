// Balance buckets, the highest account number and the registration address
// check, on accounts of a club database.
#include "core/session_state.h"
#include "settings_fixture.h"

#include "core/account_helpers.h"
#include "core/error_reporter.h"
#include "platform/db/transaction.h"

using namespace zt;
using zt::test::ClubFixture;

namespace {

// Runs the account helpers on a fresh club database and reads the Family table back to see what
// they did. Postings go through gUpdateBalances into one of the curbal columns, and the tests
// check the column hit, the transaction it belongs to, the bucket numbers accepted and the limits
// of the amount. The last two tests cover the highest account number and the registration address
// check, which also depends on the global gRegBody and may show a box.
class AccountHelpersTest : public ClubFixture
{
protected:
    // Gives the seven buckets of one account as a comma-separated list, with "-" for Null so that
    // an untouched bucket differs from a balance of 0.
    QString balances(qint32 familyNo)
    {
        QStringList cells;
        for (int n = 1; n <= 7; ++n) {
            const QVariant v =
                club->scalar(QString("SELECT curbal_%1 FROM Family WHERE family_no = ?").arg(n), {familyNo});
            // Amounts are stored in ten-thousandths of a unit: 25 units are stored as 250000, and
            // dividing by 100 gives the 2500 cents the tests expect.
            cells << (v.isNull() ? QStringLiteral("-") : QString::number(v.toLongLong() / 100)); // in cents
        }
        return cells.join(',');
    }
};

TEST_F(AccountHelpersTest, ChargesAndCreditsMoveOneBucket)
{
    const qint32 account = addAccount(1);
    const qint32 other = addAccount(2);

    gUpdateBalances(*club, account, 2, Money::fromUnits(25));
    EXPECT_EQ(balances(account), "-,2500,-,-,-,-,-"); // a Null bucket counts as 0
    gUpdateBalances(*club, account, 2, -Money::fromUnits(10));
    EXPECT_EQ(balances(account), "-,1500,-,-,-,-,-");
    gUpdateBalances(*club, account, 5, Money::fromCents(1));
    EXPECT_EQ(balances(account), "-,1500,-,-,1,-,-");
    EXPECT_EQ(balances(other), "-,-,-,-,-,-,-");

    gUpdateBalances(*club, 9999, 1, Money::fromUnits(5)); // no such account: nothing happens
    // Counts over all accounts, so a posting to an unknown account that landed on another one
    // would be found. The earlier postings went to buckets 2 and 5, which leaves bucket 1 Null
    // everywhere.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE curbal_1 IS NOT NULL"), "0");
}

TEST_F(AccountHelpersTest, BalanceLandsWithThePostingOrNotAtAll)
{
    const qint32 account = addAccount(1);
    {
        // The transaction is rolled back when tx goes out of scope without a commit. The balance
        // must go with it, so the helper has to write inside the caller's transaction and not
        // commit on its own.
        db::Transaction tx(*club);
        gUpdateBalances(*club, account, 1, Money::fromUnits(40));
        // the posting's transaction is abandoned
    }
    EXPECT_EQ(balances(account), "-,-,-,-,-,-,-");
    {
        db::Transaction tx(*club);
        gUpdateBalances(*club, account, 1, Money::fromUnits(40));
        tx.commit();
    }
    EXPECT_EQ(balances(account), "4000,-,-,-,-,-,-");
}

TEST_F(AccountHelpersTest, BucketOutsideTheFiveCategoriesIsRefused)
{
    const qint32 account = addAccount(1);
    // Buckets 6 and 7 exist as columns, as balances() shows, but are refused for postings just
    // like 0 and -1.
    for (int bucket : {0, 6, 7, -1}) {
        SCOPED_TRACE(bucket);
        try {
            gUpdateBalances(*club, account, bucket, Money::fromUnits(25));
            ADD_FAILURE() << "bucket accepted";
        } catch (const NumberedError &e) {
            EXPECT_EQ(e.number(), 3265);
            EXPECT_TRUE(e.description().contains("rows 1 to 5"));
        }
    }
    EXPECT_EQ(balances(account), "-,-,-,-,-,-,-");
}

// A balance at the edge of the amount range is never wrapped or turned into
// an inexact number: the posting is refused with the overflow error.
TEST_F(AccountHelpersTest, ABalanceBeyondTheAmountRangeIsRefused)
{
    const qint32 account = addAccount(1);
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    struct Case
    {
        qint64 stored;
        qint64 added;
        bool refused;
    };
    // Both edges are tried from each side. For example, max - 10 plus 10 is exactly max and is
    // accepted, while max - 5 plus 10 would be 5 too many and is refused. Moving back from an
    // edge, or adding 0 at it, is allowed.
    const Case cases[] = {
        {max - 5, 10, true}, {max - 10, 10, false}, {min + 5, -10, true}, {min + 10, -10, false},
        {max, -1, false},    {min, 1, false},       {max, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 + %2").arg(c.stored).arg(c.added).toStdString());
        club->execute("UPDATE Family SET curbal_3 = ? WHERE family_no = ?", {c.stored, account});
        int number = 0;
        try {
            gUpdateBalances(*club, account, 3, Money::fromRaw(c.added));
        } catch (const NumberedError &e) {
            number = e.number();
        }
        const QVariant stored = club->scalar("SELECT curbal_3 FROM Family WHERE family_no = ?", {account});
        // SQLite turns an integer sum that overflows into a floating-point number without an
        // error, so the column's type is checked as well as its value.
        EXPECT_EQ(club->scalar("SELECT typeof(curbal_3) FROM Family WHERE family_no = ?", {account}).toString(),
                  "integer");
        EXPECT_EQ(number, c.refused ? 6 : 0);
        // The sum is worked out only for the accepted cases; for a refused one it would overflow
        // in the test itself.
        EXPECT_EQ(stored.toLongLong(), c.refused ? c.stored : c.stored + c.added);
    }
}

TEST_F(AccountHelpersTest, LastAccountNumber)
{
    EXPECT_EQ(GetLastAccountNumber(*club), 0);
    // Added out of order, so that the answer must be the highest number and not the latest one.
    for (qint32 n : {7, 120, 35})
        addAccount(n);
    EXPECT_EQ(GetLastAccountNumber(*club), 120);
}

TEST_F(AccountHelpersTest, RegistrationAddressCheck)
{
    const qint32 complete = addAccount(1, {"1 Main St", "Springfield", "IL", "62701", "555-0100"});
    const qint32 blankPhone = addAccount(2, {"1 Main St", "Springfield", "IL", "62701", "   "});
    const qint32 nullCity = addAccount(3, {"1 Main St", QVariant(), "IL", "62701", "555-0100"});
    const struct
    {
        const char *body;
        qint32 account;
        bool quiet;
        bool result;
        bool message;
    } cases[] = {
        {"AUST", blankPhone, false, true, false}, {"", 9999, false, true, false}, // no body chosen yet
        {"USS", complete, false, true, false},    {"USS", blankPhone, false, false, true},
        {"USS", blankPhone, true, false, false},  {"USS", nullCity, false, false, true},
        {"USS", 9999, false, false, false},       {"USS", 9999, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + std::to_string(c.account) + (c.quiet ? " quiet" : ""));
        gRegBody = c.body;
        const qsizetype shownBefore = prompter.shown().size();
        // An answer is scripted only where a box is due. The prompter keeps its list across the
        // cases, so the count below is taken as a difference.
        if (c.message)
            prompter.press(ui::Button::Ok);
        EXPECT_EQ(CheckRegistrationAddress(*club, c.account, c.quiet), c.result);
        ASSERT_EQ(prompter.shown().size() - shownBefore, c.message ? 1 : 0);
        if (c.message) {
            const ui::ShownPrompt &box = prompter.shown().last();
            EXPECT_EQ(box.text,
                      "In order to enter Registration information for this athlete, USA Swimming "
                      "requires that the Primary Contact's Address information be complete with "
                      "address, city, state, zip, and home phone.");
            EXPECT_EQ(box.title, "Zentally");
            EXPECT_EQ(box.buttons, ui::Buttons::Ok);
        }
    }
}

} // namespace
