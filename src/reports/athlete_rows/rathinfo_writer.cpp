#include "reports/athlete_rows/rathinfo_writer.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QStringList>

namespace zt::reports {

namespace {

// Whether `name` lower-cased is `key` (a name already in lower case). A row
// sets some sixty columns, each looked for among those set before: the
// comparison makes no lower-cased copy, and most pairs differ in length or
// in their first letter.
bool isKeyOf(const QString &key, const QString &name)
{
    const qsizetype n = key.size();
    if (name.size() != n)
        return false;
    const QChar *k = key.constData();
    const QChar *c = name.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = k[i].unicode(), b = c[i].unicode();
        if (a == b)
            continue;
        if (b >= 128) // beyond ASCII: the rest compared as lower-cased text
            return QStringView(key).mid(i) == name.mid(i).toLower();
        if (b < u'A' || b > u'Z' || a != b + (u'a' - u'A'))
            return false;
    }
    return true;
}

// Columns a roster row sets: the values are kept without growing the list.
constexpr qsizetype kTypicalColumns = 64;

// The lower-case name of a column, made once per spelling (the builders
// name a few dozen columns, row after row).
const QString &lowerName(const QString &column)
{
    thread_local QHash<QString, QString> lowered;
    auto it = lowered.constFind(column);
    if (it == lowered.cend())
        it = lowered.insert(column, column.toLower());
    return *it;
}

} // namespace

void RathInfoRow::set(const QString &column, const QVariant &value)
{
    for (auto &entry : m_values) {
        if (isKeyOf(entry.first, column)) {
            entry.second = value;
            return;
        }
    }
    if (m_values.isEmpty())
        m_values.reserve(kTypicalColumns);
    m_values.append({lowerName(column), value});
}

QVariant RathInfoRow::value(const QString &column) const
{
    for (const auto &entry : m_values) {
        if (isKeyOf(entry.first, column))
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
