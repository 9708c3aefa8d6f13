#pragma once
// The data a layout is rendered from: the rows of its main table (joined
// with a detail table where the layout asks for one), the report-parameter
// row and the caption rows of the chosen language. Field names are looked up
// without regard to case (keys are stored in lower case).
#include "platform/db/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>


namespace zt::report {

class Record
{
public:
    Record() = default;
    void set(const QString &name, const QVariant &value) { m_values.insert(name.toLower(), value); }
    // The value of a field; null when the record has no such field.
    QVariant value(const QString &name) const { return m_values.value(name.toLower()); }
    bool contains(const QString &name) const { return m_values.contains(name.toLower()); }
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QHash<QString, QVariant> m_values;
};

struct ReportData
{
    QList<Record> rows;  // main table rows (joined rows carry "table.field" and "field" keys)
    Record params;       // the report-parameter row
    Record words;        // the report language's words row
    Record phrases;      // the report language's phrases row
};

} // namespace zt::report
