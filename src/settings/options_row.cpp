/*
 * Reads and writes the first row of a settings table by field name, and turns stored values and
 * typed texts into the types the settings windows use. A row read as a map goes through FieldOf
 * and then one of the small converters, which settle what Null means. Reading a table without a
 * row throws, so callers test with HasSettingsRow and add a row first.
 */
#include "settings/options_row.h"

#include "core/settings.h"
#include "platform/db/database.h"
#include "platform/db/field_values.h"

#include <cmath>

namespace zt::settings {

bool HasSettingsRow(db::Database &database, const QString &table)
{
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::quoteIdent(table))).toLongLong() > 0;
}

QVariantMap ReadSettingsRow(db::Database &database, const QString &table)
{
    // The condition is joined on after arg() has run, so nothing in its text is taken for a place
    // marker.
    const db::ResultSet rs = database.select(QStringLiteral("SELECT * FROM %1 WHERE ").arg(db::quoteIdent(table))
                                             + db::FirstRowCondition(table));
    if (rs.isEmpty())
        throw db::DbError(db::dberr::NoCurrentRecord, QStringLiteral("No current record."));
    QVariantMap row;
    for (int c = 0; c < rs.columns.size(); ++c)
        row.insert(rs.columns.at(c), rs.rows.first().at(c));
    return row;
}

void WriteSettingsRow(db::Database &database, const QString &table, const db::FieldList &values)
{
    // An empty list never reaches the database, so a save without changes passes even when the
    // table has no row. A count of 0 written rows is how a missing row shows.
    if (!values.isEmpty() && db::WriteFirstRow(database, table, values) == 0)
        throw db::DbError(db::dberr::NoCurrentRecord, QStringLiteral("No current record."));
}

void AddSettingsRow(db::Database &database, const QString &table, const db::FieldList &values)
{
    db::insertRow(database, table, db::ColumnsOf(values));
}

QString TextOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}
bool FlagOf(const QVariant &value)
{
    return !value.isNull() && value.toLongLong() != 0;
}
Money MoneyOf(const QVariant &value)
{
    // The stored integer is already the scaled amount, so it is taken over without multiplying.
    return value.isNull() ? Money() : Money::fromRaw(value.toLongLong());
}
qint64 WholeOf(const QVariant &value)
{
    return WholeNumberOf(value);
}

QVariant FieldOf(const QVariantMap &row, const QString &field)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

Money LeadingAmount(const QString &text)
{
    QString s;
    for (QChar ch : text)
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t'))
            s += ch;
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        negative = s.at(i++) == QLatin1Char('-');
    qint64 whole = 0;
    // The cap also keeps whole * 10 in the loop below from overflowing, however many digits are
    // typed.
    constexpr qint64 kLimit = Q_INT64_C(900000000000000); // leaves room for the scale
    while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128) {
        whole = qMin(kLimit, whole * 10 + s.at(i).digitValue());
        ++i;
    }
    qint64 fraction = 0; // in 1/100,000 for the rounding digit
    int digits = 0;
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128) {
            if (digits < 5) {
                fraction = fraction * 10 + s.at(i).digitValue();
                ++digits;
            }
            ++i;
        }
    }
    while (digits < 5) {
        fraction *= 10;
        ++digits;
    }
    // Five decimals are read, and the fifth rounds the fourth: "1.23456" gives 10000 + 2346 =
    // 12346. A carry runs into the whole part: "0.99999" gives 10000, which is 1. The sign goes on
    // last, so negative amounts round away from zero too.
    qint64 raw = whole * Money::Scale + (fraction + 5) / 10;
    return Money::fromRaw(negative ? -raw : raw);
}

qint64 LeadingWhole(const QString &text)
{
    const Money amount = LeadingAmount(text);
    // The halves rule is nearbyint's in the default rounding mode: "2.5" gives 2 and "3.5" gives
    // 4.
    return qint64(std::nearbyint(double(amount.raw()) / double(Money::Scale)));
}

} // namespace zt::settings
