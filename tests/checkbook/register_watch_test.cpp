// The register left idle while another workstation commits: it shows the
// club's rows and names without a key pressed (payee, category, amounts and
// running balances as the club holds them), keeping the row the treasurer
// stands on and what the screen shows; with nobody committing it reads
// nothing, and hidden it does not look at all.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/register_work.h"
#include "checkbook/ui/register_watch.h"
#include "checkbook/ui/register_window.h"
#include "core/money_text.h"
#include "platform/db/no_lock_wait.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/commit_waits.h"
#include "support/modal_script.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

namespace zt::test {
namespace {

using namespace checkbook;

enum class Write {
    AmountEdited,
    SplitSaved,
    RowAdded,
    RowDeleted,
    CategoryRenamed,
    AccountRenamed,
    OwnAccountRenamed,
};

class RegisterFollowsTheClub : public BooksFixture, public ::testing::WithParamInterface<Write>
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        checking = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(1000));
        savings = CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(0));
        gLoadInvSubArray(*club);
        // Enough rows that the register scrolls, then the rows the other
        // workstation works on, at the end.
        for (int i = 0; i < 60; ++i)
            save(checking, QDate(2026, 1, 2).addDays(i % 20), QStringLiteral("Member %1").arg(i), 0, 10,
                 splits({{11, 10}}));
        check = save(checking, {2026, 2, 1}, "Towel World", 100, 0, splits({{11, 100}}));
        transfer = save(checking, {2026, 2, 2}, "To savings", 40, 0, splits({{-savings, 40}}));
        later = save(checking, {2026, 2, 3}, "Lane rental", 25, 0, splits({{12, 25}}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        BooksFixture::TearDown();
    }

    // What the other workstation commits, through a connection of its own
    // (its code lists are its own: this workstation's are not read again by
    // what it does).
    void writeElsewhere(Write write)
    {
        CodeMissReader *const ours = gCodeMissReader;
        gCodeMissReader = nullptr;
        const auto restore = qScopeGuard([&] { gCodeMissReader = ours; });
        db::Database other(club->path(), db::OpenMode::Shared);
        switch (write) {
        case Write::AmountEdited: {
            // As its editor saves 100.00 changed to 110.00: the row, its split, the balances.
            db::Transaction tx(other);
            other.execute("UPDATE ChkTrans SET debit_amount = ? WHERE splittran_ptr = ?",
                          {QVariant::fromValue(M(110)), check});
            other.execute("UPDATE ChkSplitTran SET split_amount = ? WHERE splittran_ptr = ?",
                          {QVariant::fromValue(M(110)), check});
            gUpdateChkRegBalances(other, checking, 0);
            tx.commit();
            break;
        }
        case Write::SplitSaved:
            other.execute("UPDATE ChkSplitTran SET cat_ptr = 13, sub_ptr = 21 WHERE splittran_ptr = ?", {check});
            break;
        case Write::RowAdded: {
            TransInput in;
            in.acctNo = checking;
            in.date = QDate(2026, 2, 4);
            in.payee = QStringLiteral("Swim shop");
            in.paymentText = QStringLiteral("30.00");
            in.depositText = QStringLiteral("0.00");
            in.splits = splits({{13, 30}});
            SaveTrans(other, in, true);
            break;
        }
        case Write::RowDeleted: DeleteTrans(other, checking, check); break;
        case Write::CategoryRenamed:
            other.execute("UPDATE ChkCategories SET cat_desc = 'Member Dues' WHERE cat_ptr = 11");
            break;
        case Write::AccountRenamed:
            other.execute("UPDATE ChkAccount SET acct_name = 'Rainy Day' WHERE acct_no = ?", {savings});
            break;
        case Write::OwnAccountRenamed:
            other.execute("UPDATE ChkAccount SET acct_name = 'Main Checking' WHERE acct_no = ?", {checking});
            break;
        }
    }

    // The club's register as the grid's cells show it, read straight from
    // the tables: payee | category | payment | deposit | balance.
    QStringList clubRows()
    {
        QStringList out;
        db::Statement st(
            *club,
            QStringLiteral(
                "SELECT t.check_desc, s.cat_ptr, c.cat_desc, b.sub_desc, a.acct_name, t.debit_amount, t.credit_amount, "
                "t.check_balance FROM ChkTrans t LEFT JOIN ChkSplitTran s ON s.acct_no = t.acct_no AND "
                "s.splittran_ptr = t.splittran_ptr AND s.split_order = 1 LEFT JOIN ChkCategories c ON c.cat_ptr = "
                "s.cat_ptr LEFT JOIN ChkSubCategories b ON b.sub_ptr = s.sub_ptr LEFT JOIN ChkAccount a ON "
                "a.acct_no = -s.cat_ptr WHERE t.acct_no = ? ORDER BY ")
                + QStringLiteral("t.check_date, t.check_number, t.check_desc, t.splittran_ptr"));
        st.bind(1, checking);
        const auto amount = [](Money m, bool blankZero) {
            const QString t = AddThousandsCommas(FormatMoney(m));
            return blankZero && t == QLatin1String("0.00") ? QString() : t;
        };
        while (st.next()) {
            QString category;
            if (!st.isNull(1) && st.int64(1) > 0)
                category = st.text(2) + (st.isNull(3) ? QString() : QLatin1Char(':') + st.text(3));
            else if (!st.isNull(1) && st.int64(1) < 0)
                category = QLatin1Char('[') + st.text(4) + QLatin1Char(']');
            out << QStringList{st.text(0), category, amount(st.money(5), true), amount(st.money(6), true),
                               amount(st.money(7), false)}
                       .join(QStringLiteral(" | "));
        }
        return out;
    }
    // The same as the register draws it.
    QStringList drawnRows(frmChkRegister &reg)
    {
        QStringList out;
        const RegisterModel &m = reg.model();
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (const int c : {RegisterModel::ColPayee, RegisterModel::ColCategory, RegisterModel::ColPayment,
                                RegisterModel::ColDeposit, RegisterModel::ColBalance})
                cells << m.index(r, c).data().toString();
            out << cells.join(QStringLiteral(" | "));
        }
        return out;
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    qint32 checking = 0, savings = 0;
    qint32 check = 0, transfer = 0, later = 0;
};

TEST_P(RegisterFollowsTheClub, TheIdleRegisterDrawsTheClubsRowsAndNamesKeepingTheRowChosenAndTheScreen)
{
    const Write write = GetParam();
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    QTableView &grid = reg->grid();
    RegisterModel &model = reg->model();
    // The treasurer scrolls up into January and clicks a row there.
    QScrollBar *scroll = grid.verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 10);
    scroll->setValue(10);
    const int clicked = grid.rowAt(grid.viewport()->height() / 2);
    ASSERT_GE(clicked, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(model.index(clicked, RegisterModel::ColPayee)).center());
    const qint32 chosen = reg->CurrTransPtr();
    ASSERT_GT(chosen, 0);
    const int scrolled = scroll->value();
    ASSERT_EQ(drawnRows(*reg), clubRows());
    const QString caption = reg->findChild<QLabel *>(QStringLiteral("lblCaption"))->text();

    writeElsewhere(write);
    const QStringList held = clubRows();
    if (write != Write::OwnAccountRenamed) {
        ASSERT_NE(drawnRows(*reg), held) << "the write changes nothing drawn";
    }
    // Nothing pressed: the register draws the club's rows by itself (the
    // bound only ends a failure, the register's own look is once a second).
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnRows(*reg) == held; }, 10000))
        << drawnRows(*reg).join('\n').toStdString() << "\n--- the club:\n"
        << held.join('\n').toStdString();
    EXPECT_EQ(reg->CurrTransPtr(), chosen);
    EXPECT_EQ(grid.currentIndex().row(), model.rowOfKey(chosen));
    EXPECT_EQ(scroll->value(), scrolled);
    const QString captionNow = reg->findChild<QLabel *>(QStringLiteral("lblCaption"))->text();
    if (write == Write::OwnAccountRenamed)
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return reg->findChild<QLabel *>(QStringLiteral("lblCaption"))->text()
                    == QStringLiteral("Bank Account Name:  Main Checking");
            },
            10000));
    else
        EXPECT_EQ(captionNow, caption);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

std::string writeName(const ::testing::TestParamInfo<Write> &w)
{
    static const char *const names[] = {"AmountEdited",    "SplitSaved",     "RowAdded",         "RowDeleted",
                                        "CategoryRenamed", "AccountRenamed", "OwnAccountRenamed"};
    return names[int(w.param)];
}

INSTANTIATE_TEST_SUITE_P(Elsewhere, RegisterFollowsTheClub,
                         ::testing::Values(Write::AmountEdited, Write::SplitSaved, Write::RowAdded, Write::RowDeleted,
                                           Write::CategoryRenamed, Write::AccountRenamed, Write::OwnAccountRenamed),
                         writeName);

// The statements the club runs while counted.
class Statements
{
public:
    explicit Statements(db::Database &club) : m_handle(club.handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &traced, this);
    }
    ~Statements() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    QStringList run;

private:
    static int traced(unsigned, void *self, void *statement, void *)
    {
        static_cast<Statements *>(self)->run << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        return 0;
    }
    sqlite3 *m_handle;
};

TEST_F(RegisterFollowsTheClub, NobodyCommittingTheRegisterReadsNothingAndUnderAWindowOrHiddenItDoesNotLook)
{
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    RegisterWatch &watch = reg->watch();
    EXPECT_TRUE(watch.isWatching());
    watch.look(); // the first look learns where the club stands
    {
        const Statements counted(*club);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(watch.look());
        EXPECT_EQ(counted.run, QStringList(5, QStringLiteral("PRAGMA data_version")));
    }
    // A commit into another account: the counts are read, the rows are not.
    {
        writeElsewhere(Write::AccountRenamed); // names only: no row of this account
        db::Database other(club->path(), db::OpenMode::Shared);
        other.execute("INSERT INTO ChkTrans (acct_no, check_desc) VALUES (?, 'Elsewhere')", {savings});
        const Statements counted(*club);
        EXPECT_TRUE(watch.look());
        EXPECT_FALSE(counted.run.join('\n').contains(QLatin1String("FROM ChkTrans WHERE acct_no")))
            << counted.run.join('\n').toStdString();
    }
    // Under the editor (F4 on the row), the register is not read again;
    // once it is closed, it is.
    QTableView &grid = reg->grid();
    const int row = reg->model().rowOfKey(later);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(reg->model().index(row, RegisterModel::ColPayee)).center());
    ASSERT_EQ(reg->CurrTransPtr(), later);
    const QStringList before = drawnRows(*reg);
    ModalScript modals;
    bool lookedUnder = true;
    modals.then([&](QDialog &d) {
        writeElsewhere(Write::SplitSaved);
        lookedUnder = watch.look();
        d.reject();
    });
    QTest::keyClick(&grid, Qt::Key_F4);
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_FALSE(lookedUnder);
    const QStringList held = clubRows();
    EXPECT_NE(before, held);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnRows(*reg) == held; }, 10000));
    EXPECT_EQ(reg->CurrTransPtr(), later);

    // Hidden, it looks at nothing, and its timer stands still.
    reg->hide();
    EXPECT_FALSE(watch.isWatching());
    writeElsewhere(Write::AmountEdited);
    EXPECT_FALSE(watch.look());
    reg->show();
    EXPECT_TRUE(watch.isWatching());
    EXPECT_TRUE(watch.look());
}

// What the other workstation commits is read again by the idle look; the
// payee, category and note columns keep the widths they had, whether or
// not the commit touched the rows on screen.
TEST_P(RegisterFollowsTheClub, TheColumnsKeepTheirWidthsAcrossTheIdleLooksReading)
{
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    QTableView &grid = reg->grid();
    const auto widths = [&] {
        QList<int> w;
        for (const int c : {RegisterModel::ColPayee, RegisterModel::ColCategory, RegisterModel::ColNote})
            w << grid.columnWidth(c);
        return w;
    };
    const auto settled = [] {
        // The screen drawn and its columns shared, as the event loop does it.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    settled();
    const QList<int> before = widths();
    RegisterWatch &watch = reg->watch();
    watch.look(); // the first look learns where the club stands
    writeElsewhere(GetParam());
    const QStringList held = clubRows();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            watch.look();
            return drawnRows(*reg) == held;
        },
        10000));
    settled();
    EXPECT_EQ(widths(), before);
}

// How many statements of the connection's statement cache beginning with
// `prefix` are prepared now.
int preparedLike(db::Database &club, const QByteArray &prefix)
{
    int n = 0;
    for (sqlite3_stmt *st = sqlite3_next_stmt(club.handle(), nullptr); st; st = sqlite3_next_stmt(club.handle(), st))
        n += QByteArray(sqlite3_sql(st)).startsWith(prefix) ? 1 : 0;
    return n;
}

// A write of this workstation outside a transaction (a list row's edit) kept
// out by another workstation's write lock waits behind the wait strip,
// which lets the windows repaint and timers fire. The register's look
// fired meanwhile, with the statement cache full, steps aside: the write's
// statement is neither freed nor evicted under it and lands once the lock
// is let go; the look made on the next turn draws both workstations' names.
TEST_F(RegisterFollowsTheClub, ALookDuringAWriteKeptOutStepsAsideAndTheWriteLands)
{
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    ui::ShowCommitWaits();
    const auto noStrip = qScopeGuard([] { db::setCommitWaitListener({}); });
    // The statement cache at its edge: filled until it is let go of, then
    // with 62 more, so that the write's statement fills it and the look's
    // first statement is one more.
    const QByteArray fill = "SELECT 'fill";
    for (int i = 0; i < 200; ++i) {
        (void)club->scalar(QStringLiteral("SELECT 'fill %1'").arg(i));
        if (i > 0 && preparedLike(*club, fill) == 1) {
            for (int j = 1; j < 63; ++j)
                (void)club->scalar(QStringLiteral("SELECT 'fill %1'").arg(i + j));
            break;
        }
    }
    ASSERT_EQ(preparedLike(*club, fill), 63);
    ASSERT_EQ(preparedLike(*club, "PRAGMA data_version"), 0);
    db::Database other(club->path(), db::OpenMode::Shared);
    other.execute("BEGIN IMMEDIATE");
    other.execute("UPDATE ChkCategories SET cat_desc = 'Lane Fees' WHERE cat_ptr = 12");
    // The register's look as its timer makes it, inside the wait; the other
    // workstation lets go once it has been made.
    bool inWait = false;
    bool looked = true;
    QTimer::singleShot(0, reg, [&] {
        inWait = db::isRunningHere(*club);
        looked = reg->watch().look();
        other.execute("COMMIT");
    });
    int error = 0;
    try {
        club->execute("UPDATE ChkCategories SET cat_desc = 'Member Dues' WHERE cat_ptr = 11");
    } catch (const db::DbError &e) {
        error = e.number();
    }
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(inWait) << "the look was made during the write's wait";
    EXPECT_FALSE(looked);
    if (other.inTransaction())
        other.execute("COMMIT");
    EXPECT_EQ(other.scalar("SELECT cat_desc FROM ChkCategories WHERE cat_ptr = 11").toString(), "Member Dues");
    EXPECT_EQ(other.scalar("SELECT cat_desc FROM ChkCategories WHERE cat_ptr = 12").toString(), "Lane Fees");
    const QStringList held = clubRows();
    EXPECT_TRUE(held.join('\n').contains("Member Dues") && held.join('\n').contains("Lane Fees"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnRows(*reg) == held; }, 10000))
        << drawnRows(*reg).join('\n').toStdString();
    EXPECT_TRUE(prompts.shown().isEmpty());
}

} // namespace
} // namespace zt::test
