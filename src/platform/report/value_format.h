#pragma once
// How the layouts print values: money with two decimals (negatives with "-",
// " CR" or parentheses), dates in the short date form of the locale with a
// four-digit year, and the plain text of anything else.
#include "platform/db/money.h"

#include <QString>
#include <QVariant>

namespace zt::report {

enum class MoneyStyle {
    Minus,
    CR,
    Parens,
    BlankZero
};

// The money held by a value: a Money, or a number read as currency units;
// nullopt for null, empty or non-numeric values.
std::optional<Money> moneyOf(const QVariant &v);
// Two decimals after a point, further decimals cut (not rounded), no
// thousands separators; a negative amount in the given style.
QString formatMoney(Money m, MoneyStyle style = MoneyStyle::Minus);
// A date (QDate, QDateTime or stored "YYYY-MM-DD[ HH:MM:SS]" text) in the
// locale's short form with a four-digit year; empty for null or unreadable.
QString formatDate(const QVariant &v);
// A value as report text: Money with two decimals, booleans as "True"/"False",
// dates as formatDate, everything else as its text.
QString formatPlain(const QVariant &v);
// A value as a truth: true for true, non-zero numbers and "True"/"Y"/"Yes"/"1"/"-1".
bool truthOf(const QVariant &v);
// Orders two values as a report sorts them: null first, money and numbers by
// value, dates by date, text without regard to case.
int compareValues(const QVariant &a, const QVariant &b);

} // namespace zt::report
