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

// The texts that an amount of at most `largest` in magnitude can be shown
// as (two decimals, thousands commas, a leading "-" where `negative`): one
// text for each digit, as long as the text of `largest`, so that a label or
// column that shows the widest of them in its font shows every such amount
// whole. For sums and balances, which no entry bounds.
QStringList WidestAmountTexts(Money largest, bool negative);

// `a` plus the magnitude of `b`, held at the largest amount that can be
// stored where the sum would pass it: a bound for what sums of amounts can
// show.
Money AddMagnitude(Money a, Money b);

// The texts that the widest account numbers can be: seven digits (as many
// as an account number takes), each text one digit repeated, so that a
// column that shows the widest of them shows every account number whole.
QStringList WidestAccountNumberTexts();

} // namespace zt
