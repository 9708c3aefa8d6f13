#pragma once
// Dates as the workstation writes and reads them: the short form of the
// system's regional settings with a four-digit year, and the ways a user may
// type a date into a date box. No widgets.
#include <QDate>
#include <QLocale>
#include <QString>

namespace zt {

// The order of day, month and year in the locale's short dates: 0 month
// first, 1 day first, 2 year first. The interchange readers use it (through
// gDateOrder) to read dates written in the workstation's order.
int GetDateOrder(const QLocale &locale = QLocale());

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

// The order in which a date typed in numbers is read: the locale's own
// (GetDateOrder), except where its short date names the month in words
// ("15 Nov 2024" in the C locale), which gives no order for numbers: there
// the month comes first.
int TypedDateOrder(const QLocale &locale = QLocale());

// A date as a user types it into a date box: whatever DateFromText reads, or
// the day, month and year in numbers, in the order of TypedDateOrder, with
// any separators between them ("5/14/2010", "05-14-10") or none at all
// ("05142010", "051410": two digits for the day and the month). A first
// number of four digits is a year, followed by the month and the day. The
// year has four digits or two (read as DateFromText reads them). Invalid for
// anything else, an impossible day included: nothing is moved into range.
QDate DateFromTyping(const QString &text, const QLocale &locale = QLocale());

} // namespace zt
