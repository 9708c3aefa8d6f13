// The runtime's Val: the leading number of a text, whatever follows it.
#include "platform/text/val.h"

#include <gtest/gtest.h>

using namespace zt;

TEST(Val, ReadsTheLeadingNumberAsTheRuntimeDoes)
{
    // clang-format off
    const struct
    {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"42", 42},
        {"  3  ", 3},
        {"\t\n7", 7},
        {"+5", 5},
        {"-2.5", -2.5},
        {".5", 0.5},
        {"5.", 5},
        {"1.2.3", 1.2},             // a second point ends the number
        {"7 copies", 7},
        {" 1 2 3", 123},            // blanks inside the number are passed over
        {"12-3", 12},
        {"1,234", 1},               // no thousands separators
        {"1E3", 1000},
        {"2.5e-1", 0.25},
        {"1D2", 100},
        {"2E", 2},                  // an exponent without digits is left out
        {"2Ex", 2},
        {"--1", 0},
        {"- 4", -4},
        {"&H10", 0},                // no radix prefixes
        {"\xd9\xa3", 0},            // digits of other scripts do not count
        {"0012.50", 12.5},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Val, DoesNotDependOnTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(Val(u"1.5"), 1.5);
    EXPECT_DOUBLE_EQ(Val(u"1,5"), 1);
    QLocale::setDefault(previous);
}
