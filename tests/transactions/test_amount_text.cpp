// The amount readers of the transaction dialogs, each over the inputs its
// boxes accept and refuse.
#include "core/amount_text.h"
#include "core/money_text.h"
#include "trans_fixture.h"

namespace zt::test {
namespace {

struct Case
{
    const char *typed;
    const char *shown; // nullptr: refused
};

// A comma ends the number, so "1,234.00" reads as 1.00, while spaces are skipped even between
// digits: " 1 2.5" gives 12.50. Text that no number leads gives 0.00 and is not refused, so no row
// here has a null `shown`.
TEST(AmountText, LeadingNumberStopsAtFirstCharacterThatCannotContinueIt)
{
    const Case cases[] = {{"1,234.00", "1.00"}, {"", "0.00"},        {" 1 2.5", "12.50"}, {"abc", "0.00"},
                          {"-5", "-5.00"},      {"12.345", "12.34"}, {"7.5", "7.50"},     {"12.5abc", "12.50"},
                          {".", "0.00"},        {"1.2.3", "1.20"}};
    for (const Case &c : cases)
        EXPECT_EQ(ReformatAmountText(c.typed), QString::fromLatin1(c.shown)) << c.typed;
    // Twenty digits are more than an amount can hold; the reader must throw, not wrap or clamp.
    EXPECT_THROW(LeadingAmount("99999999999999999999"), std::exception);
}

// Unlike the leading-number reader, one bad character refuses the whole text: "12a" gives no
// value, where "12.5abc" above gave 12.50.
TEST(AmountText, CurrencyReadsTheWholeTextWithThousandsSeparators)
{
    const Case cases[] = {{"1,234.00", "1234.00"}, {"10.60", "10.60"}, {"-100", "-100.00"}, {" 5 ", "5.00"},
                          {"12.34567", "12.34"},   {"abc", nullptr},   {"1.2.3", nullptr},  {"", nullptr},
                          {"12a", nullptr},        {",5", nullptr}};
    for (const Case &c : cases) {
        const std::optional<Money> value = CurrencyFromText(c.typed);
        // A missing value is compared as the word "refused", so a wrongly refused row fails with a
        // readable message and the empty optional is not dereferenced.
        if (!c.shown)
            EXPECT_FALSE(value.has_value()) << c.typed;
        else
            EXPECT_EQ(value ? FormatMoney(*value) : QStringLiteral("refused"), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Four decimals are kept; the fifth rounds half to even.
    EXPECT_EQ(CurrencyFromText("0.00005")->raw(), 0);
    // Raw values count ten-thousandths: 0.00015 is 1.5 of them and goes up to the even 2, while
    // 0.5 went down to 0.
    EXPECT_EQ(CurrencyFromText("0.00015")->raw(), 2);
}

// Other characters are dropped, so "$1,234.5" is 1,234.50, and a minus counts only in front: "12-"
// is 12.00. The limit itself passes with either sign; a cent more is refused.
TEST(AmountText, SplitCellKeepsDigitsAndPointsWithinAMillion)
{
    const Case cases[] = {
        {"1,000,000", "1,000,000.00"}, {"1,000,000.01", nullptr}, {"1.2.3", nullptr}, {"-12.5", "-12.50"},
        {"$1,234.5", "1,234.50"},      {"12.349", "12.34"},       {"12-", "12.00"},   {"abc", "0.00"},
        {"-1000000", "-1,000,000.00"}, {"-1000000.5", nullptr}};
    for (const Case &c : cases) {
        const std::optional<Money> value = SplitCellAmount(c.typed);
        if (!c.shown)
            EXPECT_FALSE(value.has_value()) << c.typed;
        else
            EXPECT_EQ(value ? AddThousandsCommas(FormatMoney(*value)) : QStringLiteral("refused"),
                      QString::fromLatin1(c.shown))
                << c.typed;
    }
}

// Parentheses do not make an amount negative: "(40)" is 40.00.
TEST(AmountText, SpeedAddCellAcceptsUpTo9999EitherSign)
{
    const Case cases[] = {{"1,250.50", "1250.50"}, {"-75", "-75.00"},  {"abc", "0.00"},     {"(40)", "40.00"},
                          {"7-", "7.00"},          {".", "0.00"},      {"9999", "9999.00"}, {"-9999.00", "-9999.00"},
                          {"9999.01", nullptr},    {"10000", nullptr}, {"12.5.1", nullptr}};
    for (const Case &c : cases) {
        const std::optional<Money> value = SpeedAddCellAmount(c.typed);
        if (!c.shown)
            EXPECT_FALSE(value.has_value()) << c.typed;
        else
            EXPECT_EQ(value ? FormatMoney(*value) : QStringLiteral("refused"), QString::fromLatin1(c.shown)) << c.typed;
    }
    // Checked raw, since two-decimal text would hide the third decimal: 12.3450 is 123450
    // ten-thousandths.
    EXPECT_EQ(SpeedAddCellAmount("12.345")->raw(), 123450); // stored with its third decimal
}

} // namespace
} // namespace zt::test
