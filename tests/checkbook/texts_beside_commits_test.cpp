// The register beside another workstation that commits one thing after
// another, each commit keeping readers out with a short gap before the
// next: the payees, categories and notes of the rows on show are read
// together, in one read of them (the last screen's with the rows as the
// register opens), never one read per cell, each of which would need a gap
// of its own.
#include "books_fixture.h"
#include "checkbook/register_model.h"
#include "checkbook/ui/register_window.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/modal_script.h"
#include "support/other_workstation.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zt::test {
namespace {

using checkbook::RegisterModel;

// A workstation committing back to back through a connection of its own:
// each commit holds the club (readers kept out) for a few milliseconds,
// with about one millisecond between two, until it goes.
class CommitsBackToBack
{
public:
    CommitsBackToBack(const QString &path, qint32 acct)
    {
        m_thread = std::thread([this, path = path.toStdString(), acct] {
            sqlite3 *h = nullptr;
            if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                sqlite3_close(h);
                return;
            }
            sqlite3_busy_timeout(h, 5000);
            const std::string add =
                "INSERT INTO ChkTrans (acct_no, check_desc) VALUES (" + std::to_string(acct) + ", 'Elsewhere')";
            while (!m_stop.load()) {
                if (sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    sqlite3_exec(h, add.c_str(), nullptr, nullptr, nullptr);
                    std::this_thread::sleep_for(std::chrono::milliseconds(6));
                    if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
                        m_commits.fetch_add(1);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sqlite3_close(h);
        });
    }
    ~CommitsBackToBack()
    {
        m_stop = true;
        m_thread.join();
    }
    int commits() const { return m_commits.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    std::thread m_thread;
};

// The reads of the club's connection while it lives that each need the
// club to themselves for a moment (a gap between another's commits): every
// statement outside a transaction, a transaction's beginning included.
class SeparateReads
{
public:
    explicit SeparateReads(db::Database &club) : m_handle(club.handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &traced, this);
    }
    ~SeparateReads() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    QStringList run() const { return m_run; }

private:
    static int traced(unsigned, void *self, void *statement, void *)
    {
        auto *reads = static_cast<SeparateReads *>(self);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        // (what the connection has seen committed reads no table)
        if (sqlite3_get_autocommit(reads->m_handle) && !sql.startsWith(QLatin1String("PRAGMA data_version")))
            reads->m_run << sql;
        return 0;
    }
    sqlite3 *m_handle;
    QStringList m_run;
};

// The statements of the club's connection that read the texts of register
// rows (the payee and note, or a row's first split), while it lives.
class TextReads
{
public:
    explicit TextReads(db::Database &club) : m_handle(club.handle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &traced, this);
    }
    ~TextReads() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    QStringList run() const { return m_run; }

private:
    static int traced(unsigned, void *self, void *statement, void *)
    {
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        if (sql.contains(QLatin1String("check_note")) || sql.contains(QLatin1String("split_order = 1")))
            static_cast<TextReads *>(self)->m_run << sql;
        return 0;
    }
    sqlite3 *m_handle;
    QStringList m_run;
};

TEST_F(BooksFixture, BesideCommitsBackToBackTheTextsOnShowAreDrawnAfterOneReadOfThem)
{
    reopenShared();
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    const qint32 bank = bareAccount(7, "Operating", "B");
    const qint32 savings = bareAccount(8, "Savings", "A");
    // 300 rows, one a day: payees, notes and first splits of every kind
    // (a category, a category and subcategory, a transfer).
    constexpr int kRows = 300;
    {
        db::Transaction tx(*club);
        for (int i = 0; i < kRows; ++i) {
            club->execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, "
                          "check_stat, check_note) VALUES (?, ?, ?, ?, 100000, ' ', ?)",
                          {bank, QDate(2025, 1, 1).addDays(i), 1000 + i, QStringLiteral("Payee %1").arg(i),
                           QStringLiteral("Note %1").arg(i)});
            const qint64 key = club->lastInsertRowId();
            const int kind = i % 3;
            club->execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                          "split_amount) VALUES (?, ?, 1, ?, ?, 100000)",
                          {bank, key, kind == 2 ? -savings : (kind == 0 ? 11 : 12), kind == 1 ? 21 : 0});
        }
        tx.commit();
    }
    const auto expected = [](int r) {
        static const QString categories[] = {"Dues", "Supplies:Office", "[Savings]"};
        return QStringList{QStringLiteral("Payee %1").arg(r), categories[r % 3], QStringLiteral("Note %1").arg(r)};
    };
    const auto drawn = [](const RegisterModel &m, int r) {
        QStringList cells;
        for (const int c : {RegisterModel::ColPayee, RegisterModel::ColCategory, RegisterModel::ColNote})
            cells << m.index(r, c).data().toString();
        return cells;
    };

    CommitsBackToBack other(club->path(), savings);
    std::optional<TextReads> reads(std::in_place, *club);
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, bank);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QTableView &grid = reg->grid();
    RegisterModel &model = reg->model();
    const int top = grid.rowAt(0);
    const int bottom = grid.rowAt(grid.viewport()->height() - 1) < 0 ? model.rowCount() - 1
                                                                     : grid.rowAt(grid.viewport()->height() - 1);
    ASSERT_GE(top, 0);
    ASSERT_GT(bottom - top, 10) << "a screen of rows";
    ASSERT_EQ(bottom, kRows - 1) << "opened on the last row";
    // The first screen drawn: every text of it is there, after one read.
    for (int r = top; r <= bottom; ++r)
        EXPECT_EQ(drawn(model, r), expected(r)) << "row " << r;
    EXPECT_EQ(reads->run().size(), 1) << reads->run().join('\n').toStdString();

    // F4 on the row it stands on: the editor opens after one read, checks
    // and the editor's own reading in it.
    {
        std::optional<SeparateReads> separate(std::in_place, *club);
        ModalScript modals;
        QStringList readsToEditor;
        modals.then([&](QDialog &editor) {
            readsToEditor = separate->run();
            EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("txtPayee"))->text(),
                      QStringLiteral("Payee %1").arg(kRows - 1));
            editor.reject();
        });
        QTest::keyClick(&grid, Qt::Key_F4);
        EXPECT_EQ(modals.opened(), QStringList{"frmChkRegisterAddEdit"});
        EXPECT_EQ(readsToEditor.size(), 1) << readsToEditor.join('\n').toStdString();
    }

    // Drawn again from the club (the names moved) while the lock keeps the
    // reads out: the texts stay as drawn; once it lets go, the rows on show
    // are read again together.
    reads.reset();
    {
        OtherWorkstation holding(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::minutes(1));
        reads.emplace(*club);
        model.drawTextsAgain();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        for (int r = top; r <= bottom; ++r)
            EXPECT_EQ(drawn(model, r), expected(r)) << "row " << r;
        EXPECT_GE(model.lookupsKeptOut(), 1);
    }
    const auto allRead = [&] {
        for (int r = top; r <= bottom; ++r)
            if (!model.textsHeld(r))
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(allRead, 10000));
    for (int r = top; r <= bottom; ++r)
        EXPECT_EQ(drawn(model, r), expected(r)) << "row " << r;
    // Each try read the rows on show together: no read of one row's texts.
    for (const QString &sql : reads->run())
        EXPECT_TRUE(sql.contains(QLatin1String("IN ("))) << sql.toStdString();
    EXPECT_GT(other.commits(), 0);
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
}

} // namespace
} // namespace zt::test
