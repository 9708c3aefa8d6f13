/*
 * Checks how OB3 event lines, relay lines and swimmer slots become record fields. The loader tests
 * build a line from pairs of column and text, hand it to a loader with its line code, and read the
 * outcome from the fixture's context. Successive loads within a test share that context, so a
 * field that a line leaves alone still shows the value of an earlier load, and the order of the
 * loads matters. ctx.entriesFile decides how much of an E2 line is taken.
 */
#include "interchange/interchange_builder.h"
#include "interchange/read/ob3_event_records.h"
#include "reader_fixture.h"

namespace zt {
namespace {

using test::At;

class Ob3EventTest : public test::InterchangeTest
{
protected:
    // Columns count from 1 and the line code fills the first two, so fields start at column 3.
    static QString line(const QString &code, std::initializer_list<At> fields)
    {
        test::InterchangeBuilder b(InterchangeKind::Ob3);
        b.line(code, fields);
        return b.lines()[0];
    }
    Ob3EventContext rec;
};

TEST_F(Ob3EventTest, StrokesDistancesAndAgeRanges)
{
    // The distance is also an output: G turns 11 into 9993. An unknown letter gives stroke 0 and
    // keeps the distance, and a lower-case "a" counts as unknown.
    const struct
    {
        const char *letter;
        qint16 distance;
        int stroke;
        int after;
    } strokes[] = {
        {"A", 100, 1, 100}, {"G", 11, 7, 9993}, {"H", 6, 6, 9992},  {"F", 20, 0, 9991},
        {"Z", 50, 0, 50},   {"E", 200, 5, 200}, {"a", 100, 0, 100},
    };
    for (const auto &c : strokes) {
        qint16 d = c.distance;
        EXPECT_EQ(StrokeFromLetter(QString::fromLatin1(c.letter), d), c.stroke) << c.letter << c.distance;
        EXPECT_EQ(d, c.after) << c.letter << c.distance;
    }
    // Two ages of three columns each give lower * 100 + upper: "  9 10" is 9 * 100 + 10 = 910. A
    // lower age of 1 counts as 0 and an upper age of 109 as 99, so " 15109" gives 1599.
    const struct
    {
        const char *range;
        int code;
    } ranges[] = {
        {"  9 10", 910}, {"  1 10", 10}, {" 15109", 1599}, {"  1109", 99}, {"      ", 0}, {"9 10", 910},
    };
    for (const auto &c : ranges) {
        QString r = QString::fromLatin1(c.range);
        EXPECT_EQ(AgeRangeCode(r), c.code) << c.range;
        // A shorter text is widened in place, with the blanks in front: "9 10" must become "  9
        // 10" for both ages to fall in their columns.
        EXPECT_EQ(r.size(), 6);
    }
    // 999 * 100 + 99 = 99999 is refused by an exception instead of being returned.
    QString tooOld = "999109";
    EXPECT_THROW(AgeRangeCode(tooOld), NumberedError);
}

TEST_F(Ob3EventTest, EntriesAndResults)
{
    ctx.entriesFile = true;
    ASSERT_TRUE(LoadOB3EventRec(ctx, rec,
                                line("E1",
                                     {{3, "F00042Smith"},
                                      {15, "F"},
                                      {16, "   100"},
                                      {22, "A"},
                                      {23, "  9 10"},
                                      {33, " 12.50"},
                                      {39, " 12A"},
                                      {52, "   65.32"},
                                      {60, "Y"}}),
                                u"E1"));
    // A reference, so the checks after each later load see the new values.
    const ImportEventRecord &e = rec.event;
    EXPECT_EQ(e.AthNumber, 42);
    EXPECT_EQ(e.AthNameKey, "Smith");
    EXPECT_EQ(e.Stroke, 1);
    EXPECT_EQ(e.Distance, 100);
    EXPECT_EQ(e.AgeRange, 910);
    EXPECT_DOUBLE_EQ(e.EntryFee, 12.5);
    EXPECT_EQ(e.EventNumber, "12");
    EXPECT_EQ(e.EventSuffix, "A");
    // Times are held in hundredths of a second: 65.32 is 6532, shown as 1:05.32.
    EXPECT_EQ(e.Time1, 6532);
    EXPECT_EQ(e.Time1Text, "1:05.32");
    EXPECT_EQ(e.Course1, "Y");
    ASSERT_TRUE(LoadOB3EventRec(ctx, rec, line("E1", {{4, "00043"}, {33, "5"}, {39, "0012"}}), u"E1"));
    EXPECT_EQ(e.Time1, 0);
    EXPECT_EQ(e.Time1Text, "NT");
    EXPECT_EQ(e.EventNumber, "0012");
    EXPECT_EQ(e.EventSuffix, "A"); // left as it was
    // In an entries file an E2 line changes only the round.
    ASSERT_TRUE(LoadOB3EventRec(ctx, rec, line("E2", {{3, "F"}, {4, "   59.99"}}), u"E2"));
    EXPECT_EQ(e.RoundCode, "F");
    EXPECT_EQ(e.Time1, 0);

    ctx.entriesFile = false;
    ASSERT_TRUE(LoadOB3EventRec(
        ctx, rec, line("E2", {{3, "P"}, {4, "   59.99"}, {12, "Y"}, {13, "Q"}, {65, "   61.00"}, {73, "L"}}), u"E2"));
    EXPECT_EQ(e.Time1, 5999);
    EXPECT_EQ(e.Course1, "Y");
    // The Q in column 13 replaces the text alone; the time itself stays at 5999.
    EXPECT_EQ(e.Time1Text, "DQ");
    EXPECT_EQ(e.Time2, 6100);
    EXPECT_EQ(e.Time2Text, "1:01.00");
    // A blank athlete number is an error for the policy.
    EXPECT_TRUE(LoadOB3EventRec(ctx, rec, line("E1", {{16, "    50"}}), u"E1"));
    // The error is noted and the load goes on: it returns true, and the distance is still read.
    EXPECT_EQ(failed, QStringList{"basImpDX.LoadOB3EventRec:13"});
    EXPECT_EQ(e.Distance, 50);
}

TEST_F(Ob3EventTest, RelaysAndSwimmerSlots)
{
    ctx.entriesFile = true;
    ASSERT_TRUE(LoadOB3RelayRec(ctx, rec,
                                line("F1",
                                     {{3, "RSC1X"},
                                      {8, "B"},
                                      {14, "M"},
                                      {16, "   200"},
                                      {22, "E"},
                                      {23, " 13109"},
                                      {39, "  7 "},
                                      {52, "  125.00"}}),
                                u"F1"));
    const ImportRelayRecord &r = rec.relay;
    EXPECT_EQ(r.RelayTeam, "RSC1X");
    EXPECT_EQ(r.RelayLetter, "B");
    EXPECT_EQ(r.Stroke, 5);
    EXPECT_EQ(r.AgeRange, 1399);
    EXPECT_EQ(r.EventNumber, "7");
    EXPECT_EQ(r.EventSuffix, "");
    EXPECT_EQ(r.Time1Text, "2:05.00");
    // An F2 line is loaded whole in an entries file too.
    ASSERT_TRUE(LoadOB3RelayRec(ctx, rec, line("F2", {{3, "F"}, {4, "  120.00"}, {13, "S"}}), u"F2"));
    EXPECT_EQ(r.Time1, 12000);
    EXPECT_EQ(r.Time1Text, "SCR");

    // Slot n starts at column 3 + 13 * (n - 1), with twelve columns for the swimmer and one for
    // the leg: slot 8 starts at 94 and has its leg at 106.
    const QString f3 =
        line("F3", {{3, "M00042Smith"}, {15, "1"}, {16, "F00043Jones"}, {28, "5"}, {94, "M00050Brown"}, {106, "4"}});
    EXPECT_EQ(F3Slot(f3, 1).athleteRef, "M00042Smith");
    EXPECT_EQ(F3Slot(f3, 1).leg, 1);
    // Leg 5 makes the slot empty although it names a swimmer.
    EXPECT_TRUE(F3Slot(f3, 2).isEmpty());
    EXPECT_EQ(F3Slot(f3, 8).athleteRef, "M00050Brown");
    EXPECT_EQ(F3Slot(f3, 8).leg, 4);
    EXPECT_TRUE(F3Slot(f3, 3).isEmpty());
}

} // namespace
} // namespace zt
