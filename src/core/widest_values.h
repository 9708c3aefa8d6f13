#pragma once
// The widest values that columns of dates and amounts are made wide enough
// for, so that a column sized for them shows every value of its kind whole.
#include "platform/db/money.h"

#include <QLocale>
#include <QStringList>

namespace zt {

// The texts that the widest dates of the locale can be: one date of each
// month with a two-digit day and a four-digit year, which differ only in
// the month. A column that shows the widest of them in its font shows every
// date whole.
QStringList WidestDateTexts(const QLocale &locale = QLocale());

// The amount that columns of amounts are made wide enough for: eight places
// before the point, negative (-99,999,999.99). An amount is typed with at
// most eight digits, and the totals and balances of a large club reach
// tens of millions.
Money WidestShownAmount();

// The texts that the widest account numbers can be: seven digits (as many
// as an account number takes), each text one digit repeated, so that a
// column that shows the widest of them shows every account number whole.
QStringList WidestAccountNumberTexts();

} // namespace zt
