// The invoice run over the ticked accounts: the two restrictions, missing
// accounts, the address indent and escrow row it loads, the date stamp, and
// invoice numbers given by two workstations at once.
#include "core/club_options.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/statement_fixture.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"

#include <algorithm>

using namespace zt;
using namespace zt::test;

namespace {

class InvoiceRunTest : public StatementFixture
{
protected:
    QList<qint32> builtIds()
    {
        QList<qint32> ids;
        for (const QVariantList &r : rpt->select("SELECT family_no FROM RACCOUNT ORDER BY family_no").rows)
            ids << r.value(0).toInt();
        return ids;
    }
};

TEST_F(InvoiceRunTest, RestrictionsDecideWhoIsInvoiced)
{
    const qint32 zero = addAccount({{"primary_lastname", "Zero"}});
    const qint32 credit = addAccount({{"curbal_1", -5.0}});
    const qint32 cent = addAccount({{"curbal_1", 0.01}});
    const qint32 split = addAccount({{"curbal_1", 10.0}, {"curbal_3", -10.0}});
    const qint32 zeroWithLines = addAccount({{"primary_lastname", "Busy"}});
    post(zeroWithLines, QDate(2024, 9, 1), "D", 10, 10);
    const QList<qint32> all{zero, credit, cent, split, zeroWithLines};
    gSecondPayToAbbr = QStringLiteral("T");

    struct Case
    {
        bool threshold;
        Money value;
        bool noTrans;
        QList<qint32> invoiced;
    };
    const Case cases[] = {
        {false, Money(), false, all},
        {true, Money(), false, {cent}},
        {true, Money::fromCents(1), false, {}}, // a balance equal to the threshold is skipped
        {true, Money::fromUnits(-1), false, {zero, cent, split, zeroWithLines}},
        {true, Money::fromUnits(-1), true, {cent, split, zeroWithLines}},
        {false, Money(), true, {credit, cent, split, zeroWithLines}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.value.toDouble() << " " << c.noTrans);
        const InvoiceRunResult r = CreateInvoiceStatements(*club, *rpt, all, {c.threshold, c.value, c.noTrans}, 0);
        EXPECT_EQ(r.built, c.invoiced);
        EXPECT_EQ(r.qualified, c.invoiced.size());
        EXPECT_EQ(builtIds(), c.invoiced);
    }
}

TEST_F(InvoiceRunTest, MissingAccountCountsAndSettingsLoad)
{
    club->execute("UPDATE OPTIONS SET invoice_addressindent = 4, EntryFeeEscrow_row = 2");
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (invoice_addressindent, EntryFeeEscrow_row) VALUES (4, 2)");
    const qint32 a = addAccount({{"primary_lastname", "Smith"}, {"primary_firstname1", "Ann"}});
    post(a, QDate(2024, 9, 5), "D", 10, 0, "Late");
    post(a, QDate(2024, 9, 1), "T", 5, 0, "Early");
    const InvoiceRunResult r = CreateInvoiceStatements(*club, *rpt, {a, a + 50}, {}, 1);
    EXPECT_EQ(r.built, QList<qint32>{a});
    EXPECT_EQ(r.missing, QList<qint32>{a + 50});
    EXPECT_EQ(r.qualified, 2);
    EXPECT_EQ(money(a, "escrow_amount"), "0.00"); // the escrow row was loaded
    EXPECT_EQ(acctText(a, "mail_to"), "    Ann Smith");
    EXPECT_EQ(gStatementAddressIndent, 0);
    EXPECT_EQ(gEntryFeeEscrowRow, 2);
    // Stored in posting-date order for sort choice 1.
    EXPECT_EQ(rpt->select("SELECT trans_description FROM RTRANSACTION ORDER BY rowid").rows.first().value(0), "Early");

    // Nothing stamped until the statements went out.
    EXPECT_TRUE(club->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {a}).isNull());
    StampInvoiceDate(*club, r.built, QDate(2024, 9, 30));
    EXPECT_EQ(club->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {a}).toString().left(10),
              "2024-09-30");
}

// A run over accounts of very different sizes: each statement holds its own
// lines and no other account's, whatever the account before it held, in a
// second run as in the first.
TEST_F(InvoiceRunTest, EachStatementHoldsOnlyItsOwnLines)
{
    const qint32 busy = addAccount({{"primary_lastname", "Busy"}});
    const qint32 small = addAccount({{"primary_lastname", "Small"}});
    const qint32 quiet = addAccount({{"primary_lastname", "Quiet"}});
    const qint32 last = addAccount({{"primary_lastname", "Last"}});
    constexpr int kBusyLines = 4200;
    {
        db::Transaction tx(*club);
        for (int i = 0; i < kBusyLines; ++i)
            post(busy, QDate(2024, 1, 1).addDays(i % 300), "D", 1, 0, QStringLiteral("Busy %1").arg(i));
        tx.commit();
    }
    post(small, QDate(2024, 9, 2), "D", 7, 0, "Small fee");
    post(small, QDate(2024, 9, 1), "D", 0, 3, "Small payment");
    post(last, QDate(2024, 9, 3), "T", 4, 0, "Last fee");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const InvoiceRunResult r = CreateInvoiceStatements(*club, *rpt, {busy, small, quiet, last}, {}, 1);
        EXPECT_EQ(r.built, (QList<qint32>{busy, small, quiet, last}));
        const QStringList busyLines = lines(busy);
        ASSERT_EQ(busyLines.size(), kBusyLines);
        EXPECT_TRUE(std::all_of(busyLines.begin(), busyLines.end(),
                                [](const QString &l) { return l.section('|', 3, 3).startsWith("Busy "); }));
        EXPECT_EQ(lines(small),
                  (QStringList{"2024-09-01|D|Dues|Small payment|null|3.00", "2024-09-02|D|Dues|Small fee|7.00|null"}));
        ASSERT_EQ(lines(quiet).size(), 1);
        EXPECT_EQ(lines(quiet).first().section('|', 3, 3), "No Activity");
        EXPECT_EQ(lines(last), QStringList{"2024-09-03|T|Travel|Last fee|4.00|null"});
    }
}

// Two workstations on one club number their runs in turns, each showing its
// statements while the other's are still open on screen: every statement
// gets a number of its own, and the stored number is the next one to give.
// The numbers of a report that could not be shown go back unless the other
// workstation has taken numbers since.
TEST_F(InvoiceRunTest, TwoWorkstationsNeverGiveOneNumberTwice)
{
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    club->execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 1011");
    const qint32 lee = addAccount({{"primary_lastname", "Lee"}});
    const qint32 ash = addAccount({{"primary_lastname", "Ash"}});
    const qint32 kim = addAccount({{"primary_lastname", "Kim"}});

    // The club opened in multi-user mode at two workstations, each with its
    // own report work database.
    gDataDB.reset();
    club = nullptr;
    db::Database one(dir.file("Club.zdb"), db::OpenMode::Shared);
    db::Database two(dir.file("Club.zdb"), db::OpenMode::Shared);
    db::Database rptTwo = db::Database::create(dir.file("Rpt2.db"));
    for (const char *table : {"RACCOUNT", "RTRANSACTION"})
        db::createTable(rptTwo, reports::reportTableDef(QString::fromLatin1(table)));
    struct Station
    {
        db::Database &club;
        db::Database &rpt;
        QList<qint32> accounts;
    };
    Station stations[2] = {{one, *rpt, {lee, ash}}, {two, rptTwo, {kim}}};

    QList<qint64> shown;
    for (int round = 0; round < 2; ++round) {
        // Each makes its report and leaves it open ...
        for (Station &s : stations) {
            const InvoiceRunResult r = CreateInvoiceStatements(s.club, s.rpt, s.accounts, {}, 0);
            ASSERT_EQ(r.built, s.accounts);
            NumberStatements(s.club, s.rpt);
            for (const QVariantList &row : s.rpt.select("SELECT invoice_no FROM RACCOUNT ORDER BY rowid").rows)
                shown << row.value(0).toLongLong();
        }
        // ... and closes it.
        for (Station &s : stations)
            StampInvoiceDate(s.club, s.accounts, QDate(2024, 10, 1 + round));
    }
    EXPECT_EQ(shown, (QList<qint64>{1011, 1012, 1013, 1014, 1015, 1016}));
    EXPECT_EQ(two.scalar("SELECT invoice_number FROM OPTIONS").toLongLong(), 1017);

    // A report that is not shown, or fails while it is made, gives its
    // numbers back; once the other workstation has taken numbers after them
    // they stay a gap, and the other's numbers are never given again.
    const auto stored = [&] { return two.scalar("SELECT invoice_number FROM OPTIONS").toLongLong(); };
    const auto numbersOf = [](db::Database &rptDb) {
        QList<qint64> numbers;
        for (const QVariantList &row : rptDb.select("SELECT invoice_no FROM RACCOUNT ORDER BY rowid").rows)
            numbers << row.value(0).toLongLong();
        return numbers;
    };
    CreateInvoiceStatements(one, *rpt, {lee, ash}, {}, 0);
    EXPECT_FALSE(ShowNumberedStatements(one, *rpt, [] { return false; }));
    EXPECT_EQ(stored(), 1017);
    EXPECT_THROW(ShowNumberedStatements(one, *rpt, []() -> bool { throw DbError(61, QStringLiteral("Disk full")); }),
                 DbError);
    EXPECT_EQ(stored(), 1017);
    CreateInvoiceStatements(two, rptTwo, {kim}, {}, 0);
    EXPECT_FALSE(ShowNumberedStatements(one, *rpt, [&] {
        // While the first report is being made the other workstation shows its own.
        EXPECT_TRUE(ShowNumberedStatements(two, rptTwo, [] { return true; }));
        return false;
    }));
    EXPECT_EQ(numbersOf(rptTwo), QList<qint64>{1019});
    EXPECT_EQ(stored(), 1020);
    EXPECT_TRUE(ShowNumberedStatements(one, *rpt, [] { return true; }));
    EXPECT_EQ(numbersOf(*rpt), (QList<qint64>{1020, 1021}));
    EXPECT_EQ(stored(), 1022);

    // A club that does not number its invoices gives none and keeps its number.
    one.execute("UPDATE OPTIONS SET show_invoicenumber = 0");
    CreateInvoiceStatements(one, *rpt, {lee}, {}, 0);
    NumberStatements(one, *rpt);
    EXPECT_EQ(rpt->scalar("SELECT COALESCE(invoice_no, 0) FROM RACCOUNT").toLongLong(), 0);
    EXPECT_EQ(one.scalar("SELECT invoice_number FROM OPTIONS").toLongLong(), 1022);
}

} // namespace
