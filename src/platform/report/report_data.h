#pragma once
// The data a layout is rendered from: the rows of its main table (joined
// with a detail table where the layout asks for one), the report-parameter
// row and the caption rows of the chosen language. Field names are looked up
// without regard to case (keys are stored in lower case).
//
// Rows come either as a list held in memory (sorted by the renderer) or from
// a RowSource that hands them over one at a time, already in report order,
// so that a report of any length is rendered without holding its rows.
#include "platform/db/money.h"

#include <memory>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace zt::report {

class Record
{
public:
    // The names of a record's values and their positions; records read from
    // one table share one set of names.
    using Columns = QHash<QString, int>;

    Record() = default;
    // A record over shared column names (lower case) with one value per name.
    Record(std::shared_ptr<const Columns> columns, QVariantList values)
        : m_columns(std::move(columns)), m_values(std::move(values))
    { }

    void set(const QString &name, const QVariant &value);
    // The value of a field; null when the record has no such field.
    QVariant value(const QString &name) const
    {
        if (!m_columns)
            return {};
        const auto it = m_columns->constFind(name.toLower());
        return it == m_columns->cend() ? QVariant() : m_values.at(*it);
    }
    bool contains(const QString &name) const { return m_columns && m_columns->contains(name.toLower()); }
    bool isEmpty() const { return m_values.isEmpty(); }

    // The values of the record, made a record over `columns`, for a source
    // that fills its rows in place: when the record is already over those
    // columns its values (and the storage behind them) are kept for
    // overwriting, otherwise they are cleared.
    QVariantList &valuesOver(const std::shared_ptr<const Columns> &columns)
    {
        if (m_columns != columns) {
            m_columns = columns;
            m_values.clear();
        }
        return m_values;
    }

private:
    std::shared_ptr<const Columns> m_columns;
    QVariantList m_values;
};

inline void Record::set(const QString &name, const QVariant &value)
{
    const QString key = name.toLower();
    if (m_columns) {
        const auto it = m_columns->constFind(key);
        if (it != m_columns->cend()) {
            m_values[*it] = value;
            return;
        }
    }
    auto columns = m_columns ? std::make_shared<Columns>(*m_columns) : std::make_shared<Columns>();
    columns->insert(key, int(m_values.size()));
    m_columns = std::move(columns);
    m_values.append(value);
}

// Rows handed over one at a time in the order the report prints them.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Starts again from the first row (the renderer reads the rows twice:
    // once to count the pages, once to draw them).
    virtual void rewind() = 0;
    // The next row into `row`; false after the last.
    virtual bool next(Record &row) = 0;
};

struct ReportData
{
    QList<Record> rows;                // main table rows (joined rows carry "table.field" and "field" keys)
    std::shared_ptr<RowSource> source; // when set, the rows come from here (already in report order) instead
    Record params;                     // the report-parameter row
    Record words;                      // the report language's words row
    Record phrases;                    // the report language's phrases row
};

} // namespace zt::report
