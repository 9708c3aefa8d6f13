// What the register shows of each row: texts, colours, captions and the
// last check number.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/register_model.h"

#include "support/other_workstation.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QColor>
#include <QSignalSpy>

#include <functional>

namespace zt::test {
namespace {

using namespace checkbook;

TEST_F(BooksFixture, RegisterShowsItsRowsAsTheGridDoes)
{
    const qint32 bank = CreateAccount(*club, "Operating", "B", {2026, 1, 1}, M(0));
    const qint32 savings = CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(0));
    gLoadInvSubArray(*club);
    GridArray fees = splits({{12, 80}});
    setSplitRow(fees, 1, 12, 21, M(80));
    save(bank, {2026, 1, 2}, "Shop", 80, 0, fees, "1005");
    save(bank, {2026, 1, 3}, "Move", 50, 0, splits({{-savings, 50}}));
    save(bank, {2026, 1, 4}, "Dues", 0, 30);

    RegisterModel model(*club);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.reload(bank);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.headerData(RegisterModel::ColPayment, Qt::Horizontal, Qt::DisplayRole).toString(), "Payment");
    QStringList rows;
    for (int r = 0; r < 4; ++r) {
        QStringList cells;
        for (int c = RegisterModel::ColNumber; c <= RegisterModel::ColBalance; ++c)
            cells << model.cellText(r, c);
        rows << cells.join('|');
    }
    EXPECT_EQ(rows,
              QStringList({"|Opening Balance|| |C|||0.00", "1005|Shop|Supplies:Office|| |80.00||-80.00",
                           "|Move|[Savings]|| |50.00||-130.00", "|Dues||| ||30.00|-100.00"}));
    // A deposit colours its deposit cell only; a negative balance is red on white.
    const QModelIndex dues = model.index(3, RegisterModel::ColDeposit);
    EXPECT_EQ(model.data(dues, Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 255, 192));
    EXPECT_FALSE(model.data(model.index(3, RegisterModel::ColPayment), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.data(model.index(3, RegisterModel::ColBalance), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    EXPECT_EQ(model.data(model.index(0, RegisterModel::ColBalance), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(192, 255, 255));
    EXPECT_EQ(GetLastCheckNumber(*club, bank), 1005);
    EXPECT_EQ(GetLastCheckNumber(*club, savings), 0);

    model.reload(savings);
    EXPECT_EQ(model.headerData(RegisterModel::ColPayment, Qt::Horizontal, Qt::DisplayRole).toString(), "Reduce");
    EXPECT_EQ(model.headerData(RegisterModel::ColDeposit, Qt::Horizontal, Qt::DisplayRole).toString(), "Add To");
    EXPECT_EQ(model.cellText(1, RegisterModel::ColCategory), "[Operating]");
}

// Another workstation keeping every reader out: a reload fails and keeps
// the rows shown; a payee drawn then is blank, not thrown, and is drawn
// again once the other workstation is done.
TEST_F(BooksFixture, RegisterKeepsItsRowsAndDrawsTextsAgainAfterAnotherWorkstationsLock)
{
    reopenShared();
    club->setBusyTimeout(100);
    const qint32 bank = CreateAccount(*club, "Operating", "B", {2026, 1, 1}, M(0));
    gLoadInvSubArray(*club);
    save(bank, {2026, 1, 2}, "Shop", 80, 0);
    RegisterModel model(*club);
    model.reload(bank);
    ASSERT_EQ(model.rowCount(), 2);
    QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
    {
        OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        EXPECT_THROW(model.reload(bank), db::DbError);
        EXPECT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.data(model.index(1, RegisterModel::ColPayee), Qt::DisplayRole).toString(), QString());
        EXPECT_THROW(model.payee(1), db::DbError); // a command's own read is not drawn blank
    }
    ASSERT_TRUE(redrawn.wait(3000));
    EXPECT_EQ(model.data(model.index(1, RegisterModel::ColPayee), Qt::DisplayRole).toString(), "Shop");
}

// A register read last screen first and the rest in slices of two rows:
// rows of one date, number and payee (and payees differing only in case),
// rows without a date, number or payee, join up in the register's order;
// and whatever changes between two slices (at another workstation or at
// this one, in the account or elsewhere), every row and running balance is
// in the end as the club holds them, the rows replaced only when the
// account changed.
TEST_F(BooksFixture, RegisterReadInSlicesJoinsUpWhateverChangesBetweenSlices)
{
    // Shared, so that another workstation writes the club between slices.
    reopenShared();
    const qint32 acct = bareAccount(7, "Operating", "B");
    const qint32 otherAcct = bareAccount(8, "Savings", "A");
    const QVariant dates[] = {QVariant(), QDate(2026, 1, 1), QDate(2026, 1, 2)};
    const QVariant numbers[] = {QVariant(), 0, 5};
    const QVariant payees[] = {QVariant(), "a", "B", "b", "c"};
    int n = 0;
    for (const QVariant &date : dates)
        for (const QVariant &number : numbers)
            for (const QVariant &payee : payees)
                club->execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, "
                              "check_stat) VALUES (?, ?, ?, ?, ?, ' ')",
                              {acct, date, number, payee, QVariant::fromValue(M(++n))});
    gUpdateChkRegBalances(*club, acct, 0);
    const auto rowsOf = [](RegisterModel &m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(m.row(r).key).arg(m.cellText(r, RegisterModel::ColBalance));
        return out;
    };
    const auto stored = [&] {
        RegisterModel whole(*club);
        whole.reload(acct);
        return rowsOf(whole);
    };
    db::Database elsewhere(club->path(), db::OpenMode::Shared);
    const auto add = [&](db::Database &db, qint32 into, const QDate &date) {
        db.execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, credit_amount, check_stat) "
                   "VALUES (?, ?, 0, 'Added', ?, ' ')",
                   {into, date, QVariant::fromValue(M(1000))});
        gUpdateChkRegBalances(db, into, 0);
    };
    struct Case
    {
        const char *name;
        std::function<void()> between; // done after the first slice
        bool replaced;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a row added before the slices read, elsewhere",
         [&] {
             add(elsewhere, acct, {2025, 12, 1});
         },
         true},
        {"a row added in another account, elsewhere",
         [&] {
             add(elsewhere, otherAcct, {2025, 12, 1});
         },
         false},
        {"a row added here",
         [&] {
             add(*club, acct, {2026, 1, 1});
         },
         true},
        {"the last row deleted elsewhere",
         [&] {
             elsewhere.execute("DELETE FROM ChkTrans WHERE splittran_ptr = (SELECT MAX(splittran_ptr) FROM ChkTrans "
                               "WHERE acct_no = ?)",
                               {acct});
             gUpdateChkRegBalances(elsewhere, acct, 0);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegisterModel model(*club);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setSliceRows(2);
        model.reload(acct, 3);
        ASSERT_EQ(model.firstReadRow(), model.rowCount() - 3);
        QSignalSpy rest(&model, &RegisterModel::restRead);
        model.readRest();
        EXPECT_EQ(model.firstReadRow(), model.rowCount() - 5);
        c.between();
        int slices = 1;
        while (model.restPending() && slices < 1000) {
            model.readRest();
            ++slices;
        }
        EXPECT_EQ(rowsOf(model), stored());
        ASSERT_EQ(rest.size(), 1);
        EXPECT_EQ(rest[0][0].toBool(), c.replaced);
    }
}

// Another workstation committing between every two slices, into another
// account or into this one: the reading of the rest ends all the same, a
// slice at a time while only other accounts change (never starting over),
// in one read once this account changed, with every row and balance as the
// club holds them.
TEST_F(BooksFixture, RegisterReadInSlicesEndsWhileAnotherWorkstationKeepsCommitting)
{
    reopenShared();
    const qint32 acct = bareAccount(7, "Operating", "B");
    const qint32 otherAcct = bareAccount(8, "Savings", "B");
    constexpr int kRows = 30;
    for (int i = 0; i < kRows; ++i)
        club->execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, "
                      "check_stat) VALUES (?, ?, 0, ?, ?, ' ')",
                      {acct, QDate(2026, 1, 1).addDays(i / 3), QStringLiteral("Payee %1").arg(i % 4),
                       QVariant::fromValue(M(i + 1))});
    gUpdateChkRegBalances(*club, acct, 0);
    const auto rowsOf = [](RegisterModel &m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << QStringLiteral("%1:%2").arg(m.row(r).key).arg(m.cellText(r, RegisterModel::ColBalance));
        return out;
    };
    db::Database elsewhere(club->path(), db::OpenMode::Shared);
    for (const bool intoThisAccount : {false, true}) {
        SCOPED_TRACE(intoThisAccount ? "into this account" : "into another account");
        RegisterModel model(*club);
        model.setSliceRows(4);
        model.reload(acct, 6);
        ASSERT_EQ(model.firstReadRow(), kRows - 6);
        QSignalSpy rest(&model, &RegisterModel::restRead);
        int slices = 0;
        while (model.restPending() && slices < 100) {
            elsewhere.execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, credit_amount, "
                              "check_stat) VALUES (?, ?, 0, 'Added', ?, ' ')",
                              {intoThisAccount ? acct : otherAcct, QDate(2025, 12, 1), QVariant::fromValue(M(1))});
            gUpdateChkRegBalances(elsewhere, intoThisAccount ? acct : otherAcct, 0);
            model.readRest();
            ++slices;
        }
        EXPECT_EQ(slices, intoThisAccount ? 1 : (kRows - 6 + 3) / 4);
        RegisterModel whole(*club);
        whole.reload(acct);
        EXPECT_EQ(rowsOf(model), rowsOf(whole));
        ASSERT_EQ(rest.size(), 1);
        EXPECT_EQ(rest[0][0].toBool(), intoThisAccount);
    }
}

} // namespace
} // namespace zt::test
