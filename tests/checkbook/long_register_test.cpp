// A register of 50,000 rows opened as the treasurer opens it: its first
// screen reads and measures the rows on screen only, stands on the last
// row with its payee whole, and the rows read after it show what the club
// holds, even when another workstation changed the account in between; and
// one of 25,000 rows beside another workstation that keeps committing.
#include "books_fixture.h"
#include "checkbook/ui/register_window.h"
#include "core/money_text.h"
#include "platform/db/transaction.h"
#include "platform/grid/column_fit.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/modal_script.h"
#include "support/other_workstation.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace zt::test {
namespace {

using namespace checkbook;
using namespace std::chrono_literals;

// `rows` rows of the account (one in five a deposit, payees of 400 names,
// eight rows a day), each with one split, and their running balances.
void fillRegister(db::Database &club, qint32 acct, int rows)
{
    db::Transaction write(club);
    db::Statement row(club,
                      "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, "
                      "credit_amount, check_stat, check_note) VALUES (?, ?, ?, ?, ?, ?, ' ', '')");
    for (int i = 0; i < rows; ++i) {
        const bool deposit = i % 5 == 0;
        const QVariant amount = QVariant::fromValue(Money::fromCents(1000 + (i * 37) % 90000));
        row.bindAll({acct, QDate(2000, 1, 1).addDays(i / 8), deposit ? 0 : 1000 + i,
                     QStringLiteral("Payee %1").arg(i % 400), deposit ? QVariant() : amount,
                     deposit ? amount : QVariant()});
        row.execute();
    }
    club.execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                 "split_amount, trans_fer, trans_link) SELECT acct_no, splittran_ptr, 1, 13, 0, "
                 "COALESCE(debit_amount, credit_amount), 0, 0 FROM ChkTrans WHERE acct_no = ?",
                 {acct});
    write.commit();
    gUpdateChkRegBalances(club, acct, 0);
}

// The keys, dates and balances of the account's rows as the club holds them.
QStringList storedRows(db::Database &club, qint32 acct)
{
    QStringList out;
    db::Statement st(club,
                     QStringLiteral("SELECT splittran_ptr, check_date, check_balance FROM ChkTrans "
                                    "WHERE acct_no = ? ORDER BY ")
                         + QLatin1String(RegisterOrder));
    st.bind(1, acct);
    while (st.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(st.int64(0))
                   .arg(QLocale().toString(st.storedDate(1).date, QStringLiteral("dd-MMM-yy")),
                        AddThousandsCommas(FormatMoney(st.money(2))));
    return out;
}

// The same as the register shows them.
QStringList shownRows(frmChkRegister &reg)
{
    QStringList out;
    RegisterModel &model = reg.model();
    for (int r = 0; r < model.rowCount(); ++r)
        out << QStringLiteral("%1 %2 %3")
                   .arg(model.row(r).key)
                   .arg(model.index(r, RegisterModel::ColDate).data().toString(),
                        model.index(r, RegisterModel::ColBalance).data().toString());
    return out;
}

class LongRegister : public BooksFixture
{
protected:
    static constexpr int kRows = 50000;

    void SetUp() override
    {
        BooksFixture::SetUp();
        bank = bareAccount(7, "Operating", "B");
        fillRegister(*club, bank, kRows);
        // The last row: a payee of 34 characters, far wider than the others.
        club->execute("UPDATE ChkTrans SET check_desc = ? WHERE splittran_ptr = (SELECT MAX(splittran_ptr) FROM "
                      "ChkTrans)",
                      {kLongPayee});
    }

    // Counts the rows whose payee and note the club is asked for.
    void countTextReads()
    {
        sqlite3_trace_v2(
            club->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *statement, void *) {
                const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
                if (sql && std::strstr(sql, "SELECT check_desc, check_note FROM ChkTrans WHERE splittran_ptr"))
                    ++*static_cast<int *>(count);
                return 0;
            },
            &textReads);
    }
    void TearDown() override
    {
        if (club)
            sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
        BooksFixture::TearDown();
    }

    QStringList storedRows() { return zt::test::storedRows(*club, bank); }

    // The register shown at 1100 x 600 with every row read.
    static void showWhole(frmChkRegister &reg)
    {
        reg.resize(1100, 600);
        reg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
        ASSERT_TRUE(QTest::qWaitFor([&reg] { return !reg.model().restPending(); }, 10000));
    }
    // The grid drawn as the user sees it (after each key).
    static void drawn(QTableView &grid)
    {
        grid.viewport()->repaint();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static inline const QString kLongPayee = QStringLiteral("Northwest Regional Aquatics Center");
    qint32 bank = 0;
    int textReads = 0;
};

TEST_F(LongRegister, OpensMeasuringTheRowsOnScreenOnlyAndReadsTheRestRight)
{
    countTextReads();
    frmChkRegister reg(*club, bank);
    ASSERT_TRUE(reg.IsLoaded());
    reg.resize(1200, 600);
    reg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
    QTableView &grid = reg.grid();
    // Made larger, as a window shown maximized is, and the events of the opening run.
    reg.resize(1280, 720);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    const int top = grid.rowAt(0);
    const int bottom = grid.rowAt(grid.viewport()->height() - 1);
    const int onScreen = (bottom < 0 ? reg.model().rowCount() - 1 : bottom) - top + 1;
    ASSERT_GT(onScreen, 5);
    EXPECT_LE(textReads, 3 * onScreen) << "rows on screen: " << onScreen;
    // It stands on the last row, in view, whose long payee shows whole.
    EXPECT_EQ(grid.currentIndex().row(), reg.model().rowCount() - 1);
    EXPECT_GE(bottom < 0 ? reg.model().rowCount() - 1 : bottom, reg.model().rowCount() - 1);
    EXPECT_GE(grid.columnWidth(RegisterModel::ColPayee), grid.fontMetrics().horizontalAdvance(kLongPayee));
    EXPECT_EQ(reg.CurrTransPtr(), reg.model().row(reg.model().rowCount() - 1).key);

    // Every row, the first ones read after the first screen among them, as stored.
    EXPECT_EQ(shownRows(reg), storedRows());
    EXPECT_EQ(reg.model().index(0, RegisterModel::ColPayee).data().toString(), "Payee 0");
    EXPECT_EQ(reg.model().index(0, RegisterModel::ColCategory).data().toString(), "Rent");

    // Home goes to the first row; End back to the last.
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(reg.CurrTransPtr(), reg.model().row(0).key);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.currentIndex().row(), reg.model().rowCount() - 1);
}

// A check written at another workstation between the reading of the last
// screen and that of the rest: an early date moves every later row and
// balance, and the register shows the account as it now stands.
TEST_F(LongRegister, ARowAddedElsewhereBeforeTheRestIsReadShowsInItsPlace)
{
    frmChkRegister reg(*club, bank);
    ASSERT_TRUE(reg.IsLoaded());
    const qint32 last = reg.CurrTransPtr();
    club->execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, check_stat, "
                  "check_note) VALUES (?, ?, 99, 'Early check', ?, ' ', '')",
                  {bank, QDate(2000, 1, 1), QVariant::fromValue(Money::fromCents(500))});
    gUpdateChkRegBalances(*club, bank, 0);
    reg.resize(1024, 700);
    reg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reg));
    // The rest comes in slices, one between events.
    ASSERT_TRUE(QTest::qWaitFor([&reg] { return !reg.model().restPending(); }, 10000));
    EXPECT_EQ(reg.model().rowCount(), kRows + 1);
    EXPECT_EQ(shownRows(reg), storedRows());
    EXPECT_EQ(reg.CurrTransPtr(), last);
    EXPECT_EQ(reg.grid().currentIndex().row(), reg.model().rowOfKey(last));
}

// The older rows carry payees and notes as long as their fields hold, the
// rows of the first screen short ones, all of them short categories. Paged
// up to and gone Home to, the long ones show whole: the category gives up
// the room it does not need. The texts measured stay a small multiple of
// the rows brought on screen.
TEST_F(LongRegister, LongPayeesAndNotesAboveTheFirstScreenShowWholeWhenScrolledTo)
{
    const QString payee = QStringLiteral("Montgomery-Worthington Waterworks M");
    const QString note = QStringLiteral("Monthly interest on reserve account");
    club->execute("UPDATE ChkTrans SET check_desc = CASE WHEN splittran_ptr < (SELECT MAX(splittran_ptr) - 400 FROM "
                  "ChkTrans) THEN ? ELSE 'Pool' END, check_note = CASE WHEN splittran_ptr < (SELECT "
                  "MAX(splittran_ptr) - 400 FROM ChkTrans) THEN ? ELSE '' END WHERE acct_no = ?",
                  {payee, note, bank});
    for (const bool home : {false, true}) {
        SCOPED_TRACE(home ? "Home" : "Page Up");
        frmChkRegister reg(*club, bank);
        ASSERT_TRUE(reg.IsLoaded());
        ASSERT_NO_FATAL_FAILURE(showWhole(reg));
        QTableView &grid = reg.grid();
        const auto drawn = [&grid] { LongRegister::drawn(grid); };
        drawn();
        countTextReads();
        textReads = 0;
        int brought = 0; // the rows brought on screen
        const auto onScreen = [&grid] { return grid.rowAt(grid.viewport()->height() - 1) - grid.rowAt(0) + 1; };
        if (home) {
            QTest::keyClick(&grid, Qt::Key_Home);
            drawn();
            brought = onScreen();
        } else {
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(&grid, Qt::Key_PageUp);
                drawn();
                brought += onScreen();
            }
        }
        const int top = grid.rowAt(0);
        ASSERT_EQ(reg.model().index(top, RegisterModel::ColPayee).data().toString(), payee);
        EXPECT_GE(grid.columnWidth(RegisterModel::ColPayee), ColumnWidthFor(grid, {payee}, grid.font()));
        EXPECT_GE(grid.columnWidth(RegisterModel::ColNote), ColumnWidthFor(grid, {note}, grid.font()));
        EXPECT_LE(textReads, 3 * brought) << "rows brought on screen: " << brought;
        sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
    }
}

// Another workstation saving a small check into another account every
// 50 ms, from the register's opening on (for at most 8 s).
class CommitsElsewhere
{
public:
    CommitsElsewhere(const QString &path, qint32 into)
    {
        m_thread = std::thread([this, path, into] {
            db::Database other(path, db::OpenMode::Shared);
            other.setBusyTimeout(2000);
            QElapsedTimer running;
            running.start();
            while (!m_stop && running.elapsed() < 8000) {
                try {
                    other.execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                  "debit_amount, check_stat, check_note) VALUES (?, ?, 0, 'Small check', ?, ' ', '')",
                                  {into, QDate(2026, 1, 5), QVariant::fromValue(Money::fromCents(125))});
                    ++m_commits;
                } catch (const db::DbError &) {
                    // kept out a moment: the next one goes on
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~CommitsElsewhere()
    {
        m_stop = true;
        m_thread.join();
    }
    int commits() const { return m_commits; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    std::thread m_thread;
};

class RegisterBesideCommits : public BooksFixture
{
protected:
    static constexpr int kRows = 25000;

    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        club->setBusyTimeout(2000);
        bank = bareAccount(7, "Operating", "B");
        savings = bareAccount(8, "Savings", "B");
        fillRegister(*club, bank, kRows);
    }
    void TearDown() override
    {
        sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        BooksFixture::TearDown();
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    qint32 bank = 0;
    qint32 savings = 0;
};

// F7, F4 and Reconcile on the first row, not read yet, while another
// workstation commits into another account every 50 ms: each asks or opens
// within 1 s (F7 and F4 once the slices up to the row are read, between
// events), having read the account's rows about once (not again after
// every commit elsewhere); the rest read between events ends meanwhile and
// shows the rows as stored.
TEST_F(RegisterBesideCommits, ACommandOnARowNotReadYetAsksWithinASecond)
{
    enum Command {
        Delete,
        Edit,
        Reconcile
    };
    for (const Command command : {Delete, Edit, Reconcile}) {
        SCOPED_TRACE(command == Delete ? "F7" : command == Edit ? "F4" : "Reconcile");
        CommitsElsewhere writer(club->path(), savings);
        QPointer<frmChkRegister> reg = new frmChkRegister(*club, bank);
        const auto closed = qScopeGuard([&reg] { delete reg.data(); });
        ASSERT_TRUE(reg->IsLoaded());
        reg->model().setSliceRows(1000); // the rest in many slices: the first row is read last
        ASSERT_TRUE(ShowActive(*reg));
        QTableView &grid = reg->grid();
        QTest::keyClick(&grid, Qt::Key_Home);
        ASSERT_EQ(grid.currentIndex().row(), 0);
        // Something committed elsewhere since the rows on show were read,
        // waited for without taking events, so that the rest read between
        // them does not reach the first row on a slow machine meanwhile.
        const int commitsShown = writer.commits();
        const auto waitedFrom = std::chrono::steady_clock::now();
        while (writer.commits() <= commitsShown && std::chrono::steady_clock::now() - waitedFrom < 5s)
            std::this_thread::sleep_for(5ms);
        ASSERT_GT(writer.commits(), commitsShown);
        ASSERT_GT(reg->model().firstReadRow(), 0) << "the first row was read already";

        // The rows of ChkTrans the register reads from the key on.
        long long rowsRead = 0;
        sqlite3_trace_v2(
            club->handle(), SQLITE_TRACE_ROW,
            [](unsigned, void *count, void *statement, void *) {
                const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
                if (sql && std::strstr(sql, "FROM ChkTrans"))
                    ++*static_cast<long long *>(count);
                return 0;
            },
            &rowsRead);
        QElapsedTimer clock;
        qint64 askedMs = -1;
        long long readWhenAsked = -1;
        const auto asked = [&] {
            if (askedMs < 0) {
                askedMs = clock.elapsed();
                readWhenAsked = rowsRead;
            }
        };
        ModalScript modals;
        PrompterWithHook hook(prompts, asked);
        if (command == Delete) {
            prompts.press(ui::Button::No); // Delete selected check/deposit ?
        } else {
            modals.then([&](QDialog &d) {
                asked();
                d.reject();
            });
        }
        clock.start();
        if (command == Reconcile)
            reg->findChild<QAction *>(QStringLiteral("mnuReconcile"))->trigger();
        else
            QTest::keyClick(&grid, command == Delete ? Qt::Key_F7 : Qt::Key_F4);
        // F7 and F4 read up to the row a slice at a time, between events.
        EXPECT_TRUE(QTest::qWaitFor([&] { return askedMs >= 0 || reg.isNull(); }, 30000));
        sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
        ASSERT_FALSE(reg.isNull());
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_GE(askedMs, 0) << "nothing was asked";
        EXPECT_LT(askedMs, 1000) << "asked after " << askedMs << " ms";
        // The account's rows once at most (for the mark of them), never again
        // for a commit elsewhere.
        EXPECT_LE(readWhenAsked, kRows + kRows / 2) << "rows read before asking";
        EXPECT_GT(writer.commits(), 0);

        // The rest read between events ends while the other workstation goes on.
        EXPECT_TRUE(QTest::qWaitFor([&reg] { return !reg->model().restPending(); }, 30000));
        EXPECT_EQ(shownRows(*reg), storedRows(*club, bank));
        EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?", {bank}).toInt(), kRows);
    }
}

// Home and F4 on the first row, not read yet, while another workstation
// commits into another account: the rows up to it are read in slices, each
// one read of its own, a slice or two in each turn of the event loop (the
// events given meanwhile are taken between them), never the whole rest in
// one go; then the top rows show with their texts, and F4 opens the editor
// there.
TEST_F(RegisterBesideCommits, HomeAndF4OnARowNotReadYetReadInSlicesBetweenEvents)
{
    constexpr int kSlice = 1000;
    for (const bool f4 : {false, true}) {
        SCOPED_TRACE(f4 ? "F4" : "Home");
        CommitsElsewhere writer(club->path(), savings);
        QPointer<frmChkRegister> reg = new frmChkRegister(*club, bank);
        const auto closed = qScopeGuard([&reg] { delete reg.data(); });
        ASSERT_TRUE(reg->IsLoaded());
        RegisterModel &model = reg->model();
        model.setSliceRows(kSlice);
        ASSERT_TRUE(ShowActive(*reg));
        QTableView &grid = reg->grid();
        std::vector<int> slices; // the rows each slice read
        QObject::connect(&model, &RegisterModel::sliceRead, reg,
                         [&](int first, int end) { slices.push_back(end - first); });
        // How many slices `work` read.
        const auto slicesIn = [&slices](const std::function<void()> &work) {
            const std::size_t before = slices.size();
            work();
            return slices.size() - before;
        };
        const int unread = model.firstReadRow();
        ASSERT_GT(unread, 4 * kSlice);
        ModalScript modals;
        int editorRow = -1;
        modals.then([&](QDialog &d) {
            EXPECT_EQ(d.objectName(), "frmChkRegisterAddEdit");
            editorRow = grid.currentIndex().row();
            d.reject();
        });
        EXPECT_LE(slicesIn([&] { QTest::keyClick(&grid, Qt::Key_Home); }), 1u);
        ASSERT_EQ(grid.currentIndex().row(), 0);
        if (f4) {
            EXPECT_LE(slicesIn([&] { QTest::keyClick(&grid, Qt::Key_F4); }), 1u);
            EXPECT_GT(model.firstReadRow(), 0) << "F4 read the whole rest at once";
        }
        const auto done = [&] {
            if (f4)
                return editorRow >= 0;
            return !model.restPending() && !model.index(0, RegisterModel::ColPayee).data().toString().isEmpty();
        };
        std::size_t most = 0;
        QElapsedTimer waited;
        waited.start();
        while (!done() && !reg.isNull() && waited.elapsed() < 30000)
            most = std::max(most, slicesIn([] { QCoreApplication::processEvents(); }));
        ASSERT_TRUE(done()) << (f4 ? "the editor did not open" : "the top rows were not drawn");
        EXPECT_EQ(model.index(0, RegisterModel::ColPayee).data().toString(), "Payee 0");
        if (f4) {
            EXPECT_EQ(editorRow, 0);
        }
        EXPECT_EQ(modals.pending(), f4 ? 0 : 1);
        // The rest goes on between events until every row is read.
        while (model.restPending() && !reg.isNull() && waited.elapsed() < 60000)
            most = std::max(most, slicesIn([] { QCoreApplication::processEvents(); }));
        EXPECT_LE(most, 2u) << "slices read in one turn of the event loop";
        EXPECT_EQ(model.firstReadRow(), 0);
        EXPECT_EQ(shownRows(*reg), storedRows(*club, bank));
        EXPECT_GE(slices.size(), std::size_t(unread / kSlice - 1));
        for (std::size_t i = 0; i < slices.size(); ++i)
            EXPECT_LE(slices[i], kSlice) << "slice " << i;
    }
}

// The oldest rows carry long payees beside short notes, the rows just
// above the last screen short payees beside long notes, at a width where a
// long payee and a long note do not fit together but each fits beside the
// other texts of its screen. Whichever screen was looked at first, the long
// texts of the screen shown show whole; the texts measured stay a small
// multiple of the rows brought on screen.
TEST_F(LongRegister, TheLongTextsOfTheScreenShownShowWholeWhateverWasScrolledBefore)
{
    const QString payee = QStringLiteral("Montgomery-Worthington Waterworks M");
    const QString note = QStringLiteral("Monthly interest on reserve account");
    const QString shortPayee = QStringLiteral("Bank Interest");
    club->execute("UPDATE ChkTrans SET check_desc = CASE WHEN splittran_ptr > (SELECT MAX(splittran_ptr) - 30 FROM "
                  "ChkTrans) THEN 'Pool' WHEN splittran_ptr > (SELECT MAX(splittran_ptr) - 2000 FROM ChkTrans) "
                  "THEN ? ELSE ? END, check_note = CASE WHEN splittran_ptr > (SELECT MAX(splittran_ptr) - 30 FROM "
                  "ChkTrans) THEN '' WHEN splittran_ptr > (SELECT MAX(splittran_ptr) - 2000 FROM ChkTrans) THEN ? "
                  "ELSE printf('n%05d', splittran_ptr % 100000) END WHERE acct_no = ?",
                  {shortPayee, payee, note, bank});
    for (const bool notesFirst : {true, false}) {
        SCOPED_TRACE(notesFirst ? "notes first, then Home" : "Home first, then the notes");
        frmChkRegister reg(*club, bank);
        ASSERT_TRUE(reg.IsLoaded());
        ASSERT_NO_FATAL_FAILURE(showWhole(reg));
        QTableView &grid = reg.grid();
        const auto drawn = [&grid] { LongRegister::drawn(grid); };
        drawn();

        // The room the three columns share: made to hold a long payee or a
        // long note beside the short texts of its screen, never both.
        using M = RegisterModel;
        const QList<int> shared{M::ColPayee, M::ColCategory, M::ColNote};
        const auto room = [&] {
            int r = 0;
            for (int c : shared)
                r += grid.columnWidth(c);
            return r;
        };
        const int payeeNeed = ColumnWidthFor(grid, {payee}, grid.font());
        const int noteNeed = ColumnWidthFor(grid, {note}, grid.font());
        const QFontMetrics heading(grid.horizontalHeader()->font());
        const int categoryNeed = std::max(ColumnWidthFor(grid, {QStringLiteral("Rent")}, grid.font()),
                                          heading.horizontalAdvance(QStringLiteral("Category")) + 16);
        const int shortNoteNeed = std::max(ColumnWidthFor(grid, {QStringLiteral("n49999")}, grid.font()),
                                           heading.horizontalAdvance(QStringLiteral("Note")) + 16);
        const int shortPayeeNeed = ColumnWidthFor(grid, {shortPayee}, grid.font());
        const int wanted = categoryNeed + std::max(payeeNeed + shortNoteNeed, shortPayeeNeed + noteNeed) + 4;
        ASSERT_LT(wanted, categoryNeed + payeeNeed + noteNeed) << "the long texts fit together";
        reg.resize(reg.width() + wanted - room(), reg.height());
        drawn();
        ASSERT_EQ(room(), wanted);

        countTextReads();
        textReads = 0;
        int brought = 0; // the rows brought on screen
        const auto onScreen = [&grid] { return grid.rowAt(grid.viewport()->height() - 1) - grid.rowAt(0) + 1; };
        const auto key = [&](Qt::Key k) {
            QTest::keyClick(&grid, k);
            drawn();
            brought += onScreen();
        };
        const auto topShows = [&](int column) { return reg.model().index(grid.rowAt(0), column).data().toString(); };
        const auto homeShowsPayeesWhole = [&] {
            key(Qt::Key_Home);
            ASSERT_EQ(topShows(M::ColPayee), payee);
            EXPECT_GE(grid.columnWidth(M::ColPayee), payeeNeed) << "payee cut after Home";
        };
        const auto pagedUpShowsNotesWhole = [&] {
            key(Qt::Key_End);
            for (int i = 0; i < 10 && topShows(M::ColNote) != note; ++i)
                key(Qt::Key_PageUp);
            ASSERT_EQ(topShows(M::ColNote), note);
            EXPECT_GE(grid.columnWidth(M::ColNote), noteNeed) << "note cut after Page Up";
        };
        if (notesFirst) {
            pagedUpShowsNotesWhole();
            homeShowsPayeesWhole();
        } else {
            homeShowsPayeesWhole();
            pagedUpShowsNotesWhole();
        }
        EXPECT_LE(textReads, 3 * brought) << "rows brought on screen: " << brought;
        sqlite3_trace_v2(club->handle(), 0, nullptr, nullptr);
    }
}

} // namespace
} // namespace zt::test
