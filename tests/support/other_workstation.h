#pragma once
// What another workstation does to a shared club while a test drives this
// one: holds the club's lock from a thread of its own, and answers boxes
// while it does.
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>

namespace zt::test {

// Another workstation holding the club at `path` from the moment it is
// made: reading it (a long report), holding its write lock (a long write
// begun, with or without a first row written) or keeping every reader out
// as well (a commit under way). It lets
// go after `hold`, when letGo() is called, or when it goes; its work is
// rolled back.
class OtherWorkstation
{
public:
    enum Holding {
        Reading,
        Writing,
        WritingARow,
        KeepingReadersOut,
    };
    OtherWorkstation(const QString &path, Holding holding, std::chrono::milliseconds hold)
    {
        std::promise<void> locked;
        std::future<void> held = locked.get_future();
        std::future<void> released = m_release.get_future();
        m_thread =
            std::thread([path, holding, hold, locked = std::move(locked), released = std::move(released)]() mutable {
                db::Database other(path, db::OpenMode::Shared);
                if (holding == Reading) {
                    other.execute(QStringLiteral("BEGIN"));
                    other.scalar(QStringLiteral("SELECT COUNT(*) FROM Family"));
                } else {
                    other.execute(holding == KeepingReadersOut ? QStringLiteral("BEGIN EXCLUSIVE")
                                                               : QStringLiteral("BEGIN IMMEDIATE"));
                    if (holding == WritingARow)
                        other.execute(QStringLiteral("UPDATE Family SET acct_no = acct_no"));
                }
                locked.set_value();
                released.wait_for(hold);
                other.execute(QStringLiteral("ROLLBACK"));
            });
        held.wait();
    }
    ~OtherWorkstation() { gone(); }
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    void letGo()
    {
        std::call_once(m_once, [this] { m_release.set_value(); });
    }
    // Lets go and waits until the work has been rolled back.
    void gone()
    {
        letGo();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::promise<void> m_release;
    std::once_flag m_once;
    std::thread m_thread;
};

// Another workstation that takes the whole club (a commit of its own under
// way) the moment this workstation's first commit through `club` has
// landed, before the next statement of that connection begins: whatever
// the command reads or writes after its first commit is kept out. It lets
// go when told (the box is shown) or when it goes.
class TakenAfterFirstCommit
{
public:
    explicit TakenAfterFirstCommit(db::Database &club) : m_path(club.path()), m_db(club.handle())
    {
        sqlite3_commit_hook(m_db, &committing, this);
        sqlite3_rollback_hook(m_db, &rolledBack, this);
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &statement, this);
    }
    ~TakenAfterFirstCommit()
    {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
        letGo();
    }
    TakenAfterFirstCommit(const TakenAfterFirstCommit &) = delete;
    TakenAfterFirstCommit &operator=(const TakenAfterFirstCommit &) = delete;

    void letGo()
    {
        const std::lock_guard lock(m_mutex);
        m_holder.reset();
    }
    bool taken() const { return m_taken; }

private:
    static int committing(void *self)
    {
        static_cast<TakenAfterFirstCommit *>(self)->m_committed = true;
        return 0;
    }
    // A commit that did not land is rolled back.
    static void rolledBack(void *self) { static_cast<TakenAfterFirstCommit *>(self)->m_committed = false; }
    static int statement(unsigned, void *self, void *, void *sql)
    {
        auto *t = static_cast<TakenAfterFirstCommit *>(self);
        // The code lists' look whether the club moved, which any key or
        // click runs, is no part of the command's work and never waits.
        const char *text = static_cast<const char *>(sql);
        if (text && (std::strstr(text, "data_version") || std::strstr(text, "_zt_code_changes")))
            return 0;
        // Out of every transaction again: the commit has landed.
        if (t->m_committed && !t->m_taken && sqlite3_get_autocommit(t->m_db)) {
            t->m_taken = true;
            const std::lock_guard lock(t->m_mutex);
            t->m_holder.emplace(t->m_path, OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        }
        return 0;
    }

    QString m_path;
    sqlite3 *m_db;
    std::atomic<bool> m_committed{false};
    std::atomic<bool> m_taken{false};
    std::mutex m_mutex;
    std::optional<OtherWorkstation> m_holder;
};

// Answers each box from `answers` (a test's script) after running `before`
// (another workstation letting go while the box is up, say). Installed for
// its life.
class PrompterWithHook final : public ui::Prompter
{
public:
    PrompterWithHook(ui::Prompter &answers, std::function<void()> before)
        : m_answers(answers), m_before(std::move(before)), m_installed(*this)
    { }
    ui::Button message(const ui::MessageRequest &request) override
    {
        m_before();
        return m_answers.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return m_answers.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return m_answers.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return m_answers.folder(request); }

private:
    ui::Prompter &m_answers;
    std::function<void()> m_before;
    ui::ScopedPrompter m_installed;
};

// Another workstation that keeps every reader out of the club (a commit of
// its own under way), or holds what `holding` says, from the moment this
// connection begins the first statement outside a transaction whose SQL,
// with its values, holds `marker`. It lets go when told or when it goes.
class KeptOutAtStatement
{
public:
    KeptOutAtStatement(db::Database &club, QString marker,
                       OtherWorkstation::Holding holding = OtherWorkstation::KeepingReadersOut)
        : m_path(club.path()), m_db(club.handle()), m_marker(std::move(marker)), m_holding(holding)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &statement, this);
    }
    ~KeptOutAtStatement()
    {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        letGo();
    }
    KeptOutAtStatement(const KeptOutAtStatement &) = delete;
    KeptOutAtStatement &operator=(const KeptOutAtStatement &) = delete;

    // Lets go and waits until the other's work is rolled back.
    void letGo() { m_holder.reset(); }
    bool taken() const { return m_taken; }

private:
    static int statement(unsigned, void *self, void *prepared, void *)
    {
        auto *t = static_cast<KeptOutAtStatement *>(self);
        if (t->m_taken || !sqlite3_get_autocommit(t->m_db))
            return 0;
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(prepared));
        const bool hit = sql && QString::fromUtf8(sql).contains(t->m_marker);
        sqlite3_free(sql);
        if (hit) {
            t->m_taken = true;
            t->m_holder.emplace(t->m_path, t->m_holding, std::chrono::seconds(60));
        }
        return 0;
    }

    QString m_path;
    sqlite3 *m_db;
    QString m_marker;
    OtherWorkstation::Holding m_holding;
    bool m_taken = false;
    std::optional<OtherWorkstation> m_holder;
};

} // namespace zt::test
