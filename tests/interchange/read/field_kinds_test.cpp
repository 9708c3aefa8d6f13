/*
 * Checks the converters that turn fixed-width text fields into numbers, dates, age codes, names
 * and times. Four of the tests walk a table of inputs and expected values, so a new case is one
 * more row and a mismatch prints the text that caused it. Readable, blank and malformed texts
 * stand side by side in the tables because they can give different answers. Times are also
 * compared exhaustively with TimeToHundredths.
 */
#include "core/swim_time.h"
#include "interchange/read/field_kinds.h"

#include <gtest/gtest.h>

#include <optional>

namespace zt {
namespace {

// Turns the overflow error into an empty optional, so that refusals can stand in the same table as
// values. An error with another number also returns empty, but fails the check inside.
std::optional<int> whole(const char *text)
{
    try {
        return WholeNumber(QString::fromLatin1(text));
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.number(), kErrOverflow) << text;
        return std::nullopt;
    }
}

TEST(FieldKinds, WholeNumberReadsLikeValThenRoundsHalfToEvenIn16Bits)
{
    const struct
    {
        const char *text;
        // Empty means overflow: 32767.5 rounds to 32768, one past the 16-bit maximum. A letter
        // ends the number, so 12A gives 12 and A12 gives 0.
        std::optional<int> value;
    } cases[] = {
        {"  9", 9},
        {"   ", 0},
        {"12A", 12},
        {"  12.5", 12},
        {"  13.5", 14},
        {"-2.5", -2},
        {"1 2", 12},
        {"-32768", -32768},
        {"32767", 32767},
        {"32767.5", std::nullopt},
        {"040000", std::nullopt},
        {"9E9", std::nullopt},
        {"1E3", 1000},
        {"A12", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(whole(c.text), c.value) << c.text;
}

TEST(FieldKinds, WiderNumbers)
{
    EXPECT_EQ(LongNumber(u"  100000.5"), 100000);
    EXPECT_EQ(LongNumber(u"100001.5"), 100002);
    EXPECT_THROW(LongNumber(u"9E9"), NumberedError);
    EXPECT_EQ(SecondsTimes100(u" 62.345"), 6234); // 6234.5 rounds to the even neighbour
    EXPECT_EQ(SecondsTimes100(u"62.355"), 6236);
    // The field is read as a number and written back left-aligned in the given width, so blanks
    // and letters come out as 0 and a leading zero is dropped.
    EXPECT_EQ(NumberText(u"  ", 2), QStringLiteral("0 "));
    EXPECT_EQ(NumberText(u"09", 2), QStringLiteral("9 "));
    EXPECT_EQ(NumberText(u"FR", 2), QStringLiteral("0 "));
    EXPECT_EQ(NumberText(u"1.5", 4), QStringLiteral("1.5 "));
}

TEST(FieldKinds, DatesTellBlankFromUnreadable)
{
    // Blank text returns this date, which the caller supplies; text that names no real day, such
    // as February 29 in 1999, returns kInterchangeBaseDate.
    const QDate empty = kCertifiedEmptyDate;
    const struct
    {
        const char *text;
        QDate value;
    } cases[] = {
        {"02292000", QDate(2000, 2, 29)},   {"12311999", QDate(1999, 12, 31)},  {"        ", empty},
        {"13012000", kInterchangeBaseDate}, {"02301999", kInterchangeBaseDate}, {"02291999", kInterchangeBaseDate},
        {"AB012000", kInterchangeBaseDate}, {"0101", kInterchangeBaseDate},     {"", empty},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SdifDateValue(QString::fromLatin1(c.text), empty), c.value) << c.text;
    EXPECT_EQ(SdifDateValue(u"        ", kZeroDate), kZeroDate);
    EXPECT_EQ(SdifDateToLocal(u"03152024", 1), QStringLiteral("15/03/2024"));
    EXPECT_EQ(SdifDateToLocal(u"03152024", 2), QStringLiteral("2024/03/15"));
}

TEST(FieldKinds, AgeCodes)
{
    const struct
    {
        // A good code becomes low age times 100 plus high age, with UN as 0 below and OV as 99
        // above: 13OV gives 13 * 100 + 99 = 1399.
        const char *text;
        int value;
    } cases[] = {
        {"1112", 1112}, {"UN08", 8}, {"13OV", 1399}, {"UNOV", 99}, {"0910", 910}, {"15OV", 1599},
        {"UN", 0},      {"1 12", 0}, {"    ", 0},    {"0012", 0},  {"1100", 0},   {"A112", 0},
        {"1A12", 1},    {"UN00", 0}, {"00OV", 0},    {"OVUN", 0},  {"12UN", 0},   {"1.12", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckAgeCode(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(FieldKinds, SwimmerNames)
{
    struct Case
    {
        const char *name;
        bool ok;
        const char *first;
        const char *last;
        const char *initial;
    };
    const Case cases[] = {
        {"Smith, John A", true, "John", "Smith", "A"},
        {"Smith, Mary Ann", true, "Mary Ann", "Smith", "kept"},
        {"Smith, John", true, "John", "Smith", ""},
        {"Smith,John", false, "", "", "kept"},
        {", John", false, "", "", "kept"},
        {"Smith,   ", false, "", "Smith", "kept"},
        {"no swimmer name", true, "", "", "kept"},
        {"O'Neil-Lee, Ann B  ", true, "Ann", "O'Neil-Lee", "B"},
    };
    for (const Case &c : cases) {
        // The preset word shows whether the initial was touched: "Smith, John" clears it, while
        // "Smith, Mary Ann" and the refused names leave it alone.
        QString first, last, initial = QStringLiteral("kept");
        EXPECT_EQ(SplitSdifName(QString::fromLatin1(c.name), first, last, initial), c.ok) << c.name;
        EXPECT_EQ(first, QString::fromLatin1(c.first)) << c.name;
        EXPECT_EQ(last, QString::fromLatin1(c.last)) << c.name;
        EXPECT_EQ(initial, QString::fromLatin1(c.initial)) << c.name;
        EXPECT_EQ(SdifNameSplits(QString::fromLatin1(c.name)), c.ok) << c.name;
    }
}

TEST(FieldKinds, TimesAndColumns)
{
    EXPECT_EQ(TimeField(u"1:02.34 "), 6234);
    EXPECT_EQ(TimeField(u"   59.10"), 5910);
    EXPECT_EQ(TimeField(u"NT      "), 0);
    EXPECT_EQ(TimeField(u"DQ"), 0);
    // Every short text of digits, points, colons and blanks reads as the rule
    // of typed times reads it.
    EXPECT_EQ(TimeField(u"12:05.00"), 72500);
    // Without a colon, the two digits before the point are seconds and those ahead of them
    // minutes: 1 minute 23.45 seconds is 8345 hundredths.
    EXPECT_EQ(TimeField(u"123.45"), 8345);
    const QString alphabet = QStringLiteral("05:. ");
    for (int length = 1; length <= 7; ++length) {
        qsizetype total = 1;
        for (int i = 0; i < length; ++i)
            total *= alphabet.size();
        for (qsizetype n = 0; n < total; ++n) {
            QString text;
            // Reads n as a base-5 number, lowest digit first, so each n spells a different text:
            // with length 2, n = 7 has the digits 2 and 1, giving ":5".
            for (qsizetype k = n, i = 0; i < length; ++i, k /= alphabet.size())
                text += alphabet[k % alphabet.size()];
            QString typed = text;
            ASSERT_EQ(TimeField(text), TimeToHundredths(typed)) << text.toStdString();
        }
    }
    // Columns count from 1, and a field that reaches past the end yields just the characters that
    // are there.
    EXPECT_EQ(columns(u"ABCDEF", 5, 4), QStringLiteral("EF"));
    EXPECT_TRUE(columns(u"ABC", 7, 2).isEmpty());
    EXPECT_EQ(FixedText(u"AB", 4), QStringLiteral("AB  "));
    EXPECT_EQ(FixedText(u"ABCDE", 4), QStringLiteral("ABCD"));
}

} // namespace
} // namespace zt
