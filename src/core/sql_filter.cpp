#include "core/sql_filter.h"

#include "core/database_settings.h"
#include "core/error_reporter.h"
#include "platform/text/val.h"

#include <cmath>

namespace zt {

namespace {

// A typed age as a whole number: the nearest, a half going to the even neighbour.
int wholeAge(const QString &text)
{
    const double rounded = std::nearbyint(Val(text)); // round-half-even mode
    if (rounded < -32768 || rounded > 32767)
        throw NumberedError(6, QStringLiteral("Overflow"));
    return int(rounded);
}

// The birth date that makes someone exactly `years` old on `asOf`. A 29
// February that the earlier year lacks becomes 28 February: who was born on
// 1 March of that year has not had the birthday yet.
QDate yearsBefore(const QDate &asOf, int years)
{
    const QDate d = asOf.addYears(-years);
    return d.isValid() && d.year() >= 1 ? d : QDate(1, 1, 1); // no year before the first
}

} // namespace

SqlFilter AgeRangeFilterSql(const QString &lowAge, const QString &highAge, const QDate &asOf)
{
    const int low = wholeAge(lowAge);
    const int high = wholeAge(highAge);
    SqlFilter filter;
    if (low > 0)
        filter += {QStringLiteral(" and birth_date <= ?"), {yearsBefore(asOf, low)}};
    // Born after this date: not yet high + 1 years old on the as-of date.
    if (high > 0 && high >= low)
        filter += {QStringLiteral(" and birth_date > ?"), {yearsBefore(asOf, high + 1)}};
    return filter;
}

SqlFilter AgeRangeFilterSql(const QString &lowAge, const QString &highAge)
{
    return AgeRangeFilterSql(lowAge, highAge, gAsOfDate);
}

} // namespace zt
