#pragma once
// Reading typed amounts, the same way on every system: "." is always the
// decimal point and "," a thousands separator, whatever the locale. Each
// reader is the rule of one kind of amount box; they are not interchangeable.
#include "platform/db/money.h"

#include <QString>

#include <optional>

namespace zt {

// The number at the start of a text, blanks anywhere ignored, with an
// optional sign and "." as the point; reading stops at the first character
// that cannot continue the number. No number gives 0: "1,234.00" -> 1,
// " 1 2.5" -> 12.5, "abc" -> 0, "-5" -> -5. Decimals beyond the fourth are
// rounded half to even. Throws NumberedError 6 (overflow) beyond an amount's range.
// Val's reading, but exact: the digits go into a Money, never through a double.
Money LeadingAmount(const QString &text);

// The whole text as an amount: an optional sign, digits with optional ","
// thousands separators, an optional "." and decimals, blanks around it;
// rounded half to even to four decimals ("1,234.00" -> 1234). nullopt when
// the text is not such a number (empty text, letters, two points).
std::optional<Money> CurrencyFromText(const QString &text);

// An amount box's text after the box loses the focus: its leading number
// with exactly two decimals, further ones cut ("12.345" -> "12.34",
// "abc" -> "0.00"). Throws NumberedError 6 beyond an amount's range.
QString ReformatAmountText(const QString &text);

// The program's amount boxes take amounts of up to this size typed, either
// sign: 99,999,999.99 (eight digits before the point).
constexpr int kAmountBoxWholeDigits = 8;
// The longest text typed into an amount box: "-99,999,999.99".
constexpr int kAmountBoxTypedLength = 14;

// What an amount box shows for an amount: two decimals, further ones cut,
// with "," between the thousands: -12345678.999 -> "-12,345,678.99".
QString AmountBoxText(Money amount);
// The same with every decimal the amount has, at least two:
// 12.3456 -> "12.3456", 1234.5 -> "1,234.50".
QString ExactAmountBoxText(Money amount);
// An amount box's text as an amount: blanks and commas ignored, then the
// leading number as LeadingAmount reads it ("12,345,678.99" -> 12345678.99,
// "1 2.5" -> 12.5, "" and "abc" -> 0). Throws NumberedError 6 beyond an
// amount's range.
Money AmountBoxAmount(const QString &text);

// A typed split amount: a leading "-" makes it negative, then only digits
// and points are kept. nullopt (refused) with more than one point or a value
// outside -1,000,000 to 1,000,000: "$1,234.5" -> 1234.5, "12-" -> 12,
// "1.2.3" -> refused, "abc" -> 0.
std::optional<Money> SplitCellAmount(const QString &text);

// A typed Speed Add amount: as SplitCellAmount, but refused above 9,999 in
// size: "1,250.50" -> 1250.5, "(40)" -> 40, "10000" -> refused.
std::optional<Money> SpeedAddCellAmount(const QString &text);

} // namespace zt
