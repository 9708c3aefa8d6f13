#include "platform/db/transaction.h"

#include "platform/db/sqlite_support.h"

#include <atomic>
#include <sqlite3.h>

namespace zt::db {

Transaction::Transaction(Database &db) : m_db(db)
{
    detail::exec(m_db.handle(), QStringLiteral("BEGIN IMMEDIATE"));
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active && m_db.handle() && !sqlite3_get_autocommit(m_db.handle()))
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    if (!m_active)
        throw DbError(dberr::General, QStringLiteral("Commit without an active transaction."));
    try {
        detail::exec(m_db.handle(), QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db.handle()))
            sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_active = false;
        throw;
    }
    m_active = false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!sqlite3_get_autocommit(m_db.handle()))
        detail::exec(m_db.handle(), QStringLiteral("ROLLBACK"));
}

namespace {
std::atomic<int> savepointCounter{0};
}

Savepoint::Savepoint(Database &db)
    : m_db(db), m_name(QStringLiteral("zt_sp_%1").arg(++savepointCounter))
{
    detail::exec(m_db.handle(), QStringLiteral("SAVEPOINT ") + m_name);
    m_active = true;
}

Savepoint::~Savepoint()
{
    if (!m_active || !m_db.handle())
        return;
    const QByteArray name = m_name.toUtf8();
    sqlite3_exec(m_db.handle(), ("ROLLBACK TO " + name).constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(m_db.handle(), ("RELEASE " + name).constData(), nullptr, nullptr, nullptr);
}

void Savepoint::release()
{
    if (!m_active)
        return;
    detail::exec(m_db.handle(), QStringLiteral("RELEASE ") + m_name);
    m_active = false;
}

void Savepoint::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    detail::exec(m_db.handle(), QStringLiteral("ROLLBACK TO ") + m_name);
    detail::exec(m_db.handle(), QStringLiteral("RELEASE ") + m_name);
}

} // namespace zt::db
