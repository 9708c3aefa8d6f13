// The financial transaction list: which postings become lines, the sort
// keys of each order, and split postings expanded with their remainder.
#include "account_reports_fixture.h"
#include "core/code_list_state.h"
#include "reports/financial/transaction_lines.h"
#include "support/test_support.h"

namespace zt::test {
namespace {

using namespace zt::financial;

// Turns postings in a test club into transaction lines and compares the lines, their sort keys and
// the rows written from them with expected text. SetUp makes two accounts, a March 2026 range and
// a subcategory list; a test then adds postings, changes the shared choice and builds from the
// club database. A change to choice lasts until the test ends, so a later step runs on what an
// earlier one left. The closing tests also write lines to the work database and read RTRANSACTION
// back.
class TransactionList : public AccountReportsFixture
{
protected:
    void SetUp() override
    {
        AccountReportsFixture::SetUp();
        nine = account(9, "Zeller", "Zoe");
        // Billed under the secondary name: name keys for this account begin with Moss, although
        // the accounts are read by primary name.
        ten = account(10, "Abbot", "Al",
                      {{"use_secondaryforbilling", true}, {"sec_lastname", "Moss"}, {"sec_firstname1", "Mia"}});
        choice.from = QDate(2026, 3, 1);
        choice.to = QDate(2026, 3, 31);
        CategoryEntry sub;
        sub.ptr = 71;
        sub.kind = "I";
        sub.desc = "Meet fees";
        sub.rept_desc = "Meets";
        CategoryEntry sub2 = sub;
        sub2.ptr = 72;
        sub2.desc = "Camp";
        sub2.rept_desc = "";
        // Line labels come from this global and not from the table below: subcategory 72 prints as
        // Camp, its desc here, because its rept_desc is empty, while the table calls it Sub 72.
        // Slot 0 is a blank entry.
        gInvSubArray = {CategoryEntry{}, sub, sub2};
        // The club holds them too (a split names only what the club holds).
        club->execute("INSERT OR IGNORE INTO InvoiceSubCategories (invsub_ptr, invsub_desc, invsubrept_desc) "
                      "VALUES (71, 'Sub 71', 'Meets'), (72, 'Sub 72', '')");
    }
    // "acct|abbrdesc|debit|credit|tax|C/H" per line, in the order built.
    QStringList build()
    {
        QStringList out;
        for (const TransLine &l : BuildTransactionLines(*club, choice))
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(l.acctNo, l.abbrDesc.trimmed(), FormatMoneyText(l.debit), FormatMoneyText(l.credit),
                            FormatMoneyText(l.tax), l.currHist);
        return out;
    }
    // raw() counts ten-thousandths, as the amount columns do: a stored 14000 prints as 1.40.
    static QString FormatMoneyText(Money m) { return QString::number(double(m.raw()) / 10000.0, 'f', 2); }

    qint32 nine = 0, ten = 0;
    TransListChoice choice;
};

TEST_F(TransactionList, TheRangeIncludesBothEndsAndCurrentLinesComeBeforeHistory)
{
    post(nine, QDate(2026, 3, 1), "D", 10, 0, "First day", "History");
    post(nine, QDate(2026, 3, 31), "D", 20, 0, "Last day");
    post(nine, QDate(2026, 4, 1), "D", 30, 0, "Day after");
    post(nine, QDate(2026, 2, 28), "D", 40, 0, "Day before", "History");
    // 100000 is 10.00 in stored units, so only the first-day posting gets the new text, and its
    // line must show the description kept in its own History row.
    club->execute("UPDATE History SET trans_abbrdesc = 'Old Dues' WHERE debit_amount = 100000");
    EXPECT_EQ(build(), (QStringList{"9|Dues|20.00|0.00|0.00|C", "9|Old Dues|10.00|0.00|0.00|H"}));
    choice.source = TransListChoice::CurrentOnly;
    EXPECT_EQ(build(), QStringList{"9|Dues|20.00|0.00|0.00|C"});
    choice.source = TransListChoice::HistoryOnly;
    EXPECT_EQ(build(), QStringList{"9|Old Dues|10.00|0.00|0.00|H"});
    // A range of one day still includes that day, which leaves the 20.00 posting. Source goes back
    // to Both because the step before left HistoryOnly.
    choice.from = choice.to = QDate(2026, 3, 31);
    choice.source = TransListChoice::Both;
    EXPECT_EQ(build().size(), 1);
}

TEST_F(TransactionList, CategoryKindAndSearchFiltersPickThePostings)
{
    // The descriptions differ in where the word stands: " dues" with its blank is found in "March
    // Dues" and "Suit with dues" but not in "Dues paid".
    post(nine, QDate(2026, 3, 2), "D", 50, 0, "March Dues");
    post(nine, QDate(2026, 3, 3), "D", 0, 50, "Dues paid");
    // A posting with both sides stays one line. ChargesOnly shows it as 21.40 and 0.00,
    // CreditsOnly as 0.00 and 5.00, and the tax of 1.40 stays in both.
    post(nine, QDate(2026, 3, 4), "S", 21.40, 5, "Suit with dues", "Transaction");
    // A code without a category still gives a line, with a blank description. With no debit it
    // drops out under ChargesOnly.
    post(nine, QDate(2026, 3, 5), "Q", 0, 0, "Unknown code");
    // The dues rows get the 1.40 as well, yet their expected lines show 0.00: only the suit line
    // carries its tax.
    club->execute("UPDATE \"Transaction\" SET tax_amount = 14000 WHERE trans_abbr IN ('S', 'D')");
    struct Case
    {
        const char *name;
        // Row 0 takes all categories, 1 only Dues and 4 only Suits.
        int row;
        TransListChoice::Kind kind;
        const char *search;
        QStringList expected;
    };
    const Case cases[] = {
        {"all",
         0,
         TransListChoice::ChargesAndCredits,
         "",
         {"9|Dues|50.00|0.00|0.00|C", "9|Dues|0.00|50.00|0.00|C", "9|Suits|21.40|5.00|1.40|C", "9||0.00|0.00|0.00|C"}},
        {"dues only",
         1,
         TransListChoice::ChargesAndCredits,
         "",
         {"9|Dues|50.00|0.00|0.00|C", "9|Dues|0.00|50.00|0.00|C"}},
        {"charges only",
         0,
         TransListChoice::ChargesOnly,
         "",
         {"9|Dues|50.00|0.00|0.00|C", "9|Suits|21.40|0.00|1.40|C"}},
        {"credits only", 4, TransListChoice::CreditsOnly, "", {"9|Suits|0.00|5.00|1.40|C"}},
        {"search in any case",
         0,
         TransListChoice::ChargesAndCredits,
         "dUES",
         {"9|Dues|50.00|0.00|0.00|C", "9|Dues|0.00|50.00|0.00|C", "9|Suits|21.40|5.00|1.40|C"}},
        {"a leading blank is searched for",
         0,
         TransListChoice::ChargesAndCredits,
         " dues",
         {"9|Dues|50.00|0.00|0.00|C", "9|Suits|21.40|5.00|1.40|C"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // All three filters are set for each case, so nothing carries over from the case before.
        choice.categoryRow = k.row;
        choice.kind = k.kind;
        choice.search = QString::fromLatin1(k.search);
        EXPECT_EQ(build(), k.expected);
    }
    // Runs on the filters of the last case, whose search text is " dues"; the caption still has a
    // single blank after the colon.
    EXPECT_EQ(TransactionListCaption(choice), "All Facilities - Active Only  -  Search String: dues");
}

TEST_F(TransactionList, SortKeysOrderByAccountNameDateAndCategory)
{
    post(nine, QDate(2026, 3, 9), "T", 5, 0);
    post(ten, QDate(2026, 3, 2), "D", 7, 0);
    // Gives the keys in the order the lines were built, unsorted: index 0 is account 10, index 1
    // is account 9.
    const auto keys = [&](TransListChoice::Sort sort) {
        choice.sort = sort;
        QStringList out;
        for (const TransLine &l : BuildTransactionLines(*club, choice))
            out << l.sortField;
        return out;
    };
    // Fields are padded to fixed widths, 30 for a category and 20 for each name, so comparing two
    // keys as plain text compares them field by field.
    const QString dues = QStringLiteral("Dues").leftJustified(30);
    const QString travel = QStringLiteral("Travel").leftJustified(30);
    const QString moss = QStringLiteral("Moss").leftJustified(20) + QStringLiteral("Mia").leftJustified(20);
    const QString zeller = QStringLiteral("Zeller").leftJustified(20) + QStringLiteral("Zoe").leftJustified(20);
    // Accounts are read by primary name (Abbot first); the keys order them.
    EXPECT_EQ(keys(TransListChoice::ByAccountNo),
              (QStringList{"        10"
                           "20260302"
                               + dues,
                           "         9"
                           "20260309"
                               + travel}));
    // The number is right-aligned in ten places, so account 9 sorts before 10 because a blank
    // comes before "1". Without the padding "10" would come before "9".
    EXPECT_LT(keys(TransListChoice::ByAccountNo)[1], keys(TransListChoice::ByAccountNo)[0]);
    EXPECT_EQ(keys(TransListChoice::ByName)[0], moss + "20260302" + dues);
    EXPECT_EQ(keys(TransListChoice::ByDate)[1], "20260309" + travel + zeller);
    EXPECT_EQ(keys(TransListChoice::ByCategory)[0], dues + "20260302" + moss);
    const QStringList sub = keys(TransListChoice::BySubcategory);
    // Keys of this order are capped at 100 characters. This one has 30 + 8 + 40 = 78, so left(100)
    // cuts nothing here.
    EXPECT_EQ(sub[0], (QStringLiteral("Dues").leftJustified(30) + "20260302" + moss).left(100));
    for (const QString &k : sub)
        EXPECT_LE(k.size(), 100);
    // The last keys() call left BySubcategory in choice, so this checks the layout for that order.
    EXPECT_EQ(TransactionListLayout(choice), "ZTTransactionsByCat");
    choice.sort = TransListChoice::ByDate;
    EXPECT_EQ(TransactionListLayout(choice), "ZTTransactions");
    EXPECT_EQ(TransactionListTitle(choice),
              zt::test::underLocale("Transaction List - 3/1/2026 to 3/31/2026",
                                    "Transaction List - 1 Mar 2026 to 31 Mar 2026"));
}

TEST_F(TransactionList, SplitPostingsBecomeOneLinePerSubcategoryAndAnOtherRemainder)
{
    const auto split = [&](qint64 ptr, int order, int sub, double amount) {
        insert("InvoiceSplitTran",
               {{"invtran_ptr", ptr}, {"split_order", order}, {"invsub_ptr", sub}, {"split_amount", amount}});
    };
    // The remainder is the posting less the splits that name a subcategory: 100 - 60 - 30 - 0 =
    // 10.00, which includes the 5 of split 3.
    const qint64 charge = post(nine, QDate(2026, 3, 2), "E", 100, 0, "Spring meet");
    split(charge, 1, 71, 60);
    split(charge, 2, 72, 30);
    split(charge, 3, 0, 5); // no subcategory: its amount goes to the remainder
    // A subcategory since deleted: "Other", 0.00.
    club->execute("INSERT INTO InvoiceSubCategories (invsub_ptr, invsub_desc) VALUES (99, 'Gone')");
    split(charge, 4, 99, 0);
    // Split 4 now names a subcategory found neither in the table nor in gInvSubArray. It keeps its
    // own "Other" line, apart from the remainder's.
    club->execute("DELETE FROM InvoiceSubCategories WHERE invsub_ptr = 99");
    // The split covers the whole posting, so no "Other" line follows, and its amount stands on the
    // credit side like the posting's.
    const qint64 whole = post(nine, QDate(2026, 3, 3), "E", 0, 40, "Refund");
    split(whole, 1, 71, 40);
    post(nine, QDate(2026, 3, 4), "S", 12, 0, "Suit");
    // Sets 1.00 on all three current postings; the entry fee lines still show 0.00 and only the
    // suit shows it.
    club->execute("UPDATE \"Transaction\" SET tax_amount = 10000");
    choice.sort = TransListChoice::BySubcategory;
    EXPECT_EQ(build(),
              (QStringList{"9|Entry Fees - Meets|60.00|0.00|0.00|C", "9|Entry Fees - Camp|30.00|0.00|0.00|C",
                           "9|Entry Fees - Other|0.00|0.00|0.00|C", "9|Entry Fees - Other|10.00|0.00|0.00|C",
                           "9|Entry Fees - Meets|0.00|40.00|0.00|C", "9|Suits|12.00|0.00|1.00|C"}));
    // Kept for the write further down, which therefore still gets the six subcategory lines after
    // choice.sort has changed.
    const std::vector<TransLine> lines = BuildTransactionLines(*club, choice);
    // A split's label takes 63 characters of the key, where a category alone takes 30.
    EXPECT_EQ(lines[0].sortField.left(63), QStringLiteral("Entry Fees - Meets").leftJustified(63));
    EXPECT_EQ(lines[5].sortField.left(30), QStringLiteral("Suits").leftJustified(30));
    // Any other order keeps the posting whole.
    choice.sort = TransListChoice::ByCategory;
    EXPECT_EQ(build().first(), "9|Entry Fees|100.00|0.00|0.00|C");

    WriteTransactionLines(*work, lines);
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM RTRANSACTION").toInt(), 6);
    // All six rows belong to account 9, so it does not matter which one LIMIT 1 returns.
    EXPECT_EQ(work->scalar("SELECT mail_to FROM RTRANSACTION LIMIT 1").toString(), "Zoe Zeller");
}

// The window fills RTRANSACTION line by line as the lines are made: the
// rows, their order and the count are those of building and then writing.
TEST_F(TransactionList, FillingWritesWhatBuildingThenWritingWrites)
{
    post(nine, QDate(2026, 3, 9), "T", 5, 0, "Bus");
    post(ten, QDate(2026, 3, 2), "D", 7, 0, "March dues");
    post(nine, QDate(2026, 3, 3), "D", 0, 3, "Credit", "History");
    // Split for 60 of its 90, so BySubcategory makes two lines of it, 60 and a remainder of 30:
    // five lines in all, against four in the other orders.
    const qint64 charge = post(ten, QDate(2026, 3, 5), "E", 90, 0, "Meets and camp");
    insert("InvoiceSplitTran", {{"invtran_ptr", charge}, {"split_order", 1}, {"invsub_ptr", 71}, {"split_amount", 60}});
    // Reads by rowid, so the comparison covers the order of insertion as well as the values.
    const auto table = [&] {
        QStringList rows;
        for (const QVariantList &r : work->select("SELECT * FROM RTRANSACTION ORDER BY rowid").rows) {
            QStringList texts;
            for (const QVariant &v : r)
                texts << v.toString();
            rows << texts.join('|');
        }
        return rows;
    };
    for (const auto sort : {TransListChoice::ByAccountNo, TransListChoice::ByName, TransListChoice::ByDate,
                            TransListChoice::ByCategory, TransListChoice::BySubcategory}) {
        choice.sort = sort;
        const std::vector<TransLine> lines = BuildTransactionLines(*club, choice);
        WriteTransactionLines(*work, lines);
        const QStringList written = table();
        // The rows just written are still in the table. Filling has to replace them, or table()
        // would return them twice.
        EXPECT_EQ(FillTransactionList(*club, *work, choice), qint64(lines.size())) << int(sort);
        EXPECT_EQ(table(), written) << int(sort);
        EXPECT_EQ(written.size(), sort == TransListChoice::BySubcategory ? 5 : 4) << int(sort);
    }
    // Nothing in the range: no line, and the lines of the last run are gone.
    choice.from = choice.to = QDate(2026, 4, 1);
    EXPECT_EQ(FillTransactionList(*club, *work, choice), 0);
    EXPECT_TRUE(table().isEmpty());
}

} // namespace
} // namespace zt::test
