// Speed Add: the user's own amount column, the account list, the posting
// list byte for byte, the checks, and a posting that lands whole.
#include "core/club_options.h"
#include "core/connections.h"
#include "trans_fixture.h"
#include "transactions/speed_add.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

// Drives the Speed Add functions against a club database: amounts go into the typing user's own
// column, are listed and checked, and are then posted together. The user index counts from 0 and
// the columns from 1, so index 2 means speedaddamount_3. SQL results show money in
// ten-thousandths, so 5.00 reads as 50000. The posting tests watch three things that must change
// as one: the transaction rows, the account balances and the cleared amounts.
class SpeedAdd : public TransFixture
{
protected:
    // The two leading blanks in the description are deliberate: the posting test expects them in
    // the stored row, so Speed Add must not trim. The final false makes it a charge; a test that
    // wants a credit sets that member afterwards.
    SpeedAddPosting charge(const QString &code = QStringLiteral("D"))
    {
        return {code, QDate(2024, 5, 1), QStringLiteral("  Meet fee"), false};
    }
};

TEST_F(SpeedAdd, AmountsLiveInTheUsersOwnColumnAndFollowTheFilters)
{
    const qint32 a = addAccount(1, "adams");
    const qint32 b = addAccount(2, "Brown", "Bo", true);
    const qint32 c = addAccount(3, "Clark", "Cy", false, "NP");
    EXPECT_TRUE(StoreSpeedAddAmount(*club, a, 2, Money::fromUnits(5)));
    EXPECT_TRUE(StoreSpeedAddAmount(*club, b, 2, Money::fromUnits(6)));
    EXPECT_TRUE(StoreSpeedAddAmount(*club, a, 0, Money::fromUnits(9)));
    // Storing for an account number that does not exist must report false, not pass silently as an
    // update of no rows.
    EXPECT_FALSE(StoreSpeedAddAmount(*club, 999, 2, Money::fromUnits(1)));
    EXPECT_EQ(cell("SELECT speedaddamount_3 || '|' || speedaddamount_1 FROM Family WHERE family_no = ?", {a}),
              "50000|90000");

    // Reduces a filtered listing for user index 2 to its account keys, in listing order, so one
    // comparison covers both the selection and the sorting.
    auto keys = [&](const SpeedAddFilter &f) {
        QList<qint32> k;
        for (const SpeedAddAccount &acc : SpeedAddAccounts(*club, f, 2))
            k << acc.familyNo;
        return k;
    };
    // The lower-case "adams" is what tests the sorting: a plain byte comparison would put it after
    // "Clark".
    EXPECT_EQ(keys({StatusFilter::ActiveOnly, {}}), (QList<qint32>{a, c})); // by last name, case ignored
    EXPECT_EQ(keys({StatusFilter::InactiveOnly, {}}), (QList<qint32>{b}));
    EXPECT_EQ(keys({StatusFilter::Both, "NP"}), (QList<qint32>{c}));
    // With both statuses the order is adams, Brown, Clark, so entry 1 is Brown, with the 6.00
    // stored for user index 2.
    EXPECT_EQ(SpeedAddAccounts(*club, {StatusFilter::Both, {}}, 2)[1].amount, Money::fromUnits(6));

    // Amounts below 0 are cleared too; the other users' columns keep theirs.
    EXPECT_TRUE(StoreSpeedAddAmount(*club, c, 2, Money::fromUnits(-4)));
    ClearSpeedAddAmounts(*club, 2);
    EXPECT_EQ(cell("SELECT SUM(speedaddamount_3) || '|' || SUM(speedaddamount_1) FROM Family"), "0|90000");
    // A sum of 0 could also come from positive and negative amounts that cancel out, so the rows
    // that are not 0 are counted as well. The inactive Brown is included: clearing takes no
    // filter.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE speedaddamount_3 <> 0"), "0");
}

// Only names entirely in capitals are recased: "SUE" becomes "Sue", while "tom" stays as typed.
TEST_F(SpeedAdd, AthletesColumnProperCasesNamesTypedInCapitals)
{
    const qint32 a = addAccount(1, "Adams");
    const qint32 sue = addAthlete(a, "SUE");
    const qint32 tom = addAthlete(a, "tom");
    // Listed as the account's athletes were entered, whatever their birth dates.
    club->execute("UPDATE athletezt SET birth_date = ? WHERE ath_no = ?", {QDate(2010, 1, 1), sue});
    club->execute("UPDATE athletezt SET birth_date = ? WHERE ath_no = ?", {QDate(2014, 1, 1), tom});
    // An account without athletes must still be listed, with an empty athletes text, and not drop
    // out of the result.
    const qint32 empty = addAccount(2, "Empty");
    addAthlete(addAccount(3, "Other"), "Zed");
    const QList<SpeedAddAccount> listed = SpeedAddAccounts(*club, {StatusFilter::Both, {}}, 2);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].familyNo, a);
    EXPECT_EQ(listed[0].athletes, "Sue, tom");
    EXPECT_EQ(listed[1].familyNo, empty);
    EXPECT_EQ(listed[1].athletes, "");
    EXPECT_EQ(listed[2].athletes, "Zed");
}

TEST_F(SpeedAdd, PostingListIsByteExact)
{
    QList<SpeedAddAccount> accounts;
    // Builds accounts in memory only, because the posting list is made from the list it is given
    // and needs no stored rows.
    auto account = [&](qint32 no, const char *first1, const char *first2, const char *last, const char *amount) {
        SpeedAddAccount a;
        a.acctNo = no;
        a.firstName1 = first1;
        a.firstName2 = first2;
        a.lastName = last;
        a.amount = M(amount);
        accounts << a;
    };
    account(12, "JOHN", "MARY", "SMITH", "9999");
    // The amount of 0 keeps this account off the list, so the expected text has three account
    // lines for four accounts.
    account(7, "Ann", "", "Lee", "0");
    account(123456789, "Bo", "", "Ng", "9999");
    account(3, "Cy", "", "Oak", "9999");
    const GridArray lines = SpeedAddPostingLines(accounts);
    // Row 1 is the first line. Column 0 holds the text and column 1 a flag, which is turned into a
    // "B" or a blank so that text and flag are compared together.
    QStringList texts;
    for (int r = 1; r <= lines.rowUpper(); ++r)
        texts << (lines.value(r, 1).toBool() ? "B|" : " |") + lines.value(r, 0).toString();
    // The first names are recased and joined with "&", but the last name stays "SMITH". The
    // nine-digit account number fills its column exactly, and the total is 3 x 9999.00 = 29997.00.
    EXPECT_EQ(texts,
              (QStringList{
                  "B|     Acct#     Amount  Name",
                  "B|    ------  ---------  --------------------------------------------",
                  " |        12    9999.00  John & Mary SMITH",
                  " | 123456789    9999.00  Bo Ng",
                  " |         3    9999.00  Cy Oak",
                  " |            ---------",
                  " |             29997.00",
              }));
}

// The posting starts with everything missing and gains one valid part at a time. As the first
// failing check decides the result, each step uncovers the next one, and a changed order of checks
// would show up here.
TEST_F(SpeedAdd, ChecksComeInOrderAndRefuseUnknownCodesAndLongDescriptions)
{
    // One account whose amount is zero, not an empty list: a listed account does not count until
    // it has an amount.
    QList<SpeedAddAccount> none(1);
    SpeedAddPosting p{QString(), QDate(), QString(), false};
    EXPECT_EQ(CheckSpeedAddPosting(none, p), PostingCheck::NoAmounts);
    QList<SpeedAddAccount> some(1);
    some[0].amount = Money::fromUnits(1);
    EXPECT_EQ(CheckSpeedAddPosting(some, p), PostingCheck::NoCode);
    p.code = "Z";
    EXPECT_EQ(CheckSpeedAddPosting(some, p), PostingCheck::CodeGone);
    p.code = "D";
    EXPECT_EQ(CheckSpeedAddPosting(some, p), PostingCheck::NoDate);
    p.postingDate = QDate(2024, 1, 1);
    p.description = "   ";
    EXPECT_EQ(CheckSpeedAddPosting(some, p), PostingCheck::NoDescription);
    // 51 characters are refused here, before posting would have to fail on the column's length.
    p.description = QString(51, 'x');
    EXPECT_EQ(CheckSpeedAddPosting(some, p), PostingCheck::DescriptionTooLong);
    p.description = " Fee";
    EXPECT_EQ(CheckSpeedAddPosting(some, p), PostingCheck::Ready);
    EXPECT_EQ(PostingCheckMessage(PostingCheck::NoAmounts), "None of the Accounts have any amounts entered.");
}

// Code "S" posts to the fourth balance and carries sales tax. The four accounts cover a plain
// charge, a negative charge, an inactive account and a zero amount, of which only the first two
// may be posted.
TEST_F(SpeedAdd, PostsSignedAmountsWithTaxOnChargesAndClearsTheColumn)
{
    gSalesTaxRate = Money::fromUnits(7);
    const qint32 a = addAccount(1, "Adams");
    const qint32 b = addAccount(2, "Brown");
    const qint32 hidden = addAccount(3, "Cole", "Al", true);
    const qint32 zero = addAccount(4, "Dunn");
    // A balance of NULL must count as 0. Otherwise NULL plus the charge would stay NULL in SQL and
    // the posting would be lost from the balance.
    club->execute("UPDATE Family SET curbal_4 = NULL WHERE family_no = ?", {a});
    club->execute("UPDATE Family SET curbal_4 = 300000 WHERE family_no = ?", {b});
    StoreSpeedAddAmount(*club, a, 0, M("100"));
    StoreSpeedAddAmount(*club, b, 0, M("-20"));
    StoreSpeedAddAmount(*club, hidden, 0, M("50"));
    StoreSpeedAddAmount(*club, zero, 0, Money());

    const int posted = PostSpeedAdd(*club, {StatusFilter::ActiveOnly, {}}, 0, charge("S"));
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(PostedMessage(posted), "2 transactions posted.");
    EXPECT_EQ(PostedMessage(1), "1 transaction posted.");
    // The tax is the part contained in the charge, rounded up to the cent: 100 - 100/1.07 = 6.542
    // gives 6.55, and for -20 the -1.308 gives -1.30. The negative amount stays in the debit
    // column with its sign.
    EXPECT_EQ(rows("SELECT family_no, trans_abbr, trans_description, debit_amount, credit_amount, tax_amount "
                   "FROM \"Transaction\" ORDER BY invtran_ptr"),
              (QStringList{QStringLiteral("%1|S|  Meet fee|1000000|0|65500").arg(a),
                           QStringLiteral("%1|S|  Meet fee|-200000|0|-13000").arg(b)}));
    EXPECT_EQ(cell("SELECT curbal_4 FROM Family WHERE family_no = ?", {a}), "1000000");
    // The balance of 30.00 plus the charge of -20.00 leaves 10.00, stored as 100000.
    EXPECT_EQ(cell("SELECT curbal_4 FROM Family WHERE family_no = ?", {b}), "100000");
    // Hidden accounts are not posted, and the clearing takes their amounts too.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE speedaddamount_1 <> 0"), "0");

    // A credit of -20 raises the balance and carries no tax.
    StoreSpeedAddAmount(*club, b, 0, M("-20"));
    SpeedAddPosting credit = charge("S");
    credit.credit = true;
    EXPECT_EQ(PostSpeedAdd(*club, {StatusFilter::ActiveOnly, {}}, 0, credit), 1);
    EXPECT_EQ(cell("SELECT credit_amount || '|' || debit_amount || '|' || tax_amount FROM \"Transaction\" "
                   "ORDER BY invtran_ptr DESC LIMIT 1"),
              "-200000|0|0");
    // Credits are subtracted, so 10.00 - (-20.00) = 30.00.
    EXPECT_EQ(cell("SELECT curbal_4 FROM Family WHERE family_no = ?", {b}), "300000");
}

// Both failures reach PostSpeedAdd without CheckSpeedAddPosting in front of it, so the posting
// itself must throw and roll back.
TEST_F(SpeedAdd, AFailingPostingLeavesEverythingAsItWas)
{
    const qint32 a = addAccount(1, "Adams");
    const qint32 b = addAccount(2, "Brown");
    StoreSpeedAddAmount(*club, a, 0, M("10"));
    StoreSpeedAddAmount(*club, b, 0, M("20"));
    SpeedAddPosting p = charge();
    p.description = QString(60, 'x'); // too long for the column: the second write fails
    EXPECT_THROW(PostSpeedAdd(*club, {StatusFilter::ActiveOnly, {}}, 0, p), std::exception);
    EXPECT_THROW(PostSpeedAdd(*club, {StatusFilter::ActiveOnly, {}}, 0, charge("Z")), std::exception);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), "0");
    EXPECT_EQ(cell("SELECT SUM(COALESCE(curbal_1, 0)) FROM Family"), "0");
    // The typed 10.00 and 20.00 are still there, so the user can correct the posting and try
    // again.
    EXPECT_EQ(cell("SELECT SUM(speedaddamount_1) FROM Family"), "300000");
}

// A posting whose process dies part way leaves all of it or none of it.
TEST_F(SpeedAdd, KilledPostingOfFiveThousandAccountsLandsWholeOrNotAtAll)
{
    {
        // One prepared statement inside one transaction keeps 5000 inserts fast. The inner block
        // ends the statement's life before the connection is closed below.
        db::Statement add(*club, "INSERT INTO Family (acct_no, primary_lastname, speedaddamount_1) VALUES (?, ?, ?)");
        club->execute("BEGIN");
        for (int i = 1; i <= 5000; ++i) {
            // i % 7 + 1 runs from 1 to 7, so no account has a zero amount that posting would skip,
            // and a complete posting means exactly 5000 transactions.
            add.bindAll({i, QStringLiteral("N%1").arg(i, 5, 10, QLatin1Char('0')),
                         QVariant::fromValue(Money::fromUnits(i % 7 + 1))});
            add.execute();
        }
        club->execute("COMMIT");
    }
    const QString path = club->path();
    const Money typedTotal = money("SELECT SUM(speedaddamount_1) FROM Family");
    // SQLite connections must not be carried across a fork, so the parent closes its own first and
    // the child opens a new one. The path and the typed total are read before this, while club is
    // still valid.
    gDataDB.reset();
    club = nullptr;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            db::Database d(path, db::OpenMode::Shared);
            PostSpeedAdd(d, {StatusFilter::ActiveOnly, {}}, 0, charge(), Progress([](const Progress::State &s) {
                             // SIGKILL cannot be caught, so no destructor or rollback runs in the
                             // child. It strikes when half of the 5000 accounts are reported done.
                             if (s.done == 2500)
                                 ::kill(::getpid(), SIGKILL);
                             return true;
                         }));
        } catch (...) {
        }
        ::_exit(3); // not reached when the kill lands
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // Opening the file again and reading from it makes SQLite recover from whatever the killed
    // process left behind, so the checks see only committed data.
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Exclusive);
    club = gDataDB.get();
    const int posted = cell("SELECT COUNT(*) FROM \"Transaction\"").toInt();
    EXPECT_TRUE(posted == 0 || posted == 5000) << posted << " transactions landed";
    // Balances match the transactions and the typed amounts match what was not posted.
    EXPECT_EQ(
        cell("SELECT COUNT(*) FROM Family f WHERE COALESCE(f.curbal_1, 0) <> (SELECT COALESCE(SUM(debit_amount), 0) "
             "FROM \"Transaction\" t WHERE t.family_no = f.family_no)"),
        "0");
    // The typed amounts belong to the same commit: all still present if nothing was posted, all
    // cleared if everything was.
    EXPECT_EQ(money("SELECT SUM(speedaddamount_1) FROM Family"), posted == 0 ? typedTotal : Money());
    EXPECT_EQ(cell("PRAGMA integrity_check"), "ok");
}

} // namespace
} // namespace zt::test
