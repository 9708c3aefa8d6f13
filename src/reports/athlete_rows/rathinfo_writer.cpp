#include "reports/athlete_rows/rathinfo_writer.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace zt::reports {

namespace {

// Columns a roster row sets: the values are kept without growing the list.
constexpr size_t kTypicalColumns = 64;

// Every column name seen, in lower case, numbered in the order first seen;
// shared by every thread.
struct ColumnNames
{
    QMutex mutex;
    QHash<QString, int> numbers; // by lower-case name
    QStringList names;           // by number
};

ColumnNames &columnNames()
{
    static ColumnNames names;
    return names;
}

// The number of a column name in any case. A builder names a few dozen
// columns, row after row, always with the same spellings: each spelling is
// looked up once in this thread's own table, then found there without a lock
// and without a lower-cased copy.
int columnNumber(const QString &spelling)
{
    thread_local QHash<QString, int> bySpelling;
    const auto known = bySpelling.constFind(spelling);
    if (known != bySpelling.cend())
        return *known;
    const QString lower = spelling.toLower();
    ColumnNames &all = columnNames();
    int number = 0;
    {
        QMutexLocker lock(&all.mutex);
        auto found = all.numbers.constFind(lower);
        if (found == all.numbers.cend()) {
            found = all.numbers.insert(lower, int(all.names.size()));
            all.names.append(lower);
        }
        number = *found;
    }
    bySpelling.insert(spelling, number);
    return number;
}

} // namespace

RathInfoColumn::RathInfoColumn(const QString &name) : m_number(columnNumber(name))
{ }

void RathInfoRow::set(const QString &column, QVariant value)
{
    set(RathInfoColumn(column), std::move(value));
}

void RathInfoRow::set(RathInfoColumn column, QVariant value)
{
    const int number = column.number();
    for (Entry &entry : m_entries) {
        if (entry.column == number) {
            entry.value = std::move(value);
            return;
        }
    }
    if (m_entries.empty())
        m_entries.reserve(kTypicalColumns);
    m_entries.push_back({number, std::move(value)});
}

QVariant RathInfoRow::value(const QString &column) const
{
    const int number = columnNumber(column);
    for (const Entry &entry : m_entries) {
        if (entry.column == number)
            return entry.value;
    }
    return {};
}

QString RathInfoRow::columnName(int column)
{
    ColumnNames &all = columnNames();
    QMutexLocker lock(&all.mutex);
    return all.names.value(column);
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
    const auto &entries = row.entries();
    bool same = m_lastInsert && m_lastColumns.size() == entries.size();
    for (size_t i = 0; same && i < entries.size(); ++i)
        same = m_lastColumns[i] == entries[i].column;
    if (!same) {
        std::vector<int> columns;
        columns.reserve(entries.size());
        for (const auto &entry : entries)
            columns.push_back(entry.column);
        auto it = m_inserts.find(columns);
        if (it == m_inserts.end()) {
            QStringList quoted;
            for (const int column : columns)
                quoted.append(db::quoteIdent(RathInfoRow::columnName(column)));
            const QString sql = QStringLiteral("INSERT INTO \"RATHINFO\" (%1) VALUES (%2)")
                                    .arg(quoted.join(QLatin1Char(',')),
                                         QStringList(quoted.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            it = m_inserts.emplace(columns, std::make_shared<db::Statement>(m_work, sql)).first;
        }
        m_lastColumns = std::move(columns);
        m_lastInsert = it->second;
    }
    bindAndRun(*m_lastInsert, row);
}

void RathInfoWriter::bindAndRun(db::Statement &insert, const RathInfoRow &row)
{
    int position = 1;
    for (const auto &entry : row.entries())
        insert.bind(position++, entry.value);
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
