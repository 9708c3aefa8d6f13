#pragma once
// Dates as the program stores and compares them, and ages in whole years.
// Dates are shown in the short form of the system's regional settings with a
// four-digit year (platform/text/date_form.h); statements compare them
// through bound values, never through date text pasted into SQL.
#include "platform/text/date_form.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace zt {

// The date as "mm/dd/yyyy" (two-digit month and day, four-digit zero-filled
// year: 5 March 2004 -> "03/05/2004"), independent of regional settings.
// For SQL, bind the QDate itself (the database layer stores it as text)
// instead of writing this text into a statement.
QString FormatSqlDate(const QDate &date);

// A value read as a date: a date, a date and time, or a text as DateFromText
// reads it. Invalid for null, empty or anything else.
QDate DateFromValue(const QVariant &value);

// The age in whole years on a date: the difference of the years, less one
// before the birthday (the age rises on the birthday itself; a 29 February
// birthday rises on 1 March in other years). 0 when either value is missing
// or not a date; negative when the birth date lies after the date.
int AgeOnDate(const QVariant &birthDate, const QVariant &onDate);
// The same of two dates already read; 0 when either is invalid.
int AgeOnDate(const QDate &birthDate, const QDate &onDate);
// The same of two valid dates given as their year, month and day (a pass
// over many rows reads them without building a QDate).
int AgeOnDate(int birthYear, int birthMonth, int birthDay, int onYear, int onMonth, int onDay);

} // namespace zt
