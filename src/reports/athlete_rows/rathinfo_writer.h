#pragma once
// One RATHINFO row being made, and the writer that empties the table and
// adds the rows. Only the columns a builder sets are written; every other
// column keeps the value a new row gets.
#include <memory>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zt::db {
class Database;
class Statement;
class Transaction;
} // namespace zt::db

namespace zt::reports {

class RathInfoRow
{
public:
    // Sets a column (names compared without regard to case, kept in lower
    // case); a later set of the same column replaces the value in place.
    void set(const QString &column, const QVariant &value);
    QVariant value(const QString &column) const;
    const QList<QPair<QString, QVariant>> &values() const { return m_values; }

private:
    QList<QPair<QString, QVariant>> m_values;
};

class RathInfoWriter
{
public:
    // Empties RATHINFO of `work` and starts adding rows in one transaction.
    explicit RathInfoWriter(db::Database &work);
    ~RathInfoWriter(); // keeps the rows added so far
    RathInfoWriter(const RathInfoWriter &) = delete;
    RathInfoWriter &operator=(const RathInfoWriter &) = delete;

    // Adds the row; throws DbError when a value does not fit.
    void add(const RathInfoRow &row);
    int rowsAdded() const { return m_rows; }
    // Ends the transaction with the rows added so far.
    void finish();

private:
    void bindAndRun(db::Statement &insert, const RathInfoRow &row);

    db::Database &m_work;
    std::unique_ptr<db::Transaction> m_transaction;
    QHash<QString, std::shared_ptr<db::Statement>> m_inserts; // by column list
    QStringList m_lastColumns;                                // the column list of the last row
    std::shared_ptr<db::Statement> m_lastInsert;
    int m_rows = 0;
};

} // namespace zt::reports
