// The rules by which single DOS values become club values.
#include "core/name_text.h"
#include "dos_conversion/conversion_steps.h"
#include "dos_conversion/value_rules.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::dos;

// Each expectation fixes what a converter gives for missing, odd or out-of-range input; a changed
// default here would reach every club value converted through it.
TEST(DosValueRules, GeneralRules)
{
    // A missing value compares equal to an empty text, while blanks around a present text are
    // kept, so a caller that needs trimmed text must trim it itself.
    EXPECT_EQ(dosText(QVariant()), QString());
    EXPECT_EQ(dosText(QStringLiteral(" a ")), QStringLiteral(" a "));
    // Leading blanks are passed over and reading stops at the first character that cannot belong
    // to the number, so " 12abc" gives 12; text without a leading number gives 0 instead of an
    // error.
    EXPECT_EQ(dosNumber(QStringLiteral(" 12abc")), 12.0);
    EXPECT_EQ(dosNumber(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(dosWholeNumber(2.5), 2); // halves go to the even neighbour
    EXPECT_EQ(dosWholeNumber(3.5), 4);
    EXPECT_EQ(dosWholeNumber(-3.0), -3);
    // The expected amount is built from whole cents because 2500.10 has no exact binary form; the
    // conversion has to round to 250010 cents, not cut.
    EXPECT_EQ(dosMoney(2500.10), Money::fromCents(250010));
    EXPECT_EQ(dosMoney(QVariant()), Money());
    EXPECT_EQ(dosPositiveMoney(-5.0), Money());
    EXPECT_EQ(dosPositiveMoney(1250.0), Money::fromUnits(1250));
    // The second argument is the fallback: it is returned for a missing value and ignored as soon
    // as the first one holds a date.
    EXPECT_EQ(dosDate(QVariant(), QDate(2026, 1, 2)), QDate(2026, 1, 2));
    EXPECT_EQ(dosDate(QDate(1999, 3, 4), QDate(2026, 1, 2)), QDate(1999, 3, 4));
    // A missing value gives one blank, not an empty text, so the result is one character long in
    // both cases here.
    EXPECT_EQ(dosFirstChar(QVariant()), QStringLiteral(" "));
    EXPECT_EQ(dosFirstChar(QStringLiteral("C*")), QStringLiteral("C"));
    // Flags in both DOS forms: logical fields read as Y/N, character flags Y/N or T/F.
    for (const char *yes : {"Y", "y", "T", "t"})
        EXPECT_TRUE(dosFlag(QString::fromLatin1(yes))) << yes;
    // Whatever is not a yes letter counts as no, including an empty text and a letter that is no
    // flag at all.
    for (const char *no : {"N", "F", "", "X"})
        EXPECT_FALSE(dosFlag(QString::fromLatin1(no))) << no;
    EXPECT_FALSE(dosFlag(QVariant()));
}

// Dates as the staging tables give them back: their stored text.
TEST(DosValueRules, DatesFromText)
{
    // None of the texts below names this date, so a result equal to it can come from the fallback
    // alone.
    const QDate otherwise(2026, 1, 2);
    struct Case
    {
        const char *text;
        QDate date;
    };
    // The first ten characters decide and must be a real date with two-digit month and day:
    // 2023-02-29 and 2024-1-5 fall back, while 2024-02-29 passes as a leap day. A year is taken as
    // written, so 0099 stays the year 99.
    const Case cases[] = {
        {"2024-01-05 00:00:00", QDate(2024, 1, 5)},
        {"2024-02-29 00:00:00", QDate(2024, 2, 29)},
        {"2023-02-29 00:00:00", otherwise},
        {"2024-13-01 00:00:00", otherwise},
        {"2024-01-05", QDate(2024, 1, 5)},
        {"2024-01-05T10:11:12", QDate(2024, 1, 5)},
        {"2024-01-05 25:00:00", QDate(2024, 1, 5)}, // the day counts, not the time
        {"2024-01-05 junk", QDate(2024, 1, 5)},
        {"2024-1-5", otherwise},
        {"0099-01-01 00:00:00", QDate(99, 1, 1)},
        {"", otherwise},
        {"soon", otherwise},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dosDate(QString::fromLatin1(c.text), otherwise), c.date) << c.text;
}

TEST(DosValueRules, Phones)
{
    struct Case
    {
        // The input is held ready made, so one row of the table shows the DOS fields next to the
        // three numbers expected from them.
        DosPhones in;
        const char *usa;
        const char *home, *office, *fax;
    };
    auto phones = [](std::initializer_list<QString> v) {
        DosPhones p;
        // The order of these pointers gives the positions in the lists below their meaning. A
        // shorter list leaves the remaining fields as DosPhones sets them; one with more than
        // eleven entries would write past the array.
        QString *fields[] = {&p.harea,     &p.hom_phon, &p.barea,     &p.off_phon,  &p.off_ext,   &p.area_2,
                             &p.off_phon2, &p.off_ext2, &p.fhom_phon, &p.foff_phon, &p.f2off_phon};
        int i = 0;
        for (const QString &s : v)
            *fields[i++] = s;
        return p;
    };
    // clang-format off
    const Case cases[] = {
        {phones({"555", "123-4567", "556", "765-4321", "12", "557", "111-2222", "Rm 4"}), "T",
         "555-123-4567", "556-765-4321 x12", "557-111-2222 Rm 4"},
        {phones({" ", "123-4567", "", "765-4321", " 12", "", "", ""}), "T",
         "123-4567", "765-4321 12", ""},                          // an extension that begins with a blank has no "x"
        {phones({"555", "123-4567", "", "", "", "", "", "", "+44 20 1234", "+44 20 9999", "+44 20 8888"}), "T",
         "555-123-4567", "", ""},                                 // free-form numbers count only outside the USA
        {phones({"555", "123-4567", "", "765", "9", "", "", "", "+44 20 1234", "", "+44 20 8888"}), "F",
         "+44 20 1234", " x9", "+44 20 8888"},                    // an extension alone replaces the number
        {phones({"555", "123-4567", "", "765", "", "", "", "", " ", "", ""}), "F",
         "555-123-4567", "765", ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        // With "T" the numbers are built from area code and number, and a blank area code drops
        // its hyphen too. With "F" a free-form number wins if it is not blank: " " in the last row
        // falls back to 555-123-4567.
        const ClubPhones p = ConvertPhones(c.in, QString::fromLatin1(c.usa));
        EXPECT_EQ(p.home, QString::fromLatin1(c.home));
        EXPECT_EQ(p.office, QString::fromLatin1(c.office));
        EXPECT_EQ(p.fax, QString::fromLatin1(c.fax));
    }
}

TEST(DosValueRules, CoupleNames)
{
    struct Case
    {
        const char *in, *first1, *first2;
    };
    // clang-format off
    const Case cases[] = {
        {"John & Mary", "John", "Mary"},
        {"John and Mary", "John", "Mary"},
        {"Mr. and Mrs. John", "John", ""},
        {"Pat", "Pat", ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        QString a, b;
        // Both "&" and "and" divide the names, but titles are taken off, so "Mr. and Mrs. John"
        // leaves one first name and an empty second. The results are trimmed before comparing, so
        // blanks left at the divider do not matter.
        SplitCoupleNames(QString::fromLatin1(c.in), a, b);
        EXPECT_EQ(a.trimmed(), QString::fromLatin1(c.first1)) << c.in;
        EXPECT_EQ(b.trimmed(), QString::fromLatin1(c.first2)) << c.in;
    }
}

TEST(DosValueRules, RegistrationEthnicityDisabilityComment)
{
    struct Reg
    {
        const char *in, *seasonal, *type;
    };
    // clang-format off
    const Reg regs[] = {{"U", "N", "U"}, {"S", "1", "U"}, {"T", "2", "U"}, {"L", " ", "L"},
                        {"M", " ", "M"}, {"u", " ", "N"}, {"", " ", "N"}, {"X", " ", "N"}};
    // clang-format on
    for (const Reg &r : regs) {
        // U, S and T share the type U and are told apart by the seasonal code N, 1 or 2. Other
        // input, a lower-case "u" included, falls to type N with a blank season.
        const RegistrationType t = RegistrationTypeFor(QString::fromLatin1(r.in));
        EXPECT_EQ(t.seasonal_code, QString::fromLatin1(r.seasonal)) << r.in;
        EXPECT_EQ(t.reg_type, QString::fromLatin1(r.type)) << r.in;
    }
    struct Eth
    {
        const char *in;
        int choice;
    };
    // Each known letter adds one digit in the order written, in either case: Q is 2 and R is 3, so
    // "rq" gives 32 and "QR" gives 23. Blanks and unknown letters add no digit, so "VZ" stays 7.
    const Eth eths[] = {{"rq", 32}, {"QR", 23}, {"Q ", 2}, {"W", 1}, {"", 0},
                        {"  ", 0},  {"Z", 0},   {" V", 7}, {"VZ", 7}};
    for (const Eth &e : eths)
        EXPECT_EQ(EthnicChoiceFor(QString::fromLatin1(e.in)), e.choice) << e.in;

    const Disabilities ad = DisabilitiesFor(QStringLiteral("A D"));
    EXPECT_TRUE(ad.blind);
    EXPECT_FALSE(ad.deaf);
    EXPECT_FALSE(ad.physical);
    EXPECT_TRUE(ad.cognitive);
    // Unlike the ethnic letters above, these count in capitals: "bc" sets neither flag.
    const Disabilities lower = DisabilitiesFor(QStringLiteral("bc"));
    EXPECT_FALSE(lower.deaf || lower.physical);

    // Each part has a blank at the join, yet one remains in the result, and the leading blanks go.
    // Two missing values give a single blank, not an empty text.
    EXPECT_EQ(CommentFor(QStringLiteral("  Likes fly "), QStringLiteral(" and back")),
              QStringLiteral("Likes fly and back"));
    EXPECT_EQ(CommentFor(QVariant(), QVariant()), QStringLiteral(" "));
}

TEST(DosValueRules, GroupCodes)
{
    EXPECT_EQ(NewGroupCode(5, {}), QStringLiteral("G05"));
    // The code keeps the last two digits of the number, so 105 wants "05" like group 5 does. As
    // G05 is taken, the letter moves on to A, and for 12 with G12 and A12 taken, to B.
    EXPECT_EQ(NewGroupCode(105, {QStringLiteral("G05")}), QStringLiteral("A05"));
    EXPECT_EQ(NewGroupCode(12, {QStringLiteral("G12"), QStringLiteral("A12")}), QStringLiteral("B12"));
    QSet<QString> all;
    for (QChar l : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        all.insert(l + QStringLiteral("07"));
    EXPECT_EQ(NewGroupCode(7, all), QString()); // no code left, and no endless search

    const GroupList list = {{QStringLiteral("G05"), QStringLiteral("Seniors"), 5},
                            {QStringLiteral("A05"), QStringLiteral("Masters"), 105}};
    // The whole number is compared, not the two digits in the code: 105 finds A05 although G05
    // ends the same way.
    EXPECT_EQ(GroupAbbrFromNumber(list, 105), QStringLiteral("A05"));
    EXPECT_EQ(GroupAbbrFromNumber(list, 6), QStringLiteral(" "));
}

TEST(DosValueRules, CategoryNumbers)
{
    // Each pair leads from a DOS number to the club's number, so category 3 becomes 30 and account
    // 3 becomes 9.
    const NumberTable cats = QList<QPair<qint32, qint32>>{{3, 30}, {4, 41}};
    const NumberTable accounts = QList<QPair<qint32, qint32>>{{1, 7}, {3, 9}};
    EXPECT_EQ(MapCategoryNumber(cats, accounts, 0), 0);
    EXPECT_EQ(MapCategoryNumber(cats, accounts, 4), 41);
    EXPECT_EQ(MapCategoryNumber(cats, accounts, 5), 0);
    EXPECT_EQ(MapCategoryNumber(cats, accounts, -3), -9); // a transfer to DOS account 3
    // A number without a pair gives 0 on both roads, so a result of 0 does not tell a missing pair
    // from a category that was 0 already.
    EXPECT_EQ(MapCategoryNumber(cats, accounts, -2), 0);
    // A table that is not there at all behaves like one without the number, even when the other
    // table could be searched.
    EXPECT_EQ(MapCategoryNumber(std::nullopt, accounts, 4), 0);
    EXPECT_EQ(MapCategoryNumber(cats, std::nullopt, -1), 0);
}
