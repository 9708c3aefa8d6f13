#pragma once
// A disk that fails under the club: a file-system layer put in front of the
// engine's own for every database opened after it is installed, which passes
// everything through until it is told to fail, and from then on fails every
// write and sync of the files under one path (the database and its journal)
// with a full disk or an I/O error, as the operating system would report
// them; a full disk may get some room back, and then fails only the writes
// that would grow its files past that room. The program's own mapping of those failures (61, 3043) is what the
// tests then see.
#include "platform/db/database.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>

namespace zt::test {

class FailingDisk
{
public:
    enum Failure {
        None,
        Full,    // no room left on the disk
        IoError, // the disk or the network fails the write
    };

    // Puts the layer in front of the engine's default for every database
    // opened from now on (once for the process; it passes everything through
    // while no failure is set).
    static void install()
    {
        static const bool installed = [] {
            sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
            state().real = real;
            static sqlite3_vfs shim = *real;
            shim.zName = "failing_disk";
            shim.szOsFile = int(sizeof(File)) + real->szOsFile;
            shim.xOpen = &open;
            shim.xDelete = &remove;
            shim.pAppData = nullptr;
            return sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
        }();
        (void)installed;
    }

    // Fails every write and sync of the files whose path begins with `path`
    // as `failure` says, from now on; None passes them through again.
    static void fail(const QString &path, Failure failure)
    {
        // The engine names its files by their real path.
        const QString real = QFileInfo(path).canonicalFilePath();
        const QByteArray name = QFile::encodeName(real.isEmpty() ? path : real);
        state().path = std::string(name.constData(), size_t(name.size()));
        state().failures = 0;
        state().failure = failure;
        state().room = -1;
    }
    static void heal()
    {
        state().failure = None;
        state().room = -1;
    }
    // The writes and syncs failed since the failure was set.
    static int failed() { return state().failures; }

    // A full disk that gets `bytes` of room back: from now on a Full failure
    // fails only the writes that would grow the watched files by more than
    // that in all; a file deleted or cut short gives its room back.
    static void freeRoom(qint64 bytes)
    {
        state().grown = 0;
        state().peak = 0;
        state().room = std::max<qint64>(0, bytes);
    }
    // Passes everything through under `path` and counts how far the files
    // there grow beyond their size now, at the most (peakGrowth()).
    static void measure(const QString &path)
    {
        fail(path, None);
        freeRoom(std::numeric_limits<qint64>::max());
    }
    static qint64 peakGrowth() { return state().peak; }
    // The room the disk says it has left under the watched path: none while
    // a full disk fails every write, what is left of the room it got back,
    // or -1 while it is not full (the real disk's room holds).
    static qint64 roomLeft()
    {
        const State &s = state();
        if (s.failure != Full)
            return -1;
        return s.room < 0 ? 0 : std::max<qint64>(0, s.room - s.grown);
    }

private:
    struct State
    {
        sqlite3_vfs *real = nullptr;
        std::string path;
        std::atomic<int> failure{None};
        std::atomic<int> failures{0};
        // Room left, or -1: a Full failure fails every write.
        std::atomic<qint64> room{-1};
        qint64 grown = 0;
        qint64 peak = 0;
    };
    static State &state()
    {
        static State s;
        return s;
    }

    // The engine's file of the real layer follows this one in the same block.
    struct File
    {
        sqlite3_file base;
        const char *name; // the engine's, valid while the file is open
        sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
        bool watched() const { return isWatched(name); }
    };
    static bool isWatched(const char *name)
    {
        const std::string &path = state().path;
        return name && !path.empty() && std::strncmp(name, path.c_str(), path.size()) == 0;
    }

    // A write of `n` bytes at `at` to a watched file: SQLITE_OK or the
    // failure, the room it takes counted while room is counted.
    static int writing(File *f, int n, sqlite3_int64 at)
    {
        State &s = state();
        if (s.room < 0)
            return failureCode();
        sqlite3_int64 size = 0;
        f->real()->pMethods->xFileSize(f->real(), &size);
        const qint64 growth = std::max<qint64>(0, at + n - size);
        if (growth > 0 && s.failure == Full && s.grown + growth > s.room) {
            ++s.failures;
            return SQLITE_FULL;
        }
        s.grown += growth;
        s.peak = std::max(s.peak, s.grown);
        return SQLITE_OK;
    }
    static void givenBack(qint64 bytes)
    {
        if (state().room >= 0)
            state().grown -= bytes;
    }

    static int remove(sqlite3_vfs *, const char *name, int syncDir)
    {
        if (isWatched(name))
            givenBack(QFileInfo(QFile::decodeName(name)).size());
        return state().real->xDelete(state().real, name, syncDir);
    }

    static int failureCode()
    {
        const int f = state().failure;
        if (f == None)
            return SQLITE_OK;
        ++state().failures;
        return f == Full ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }
    static File *self(sqlite3_file *f) { return reinterpret_cast<File *>(f); }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        File *f = self(file);
        std::memset(f, 0, sizeof(File));
        const int rc = state().real->xOpen(state().real, name, f->real(), flags, outFlags);
        if (rc != SQLITE_OK || !f->real()->pMethods)
            return rc;
        f->name = name;
        f->base.pMethods = methods(f->real()->pMethods->iVersion);
        return SQLITE_OK;
    }

    static const sqlite3_io_methods *methods(int version)
    {
        static sqlite3_io_methods m[4];
        static const bool made = [] {
            for (int v = 1; v <= 3; ++v) {
                sqlite3_io_methods &x = m[v];
                x.iVersion = v;
                x.xClose = [](sqlite3_file *f) {
                    sqlite3_file *r = self(f)->real();
                    const int rc = r->pMethods->xClose(r);
                    f->pMethods = nullptr;
                    return rc;
                };
                x.xRead = [](sqlite3_file *f, void *buf, int n, sqlite3_int64 at) {
                    return self(f)->real()->pMethods->xRead(self(f)->real(), buf, n, at);
                };
                x.xWrite = [](sqlite3_file *f, const void *buf, int n, sqlite3_int64 at) {
                    if (self(f)->watched())
                        if (const int rc = writing(self(f), n, at))
                            return rc;
                    return self(f)->real()->pMethods->xWrite(self(f)->real(), buf, n, at);
                };
                x.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
                    if (self(f)->watched()) {
                        sqlite3_int64 was = 0;
                        self(f)->real()->pMethods->xFileSize(self(f)->real(), &was);
                        givenBack(std::max<qint64>(0, was - size));
                    }
                    return self(f)->real()->pMethods->xTruncate(self(f)->real(), size);
                };
                x.xSync = [](sqlite3_file *f, int flags) {
                    if (self(f)->watched() && state().room < 0)
                        if (const int rc = failureCode())
                            return rc == SQLITE_FULL ? rc : SQLITE_IOERR_FSYNC;
                    return self(f)->real()->pMethods->xSync(self(f)->real(), flags);
                };
                x.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
                    return self(f)->real()->pMethods->xFileSize(self(f)->real(), size);
                };
                x.xLock = [](sqlite3_file *f, int lock) {
                    return self(f)->real()->pMethods->xLock(self(f)->real(), lock);
                };
                x.xUnlock = [](sqlite3_file *f, int lock) {
                    return self(f)->real()->pMethods->xUnlock(self(f)->real(), lock);
                };
                x.xCheckReservedLock = [](sqlite3_file *f, int *out) {
                    return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), out);
                };
                x.xFileControl = [](sqlite3_file *f, int op, void *arg) {
                    return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, arg);
                };
                x.xSectorSize = [](sqlite3_file *f) { return self(f)->real()->pMethods->xSectorSize(self(f)->real()); };
                x.xDeviceCharacteristics = [](sqlite3_file *f) {
                    return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real());
                };
                if (v >= 2) {
                    x.xShmMap = [](sqlite3_file *f, int page, int size, int extend, void volatile **out) {
                        return self(f)->real()->pMethods->xShmMap(self(f)->real(), page, size, extend, out);
                    };
                    x.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) {
                        return self(f)->real()->pMethods->xShmLock(self(f)->real(), offset, n, flags);
                    };
                    x.xShmBarrier = [](sqlite3_file *f) { self(f)->real()->pMethods->xShmBarrier(self(f)->real()); };
                    x.xShmUnmap = [](sqlite3_file *f, int drop) {
                        return self(f)->real()->pMethods->xShmUnmap(self(f)->real(), drop);
                    };
                }
                if (v >= 3) {
                    x.xFetch = [](sqlite3_file *f, sqlite3_int64 at, int n, void **out) {
                        return self(f)->real()->pMethods->xFetch(self(f)->real(), at, n, out);
                    };
                    x.xUnfetch = [](sqlite3_file *f, sqlite3_int64 at, void *p) {
                        return self(f)->real()->pMethods->xUnfetch(self(f)->real(), at, p);
                    };
                }
            }
            return true;
        }();
        (void)made;
        return &m[std::clamp(version, 1, 3)];
    }
};

// Sets the disk under `club` failing as `failure` says once the first write
// transaction of that connection has landed, before its next statement
// begins: whatever the command writes after its first commit fails. The
// disk heals when this goes.
class FailingAfterFirstCommit
{
public:
    FailingAfterFirstCommit(db::Database &club, FailingDisk::Failure failure)
        : m_path(club.path()), m_db(club.handle()), m_failure(failure)
    {
        sqlite3_commit_hook(m_db, &committing, this);
        sqlite3_rollback_hook(m_db, &rolledBack, this);
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &statement, this);
    }
    ~FailingAfterFirstCommit()
    {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        sqlite3_commit_hook(m_db, nullptr, nullptr);
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
        FailingDisk::heal();
    }
    FailingAfterFirstCommit(const FailingAfterFirstCommit &) = delete;
    FailingAfterFirstCommit &operator=(const FailingAfterFirstCommit &) = delete;

    bool failing() const { return m_failing; }

private:
    static int committing(void *self)
    {
        static_cast<FailingAfterFirstCommit *>(self)->m_committed = true;
        return 0;
    }
    static void rolledBack(void *self) { static_cast<FailingAfterFirstCommit *>(self)->m_committed = false; }
    static int statement(unsigned, void *self, void *, void *)
    {
        auto *t = static_cast<FailingAfterFirstCommit *>(self);
        if (t->m_committed && !t->m_failing && sqlite3_get_autocommit(t->m_db)) {
            t->m_failing = true;
            FailingDisk::fail(t->m_path, t->m_failure);
        }
        return 0;
    }

    QString m_path;
    sqlite3 *m_db;
    FailingDisk::Failure m_failure;
    bool m_committed = false;
    bool m_failing = false;
};

} // namespace zt::test
