// The one ethnicity table: the registration form's boxes, the stored number
// and the letters that files and reports carry.
#include "core/ethnicity_codes.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::ethnicity;

TEST(EthnicityCodes, BoxesLettersAndCaptions)
{
    // The letters stand in box order from kFirstBox on: box 2 is Q, box 3 is R and so on up to box
    // 8, which is W.
    const QString letters = QStringLiteral("QRSTUVW");
    for (int box = kFirstBox; box <= kLastBox; ++box) {
        const QChar letter = letters[box - kFirstBox];
        EXPECT_EQ(LetterOfBox(box), letter) << box;
        EXPECT_EQ(BoxOfLetter(letter), box) << box;
        EXPECT_TRUE(CaptionOfBox(box).startsWith(QString(letter) + QStringLiteral(". "))) << box;
    }
    EXPECT_EQ(CaptionOfBox(3), QStringLiteral("R. Asian"));
    EXPECT_EQ(CaptionOfBox(8), QStringLiteral("W. Native Hawaiian and Other Pacific Islander"));
    // 1 and 9 lie just outside the range on either side. Such boxes give a null letter and an
    // empty caption, not an error.
    for (int box : {-1, 0, 1, 9, 10}) {
        EXPECT_TRUE(LetterOfBox(box).isNull()) << box;
        EXPECT_TRUE(CaptionOfBox(box).isEmpty()) << box;
    }
    // Lower-case w and q are refused although W and Q are valid, so letters are matched by case. 0
    // means no box, which cannot clash with a real one because boxes start at 2.
    for (QChar c : {u'X', u'w', u'q', u' ', u'A', u'\0'})
        EXPECT_EQ(BoxOfLetter(c), 0) << int(c.unicode());
}

TEST(EthnicityCodes, StoredChoiceTicksBoxesAndGivesLetters)
{
    // Two ticked boxes are stored as two digits, the lower box first, but the text puts the higher
    // box first: 28 ticks boxes 2 and 8 and reads "WQ". With no box ticked the text is "X", not
    // empty.
    const struct
    {
        int stored;
        std::vector<int> boxes;
        const char *text;
    } cases[] = {
        {0, {}, "X"},
        {4, {4}, "S"},
        {5, {5}, "T"},
        {28, {2, 8}, "WQ"},
        {35, {3, 5}, "TR"},
        {36, {3, 6}, "UR"},
        {25, {2, 5}, "TQ"},
        // Values the form never stores tick only the boxes they name.
        {1, {}, "X"},
        {9, {}, "X"},
        {19, {}, "X"},
        {91, {}, "X"},
        {10, {}, "X"},
        {29, {2}, "Q"},
        {80, {8}, "W"},
        {123, {3}, "R"},
        {255, {5}, "T"},
        {-3, {}, "X"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BoxesOfChoice(c.stored), c.boxes) << c.stored;
        EXPECT_EQ(TextOfChoice(c.stored), QLatin1String(c.text)) << c.stored;
    }
}

TEST(EthnicityCodes, TickedBoxesGiveTheStoredChoice)
{
    // The order of ticking does not matter, and a box given twice counts once, so {4, 4} gives 4
    // and not 44. An empty optional means the choice is refused, which is different from 0, the
    // valid choice of no box.
    const struct
    {
        std::vector<int> boxes;
        std::optional<int> stored;
    } cases[] = {
        {{}, 0},
        {{5}, 5},
        {{3, 6}, 36},
        {{8, 2}, 28},
        {{6, 3}, 36},
        {{4, 4}, 4},
        {{2, 3, 4}, std::nullopt}, // at most two may be ticked
        {{1}, std::nullopt},
        {{9}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChoiceOfBoxes(c.boxes), c.stored) << c.boxes.size();
}

TEST(EthnicityCodes, LettersGiveTheStoredChoice)
{
    // Either order of letters gives the same number, lower box first: "WS" is boxes 8 and 4,
    // stored as 48. The first character decides whether the text is valid at all, so "SZ" gives 4
    // but "ZQ" gives nothing. Text after the letters is ignored, as in "TQ FFFFFFFFFFFT".
    const struct
    {
        const char *text;
        std::optional<int> stored;
    } cases[] = {
        {"TR", 35},
        {"RT", 35},
        {"WQ", 28},
        {"WS", 48},
        {"S", 4},
        {"V ", 7},
        {"W", 8},
        {"SZ", 4}, // a second character that is no letter is left out
        {"SS", 4},
        {"X", 0},
        {"X FFFFFFFFFFFFF", 0},
        {"TQ FFFFFFFFFFFT", 25},
        {"", std::nullopt},
        {" S", std::nullopt},
        {"s", std::nullopt},
        {"ZQ", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChoiceOfText(QString::fromLatin1(c.text)), c.stored) << c.text;
}

TEST(EthnicityCodes, EveryChoiceRoundTripsThroughItsLetters)
{
    // Starts with the empty choice, so that 0 and "X" make the round trip as well.
    std::vector<std::vector<int>> choices{{}};
    for (int a = kFirstBox; a <= kLastBox; ++a) {
        choices.push_back({a});
        // Starting at a + 1 gives each pair once and in ascending order, the order in which
        // BoxesOfChoice returns them.
        for (int b = a + 1; b <= kLastBox; ++b)
            choices.push_back({a, b});
    }
    // One empty choice, 7 single boxes and 7 * 6 / 2 = 21 pairs.
    EXPECT_EQ(choices.size(), 1u + 7u + 21u);
    for (const auto &boxes : choices) {
        const std::optional<int> stored = ChoiceOfBoxes(boxes);
        // Must hold before the value is dereferenced below.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(BoxesOfChoice(*stored), boxes) << *stored;
        EXPECT_EQ(ChoiceOfText(TextOfChoice(*stored)), stored) << *stored;
    }
}
