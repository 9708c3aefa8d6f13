#pragma once
// A connection to one SQLite database file, with the open modes of the club
// files: exclusive (single-user) or shared (multi-user). An advisory lock on
// "<file>.lck" beside the database is held for as long as the connection is
// open, because SQLite itself locks the file only during a transaction.
#include "platform/db/db_error.h"
#include "platform/db/table_def.h"

#include <memory>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

struct sqlite3;

namespace zt::db {

class BackgroundWork;
class Statement;
namespace detail {
class ConnectionGate;
}

enum class OpenMode {
    Exclusive, // single-user: refused while anyone else has the file open
    Shared,    // multi-user: refused only while another holds it exclusively
    // Multi-user, for reading only (a file or folder this user may not
    // write): the shared lock where the lock file is there or can be made,
    // nothing written beside the file, and every write refused with 3027 in
    // words that name the cause (readOnlyDescription).
    ReadOnly,
};

// Rows returned by Database::select: column names and each row's values
// (Null as an invalid QVariant, integers as qlonglong, reals as double,
// text as QString).
struct ResultSet
{
    QStringList columns;
    QList<QVariantList> rows;

    int columnIndex(const QString &name) const; // case-blind, -1 when absent
    // The value of a row's column by name; throws DbError 3265 for an unknown column.
    QVariant value(int row, const QString &column) const;
    bool isEmpty() const { return rows.isEmpty(); }
    qsizetype size() const { return rows.size(); }
};

// "name" with every double quote doubled: an identifier safe in any SQL text.
QString quoteIdent(const QString &name);

// The page cache that holds the club database's big transactions.
constexpr int ClubPageCacheKiB = 64 * 1024;

class Database
{
public:
    // Opens an existing database file. Throws FileError 53 when it does not
    // exist, 75 when it cannot be reached, DbError 3045 / 3356 when another
    // connection's lock refuses the mode, 3049 when it is not a database.
    Database(const QString &path, OpenMode mode);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    Database(Database &&) noexcept;
    Database &operator=(Database &&) noexcept;

    // Who may read and write a new database file: what the umask leaves, or
    // its owner only (a club's member data; it is shared later by giving it
    // a group mode, which the files beside it then follow).
    enum class NewFileAccess {
        Umask,
        OwnerOnly,
    };

    // Makes a new, empty database file and opens it in the given mode.
    // Throws FileError 58 when the file exists already, 75 when it cannot be written.
    static Database create(const QString &path, OpenMode mode = OpenMode::Exclusive,
                           NewFileAccess access = NewFileAccess::Umask);

    // Opens an existing file for a look only, before deciding how to open
    // it: for reading, without a lock and without writing anything beside
    // it; a file that another connection is writing is not waited for.
    // Throws as the constructor does (53, 75, 3049, 3218 when it is busy).
    static Database inspect(const QString &path);

    // Another connection to this connection's file, in the given mode; it
    // takes its own lock, so an exclusive first connection refuses it (3356).
    Database reopen(OpenMode mode) const;

    // Gives the file a new name and keeps it open under that name (its
    // journal then sits beside it). The lock of the new name is taken
    // before the rename, so that the file is never seen there unlocked: no
    // other connection opens it first and no sweep takes it for what a
    // killed run left. Throws FileError 58 when the name is taken; the
    // connection then stays open under its old name. Settings made on the
    // connection (the page cache) are to be made again.
    void publishAs(const QString &path);

    // Closes the connection and releases the lock; also done by the destructor.
    void close() noexcept;
    bool isOpen() const;
    QString path() const;
    OpenMode mode() const;
    // Whether every write is refused (OpenMode::ReadOnly, inspect()).
    bool isReadOnly() const;

    // Runs SQL that returns no rows and gives the count of rows it changed.
    // Throws DbError (mapped number) on failure, 3065 when it returns rows.
    int execute(const QString &sql, const QVariantList &params = {});
    // Runs SQL that returns rows and gives them all; throws 3219 when the
    // statement returns no rows at all (an INSERT, say).
    ResultSet select(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // What the database has seen committed, by other connections (its
    // data_version) and by this one (its count of changes): the same pair
    // as long as nobody wrote, at the cost of no table read.
    std::pair<qint64, qint64> committedStamp();
    // Several statements without parameters (DDL, pragmas); no rows.
    void executeScript(const QString &sql);

    // How long a writer waits for another connection's write lock before
    // giving up with 3218 (default 5000 ms); also how long a commit waits
    // for other connections' reads to end.
    void setBusyTimeout(int milliseconds);
    // On the calling thread, from now on: whether a read that another
    // connection's lock keeps out waits the busy time-out (true, as it
    // does at first) or fails with 3218 at once. Writes wait as before.
    void setReadsWait(bool wait);

    // Pause number `step` (from 0) of a wait for another connection's lock,
    // taken by code that waits outside the engine (a commit, see
    // Transaction): sleeps as the engine's busy wait does at that step.
    // False, without sleeping, once the pauses have used up the busy
    // time-out or the owner has cut this worker's waits short.
    bool pauseForLock(int step);
    // How many pauses this connection has slept waiting for another
    // connection's lock, in the engine's busy wait or in pauseForLock().
    qint64 lockPauses() const;

    // The most memory SQLite's page cache of this connection may take (it
    // is taken only as pages are read). A club database connection wants
    // ClubPageCacheKiB, so that a big transaction (a billing run, a Speed
    // Add, a close-out) does not spill dirty pages and pay extra syncs;
    // scratch databases keep SQLite's small default.
    void setPageCache(int kibibytes);
    // The most memory the page cache may take now, in KiB (a cache set in
    // pages is turned into KiB by the page size).
    int pageCacheKiB();
    // The size of the file's pages in bytes.
    int pageSize();

    // What this connection has written to the file since it was opened:
    // pages written (by commits and by spills), and of those, pages spilled
    // from a full page cache in the middle of a transaction (which takes the
    // lock that bars new readers long before the commit).
    struct PageWrites
    {
        qint64 written = 0;
        qint64 spilled = 0;
    };
    PageWrites pageWrites() const;

    qint64 lastInsertRowId() const;
    bool inTransaction() const;

    // Introspection; names are compared without regard to case.
    QStringList tableNames(); // user tables in creation order
    bool hasTable(const QString &table);
    // The table's fields in their order, with type, size, default and
    // zero-length rule as recovered from the file; throws 3078 for a missing table.
    QList<FieldDef> fields(const QString &table);
    // The table's indexes (including one standing for the AutoNumber key
    // when it was created as a primary index); throws 3078 for a missing table.
    QList<IndexDef> indexes(const QString &table);
    // Fields and indexes together.
    TableDef tableDef(const QString &table);

    // The raw handle, for the layer's own classes and the benchmarks. On the
    // connection's own thread it waits while the connection is lent to a
    // BackgroundWork.
    sqlite3 *handle() const;

private:
    Database();
    std::shared_ptr<detail::ConnectionGate> gate() const;
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Statement;
    friend class BackgroundWork;
};

// The page cache of a connection raised to at least `kibibytes` for the
// work of a scope (a long write, so that its changed pages stay in memory
// until its commit), and put back as it was when the scope ends; a cache
// that is larger already stays as it is. Shrunk back, the cache lets go of
// the pages beyond its size. A write that changes more than the cache holds
// spills pages to the file once the cache is full, as SQLite does by
// default: the memory stays bounded by the cache.
class PageCacheScope
{
public:
    PageCacheScope(Database &db, int kibibytes);
    ~PageCacheScope(); // never throws
    PageCacheScope(const PageCacheScope &) = delete;
    PageCacheScope &operator=(const PageCacheScope &) = delete;

private:
    Database &m_db;
    QString m_before; // the cache_size setting to put back, empty when unchanged
};

// The page cache for a long write in one transaction on a club (a billing
// run's posting, Speed Add, a global deletion, an entry-fee posting): room
// for the pages such a write changes on a club sixteen times the usual size,
// so that none of them is written before the commit (a spill takes the lock
// that bars other workstations' reads from then on). A larger write spills
// once the cache is full. Holding changed pages beyond the cache instead
// (a spill limit above it) was measured slower and kept reads out longer
// once it spilled, for no less memory. The connection's own cache
// (ClubPageCacheKiB) is put back after.
constexpr int LongWritePageCacheKiB = 384 * 1024;

} // namespace zt::db
