#pragma once
// The texts the financial reports build themselves: the heading line of
// the account filters, the amount typed as a balance threshold, and the
// date-range check.
#include "platform/db/money.h"
#include "reports/athlete_rows/report_filter.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace zt::financial {

inline constexpr auto kEndBeforeStart = "The Date Range has the end date earlier than the start date.";

// "All Facilities" or the chosen facility's name, then " - Active Only" or
// " - Inactive Only" by the account status (nothing for both).
QString AccountFilterCaption(const reports::ReportFilter &filter);

// The threshold box as it reads after the user leaves it: its leading
// number with two decimals ("" -> "0.00", "-5" -> "-5.00", "12.5" -> "12.50").
QString InvoiceBalText(const QString &typed);

// The message for a range whose end lies before its start (or a date that is
// not one); empty for a sound range. Equal dates are a one-day range.
QString DateRangeFault(const QDate &from, const QDate &to);

// Bound values for "date >= ? AND date < ?": both ends included whatever
// time of day a stored value carries.
QVariantList InclusiveRange(const QDate &from, const QDate &to);

} // namespace zt::financial
