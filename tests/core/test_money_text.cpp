// Amount text: what every amount box and balance label shows and reads.
#include "core/error_reporter.h"
#include "core/money_text.h"

#include <gtest/gtest.h>

using namespace zt;

namespace {

// Builds an amount from its stored integer, counted in ten-thousandths: raw(5000) is 0.50.
Money raw(qint64 r)
{
    return Money::fromRaw(r);
}

} // namespace

TEST(MoneyText, FormatMoneyCutsToTwoDecimals)
{
    // Further decimals are cut toward zero for both signs: 23490 is 2.349 and shows 2.34, and
    // -23499 shows -2.34. The sign survives even when no digit is left, so -1 shows "-0.00". The
    // smallest qint64 is included because its positive counterpart does not fit in the type.
    const struct
    {
        qint64 raw;
        const char *text;
    } cases[] = {
        {0, "0.00"},
        {5000, "0.50"},
        {120000, "12.00"},
        {12345678, "1234.56"},
        {-1, "-0.00"},
        {23490, "2.34"},
        {-23499, "-2.34"},
        {268350, "26.83"},
        {-76550, "-7.65"},
        {-50000, "-5.00"},
        {std::numeric_limits<qint64>::min(), "-922337203685477.58"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatMoney(raw(c.raw)), QLatin1String(c.text)) << c.raw;
}

TEST(MoneyText, PlainAmountTextShowsOnlyNeededDecimals)
{
    EXPECT_EQ(PlainAmountText(Money()), QLatin1String("0"));
    EXPECT_EQ(PlainAmountText(raw(25000)), QLatin1String("2.5"));
    // All four stored decimals can appear, but trailing zeros are dropped: -1250 is -0.1250 and
    // shows -0.125.
    EXPECT_EQ(PlainAmountText(raw(-1250)), QLatin1String("-0.125"));
    EXPECT_EQ(PlainAmountText(raw(12345678)), QLatin1String("1234.5678"));
}

TEST(MoneyText, DecimalPadding)
{
    // The function returns only what must be appended to reach two decimals, not the finished
    // text. Text that already has two or more decimals gets nothing, and it is not shortened
    // either.
    EXPECT_EQ(DecimalPadding(QStringLiteral("12")), QLatin1String(".00"));
    EXPECT_EQ(DecimalPadding(QStringLiteral("12.")), QLatin1String("00"));
    EXPECT_EQ(DecimalPadding(QStringLiteral("12.5")), QLatin1String("0"));
    EXPECT_EQ(DecimalPadding(QStringLiteral("12.50")), QString());
    EXPECT_EQ(DecimalPadding(QStringLiteral("12.505")), QString());
}

TEST(MoneyText, AddThousandsCommasByLength)
{
    // The limit is on the length of the whole text, decimals included: "123456789012.00" has 15
    // characters and gets its commas, while one digit more leaves the text as it was. A minus sign
    // must not be followed by a comma, as "-123.45" checks.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"123.45", "123.45"},
        {"-123.45", "-123.45"},
        {"1234.50", "1,234.50"},
        {"100000.00", "100,000.00"},
        {"-1234567.00", "-1,234,567.00"},
        {"1000000.00", "1,000,000.00"},
        {"123456789012.00", "123,456,789,012.00"},
        {"1234567890123.00", "1234567890123.00"}, // 16 characters: none
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddThousandsCommas(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

TEST(MoneyText, FormatBalanceMarksCredits)
{
    // With mark set, a negative balance loses its minus and gains " CR"; without it the minus
    // stays. Zero is never a credit, so "-0" gives a plain "0.00", and so does text that is empty
    // or no number.
    const struct
    {
        const char *in;
        bool mark;
        const char *out;
    } cases[] = {
        {"", true, "0.00"},
        {"", false, "0.00"},
        {"0", true, "0.00"},
        {"-0", true, "0.00"},
        {"abc", false, "0.00"},
        {"-5", true, "5.00 CR"},
        {"-5", false, "-5.00"},
        {"1234", true, "1,234.00"},
        {"-1234.5", true, "1,234.50 CR"},
        {"-1234.5", false, "-1,234.50"},
        // A stored balance may carry four decimals: cut, not rounded, and
        // the commas still land between the thousands.
        {"1234.5678", false, "1,234.56"},
        {"-1234567.891", true, "1,234,567.89 CR"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatBalance(QLatin1String(c.in), c.mark), QLatin1String(c.out)) << c.in;
    // The overload for Money must word a credit in the same way as the text one: -12000000 is
    // -1200.0000.
    EXPECT_EQ(FormatBalance(raw(-12000000), true), QLatin1String("1,200.00 CR"));
}

TEST(MoneyText, AmountFromTextReadsWhatWasTyped)
{
    // Characters other than digits, points and the minus are dropped before reading, and of
    // several points only the last counts: "1.2.3" becomes 12.3, raw 123000. Text with no digits
    // left gives 0. Unlike FormatMoney, which cuts, the fifth decimal is rounded here: 2.00005 is
    // 20000.5 ten-thousandths and becomes 20001.
    const struct
    {
        const char *in;
        qint64 raw;
    } cases[] = {
        {"", 0},
        {".", 0},
        {"abc", 0},
        {"$1,234.50", 12345000},
        {"1.2.3", 123000},
        {"-45.678", -456780},
        {"1.234,50", 12345}, // the last point is the decimal point
        {"  7 ", 70000},
        {"2.00005", 20001}, // fifth decimal rounds half away from zero
        {"-2.00005", -20001},
        {"2.00004", 20000},
        {"0.123449", 1234},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AmountFromText(QLatin1String(c.in)).raw(), c.raw) << c.in;
}

// Brackets and CR are characters like any other: only a typed "-" makes a
// credit, as the amount boxes expect.
TEST(MoneyText, AmountFromTextDropsBracketsAndCR)
{
    // "(12.50)" is therefore a positive 12.50, and "(-12.50)" is negative only because of its
    // minus. A balance shown as "12.50 CR" does not keep its sign when read back.
    const struct
    {
        const char *in;
        qint64 raw;
    } cases[] = {
        {"(12.50)", 125000},       {"($1,234.50)", 12345000}, {"12.50 CR", 125000},
        {"1,234.50 cr", 12345000}, {"(-12.50)", -125000},     {"12.50)", 125000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AmountFromText(QLatin1String(c.in)).raw(), c.raw) << c.in;
}

TEST(MoneyText, AmountFromTextRefusesNonNumbers)
{
    // A minus that is left without digits or stands anywhere but once at the front raises error
    // 13. "(-)" is refused because dropping the brackets leaves a bare "-", while "." and "abc"
    // above still count as 0.
    for (const char *bad : {"-", "12-5", "--3", "5-", "-.", "(-)"}) {
        try {
            AmountFromText(QLatin1String(bad));
            // Reached only when nothing was thrown; without it, a call that accepted the text
            // would pass unnoticed.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const NumberedError &e) {
            EXPECT_EQ(e.number(), 13) << bad;
        }
    }
    try {
        // Twenty digits are far beyond the largest amount, about 922 trillion, that a qint64 of
        // ten-thousandths can hold. The text is a proper number, so the error is 6 and not 13.
        AmountFromText(QStringLiteral("99999999999999999999"));
        ADD_FAILURE() << "overflow was accepted";
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.number(), 6);
    }
}

TEST(MoneyText, SalesTaxIncludedVectors)
{
    // The tax is taken out of an amount that already holds it: 107.00 at 7 % is 100.00 plus 7.00
    // tax. The first row shows that the result is not simply the nearest cent: 10.00 / 1.0825
    // leaves 0.7621, yet 77 cents are expected.
    const struct
    {
        qint64 amountCents;
        qint64 rateRaw; // percent, in 1/10,000
        qint64 taxCents;
    } cases[] = {
        {1000, 82500, 77}, // q = 9.2379, e = 0.7711
        {10700, 70000, 700},
        {2500, 60000, 142},
        {1000, 0, 0},
        {123456, 0, 0},
        {-1000, 82500, -76}, // e = -0.7531: rounds toward minus infinity
        {0, 82500, 0},
        // A rate not above 0 holds no tax; -100 % must not divide by zero.
        {1000, -1000000, 0},
        {1000, -500000, 0},
        {1000, -10000, 0},
    };
    for (const auto &c : cases) {
        // The rate is passed as a Money too, so 82500 stands for 8.25 percent.
        const Money tax = SalesTaxIncluded(Money::fromCents(c.amountCents), Money::fromRaw(c.rateRaw));
        EXPECT_EQ(tax, Money::fromCents(c.taxCents)) << c.amountCents << " at " << c.rateRaw;
    }
    // Always whole cents.
    for (qint64 cents = 1; cents < 5000; cents += 37)
        EXPECT_EQ(SalesTaxIncluded(Money::fromCents(cents), Money::fromRaw(82500)).raw() % 100, 0) << cents;
}

// Blanks around the text are removed before its length is measured: " 12 " counts as two
// characters and becomes "012". Text longer than the width keeps all its characters.
TEST(MoneyText, PadLeftFillsButNeverCuts)
{
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 2, QLatin1Char('0')), QLatin1String("07"));
    EXPECT_EQ(PadLeft(QStringLiteral(" 12 "), 3, QLatin1Char('0')), QLatin1String("012"));
    EXPECT_EQ(PadLeft(QStringLiteral(" 12345 "), 3, QLatin1Char('0')), QLatin1String("12345"));
    EXPECT_EQ(PadLeft(QStringLiteral("ab"), 5, QLatin1Char(' ')), QLatin1String("   ab"));
}
