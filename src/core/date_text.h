#pragma once
// Dates as the program shows, stores and compares them, and ages in whole
// years. Dates are shown in the short form of the system's regional settings
// with a four-digit year; statements compare them through bound values, never
// through date text pasted into SQL.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace zt {

// The order of day, month and year in the locale's short dates: 0 month
// first, 1 day first, 2 year first. The interchange readers use it (through
// gDateOrder) to read dates written in the workstation's order.
int GetDateOrder(const QLocale &locale = QLocale());

// The date as "mm/dd/yyyy" (two-digit month and day, four-digit zero-filled
// year: 5 March 2004 -> "03/05/2004"), independent of regional settings.
// For SQL, bind the QDate itself (the database layer stores it as text)
// instead of writing this text into a statement.
QString FormatSqlDate(const QDate &date);

// The locale's short date format with the year widened to four digits
// ("M/d/yy" -> "M/d/yyyy" in en_US).
QString ShortDateFormat(const QLocale &locale = QLocale());
// A date as shown: the locale's short form with a four-digit year; empty for
// an invalid date.
QString FormatShortDate(const QDate &date, const QLocale &locale = QLocale());

// The length of the longest text FormatShortDate writes in the locale (the
// names of months differ in length); a date box holds at least this much.
int LongestDateTextLength(const QLocale &locale = QLocale());

// A typed or stored date text read as a date: ISO "YYYY-MM-DD" (also with a
// time after it, as dates are stored), or the locale's short form with a four- or two-digit year
// (two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999). Invalid when the
// text is none of these.
QDate DateFromText(const QString &text, const QLocale &locale = QLocale());

// A value read as a date: a date, a date and time, or a text as DateFromText
// reads it. Invalid for null, empty or anything else.
QDate DateFromValue(const QVariant &value);

// The age in whole years on a date: the difference of the years, less one
// before the birthday (the age rises on the birthday itself; a 29 February
// birthday rises on 1 March in other years). 0 when either value is missing
// or not a date; negative when the birth date lies after the date.
int AgeOnDate(const QVariant &birthDate, const QVariant &onDate);

} // namespace zt
