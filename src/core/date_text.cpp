#include "core/date_text.h"

namespace zt {

QString FormatSqlDate(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate DateFromValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    case QMetaType::QString: return DateFromText(value.toString());
    default: return {};
    }
}

int AgeOnDate(const QVariant &birthDate, const QVariant &onDate)
{
    return AgeOnDate(DateFromValue(birthDate), DateFromValue(onDate));
}

int AgeOnDate(const QDate &b, const QDate &d)
{
    if (!b.isValid() || !d.isValid())
        return 0;
    int age = d.year() - b.year();
    if (d.month() < b.month() || (d.month() == b.month() && d.day() < b.day()))
        --age;
    return age;
}

} // namespace zt
