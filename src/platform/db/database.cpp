#include "platform/db/database.h"
#include "platform/db/landed_writes.h"

#include "platform/db/beside_files.h"
#include "platform/db/case_fold.h"
#include "platform/db/connection_gate.h"
#include "platform/db/freed_heap.h"
#include "platform/db/no_lock_wait.h"
#include "platform/db/sqlite_support.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>
#include <sys/file.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

namespace zt::db {

namespace {

constexpr int StatementCacheLimit = 64;

QString lockPathFor(const QString &path)
{
    return path + QStringLiteral(".lck");
}

// A function of one text: `change` applied to a text argument; Null stays
// Null, other values pass unchanged.
template <QString (*change)(const QString &)> void textFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray changed = change(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, changed.constData(), int(changed.size()), SQLITE_TRANSIENT);
}

// The page cache of a connection takes its first pages in one piece of
// this size (or of the cache's size, if smaller) instead of one allocation
// per page. A list read on a worker thread otherwise grows that thread's
// fresh heap a page at a time, a system call for each, which cost a window's
// first reading of the club more than the reading itself.
constexpr int PageCacheFirstPieceKiB = 8192;

// Process-wide settings of the engine, made once before its first use. A
// savepoint (a transaction nested in another) keeps the pages changed under
// it in a sub-journal. It stays in memory: a savepoint per row of a bulk
// write then costs no file write per page, and the engine's spill of a
// large sub-journal into a temporary file fails here with "Disk full" on a
// statement that changes a few thousand rows.
void configureEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, -PageCacheFirstPieceKiB);
    });
}

// Takes the advisory lock that stands for the open mode, or throws the
// number the refusal maps onto. Gives the lock file's descriptor.
int takeLock(const QString &dbPath, OpenMode mode)
{
    LockRefusal refusal = LockRefusal::None;
    int fd = -1;
    try {
        fd = lockBeside(lockPathFor(dbPath), dbPath, mode == OpenMode::Exclusive, &refusal);
    } catch (const FileError &) {
        // A reader in a folder it may not write, where no lock file has
        // been made yet: nobody has the file open through a lock file, and
        // SQLite's own locks keep each read whole.
        if (mode == OpenMode::ReadOnly && !QFileInfo::exists(lockPathFor(dbPath)))
            return -1;
        throw;
    }
    if (fd >= 0)
        return fd;
    if (refusal == LockRefusal::HeldShared)
        throw DbError(dberr::FileInUse, QStringLiteral("Could not use '%1'; file already in use.").arg(dbPath));
    throw DbError(dberr::LockedExclusive,
                  QStringLiteral("The database '%1' is opened exclusively by another user.").arg(dbPath));
}

} // namespace

struct Database::Impl
{
    sqlite3 *db = nullptr;
    int lockFd = -1;
    QString path;
    OpenMode mode = OpenMode::Exclusive;
    bool readOnly = false;
    bool lookOnly = false; // inspect(): a busy file is not waited for
    QHash<QString, std::shared_ptr<Statement>> cache;
    // Shared with the workers it is lent to: a worker still giving the
    // connection back may outlive the connection itself.
    std::shared_ptr<detail::ConnectionGate> gate = std::make_shared<detail::ConnectionGate>();

    ~Impl() { closeAll(); }

    // The wait for another connection's lock: short sleeps spaced as every
    // try kept out is (lock_retry.h), until the busy time-out has passed or
    // the owner has cut a lent connection's waits short. Non-zero: try again.
    //
    // A transaction that writes more than its page cache holds spills pages
    // to the file on its way, which needs every reader gone; while another
    // workstation reads, the engine keeps the pages in memory instead and
    // goes on. Such a wait is not taken (it would be taken again at every
    // page, for as long as the read lasts). A commit's wait for the readers
    // is not taken here either: the commit waits between tries of its own
    // (Transaction), where the program can show that it waits.
    static int busyWait(void *impl, int count) noexcept
    {
        auto *d = static_cast<Impl *>(impl);
        if (detail::CommitInProgress::on(d->db)
            || (!sqlite3_get_autocommit(d->db) && sqlite3_txn_state(d->db, nullptr) == SQLITE_TXN_WRITE))
            return 0;
        // Holding no lock yet, the connection waits to read: a read the
        // calling thread would not ask about fails at once.
        if (sqlite3_txn_state(d->db, nullptr) == SQLITE_TXN_NONE)
            return d->gate->pauseRead(count) ? 1 : 0;
        return d->pause(count) ? 1 : 0;
    }

    bool pause(int step) { return gate->pause(step); }

    void closeAll() noexcept
    {
        gate->pass();
        cache.clear();
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
        if (lockFd >= 0) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
            lockFd = -1;
        }
    }

    // The statement of `sql`, prepared once and kept. Held by its caller for
    // as long as it uses it: a statement in use is never handed out again
    // (a use of the same text meanwhile gets one of its own) nor evicted; a
    // full cache lets go of the idle ones only.
    std::shared_ptr<Statement> cached(Database &owner, const QString &sql, detail::LockedWork work)
    {
        gate->pass();
        // Nothing run inside a wait of the connection touches the statement
        // that waits, in the cache or out of it.
        detail::refuseInsideRun(*gate, work);
        auto it = cache.find(sql);
        if (it != cache.end()) {
            if (it->use_count() > 1)
                return std::make_shared<Statement>(owner, sql);
            std::shared_ptr<Statement> stmt = *it;
            stmt->reset();
            stmt->clearBindings();
            return stmt;
        }
        if (cache.size() >= StatementCacheLimit) {
            for (auto at = cache.begin(); at != cache.end();)
                at = at->use_count() == 1 ? cache.erase(at) : std::next(at);
        }
        auto stmt = std::make_shared<Statement>(owner, sql);
        if (cache.size() < StatementCacheLimit)
            cache.insert(sql, stmt);
        return stmt;
    }

    // Opens the SQLite connection on a locked file and sets it up.
    void connect(bool create)
    {
        configureEngine();
        int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
        if (create)
            flags |= SQLITE_OPEN_CREATE;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
            closeAll();
            throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error: %1 (%2)").arg(path, message),
                            path);
        }
        sqlite3_extended_result_codes(db, 1);
        detail::refuseQuotedStrings(db);
        if (lookOnly)
            gate->setBusyTimeout(0);
        sqlite3_busy_handler(db, &Impl::busyWait, this);
        try {
            // Reading the schema is the first touch of the file's contents:
            // a damaged or foreign file fails here.
            detail::exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            detail::exec(
                db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF"));
            // An exclusive open has the file to itself (the lock file refuses
            // every other connection), so SQLite may keep its own lock between
            // transactions and its cache with it instead of re-checking the
            // file before each one. The rollback journal stays: between
            // transactions its header is cleared (never a journal to play
            // back) and the file is removed when the connection closes.
            if (mode == OpenMode::Exclusive)
                detail::exec(db, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        } catch (const DbError &e) {
            closeAll();
            if (e.number() == dberr::Locked)
                throw;
            throw DbError(dberr::NotADatabase,
                          QStringLiteral("Unrecognized database format '%1'. %2").arg(path, e.description()));
        }
        // ucase(x): the upper case of upperCase(); foldcase(x): the case folding of foldCase().
        sqlite3_create_function_v2(db, "ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, textFunction<upperCase>,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, "foldcase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   textFunction<foldCase>, nullptr, nullptr, nullptr);
    }
};

namespace {

// Each connection's gate by the connection that holds it, for what is read
// of a connection without passing its gate (WritesLanded): kept as the
// connection is made, moved and closed.
struct GateRegistry
{
    std::mutex mutex;
    QHash<const Database *, std::shared_ptr<detail::ConnectionGate>> gates;

    void set(const Database *db, std::shared_ptr<detail::ConnectionGate> gate)
    {
        const std::lock_guard lock(mutex);
        if (gate)
            gates.insert(db, std::move(gate));
        else
            gates.remove(db);
    }
    void move(const Database *from, const Database *to)
    {
        const std::lock_guard lock(mutex);
        std::shared_ptr<detail::ConnectionGate> gate = gates.take(from);
        if (gate)
            gates.insert(to, std::move(gate));
        else
            gates.remove(to);
    }
    std::shared_ptr<detail::ConnectionGate> of(const Database *db)
    {
        const std::lock_guard lock(mutex);
        return gates.value(db);
    }
};

// Never destroyed: connections held by globals close after every static
// of this file is gone, at the program's exit.
GateRegistry &gateRegistry()
{
    static auto *const registry = new GateRegistry;
    return *registry;
}

} // namespace

void detail::noteLanded(const Database &db)
{
    if (const std::shared_ptr<detail::ConnectionGate> gate = gateRegistry().of(&db))
        gate->noteLanded();
}

std::shared_ptr<detail::ConnectionGate> detail::gateOf(const Database &db)
{
    std::shared_ptr<detail::ConnectionGate> gate = gateRegistry().of(&db);
    if (!gate)
        throw DbError(dberr::General, QStringLiteral("The database is closed."));
    return gate;
}

qint64 WritesLanded(const Database &db)
{
    const std::shared_ptr<detail::ConnectionGate> gate = gateRegistry().of(&db);
    return gate ? gate->landed() : 0;
}

Database::Database() : d(std::make_unique<Impl>())
{
    gateRegistry().set(this, d->gate);
}

Database::Database(const QString &path, OpenMode mode) : Database()
{
    const QFileInfo info(path);
    if (!info.exists())
        throw FileError(dberr::FileNotFound, QStringLiteral("File not found: %1").arg(path), path);
    if (info.isDir())
        throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error: %1").arg(path), path);
    d->path = info.absoluteFilePath();
    d->mode = mode;
    d->readOnly = mode == OpenMode::ReadOnly;
    d->lockFd = takeLock(d->path, mode);
    // Holding a lock on the file, no compact or repair of it is running:
    // a copy beside it is what an interrupted one left. A reader leaves
    // them alone: it writes nothing.
    if (!d->readOnly)
        sweepLeftovers(d->path);
    d->connect(false);
}

Database Database::inspect(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw FileError(dberr::FileNotFound, QStringLiteral("File not found: %1").arg(path), path);
    if (info.isDir())
        throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error: %1").arg(path), path);
    Database db;
    db.d->path = info.absoluteFilePath();
    db.d->mode = OpenMode::ReadOnly;
    db.d->readOnly = true;
    db.d->lookOnly = true;
    db.d->connect(false);
    return db;
}

Database::~Database()
{
    gateRegistry().set(this, nullptr);
}

Database::Database(Database &&other) noexcept : d(std::move(other.d))
{
    gateRegistry().move(&other, this);
}

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        d = std::move(other.d);
        gateRegistry().move(&other, this);
    }
    return *this;
}

Database Database::create(const QString &path, OpenMode mode, NewFileAccess access)
{
    const QFileInfo info(path);
    if (info.exists())
        throw FileError(dberr::FileExists, QStringLiteral("File already exists: %1").arg(path), path);
    if (!info.absoluteDir().exists())
        throw FileError(dberr::PathAccess, QStringLiteral("Path not found: %1").arg(path), path);
    Database db;
    db.d->path = info.absoluteFilePath();
    db.d->mode = mode;
    // The lock comes first, as for any new file: a maker killed at any later
    // moment leaves a lock that nobody holds, and what it made is swept.
    db.d->lockFd = takeLock(db.d->path, mode);
    // Made empty and private before SQLite opens it, so that no moment
    // passes in which it (or its lock and journal, which take its mode) is
    // readable by others; SQLite takes an empty file for a new database.
    if (access == NewFileAccess::OwnerOnly)
        createEmptyLike(db.d->path, QString());
    db.d->connect(true);
    giveModeOf(db.d->lockFd, db.d->path);
    // Write the header now, so that the file is a database even before its first table.
    detail::exec(db.d->db,
                 QStringLiteral("PRAGMA user_version=0; CREATE TABLE \"_zt_init\"(x); DROP TABLE \"_zt_init\""));
    return db;
}

Database Database::reopen(OpenMode mode) const
{
    if (!isOpen())
        throw DbError(dberr::General, QStringLiteral("The database is closed."));
    return Database(d->path, mode);
}

void Database::close() noexcept
{
    if (d)
        d->closeAll();
}

void Database::publishAs(const QString &path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(target))
        throw FileError(dberr::FileExists, QStringLiteral("File already exists: %1").arg(target), target);
    const int targetLock = takeLock(target, d->mode);
    // The lock file is made before the file it locks has its name, so it
    // takes the permissions and group of the file about to be renamed (a new
    // club is its owner's alone): no lock file stays readable by everyone
    // until the club is next opened.
    if (targetLock >= 0)
        giveModeOf(targetLock, d->path);
    const auto releaseTargetLock = [targetLock] {
        if (targetLock >= 0) {
            ::flock(targetLock, LOCK_UN);
            ::close(targetLock);
        }
    };
    // Closed before the rename, so that nothing is written to it under a
    // name its journal does not follow.
    d->gate->pass();
    d->cache.clear();
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    try {
        publishFile(d->path, target);
    } catch (...) {
        releaseTargetLock();
        d->connect(false);
        throw;
    }
    const QString oldPath = d->path;
    if (d->lockFd >= 0) {
        ::flock(d->lockFd, LOCK_UN);
        ::close(d->lockFd);
        QFile::remove(lockPathFor(oldPath));
    }
    d->lockFd = targetLock;
    d->path = target;
    d->connect(false);
}

bool Database::isOpen() const
{
    return d && d->db;
}
QString Database::path() const
{
    return d ? d->path : QString();
}
OpenMode Database::mode() const
{
    return d->mode;
}
bool Database::isReadOnly() const
{
    return d && d->readOnly;
}
sqlite3 *Database::handle() const
{
    if (!d)
        return nullptr;
    d->gate->pass();
    return d->db;
}

std::shared_ptr<detail::ConnectionGate> Database::gate() const
{
    return d->gate;
}

int Database::execute(const QString &sql, const QVariantList &params)
{
    const std::shared_ptr<Statement> held = d->cached(*this, sql, detail::LockedWork::Save);
    Statement &stmt = *held;
    stmt.bindAll(params);
    return stmt.execute();
}

ResultSet Database::select(const QString &sql, const QVariantList &params)
{
    const std::shared_ptr<Statement> held = d->cached(*this, sql, detail::LockedWork::Read);
    Statement &stmt = *held;
    if (stmt.columnCount() == 0)
        throw DbError(dberr::NoRows, QStringLiteral("The statement returns no rows: %1").arg(sql));
    stmt.bindAll(params);
    ResultSet result;
    // The columns are named after the first step: a statement kept from an
    // earlier read is prepared again by that step when another connection
    // changed the table, and only then names the columns its values are.
    bool more = stmt.next();
    const int n = stmt.columnCount();
    for (int c = 0; c < n; ++c)
        result.columns << stmt.columnName(c);
    for (; more; more = stmt.next()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << stmt.value(c);
        result.rows << std::move(row);
    }
    return result;
}

std::pair<qint64, qint64> Database::committedStamp()
{
    return {scalar(QStringLiteral("PRAGMA data_version")).toLongLong(), qint64(sqlite3_total_changes64(handle()))};
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    const std::shared_ptr<Statement> held = d->cached(*this, sql, detail::LockedWork::Read);
    Statement &stmt = *held;
    if (stmt.columnCount() == 0)
        throw DbError(dberr::NoRows, QStringLiteral("The statement returns no rows: %1").arg(sql));
    stmt.bindAll(params);
    QVariant v;
    if (stmt.next()) {
        v = stmt.value(0);
        stmt.reset();
    }
    return v;
}

void Database::executeScript(const QString &sql)
{
    sqlite3 *const db = handle();
    const detail::RunOfConnection run(*d->gate, detail::LockedWork::Save);
    detail::exec(db, sql);
}

bool isRunningHere(const Database &db)
{
    const std::shared_ptr<detail::ConnectionGate> gate = gateRegistry().of(&db);
    return gate && gate->runningHere();
}

void Database::setBusyTimeout(int milliseconds)
{
    d->gate->pass();
    d->gate->setBusyTimeout(milliseconds);
}

void Database::setReadsWait(bool wait)
{
    d->gate->setReadsWait(wait);
}

bool Database::pauseForLock(int step)
{
    return d->pause(step);
}

qint64 Database::lockPauses() const
{
    return d->gate->lockPauses();
}

void Database::setPageCache(int kibibytes)
{
    detail::exec(handle(), QStringLiteral("PRAGMA cache_size=-%1").arg(kibibytes));
}

int Database::pageCacheKiB()
{
    const qint64 size = scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
    if (size < 0)
        return int(-size);
    return int(size * pageSize() / 1024);
}

int Database::pageSize()
{
    return scalar(QStringLiteral("PRAGMA page_size")).toInt();
}

Database::PageWrites Database::pageWrites() const
{
    PageWrites w;
    int current = 0;
    int highest = 0;
    sqlite3 *db = handle();
    if (sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 0) == SQLITE_OK)
        w.written = current;
    if (sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 0) == SQLITE_OK)
        w.spilled = current;
    return w;
}

PageCacheScope::PageCacheScope(Database &db, int kibibytes) : m_db(db)
{
    if (db.pageCacheKiB() < kibibytes) {
        m_before = db.scalar(QStringLiteral("PRAGMA cache_size")).toString();
        db.setPageCache(kibibytes);
    }
}

PageCacheScope::~PageCacheScope()
{
    if (m_before.isEmpty() || !m_db.isOpen())
        return;
    try {
        m_db.execute(QStringLiteral("PRAGMA cache_size=%1").arg(m_before));
    } catch (const std::exception &) {
        // The connection keeps the larger cache; it works as before.
    }
    // The cache shrunk back has let go of its pages beyond its size.
    ReturnFreedHeap();
}

void ReturnFreedHeap()
{
#ifdef __GLIBC__
    // Trimming the heap's top alone would not reach the free room among
    // blocks still in use.
    malloc_trim(0);
#endif
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(handle());
}
bool Database::inTransaction() const
{
    sqlite3 *db = handle();
    return db && !sqlite3_get_autocommit(db);
}

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection: %1").arg(column));
    return rows.at(row).at(c);
}

QString quoteIdent(const QString &name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace zt::db
