// Swim times typed by the user or read from meet files, and shown in reports.
#include "core/swim_time.h"

#include <gtest/gtest.h>

using namespace zt;

// Without a point the digits are read from the right as hundredths, seconds and minutes: "1:05" is
// 1.05 seconds, or 105, while "1:05.3" is 65.30 seconds, or 6530. Of more than six digits the last
// six count.
TEST(SwimTime, TypedTimesNormaliseAndCount)
{
    const struct
    {
        const char *typed;
        const char *normal;
        int hundredths;
    } cases[] = {
        {"5", "00:00.05", 5},
        {"59", "00:00.59", 59},
        {"5912", "00:59.12", 5912},
        {"12345", "01:23.45", 8345},
        {"59.1", "00:59.10", 5910},
        {"1:02.5", "01:02.50", 6250},
        {"1:05.3", "01:05.30", 6530},
        {"1:", "01:00.00", 6000},
        {"1:05", "00:01.05", 105},
        {"0:59.00", "00:59.00", 5900},
        {"59.", "00:59.00", 5900},
        {"1234567", "23:45.67", 23 * 6000 + 4567},
        {"1:75.00", "01:75.00", 6000 + 7500}, // seconds above 59 accepted
        {" 1 : 02 . 5 s", "01:02.50", 6250},
        {"00:00.00", "", 0},
        {"", "", 0},
        {"NT", "", 0},
        {"SCR", "", 0},
    };
    for (const auto &c : cases) {
        QString text = QLatin1String(c.typed);
        // The text is passed by reference and rewritten in its normal form, so this call has to
        // come before the check of the text. A time of zero leaves it empty.
        EXPECT_EQ(TimeToHundredths(text), c.hundredths) << c.typed;
        EXPECT_EQ(text, QLatin1String(c.normal)) << c.typed;
        EXPECT_EQ(NormalizeTimeText(QLatin1String(c.typed)), QLatin1String(c.normal)) << c.typed;
    }
}

// Right alignment fills up to eight characters. 6507 is one minute of 6000 and 507 over, shown as
// "1:05.07"; a negative value loses its sign and is not split into minutes.
TEST(SwimTime, ShownTimes)
{
    const struct
    {
        int hundredths;
        bool right;
        const char *shown;
    } cases[] = {
        {0, false, "00.00"},        {5, false, "00.05"},          {507, false, "05.07"},   {6507, false, "1:05.07"},
        {60000, false, "10:00.00"}, {600000, false, "100:00.00"}, {507, true, "   05.07"}, {6507, true, " 1:05.07"},
        {60000, true, "10:00.00"},  {-12345, false, "123.45"},    {-5, true, ".05"}, // a negative value is never padded
        {-100, false, "1.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HundredthsToTime(c.hundredths, c.right), QLatin1String(c.shown)) << c.hundredths;
}

// The padded form is used, so the reader has to ignore leading blanks. 599999, shown as
// "99:59.99", is the largest value whose digits fit the six that are read.
TEST(SwimTime, ShownTimeReadsBack)
{
    for (int n : {5, 507, 5999, 6000, 6507, 59999, 60000, 599999}) {
        QString text = HundredthsToTime(n, true);
        EXPECT_EQ(TimeToHundredths(text), n) << n;
    }
}

TEST(SwimTime, StripItAndRemoveCharAt)
{
    EXPECT_EQ(StripIt(QStringLiteral("a1:0b5.3 ")), QLatin1String("1:05.3"));
    // Positions count from 1, so 0 and 4 lie outside "abc" and change nothing.
    EXPECT_EQ(RemoveCharAt(QStringLiteral("abc"), 2), QLatin1String("ac"));
    EXPECT_EQ(RemoveCharAt(QStringLiteral("abc"), 3), QLatin1String("ab"));
    EXPECT_EQ(RemoveCharAt(QStringLiteral("abc"), 4), QLatin1String("abc"));
    EXPECT_EQ(RemoveCharAt(QStringLiteral("abc"), 0), QLatin1String("abc"));
}
