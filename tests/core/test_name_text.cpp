// Contact names as grids, reports and invoices show them, and names split
// back into their parts on import.
#include "core/name_text.h"

#include <gtest/gtest.h>

using namespace zt;

// A blank name drops out together with its ampersand, and two blank names give an empty text. The
// first name loses its outer blanks, so " John " with "Mary " becomes "John & Mary ".
TEST(NameText, JoinFirstNames)
{
    const struct
    {
        const char *a, *b, *out;
    } cases[] = {
        {"John", "Mary", "John & Mary"},     {"John", " ", "John"}, {" ", "Mary", "Mary"}, {"  ", " ", ""},
        {" John ", "Mary ", "John & Mary "}, // the second name stays as passed
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinFirstNames(QLatin1String(c.a), QLatin1String(c.b)), QLatin1String(c.out)) << c.a << "|" << c.b;
}

// A last name is added only when the second one is not blank and differs from the first after
// trimming and ignoring case; it is then the second that is shown. Smith with Jones gives "John &
// Mary Jones", while " Smith" with "SMITH " gives "John & Mary".
TEST(NameText, JoinCoupleNames)
{
    const struct
    {
        const char *a, *b, *x, *y, *out;
    } cases[] = {
        {"John", "Mary", "Smith", "Jones", "John & Mary Jones"},
        {"John", "Mary", "Smith", "smith", "John & Mary"},
        {"John", "Mary", " Smith", "SMITH ", "John & Mary"},
        {"John", "", "Smith", "Jones", "John Jones"},
        {"John", "Mary", "", "", "John & Mary"},
        {"John", "Mary", "Smith", " ", "John & Mary"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinCoupleNames(QLatin1String(c.a), QLatin1String(c.b), QLatin1String(c.x), QLatin1String(c.y)),
                  QLatin1String(c.out))
            << c.a << "|" << c.b << "|" << c.x << "|" << c.y;
}

TEST(NameText, AmpersandToAnd)
{
    EXPECT_EQ(AmpersandToAnd(QStringLiteral("Smith & Jones")), QLatin1String("Smith and Jones"));
    // Only the sign itself is replaced, at each place, and no blanks are put around the word.
    EXPECT_EQ(AmpersandToAnd(QStringLiteral("A&B&C")), QLatin1String("AandBandC"));
}

// The last word is the last name, titles are dropped, and what stands before it is split into
// first names. A single word is therefore a last name without first names.
TEST(NameText, SplitFullName)
{
    const struct
    {
        const char *in, *last, *first1, *first2;
    } cases[] = {
        {"Mr. and Mrs. John Smith", "Smith", "John", ""},
        {"John & Mary Smith", "Smith", "John", "Mary"},
        {"  Smith ", "Smith", "", ""},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        // Filled with "x" beforehand, so that a part the call does not set shows up; the empty
        // input must clear all three.
        QString last = QStringLiteral("x"), f1 = QStringLiteral("x"), f2 = QStringLiteral("x");
        SplitFullName(QLatin1String(c.in), last, f1, f2);
        EXPECT_EQ(last, QLatin1String(c.last)) << c.in;
        EXPECT_EQ(f1, QLatin1String(c.first1)) << c.in;
        EXPECT_EQ(f2, QLatin1String(c.first2)) << c.in;
    }
}

// The first "&" or lower-case "and" splits the names, while "AND" in capitals does not. A later
// ampersand becomes an asterisk: "A & B & C" gives "A" and "B * C".
TEST(NameText, SplitCoupleNames)
{
    const struct
    {
        const char *in, *first1, *first2;
    } cases[] = {
        {"John & Mary", "John", "Mary"},
        {"John and Mary", "John", "Mary"},
        {"John AND Mary", "John AND Mary", ""},
        {"Mrs. Jane", "Jane", ""},
        {"Mr. & Mrs.", "", ""},
        {"A & B & C", "A", "B * C"},
    };
    for (const auto &c : cases) {
        QString f1 = QStringLiteral("x"), f2 = QStringLiteral("x");
        SplitCoupleNames(QLatin1String(c.in), f1, f2);
        EXPECT_EQ(f1, QLatin1String(c.first1)) << c.in;
        EXPECT_EQ(f2, QLatin1String(c.first2)) << c.in;
    }
}

// Text already holding small letters comes back unchanged. A blank, tab, hyphen or apostrophe
// starts a new capital, hence "John'S", and II, III, YMCA and YWCA keep their capitals.
TEST(NameText, ProperCaseName)
{
    const struct
    {
        const char *in, *out;
    } cases[] = {
        {"JOHN SMITH", "John Smith"},
        {"MCDONALD", "McDonald"},
        {"O'BRIEN", "O'Brien"},
        {"SMITH-JONES", "Smith-Jones"},
        {"JOHN SMITH III", "John Smith III"},
        {"JOHN SMITH II", "John Smith II"},
        {"DOWNTOWN YMCA", "Downtown YMCA"},
        {"NORTH YWCA", "North YWCA"},
        {"MACDONALD", "MACDONALD"}, // a name with Mac stays as typed
        {"McDonald", "McDonald"},
        {"mcdonald", "mcdonald"},
        {"AL", "AL"},
        {"JOHN'S", "John'S"},
        {"ANNE\tMARIE", "Anne\tMarie"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProperCaseName(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    // Letters outside ASCII are cased too, and the length never changes.
    EXPECT_EQ(ProperCaseName(QStringLiteral("JOSÉ MÜLLER")), QStringLiteral("José Müller"));
}

TEST(NameText, RestoreCapitalWordStopsAtEnd)
{
    QString built = QStringLiteral("Abc Iii");
    RestoreCapitalWord(built, QStringLiteral("ABC III"), QStringLiteral("III"));
    EXPECT_EQ(built, QLatin1String("Abc III"));
    // The word stands at index 2 of the original, just past the end of this two-letter text, which
    // must neither change nor grow.
    QString shorter = QStringLiteral("Ab");
    RestoreCapitalWord(shorter, QStringLiteral("XYZW"), QStringLiteral("ZW"));
    EXPECT_EQ(shorter, QLatin1String("Ab"));
}

TEST(NameText, RemoveBadCharacters)
{
    // Dots, slashes, backslashes and asterisks go; blanks and the apostrophe stay.
    EXPECT_EQ(RemoveBadCharacters(QStringLiteral("St. Mary's */Swim\\ Club")), QLatin1String("St Mary's Swim Club"));
    EXPECT_EQ(RemoveBadCharacters(QStringLiteral("..//*\\")), QString());
}
