#pragma once
// Money and amount text: how every window shows and reads an amount (two
// decimals, thousands commas, " CR" after a credit balance), the program's one
// sales-tax formula, and left-filling of numbers inside fixed-width texts.
// Pure functions; no database, no window, no floating point on amounts except
// where the tax formula itself divides in double precision.
#include "platform/db/money.h"

#include <QString>

namespace zt {

// The amount written with "." as the point, a leading "-" when negative, no
// separators and only the decimals the value needs (at most four):
// 0 -> "0", 2.5 -> "2.5", -0.125 -> "-0.125".
QString PlainAmountText(Money amount);

// What to append to a number's text so that it shows two decimals: ".00"
// without a point, "0" after one decimal, "00" after a trailing point, and
// nothing when two or more decimals follow the point.
QString DecimalPadding(const QString &text);

// The amount with exactly two decimals and no separators; further decimals
// are cut off, not rounded (2.3499 -> "2.34", -0.0001 -> "-0.00").
QString FormatMoney(Money amount);

// An amount text with two decimals, given "," thousands separators when it
// is 7 to 15 characters long without its sign; other lengths come back as
// they are ("123.45", and amounts of a million million or more).
QString AddThousandsCommas(const QString &text);

// A balance text for display: "0.00" when its value is 0 (or the text is
// empty or not a number), otherwise two decimals (further ones cut off) with
// thousands commas. With markCredits a negative balance shows as its
// magnitude followed by " CR" (-1234.5 -> "1,234.50 CR").
QString FormatBalance(const QString &text, bool markCredits);
QString FormatBalance(Money amount, bool markCredits);

// Reads a typed amount forgivingly: digits, "-" and the last "." are kept,
// everything else (blanks, commas, currency signs, letters, further points)
// is dropped, so "$1,234.50" -> 1234.50 and "1.2.3" -> 12.3. Brackets and
// "CR" are dropped like any letter: "(12.50)" and "12.50 CR" read as 12.50;
// only a typed "-" makes an amount negative. Empty text or a lone point gives 0; decimals beyond the fourth
// are rounded half away from zero. Throws NumberedError 13 (type mismatch)
// when what is kept is not a number ("12-5", "--3", "-"), 6 (overflow) when
// it has more digits than an amount can hold.
Money AmountFromText(const QString &text);

// The sales tax contained in an amount that includes it, at ratePercent
// (the club's rate in percent, gSalesTaxRate), in whole cents:
// q = amount / (1 + rate / 100) rounded to four decimals (ties to even),
// result = the largest whole number of cents not above amount - q + 0.009.
// 10.00 at 8.25 % -> 0.77; -10.00 at 8.25 % -> -0.76; any amount at a rate
// of 0 % or less -> 0.
Money SalesTaxIncluded(Money amount, Money ratePercent);

// The text trimmed of blanks and filled on the left with fill up to width;
// a text already that wide or wider comes back trimmed and uncut.
QString PadLeft(const QString &text, int width, QChar fill);

// An amount's text right-aligned in a column of `width` characters of a
// fixed-width line, always with a blank before it: a text as wide as the
// column or wider is kept whole behind one blank and pushes what follows to
// the right, so that it never runs into what stands before it.
QString AmountColumnText(const QString &text, int width);

} // namespace zt
