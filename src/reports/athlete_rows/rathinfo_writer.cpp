#include "reports/athlete_rows/rathinfo_writer.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QStringList>

namespace zt::reports {

void RathInfoRow::set(const QString &column, const QVariant &value)
{
    const QString key = column.isLower() ? column : column.toLower();
    for (auto &entry : m_values) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_values.append({key, value});
}

QVariant RathInfoRow::value(const QString &column) const
{
    const QString key = column.toLower();
    for (const auto &entry : m_values) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

RathInfoWriter::RathInfoWriter(db::Database &work) : m_work(work)
{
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
    // Rows of one build mostly set the same columns: the last statement serves again.
    const auto &values = row.values();
    bool same = m_lastInsert && m_lastColumns.size() == values.size();
    for (qsizetype i = 0; same && i < values.size(); ++i)
        same = m_lastColumns.at(i) == values.at(i).first;
    if (same) {
        bindAndRun(*m_lastInsert, row);
        return;
    }
    QStringList names;
    for (const auto &entry : values)
        names.append(entry.first);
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
    m_lastColumns = names;
    m_lastInsert = *it;
    bindAndRun(*m_lastInsert, row);
}

void RathInfoWriter::bindAndRun(db::Statement &insert, const RathInfoRow &row)
{
    int position = 1;
    for (const auto &entry : row.values())
        insert.bind(position++, entry.second);
    insert.execute();
    ++m_rows;
}

void RathInfoWriter::finish()
{
    m_inserts.clear();
    m_lastInsert.reset();
    if (m_transaction && m_transaction->isActive())
        m_transaction->commit();
    m_transaction.reset();
}

} // namespace zt::reports
