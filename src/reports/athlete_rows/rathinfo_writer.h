#pragma once
// One RATHINFO row being made, and the writer that empties the table and
// adds the rows. Only the columns a builder sets are written; every other
// column keeps the value a new row gets.
#include <map>
#include <memory>
#include <QString>
#include <QVariant>
#include <vector>

namespace zt::db {
class Database;
class Statement;
class Transaction;
} // namespace zt::db

namespace zt::reports {

// A column named once: a builder that sets the same columns row after row
// names them by these rather than by their names.
class RathInfoColumn
{
public:
    // Names are compared without regard to case.
    explicit RathInfoColumn(const QString &name);
    int number() const { return m_number; }

private:
    int m_number;
};

class RathInfoRow
{
public:
    // A column of the row: its number among every column name seen (names
    // compared without regard to case), and its value.
    struct Entry
    {
        int column;
        QVariant value;
    };

    // Sets a column (names compared without regard to case); a later set of
    // the same column replaces the value in place.
    void set(const QString &column, QVariant value);
    void set(RathInfoColumn column, QVariant value);
    QVariant value(const QString &column) const;
    // The columns in the order they were first set.
    const std::vector<Entry> &entries() const { return m_entries; }
    // The name of a column number, in lower case (the name the INSERT uses).
    static QString columnName(int column);

private:
    std::vector<Entry> m_entries;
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
    std::map<std::vector<int>, std::shared_ptr<db::Statement>> m_inserts; // by column list
    std::vector<int> m_lastColumns;                                       // the column list of the last row
    std::shared_ptr<db::Statement> m_lastInsert;
    int m_rows = 0;
};

} // namespace zt::reports
