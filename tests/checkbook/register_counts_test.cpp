// A long register read in slices while another workstation (a plain SQLite
// connection) commits: into other accounts, a slice costs what it costs with
// nobody committing (the club's count of the account's changes says that
// nothing of it changed); into this account, even where nothing the register
// compares by moved (a status and an amount changed without the balances),
// the register reads the account again and shows the club's rows.
#include "books_fixture.h"
#include "checkbook/register_model.h"
#include "platform/db/transaction.h"

#include <QSignalSpy>

#include <sqlite3.h>

#include <vector>

namespace zt::test {
namespace {

using namespace checkbook;

constexpr int kRows = 3000; // six dates of 500 numberless deposits each

class RegisterBesideWrites : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        acct = bareAccount(7, "Savings", "B");
        bareAccount(8, "Operating", "B");
        db::Transaction write(*club);
        db::Statement row(*club,
                          "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                          "credit_amount, check_stat) VALUES (?, ?, 0, ?, ?, ' ')");
        for (int i = 0; i < kRows; ++i) {
            row.bindAll({acct, QDate(2026, 1, 1).addDays(i % 6), QStringLiteral("Member %1").arg(i % 40),
                         QVariant::fromValue(M(1 + i % 7))});
            row.execute();
        }
        write.commit();
        gUpdateChkRegBalances(*club, acct, 0);
        ASSERT_EQ(sqlite3_open_v2(club->path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
    }
    void TearDown() override
    {
        sqlite3_close(other);
        BooksFixture::TearDown();
    }
    // Runs `sql` at the other workstation.
    void elsewhere(const QString &sql)
    {
        char *error = nullptr;
        const int rc = sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }
    // The rows as a register shows them: key, status, amounts and balance.
    static QStringList rowsOf(RegisterModel &m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(m.row(r).key)
                       .arg(m.cellText(r, RegisterModel::ColStatus), m.cellText(r, RegisterModel::ColPayment),
                            m.cellText(r, RegisterModel::ColDeposit), m.cellText(r, RegisterModel::ColBalance));
        return out;
    }
    QStringList stored()
    {
        RegisterModel whole(*club);
        whole.reload(acct);
        return rowsOf(whole);
    }

    qint32 acct = 0;
    sqlite3 *other = nullptr;
};

// The work of the club's statements (virtual machine steps) while it is counted.
class StepCount
{
public:
    explicit StepCount(db::Database &club) : m_handle(club.handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &profile, this);
    }
    ~StepCount() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    qint64 steps() const { return m_steps; }

private:
    static int profile(unsigned type, void *self, void *statement, void *)
    {
        if (type == SQLITE_TRACE_PROFILE)
            static_cast<StepCount *>(self)->m_steps +=
                sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }
    sqlite3 *m_handle;
    qint64 m_steps = 0;
};

TEST_F(RegisterBesideWrites, ASliceBesideCommitsIntoAnotherAccountCostsWhatAQuietOneCosts)
{
    RegisterModel model(*club);
    model.setSliceRows(250);
    // The work of each slice of one reading of the rest.
    const auto readRest = [&](bool commitsElsewhere) {
        std::vector<qint64> steps;
        model.reload(acct, 60);
        QSignalSpy rest(&model, &RegisterModel::restRead);
        while (model.restPending() && steps.size() < 100) {
            if (commitsElsewhere)
                elsewhere("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, "
                          "check_stat) VALUES (8, '2026-01-03 00:00:00', 0, 'Elsewhere', 10000, ' ')");
            const StepCount count(*club);
            model.readRest();
            steps.push_back(count.steps());
        }
        EXPECT_EQ(rest.size(), 1);
        EXPECT_FALSE(!rest.isEmpty() && rest[0][0].toBool()) << "the rows were read again";
        return steps;
    };
    const std::vector<qint64> quiet = readRest(false);
    const std::vector<qint64> beside = readRest(true);
    ASSERT_EQ(beside.size(), quiet.size());
    ASSERT_GT(quiet.size(), 5u);
    for (std::size_t i = 0; i < quiet.size(); ++i)
        EXPECT_LE(beside[i], quiet[i] + 200) << "slice " << i << " of " << quiet.size();
    EXPECT_EQ(rowsOf(model), stored());
}

TEST_F(RegisterBesideWrites, ACommitIntoThisAccountIsReadAndTheClubsRowsShow)
{
    struct Case
    {
        const char *name;
        int fromEnd; // the row changed, counted from the register's end
    };
    // A row held (read already) that is neither the first nor the last
    // held, and a row not read yet.
    for (const Case c : {Case{"a row held", 5}, Case{"a row not read yet", 40}}) {
        SCOPED_TRACE(c.name);
        RegisterModel model(*club);
        model.setSliceRows(4);
        model.reload(acct, 6);
        model.readRest();
        ASSERT_EQ(model.firstReadRow(), kRows - 10);
        const QStringList before = stored();
        const QString key = before[kRows - c.fromEnd].section(' ', 0, 0);
        elsewhere("UPDATE ChkTrans SET check_stat = 'C', credit_amount = 123456 WHERE splittran_ptr = " + key);
        int slices = 0;
        while (model.restPending() && slices < 1000) {
            model.readRest();
            ++slices;
        }
        EXPECT_EQ(slices, 1); // the rest in one read
        const QStringList now = stored();
        ASSERT_NE(now, before);
        EXPECT_EQ(rowsOf(model), now);
    }
}

// A note or category, which do not place a row (a payee does: a row whose
// payee changed is read anew with all of them).
TEST_F(RegisterBesideWrites, WhatIsDrawnBesideARowHeldIsDrawnAgainOnceTheRestReadsTheAccountAgain)
{
    struct Case
    {
        const char *name;
        RegisterModel::Column column;
        const char *sql; // %1: the row's key
        const char *drawn;
    };
    const Case cases[] = {
        {"a note", RegisterModel::ColNote, "UPDATE ChkTrans SET check_note = 'paid twice' WHERE splittran_ptr = %1",
         "paid twice"},
        {"a category, the splits alone written", RegisterModel::ColCategory,
         "UPDATE ChkSplitTran SET cat_ptr = 13 WHERE splittran_ptr = %1", "Rent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegisterModel model(*club);
        model.setSliceRows(4);
        model.reload(acct, 6);
        const int r = kRows - 2; // held and drawn
        const qint32 key = model.row(r).key;
        elsewhere(QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                                 "split_amount) VALUES (%1, %2, 1, 11, 0, 0)")
                      .arg(acct)
                      .arg(key));
        model.reload(acct, 6);
        const auto drawn = [&] { return model.index(r, c.column).data().toString(); };
        const QString before = drawn();
        ASSERT_NE(before, QString::fromUtf8(c.drawn));
        ASSERT_EQ(model.storedAs(r), RegisterModel::Stored::AsShown);
        model.readRest(); // a slice before the change
        elsewhere(QString::fromUtf8(c.sql).arg(key));
        QSignalSpy rest(&model, &RegisterModel::restRead);
        int slices = 0;
        while (model.restPending() && slices < 1000) {
            model.readRest();
            ++slices;
        }
        ASSERT_EQ(rest.size(), 1);
        EXPECT_FALSE(rest[0][0].toBool()) << "the rows held were replaced";
        // Until drawn again, the row stands as shown: a command on it reads it first.
        EXPECT_EQ(model.storedAs(r), RegisterModel::Stored::Changed);
        EXPECT_EQ(drawn(), QString::fromUtf8(c.drawn));
        EXPECT_EQ(model.storedAs(r), RegisterModel::Stored::AsShown);
    }
}

} // namespace
} // namespace zt::test
