#pragma once
// A WHERE fragment together with the values its "?" placeholders stand for,
// and the age-range condition that every athlete filter shares. Codes and
// dates are always bound, never pasted into the text.
#include <QDate>
#include <QString>
#include <QVariantList>

namespace zt {

struct SqlFilter
{
    QString sql;         // "" or " and <condition>" ...
    QVariantList params; // one value per "?" of sql, in order

    bool isEmpty() const { return sql.isEmpty(); }
    SqlFilter &operator+=(const SqlFilter &other)
    {
        sql += other.sql;
        params += other.params;
        return *this;
    }
    bool operator==(const SqlFilter &) const = default;
};

// Birth-date conditions for the athletes whose age in whole years on `asOf`
// lies between the two typed ages: " and birth_date <= ?" for a low age above
// 0, " and birth_date > ?" for a high age above 0 and not below the low age;
// the dates are bound as dates. Each text counts by its leading number (0
// when none), rounded half to even. Throws NumberedError 6 (overflow) for an
// age beyond a 16-bit whole number.
SqlFilter AgeRangeFilterSql(const QString &lowAge, const QString &highAge, const QDate &asOf);
// The same on the program-wide as-of date gAsOfDate (today after every open;
// report windows set it from their date field).
SqlFilter AgeRangeFilterSql(const QString &lowAge, const QString &highAge);

} // namespace zt
