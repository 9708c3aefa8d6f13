/*
 * Turns SQLite result codes into the program's DbError numbers and texts, and handles waiting for
 * locks. A failed call goes through throwError, which reads the connection's error, has mapError
 * choose a number and describe a text, and throws. waitOutLocks repeats an attempt while the
 * database is busy. It and canReadNow mark their connection with CommitInProgress, a per-thread
 * mark that on() reports.
 */
#include "platform/db/sqlite_support.h"

#include "platform/db/beside_files.h"
#include "platform/db/gone_reference.h"
#include "platform/db/locked_error.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <sqlite3.h>

#include <utility>

namespace zt::db::detail {

int mapError(int code, const QString &message)
{
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and
    // 2067 & 0xff is 19, SQLITE_CONSTRAINT. The extended codes are tried first because the primary
    // one cannot tell a duplicate from a Null.
    const int primary = code & 0xff;
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: return dberr::DuplicateKey;
    case SQLITE_CONSTRAINT_NOTNULL: return dberr::NullInKey;
    case SQLITE_CONSTRAINT_CHECK:
        // SQLite's message carries the name of the failed constraint, so a prefix in that name
        // decides which error the user sees.
        if (message.contains(QLatin1String(SizeCheckPrefix), Qt::CaseInsensitive))
            return dberr::FieldTooSmall;
        if (message.contains(QLatin1String(NonEmptyCheckPrefix), Qt::CaseInsensitive))
            return dberr::ZeroLength;
        return dberr::ValidationRule;
    case SQLITE_CONSTRAINT_TRIGGER:
        if (message.startsWith(QLatin1String(GoneReferencePrefix)))
            return dberr::ReferenceGone;
        return dberr::ValidationRule;
    default: break;
    }
    switch (primary) {
    case SQLITE_CONSTRAINT: return dberr::ValidationRule;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return dberr::NotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return dberr::Locked;
    case SQLITE_FULL: return dberr::DiskFull;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return dberr::PathAccess;
    case SQLITE_READONLY: return dberr::ReadOnly;
    case SQLITE_IOERR: return dberr::DiskIo;
    // SQLite gives this one code for many mistakes, so only the wording of its message tells them
    // apart.
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("no such table"), Qt::CaseInsensitive))
            return dberr::NoSuchTable;
        // A column the SQL names, of a read or of an insert's list.
        if (message.startsWith(QLatin1String("no such column"), Qt::CaseInsensitive)
            || message.contains(QLatin1String("has no column named"), Qt::CaseInsensitive)
            || message.startsWith(QLatin1String("no such index"), Qt::CaseInsensitive))
            return dberr::NoSuchItem;
        if (message.contains(QLatin1String("already exists"), Qt::CaseInsensitive))
            return dberr::TableExists;
        if (message.contains(QLatin1String("syntax error"), Qt::CaseInsensitive)
            || message.contains(QLatin1String("incomplete input"), Qt::CaseInsensitive))
            return dberr::SyntaxError;
        return dberr::General;
    default: return dberr::General;
    }
}

QString describe(int number, const QString &engineMessage)
{
    switch (number) {
    case dberr::FieldTooSmall:
        return QStringLiteral("The field is too small to accept the amount of data you attempted to add.");
    case dberr::DuplicateKey:
        return QStringLiteral("The changes you requested to the table were not successful because they "
                              "would create duplicate values in the index, primary key, or relationship.");
    case dberr::ZeroLength: return QStringLiteral("Field cannot be a zero-length string.");
    case dberr::NullInKey: return QStringLiteral("Index or primary key cannot contain a Null value.");
    case dberr::NotADatabase:
        return QStringLiteral("The database is damaged or is not a database file (%1).").arg(engineMessage);
    case dberr::DiskFull: return QStringLiteral("Disk full");
    case dberr::Locked: return QStringLiteral("Could not update; currently locked by another user.");
    default: return engineMessage;
    }
}

DbError lockedError(LockedWork work)
{
    return DbError(dberr::Locked,
                   describe(dberr::Locked, QString())
                       + (work == LockedWork::Save ? QStringLiteral(" Nothing was saved.")
                                                   : QStringLiteral(" The list could not be read.")));
}

bool canReadNow(sqlite3 *db)
{
    // The engine's busy wait is not taken while the probe runs.
    const CommitInProgress noWait(db);
    // A plain BEGIN takes no lock yet; the SELECT after it is what tries for the read lock. Inside
    // an open transaction BEGIN fails, so the answer there is false.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

int waitOutLocks(sqlite3 *db, const std::function<bool(int)> &pause, const std::function<int()> &attempt)
{
    QElapsedTimer waited;
    // Runs on every way out, an exception included, and ends the wait report only if a wait had
    // begun.
    const auto waitOver = qScopeGuard([&waited] {
        if (waited.isValid())
            tellLockWait(-1);
    });
    for (int step = 0;; ++step) {
        // The inner scope lifts the mark before pause() runs.
        const int rc = [&] {
            const CommitInProgress ownWait(db);
            return attempt();
        }();
        // Only a busy result outside a transaction is tried again. While this connection holds a
        // transaction, waiting could block the very connection it waits for. A first busy result
        // leads to pause(0), a second to pause(1), until pause() returns false and the busy code
        // goes back to the caller.
        if ((rc & 0xff) != SQLITE_BUSY || !sqlite3_get_autocommit(db))
            return rc;
        if (!waited.isValid())
            waited.start();
        if (!pause(step))
            return rc;
        tellLockWait(waited.elapsed());
    }
}

void throwError(sqlite3 *db, int rc, const QString &context)
{
    // Read the code and message before any other call on this connection, which could replace
    // them. Without a connection, rc is all there is.
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int number = mapError(code ? code : rc, message);
    QString text = describe(number, message);
    if (number == dberr::ReadOnly && db && sqlite3_db_readonly(db, "main") == 1) {
        // A write to a database opened for reading: say why it was.
        const QString path = QString::fromUtf8(sqlite3_db_filename(db, "main"));
        // An in-memory or temporary database has no path, so there is no file to examine and the
        // plain text is used.
        const WriteAccess access = path.isEmpty() ? WriteAccess::Writable : writeAccess(path);
        if (access != WriteAccess::Writable)
            throw DbError(number, readOnlyDescription(path, access));
    }
    // A refused reference keeps the trigger's own text, which names it.
    if (!context.isEmpty() && number != dberr::FieldTooSmall && number != dberr::DuplicateKey
        && number != dberr::ReferenceGone)
        text = context + QStringLiteral(": ") + text;
    throw DbError(number, text);
}

namespace {
// One mark for each thread, so work on one thread does not affect what on() answers on another.
thread_local sqlite3 *t_committing = nullptr;
} // namespace

CommitInProgress::CommitInProgress(sqlite3 *db) : m_previous(std::exchange(t_committing, db))
{ }

CommitInProgress::~CommitInProgress()
{
    // Restoring the earlier mark lets scopes nest: with A marked outside and B inside, on(A) is
    // false until B's scope ends.
    t_committing = m_previous;
}

bool CommitInProgress::on(sqlite3 *db)
{
    // Without the null test, a null connection would match the empty mark.
    return db && t_committing == db;
}

void refuseQuotedStrings(sqlite3 *db)
{
    // With this off, a misspelled column in double quotes is an error instead of silently being
    // read as a text. The first setting covers queries and data changes, the second covers schema
    // statements.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message copy is freed unused, since throwError reads the same text from the
        // connection.
        sqlite3_free(err);
        throwError(db, rc);
    }
}

} // namespace zt::db::detail

namespace zt {

DbError LockedReadError()
{
    return db::detail::lockedError(db::detail::LockedWork::Read);
}

} // namespace zt
