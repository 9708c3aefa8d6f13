// Posting the entry fees: what lands in Transaction and in the balances,
// what is skipped, the description, and that a failure posts nothing.
#include "core/error_reporter.h"
#include "core/globals.h"
#include "import/entry_fees/fee_posting.h"
#include "schema/club_table_creators.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

FeeRow feeRow(const QString &account, const QString &first, const char *total)
{
    FeeRow r;
    r.accountText = account;
    r.impFirst = first;
    r.indivFees = Money::fromDouble(QString::fromLatin1(total).toDouble());
    return r;
}

InvoiceCodeEntry category(qint16 row, const QString &code)
{
    InvoiceCodeEntry e;
    e.row_no = row;
    e.invoice_abbr = code;
    return e;
}

class FeePostingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        club = std::make_unique<db::Database>(db::Database::create(dir.file("Club.zdb")));
        ASSERT_TRUE(CreateZTFamilyTable(*club));
        ASSERT_TRUE(CreateZTTransactionTable(*club));
        club->execute("INSERT INTO Family (family_no, acct_no, curbal_2) VALUES (1, 101, 10000), (2, 102, NULL), "
                      "(3, 103, 0)");
        gInvCodeArray = {InvoiceCodeEntry{}, category(1, "D"), category(2, "E")};
    }
    void TearDown() override { resetGlobals(); }

    FeePostingResult post(const FeeList &list, const QString &code = "E")
    {
        return PostEntryFees(*club, list, FeePosting{code, QDate(2024, 3, 20), "Spring Open"}, QDate(2024, 3, 21));
    }
    QStringList transactions()
    {
        QStringList out;
        for (const QVariantList &r :
             club->select("SELECT family_no, trans_abbr, trans_description, debit_amount, posting_date, entered_date "
                          "FROM \"Transaction\" ORDER BY invtran_ptr")
                 .rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            out << cells.join('|');
        }
        return out;
    }
    qlonglong balance(int familyNo)
    {
        return club->scalar("SELECT curbal_2 FROM Family WHERE family_no = ?", {familyNo}).toLongLong();
    }

    test::TempDir dir;
    std::unique_ptr<db::Database> club;
};

TEST_F(FeePostingTest, KnownAccountsArePostedAndTheRestSkipped)
{
    FeeList list;
    list.rows << feeRow("101", "JOHN                ", "12.50") << feeRow("?", "Ann", "5.00")
              << feeRow(" 101", "mary", "7.00") << feeRow("104", "Gone", "3.00") << feeRow("102", "Zed", "0");
    EXPECT_TRUE(HasRowsWithoutAccount(list));
    const FeePostingResult r = post(list);
    EXPECT_EQ(r.posted, 3);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(PostedChargesMessage(r), "3 charges posted and 2 Skipped.");
    const QStringList t = transactions();
    ASSERT_EQ(t.size(), 3);
    EXPECT_TRUE(t[0].startsWith("1|E|Spring Open for John|125000|2024-03-20")) << t[0].toStdString();
    // A name not typed in capitals comes back as it stands.
    EXPECT_TRUE(t[1].startsWith("1|E|Spring Open for mary|70000|")) << t[1].toStdString();
    EXPECT_TRUE(t[2].startsWith("2|E|Spring Open for Zed|0|")) << t[2].toStdString(); // a zero total is posted
    EXPECT_EQ(balance(1), 10000 + 195000);
    EXPECT_EQ(balance(2), 0);
}

TEST_F(FeePostingTest, PlaceholderAndDescriptions)
{
    FeeList placeholder;
    placeholder.rows << feeRow("0", "", "0");
    EXPECT_FALSE(HasRowsWithoutAccount(placeholder));
    const FeePostingResult r = post(placeholder);
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(r.skipped, 1);

    EXPECT_EQ(EntryFeeDescription(" Spring Open Meet 24 ", "JOHN                "), "Spring Open Meet 24 for John");
    const QString typed48 = QString(48, 'x');
    EXPECT_EQ(EntryFeeDescription(typed48, "Ann"), QString(42, 'x') + " for Ann");
    EXPECT_EQ(EntryFeeDescription(QString(42, 'x'), "Ann").size(), 50);
}

TEST_F(FeePostingTest, AllOrNothing)
{
    FeeList list;
    list.rows << feeRow("101", "A", "1.00") << feeRow("102", "B", "2.00") << feeRow("103", "C", "3.00");
    // A code of no category is refused before anything is written.
    EXPECT_THROW(post(list, "Q"), NumberedError);
    EXPECT_TRUE(transactions().isEmpty());

    // The third charge fails: the first two and their balances are undone.
    club->execute("CREATE TRIGGER full BEFORE INSERT ON \"Transaction\" WHEN "
                  "(SELECT COUNT(*) FROM \"Transaction\") >= 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(post(list));
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_EQ(balance(1), 10000);
    EXPECT_EQ(balance(2), 0);
}

} // namespace
} // namespace zt
