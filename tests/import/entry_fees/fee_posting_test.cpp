// Posting the entry fees: what lands in Transaction and in the balances,
// what is skipped, the description, and that a failure posts nothing, also
// when the program is killed in the middle of a large meet.
#include "core/code_list_state.h"
#include "core/error_reporter.h"
#include "core/state_reset.h"
#include "import/entry_fees/fee_posting.h"
#include "interchange/interchange_builder.h"
#include "platform/db/database.h"
#include "platform/db/gone_reference.h"
#include "platform/db/transaction.h"
#include "schema/club_table_creators.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zt {
namespace {

using test::InterchangeBuilder;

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
        // The invoice categories, in the club (the posting checks its code
        // there inside its write) and in the lists.
        club->executeScript("CREATE TABLE InvoiceCodes (row_no INTEGER PRIMARY KEY, invoice_abbr TEXT); "
                            "INSERT INTO InvoiceCodes VALUES (1, 'D'), (2, 'E');");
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
    // A code that is none of the club's categories (deleted after it was
    // chosen) is refused before anything is written, as the club refuses a
    // row that names it.
    try {
        post(list, "Q");
        ADD_FAILURE() << "a code of no category was posted";
    } catch (const DbError &e) {
        const std::optional<GoneReference> gone = goneReferenceOf(e);
        ASSERT_TRUE(gone.has_value()) << e.what();
        EXPECT_EQ(gone->column, QStringLiteral("trans_abbr"));
    }
    EXPECT_TRUE(transactions().isEmpty());

    // The third charge fails: the first two and their balances are undone.
    club->execute("CREATE TRIGGER full BEFORE INSERT ON \"Transaction\" WHEN "
                  "(SELECT COUNT(*) FROM \"Transaction\") >= 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(post(list));
    EXPECT_TRUE(transactions().isEmpty());
    EXPECT_EQ(balance(1), 10000);
    EXPECT_EQ(balance(2), 0);
}

// A 5,000-swimmer meet's posting killed at a random moment, the commit
// included: the club afterwards holds every charge with its balance, or none
// of them. ZT_LONG_TESTS=1
// runs many more trials.
TEST_F(FeePostingTest, KilledPostingOfALargeMeetIsAllOrNothing)
{
    constexpr int kSwimmers = 5000;
    InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(2).line("C1", {{3, "RSC"}});
    for (int i = 0; i < kSwimmers; ++i) {
        const QString number = QString::number(i).rightJustified(5, '0');
        b.line("D1", {{3, "F"}, {4, number}, {9, "Swimmer"}, {29, "First" + number}});
        b.line("E1", {{3, "F" + number + "Swimm"}, {33, "  6.00"}, {39, "   1"}});
    }
    EntryFeeOptions o;
    o.fileType = "OB3";
    o.teamAbbr = "RSC";
    o.processFee = Money::fromCents(150);
    const FeeList list = BuildSwimmingFeeList(
        b.lines(), o, [](const QString &, const QString &, const QString &first, const QString &, const QString &) {
            return std::optional<qint32>(1000 + first.trimmed().mid(5).toInt());
        });
    ASSERT_EQ(list.rows.size(), kSwimmers);
    {
        db::Transaction tx(*club);
        for (int i = 0; i < kSwimmers; ++i)
            club->execute("INSERT INTO Family (family_no, acct_no, curbal_2) VALUES (?, ?, 10000)", {10 + i, 1000 + i});
        tx.commit();
    }
    const QString path = club->path();
    club.reset();
    const QString pristine = path + QStringLiteral(".pristine");
    ASSERT_TRUE(QFile::copy(path, pristine));

    // Posts from the unposted club in a child killed after `killAfterUs`
    // (never when negative); whether the kill landed before the child ended.
    auto post = [&](qint64 killAfterUs) {
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(pristine, path));
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            try {
                db::Database d(path, db::OpenMode::Shared);
                PostEntryFees(d, list, FeePosting{"E", QDate(2024, 3, 20), "Big Meet"}, QDate(2024, 3, 21), {});
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        if (killAfterUs >= 0) {
            ::usleep(useconds_t(killAfterUs));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        return WIFSIGNALED(status);
    };
    // Nothing posted, or every charge with its balance: true for the latter.
    auto check = [&](const std::string &what) {
        db::Database d(path, db::OpenMode::Exclusive);
        EXPECT_EQ(d.scalar("PRAGMA integrity_check").toString(), "ok") << what;
        const qint64 charges = d.scalar("SELECT COUNT(*) FROM \"Transaction\"").toLongLong();
        const qint64 raised = d.scalar("SELECT COUNT(*) FROM Family WHERE acct_no >= 1000 AND curbal_2 = 85000")
                                  .toLongLong(); // 1.00 + 6.00 + 1.50
        const qint64 untouched =
            d.scalar("SELECT COUNT(*) FROM Family WHERE acct_no >= 1000 AND curbal_2 = 10000").toLongLong();
        EXPECT_TRUE((charges == 0 && raised == 0 && untouched == kSwimmers)
                    || (charges == kSwimmers && raised == kSwimmers && untouched == 0))
            << what << ": " << charges << " charges, " << raised << " balances raised";
        return charges != 0;
    };

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(post(-1));
    const qint64 wholeUs = timer.nsecsElapsed() / 1000;
    EXPECT_TRUE(check("a posting left to finish"));

    // Kill at moments spread over the whole run and a little past it (the
    // commit is its last part), each shifted by a random part of its step.
    const int trials = qEnvironmentVariableIntValue("ZT_LONG_TESTS") != 0 ? 40 : 6;
    std::mt19937 random(std::random_device{}());
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const double at = 1.2 / trials * (trial + std::uniform_real_distribution<double>(0, 1)(random));
        const qint64 us = qint64(at * double(wholeUs));
        if (post(us))
            ++killed;
        check("killed after " + std::to_string(us / 1000) + " ms of " + std::to_string(wholeUs / 1000));
    }
    EXPECT_GT(killed, 0) << "no trial was killed before its posting ended";
    QFile::remove(pristine);
}

} // namespace
} // namespace zt
