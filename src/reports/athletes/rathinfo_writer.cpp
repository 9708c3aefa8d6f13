/*
 * Collects the columns of a row and inserts such rows into RATHINFO within one transaction,
 * keeping a prepared INSERT for each distinct column list. Rows become lasting only when finish
 * commits, either by an explicit call or from the destructor.
 */
#include "reports/athletes/rathinfo_writer.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QStringList>

namespace zt::reports {

void RathInfoRow::set(const QString &column, const QVariant &value)
{
    for (auto &entry : m_values) {
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the column's position, and with it the key that add builds
            // from the column order.
            entry.second = value;
            return;
        }
    }
    m_values.append({column, value});
}

QVariant RathInfoRow::value(const QString &column) const
{
    for (const auto &entry : m_values) {
        if (entry.first.compare(column, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

RathInfoWriter::RathInfoWriter(db::Database &work) : m_work(work)
{
    // The table is emptied before the transaction opens, so losing the new rows does not bring the
    // old ones back.
    m_work.execute(QStringLiteral("DELETE FROM \"RATHINFO\""));
    m_transaction = std::make_unique<db::Transaction>(m_work);
}

RathInfoWriter::~RathInfoWriter()
{
    try {
        finish();
    } catch (...) {
        // The rows added so far are lost with the transaction; nothing more to do here.
    }
}

void RathInfoWriter::add(const RathInfoRow &row)
{
    QStringList names;
    for (const auto &entry : row.values())
        names.append(entry.first.toLower());
    // The same columns in another order make another key and their own statement, which keeps the
    // bind positions below right.
    const QString key = names.join(QLatin1Char(','));
    auto it = m_inserts.find(key);
    if (it == m_inserts.end()) {
        QStringList quoted;
        for (const QString &name : names)
            quoted.append(db::quoteIdent(name));
        const QString sql = QStringLiteral("INSERT INTO \"RATHINFO\" (%1) VALUES (%2)")
                                .arg(quoted.join(QLatin1Char(',')),
                                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        it = m_inserts.insert(key, std::make_shared<db::Statement>(m_work, sql));
    }
    db::Statement &insert = **it;
    int position = 1;
    for (const auto &entry : row.values())
        insert.bind(position++, entry.second);
    insert.execute();
    ++m_rows;
}

// May be called twice: the transaction is dropped after the commit, so the destructor's call then
// has nothing to commit.
void RathInfoWriter::finish()
{
    m_inserts.clear();
    if (m_transaction && m_transaction->isActive())
        m_transaction->commit();
    m_transaction.reset();
}

} // namespace zt::reports
