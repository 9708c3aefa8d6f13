#include "platform/db/maintenance.h"

#include "platform/db/beside_files.h"
#include "platform/db/database.h"
#include "platform/db/sqlite_support.h"
#include "platform/db/statement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>

namespace zt::db {

namespace {

// The copy of a database beside it, made empty with the original's
// permissions and group (a private club's data never becomes readable by
// others, a shared club stays writable by its group); removed with a journal
// SQLite may have left on scope exit unless kept. Its lock file
// ("<copy>.lck") is made first and held while it lives: the mark by which a
// later open tells a copy that a killed run left from a file of the user's.
class TempFile
{
public:
    TempFile(const QString &original, const char *what)
    {
        for (int attempt = 0; attempt < 10 && m_lockFd < 0; ++attempt) {
            m_path = tempPathBeside(original, what);
            m_lockFd = takeNewLock(m_path + QStringLiteral(".lck"));
        }
        if (m_lockFd < 0)
            throw FileError(dberr::PathAccess, QStringLiteral("Cannot create a file beside %1.").arg(original),
                            original);
        try {
            QFile::remove(m_path);
            createEmptyLike(m_path, original);
        } catch (...) {
            QFile::remove(m_path + QStringLiteral(".lck"));
            ::close(m_lockFd);
            throw;
        }
    }
    ~TempFile()
    {
        if (!m_keep) {
            QFile::remove(m_path);
            QFile::remove(m_path + QStringLiteral("-journal"));
        }
        // The lock goes last: no sweep sees the copy without it.
        QFile::remove(m_path + QStringLiteral(".lck"));
        ::close(m_lockFd);
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    const QString &path() const { return m_path; }
    void keep() { m_keep = true; }

private:
    QString m_path;
    int m_lockFd = -1;
    bool m_keep = false;
};

// A plain SQLite connection to the temporary file (no lock file of its own).
class RawDb
{
public:
    RawDb(const QString &path, bool create)
    {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error: %1").arg(path), path);
        }
        sqlite3_extended_result_codes(m_db, 1);
        detail::refuseQuotedStrings(m_db);
    }
    ~RawDb() { close(); }
    void close()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// PRAGMA integrity_check of the connection's file. The check walks every
// table and index, and for each row of a table looks up its entries in the
// table's indexes: with SQLite's small default cache those index pages are
// read from the file again and again, so the connection gets the club's page
// cache first (it fills only as far as the file goes). A file too damaged
// for that setting fails the check itself.
bool integrityOf(sqlite3 *db)
{
    const QByteArray cache = "PRAGMA cache_size=-" + QByteArray::number(ClubPageCacheKiB);
    sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool ok = sqlite3_step(stmt) == SQLITE_ROW
        && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    return ok;
}

// Checks the finished copy and puts it in the place of the original. The
// original's lock (held by db) stays taken until the copy is in place.
void checkAndReplace(Database &db, TempFile &temp)
{
    {
        RawDb check(temp.path(), false);
        if (!integrityOf(check.get()))
            throw DbError(dberr::NotADatabase,
                          QStringLiteral("The rebuilt copy of %1 failed its integrity check; the original is kept.")
                              .arg(db.path()));
    }
    syncToDisk(temp.path());
    const QString target = db.path();
    if (::rename(QFile::encodeName(temp.path()).constData(), QFile::encodeName(target).constData()) != 0) {
        const int err = errno;
        throw FileError(err == ENOSPC ? dberr::DiskFull : dberr::PathAccess,
                        QStringLiteral("Could not replace %1: %2").arg(target, QString::fromLocal8Bit(strerror(err))),
                        target);
    }
    temp.keep();
    syncToDisk(QFileInfo(target).absolutePath());
    db.close();
}

void compactOpen(Database &db)
{
    TempFile temp(db.path(), "compact");
    Statement vacuum(db, QStringLiteral("VACUUM INTO ?"));
    vacuum.bind(1, temp.path());
    vacuum.execute();
    checkAndReplace(db, temp);
}

struct SchemaEntry
{
    QString type, name, tableName, sql;
};

// Copies the readable rows of one table; a damaged stretch is stepped over by
// seeking further and further ahead by rowid.
qint64 salvageTable(sqlite3 *from, sqlite3 *to, const QString &table, bool &damaged)
{
    const QString quoted = quoteIdent(table);
    sqlite3_stmt *cols = nullptr;
    int ncols = 0;
    if (sqlite3_prepare_v2(from, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted).toUtf8().constData(), -1, &cols,
                           nullptr)
        == SQLITE_OK) {
        ncols = sqlite3_column_count(cols);
    }
    QStringList names;
    for (int c = 0; c < ncols; ++c)
        names << quoteIdent(QString::fromUtf8(sqlite3_column_name(cols, c)));
    sqlite3_finalize(cols);
    if (ncols == 0) {
        damaged = true;
        return 0;
    }
    QStringList marks;
    for (int c = 0; c <= ncols; ++c)
        marks << QStringLiteral("?");
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(to,
                       QStringLiteral("INSERT INTO %1(rowid, %2) VALUES(%3)")
                           .arg(quoted, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                           .toUtf8()
                           .constData(),
                       -1, &ins, nullptr);
    sqlite3_stmt *sel = nullptr;
    sqlite3_prepare_v2(
        from, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid").arg(quoted).toUtf8().constData(),
        -1, &sel, nullptr);
    if (!ins || !sel) {
        sqlite3_finalize(ins);
        sqlite3_finalize(sel);
        damaged = true;
        return 0;
    }
    qint64 copied = 0;
    sqlite3_int64 last = std::numeric_limits<sqlite3_int64>::min();
    sqlite3_int64 jump = 1;
    constexpr sqlite3_int64 maxJump = sqlite3_int64(1) << 40;
    while (true) {
        sqlite3_bind_int64(sel, 1, last);
        int rc;
        bool progressed = false;
        while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
            progressed = true;
            jump = 1;
            last = sqlite3_column_int64(sel, 0);
            for (int c = 0; c <= ncols; ++c)
                sqlite3_bind_value(ins, c + 1, sqlite3_column_value(sel, c));
            if (sqlite3_step(ins) == SQLITE_DONE)
                ++copied;
            else
                damaged = true;
            sqlite3_reset(ins);
        }
        sqlite3_reset(sel);
        if (rc == SQLITE_DONE)
            break;
        // A damaged page: go on after it.
        damaged = true;
        if (last == std::numeric_limits<sqlite3_int64>::min())
            last = 0;
        if (!progressed)
            jump *= 2;
        if (jump > maxJump)
            break;
        last += jump;
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    return copied;
}

} // namespace

void compact(const QString &path)
{
    Database db(path, OpenMode::Exclusive);
    compactOpen(db);
}

bool integrityOk(const QString &path)
{
    try {
        Database db(path, OpenMode::Shared);
        return integrityOf(db.handle());
    } catch (const DbError &e) {
        if (e.number() == dberr::NotADatabase)
            return false;
        throw;
    }
}

RepairResult repair(const QString &path)
{
    RepairResult result;
    Database db(path, OpenMode::Exclusive);
    if (integrityOf(db.handle())) {
        compactOpen(db);
        return result;
    }
    result.wasDamaged = true;

    QList<SchemaEntry> schema;
    {
        const ResultSet rs = db.select(
            QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
        for (const QVariantList &r : rs.rows)
            schema.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
    }

    TempFile temp(db.path(), "repair");
    {
        RawDb fresh(temp.path(), true);
        detail::exec(fresh.get(), QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN"));
        for (const SchemaEntry &e : schema)
            if (e.type == QLatin1String("table") && !e.name.startsWith(QLatin1String("sqlite_")))
                detail::exec(fresh.get(), e.sql);
        for (const SchemaEntry &e : schema) {
            if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_")))
                continue;
            bool damaged = false;
            result.rowsCopied += salvageTable(db.handle(), fresh.get(), e.name, damaged);
            if (damaged)
                result.damagedTables << e.name;
        }
        // AutoNumber counters: never below what the old file had handed out.
        {
            sqlite3_stmt *seq = nullptr;
            if (sqlite3_prepare_v2(db.handle(), "SELECT name, seq FROM sqlite_sequence", -1, &seq, nullptr)
                == SQLITE_OK) {
                sqlite3_stmt *add = nullptr;
                sqlite3_stmt *raise = nullptr;
                sqlite3_prepare_v2(fresh.get(),
                                   "INSERT INTO sqlite_sequence(name, seq) SELECT ?1, 0 "
                                   "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?1)",
                                   -1, &add, nullptr);
                sqlite3_prepare_v2(fresh.get(), "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1", -1,
                                   &raise, nullptr);
                while (add && raise && sqlite3_step(seq) == SQLITE_ROW) {
                    for (sqlite3_stmt *st : {add, raise}) {
                        sqlite3_bind_value(st, 1, sqlite3_column_value(seq, 0));
                        if (st == raise)
                            sqlite3_bind_value(st, 2, sqlite3_column_value(seq, 1));
                        sqlite3_step(st);
                        sqlite3_reset(st);
                    }
                }
                sqlite3_finalize(add);
                sqlite3_finalize(raise);
            }
            sqlite3_finalize(seq);
        }
        // Indexes after the rows; a unique index that the salvaged rows break is left out.
        for (const SchemaEntry &e : schema) {
            if (e.type == QLatin1String("table"))
                continue;
            if (sqlite3_exec(fresh.get(), e.sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK
                && !result.damagedTables.contains(e.tableName))
                result.damagedTables << e.tableName;
        }
        detail::exec(fresh.get(), QStringLiteral("COMMIT"));
    }
    checkAndReplace(db, temp);
    return result;
}

} // namespace zt::db
