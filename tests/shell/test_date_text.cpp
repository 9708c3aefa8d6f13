// Dates shown, typed and written for statements; ages on a date; the report
// captions of distances, strokes and age groups.
#include "core/date_text.h"
#include "core/event_words.h"

#include <gtest/gtest.h>
#include <QHash>

using namespace zt;

namespace {

// These cases are written in the en_US forms ("6/15/2000"): they run under
// en_US whatever the locale of the run.
class UsDates
{
public:
    // m_old is built before this body runs, and a default-constructed QLocale copies the default
    // of that moment, so the locale of the run is saved before it is replaced.
    UsDates() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs however the test ends, so later tests get the locale of the run back.
    ~UsDates() { QLocale::setDefault(m_old); }
    // A copy would put the old locale back a second time, perhaps while another guard is still in
    // use.
    UsDates(const UsDates &) = delete;
    UsDates &operator=(const UsDates &) = delete;

private:
    QLocale m_old;
};

} // namespace

TEST(DateText, AgeOnDate)
{
    // The age is the difference in years, less one while the birthday is still to come. For the
    // last case the years differ by -5 and 1 June is past 1 January, so -5 stands; an age before
    // birth is not raised to zero.
    const struct
    {
        QDate birth;
        QDate on;
        int age;
    } cases[] = {
        {{2000, 6, 15}, {2010, 6, 14}, 9}, {{2000, 6, 15}, {2010, 6, 15}, 10}, // rises on the birthday itself
        {{2000, 6, 15}, {2010, 5, 31}, 9}, {{2000, 6, 15}, {2010, 7, 1}, 10},
        {{2000, 2, 29}, {2010, 2, 28}, 9}, // 29 February rises on 1 March
        {{2000, 2, 29}, {2010, 3, 1}, 10}, {{2000, 2, 29}, {2012, 2, 29}, 12},
        {{2010, 1, 1}, {2005, 6, 1}, -5}, // born after the date
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgeOnDate(c.birth, c.on), c.age)
            << c.birth.toString().toStdString() << " on " << c.on.toString().toStdString();
}

TEST(DateText, AgeOnDateTakesTextsAndTimes)
{
    const UsDates us;
    // The text carries a time and the other date is a QDateTime; only the days count, so 15 June
    // to 15 June gives a full 10.
    EXPECT_EQ(AgeOnDate(QStringLiteral("2000-06-15 00:00:00"), QDateTime(QDate(2010, 6, 15), QTime(9, 30))), 10);
    EXPECT_EQ(AgeOnDate(QStringLiteral("6/15/2000"), QStringLiteral("6/14/2010")), 9);
    EXPECT_EQ(AgeOnDate(QStringLiteral("6/15/00"), QDate(2010, 6, 15)), 10);
    // Two-digit years fall in either century: "00" is read as 2000 in the case above, while "45"
    // is read as 1945, giving 65 in 2010.
    EXPECT_EQ(AgeOnDate(QStringLiteral("6/15/45"), QDate(2010, 6, 15)), 65);
    // Missing or not a date: 0.
    EXPECT_EQ(AgeOnDate(QVariant(), QDate(2010, 1, 1)), 0);
    EXPECT_EQ(AgeOnDate(QVariant(QMetaType::fromType<QDate>()), QDate(2010, 1, 1)), 0);
    EXPECT_EQ(AgeOnDate(QStringLiteral("abc"), QDate(2010, 1, 1)), 0);
    // A well-formed text for a day that does not exist gives 0 and is not moved on to 2 March.
    EXPECT_EQ(AgeOnDate(QStringLiteral("2/30/2001"), QDate(2010, 1, 1)), 0);
    EXPECT_EQ(AgeOnDate(QDate(2000, 1, 1), QString()), 0);
    // A plain number is not taken as a count of days; it is no date, so the age is 0.
    EXPECT_EQ(AgeOnDate(QDate(2000, 1, 1), 12), 0);
}

TEST(DateText, FormatSqlDateIsMonthDayYear)
{
    // No locale guard is needed here, as the text is month, day and year with slashes whatever the
    // regional settings.
    EXPECT_EQ(FormatSqlDate(QDate(2004, 3, 5)), QLatin1String("03/05/2004"));
    // The year is padded to four digits, so 999 becomes 0999.
    EXPECT_EQ(FormatSqlDate(QDate(999, 12, 31)), QLatin1String("12/31/0999"));
}

TEST(DateText, ShortDatesShowFourDigitYears)
{
    const UsDates us;
    EXPECT_EQ(FormatShortDate(QDate(2004, 3, 5)), QLatin1String("3/5/2004"));
    // A locale passed in wins over the default set by the guard.
    EXPECT_EQ(FormatShortDate(QDate(2004, 3, 5), QLocale(QLocale::German, QLocale::Germany)),
              QLatin1String("05.03.2004"));
    EXPECT_EQ(FormatShortDate(QDate()), QString());
    // Writes and reads under the same default locale, so a short date must survive the round trip
    // with its century.
    EXPECT_EQ(DateFromText(FormatShortDate(QDate(1999, 12, 31))), QDate(1999, 12, 31));
    EXPECT_EQ(DateFromText(QStringLiteral("31.12.1999"), QLocale(QLocale::German, QLocale::Germany)),
              QDate(1999, 12, 31));
}

TEST(DateText, GetDateOrderFollowsTheLocale)
{
    const UsDates us;
    // The result is 0 for month first, 1 for day first and 2 for year first.
    EXPECT_EQ(GetDateOrder(), 0); // the default locale's
    EXPECT_EQ(GetDateOrder(QLocale(QLocale::English, QLocale::UnitedStates)), 0);
    EXPECT_EQ(GetDateOrder(QLocale(QLocale::English, QLocale::UnitedKingdom)), 1);
    EXPECT_EQ(GetDateOrder(QLocale(QLocale::German, QLocale::Germany)), 1);
    EXPECT_EQ(GetDateOrder(QLocale(QLocale::Swedish, QLocale::Sweden)), 2);
    EXPECT_EQ(GetDateOrder(QLocale(QLocale::Japanese, QLocale::Japan)), 2);
}

// What a user types into a date box, read in the order of the regional
// settings: with any separators or none, two-digit years, ISO; month first
// where the settings write the month in words (C: "15 Nov 2024"). A date
// that cannot be is no date, never another day.
TEST(DateText, TypedDatesFollowTheSettingsOrder)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates), gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale c = QLocale::c(), de(QLocale::German, QLocale::Germany), se(QLocale::Swedish, QLocale::Sweden);
    // An empty QDate in the last column means the text must be refused; two invalid dates compare
    // equal, so one check serves both kinds of row. Without separators the digits are cut by the
    // order of the settings: "051410" is 05, 14, 10 and so 14 May 2010 in the US, while "050312"
    // is 5 March 2012 in Germany. Two-digit years turn between 29, read as 2029, and 30, read as
    // 1930.
    const struct
    {
        QLocale locale;
        const char *typed;
        QDate read;
    } cases[] = {
        {us, "5/14/2010", {2010, 5, 14}},
        {us, "05-14-10", {2010, 5, 14}},
        {us, "05142010", {2010, 5, 14}},
        {us, "051410", {2010, 5, 14}},
        {us, " 12/14/2026 ", {2026, 12, 14}},
        {us, "1/1/29", {2029, 1, 1}},
        {us, "1/1/30", {1930, 1, 1}},
        {us, "2012-03-05", {2012, 3, 5}},
        {us, "2012/3/5", {2012, 3, 5}}, // a first number of four digits is the year
        {us, "14/05/2010", {}},
        {us, "2/29/2013", {}},
        {gb, "05/03/2012", {2012, 3, 5}},
        {gb, "05032012", {2012, 3, 5}},
        {gb, "5.3.12", {2012, 3, 5}},
        {gb, "29/02/2012", {2012, 2, 29}},
        {gb, "31/02/2012", {}},
        {gb, "12/14/2026", {}},
        {c, "05/14/2010", {2010, 5, 14}},
        {c, "051410", {2010, 5, 14}},
        {c, "14 May 2010", {2010, 5, 14}},
        {c, "15 Nov 24", {2024, 11, 15}},
        {c, "14/05/2010", {}},
        {de, "05.03.2012", {2012, 3, 5}},
        {de, "050312", {2012, 3, 5}},
        {se, "20120305", {2012, 3, 5}},
        {se, "12-03-05", {2012, 3, 5}},
        // Not a whole date.
        {us, "", {}},
        {us, "abc", {}},
        {us, "5/14", {}},
        {us, "5/14/201", {}},
        {us, "0514201", {}},
        {us, "5/14/2010x", {}},
        {us, "123/4/2010", {}},
    };
    for (const auto &k : cases)
        EXPECT_EQ(DateFromTyping(QString::fromLatin1(k.typed), k.locale), k.read)
            << k.locale.name().toStdString() << " \"" << k.typed << "\"";
    // The C locale writes its short date with the month in words, yet typed numbers are taken
    // month first, so it counts as 0.
    EXPECT_EQ(TypedDateOrder(c), 0);
    EXPECT_EQ(TypedDateOrder(gb), 1);
    EXPECT_EQ(TypedDateOrder(se), 2);
}

namespace {

// The English word and phrase rows of the report language.
const QHash<QString, QString> kWords = {
    {QStringLiteral("l_meter"), QStringLiteral("Meter")},   {QStringLiteral("l_platform"), QStringLiteral("Platform")},
    {QStringLiteral("l_free"), QStringLiteral("Free")},     {QStringLiteral("l_back"), QStringLiteral("Back")},
    {QStringLiteral("l_breast"), QStringLiteral("Breast")}, {QStringLiteral("l_fly"), QStringLiteral("Fly")},
    {QStringLiteral("l_medley"), QStringLiteral("Medley")}, {QStringLiteral("l_IM"), QStringLiteral("IM")},
    {QStringLiteral("l_Dives"), QStringLiteral("Dives")},   {QStringLiteral("l_open"), QStringLiteral("Open")},
};
// Kept apart from the words because AgeGroupLabel takes two readers; a column asked of the wrong
// one is not found and fails the test.
const QHash<QString, QString> kPhrases = {
    {QStringLiteral("l_yearolds"), QStringLiteral("Year Olds")},
    {QStringLiteral("l_andunder"), QStringLiteral("& Under")},
    {QStringLiteral("l_andover"), QStringLiteral("& Over")},
};

QString word(const QString &column)
{
    // An unknown column is reported at the look-up itself, as the empty text returned for it could
    // pass for a caption that is meant to be empty.
    EXPECT_TRUE(kWords.contains(column)) << column.toStdString();
    return kWords.value(column);
}

QString phrase(const QString &column)
{
    EXPECT_TRUE(kPhrases.contains(column)) << column.toStdString();
    return kPhrases.value(column);
}

} // namespace

TEST(EventWords, DistanceAndStroke)
{
    EXPECT_EQ(DistanceWord(0, word), QLatin1String("0"));
    EXPECT_EQ(DistanceWord(1500, word), QLatin1String("1500"));
    // Not every large number is a distance or a board: 9000 gives no text, while 1500 is written
    // as it stands and 9991 to 9993 have words of their own.
    EXPECT_EQ(DistanceWord(9000, word), QString());
    EXPECT_EQ(DistanceWord(9991, word), QLatin1String("1 Meter"));
    EXPECT_EQ(DistanceWord(9992, word), QLatin1String("Platform"));
    EXPECT_EQ(DistanceWord(9993, word), QLatin1String("3 Meter"));

    // The relay mark matters for stroke 5 alone, and only a capital "R" makes it Medley; a small
    // "r" gives IM, as "I" does. Numbers outside 1 to 7 give an empty text, even with the mark
    // set.
    const struct
    {
        int stroke;
        const char *relay, *out;
    } strokes[] = {
        {1, "", "Free"}, {2, "", "Back"},    {3, "", "Breast"},   {4, "", "Fly"}, {5, "R", "Medley"}, {5, "I", "IM"},
        {5, "r", "IM"},  {6, "", "6 Dives"}, {7, "", "11 Dives"}, {0, "", ""},    {8, "R", ""},
    };
    for (const auto &s : strokes)
        EXPECT_EQ(StrokeWord(s.stroke, QLatin1String(s.relay), word), QLatin1String(s.out)) << s.stroke << s.relay;
}

TEST(EventWords, AgeGroupLabel)
{
    // A high of 99 or 109 means no upper limit, so 15 to 99 is "15 & Over" and 0 to 99 is "Open",
    // but 110 gives nothing. A low of 0 goes before equal ends, making 0 to 0 "0 & Under" and not
    // "0 Year Olds". A low of -1 gives nothing with a high of 10, yet "-1 & Over" with 99. Ends in
    // the wrong order are kept, as in "12-10".
    const struct
    {
        int low, high;
        const char *out;
    } cases[] = {
        {10, 10, "10 Year Olds"}, {12, 12, "12 Year Olds"}, {11, 12, "11-12"},     {12, 10, "12-10"},
        {0, 10, "10 & Under"},    {0, 0, "0 & Under"},      {15, 99, "15 & Over"}, {15, 109, "15 & Over"},
        {0, 99, "Open"},          {0, 109, "Open"},         {13, 110, ""},         {-1, 10, ""},
        {-1, 99, "-1 & Over"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgeGroupLabel(c.low, c.high, word, phrase), QLatin1String(c.out)) << c.low << "-" << c.high;
}
