/*
 * Checks the certification pass that an SDIF file must get through before it is imported or
 * reported on. A test takes a valid file from the builder, changes or removes lines, and runs it
 * through certify(), which loads the A0 line and then calls SDIFCheck on the whole list. The
 * outcome shows in the return value, the boxes, the counts in the context and what the observer
 * was told. The last test calls the relay and split loaders directly, without the pass.
 */
#include "interchange/interchange_builder.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/sdif_check.h"
#include "reader_fixture.h"

namespace zt {
namespace {

using test::InterchangeBuilder;
using K = InterchangeKind;

// refusal() recognises a refusal by this exact start, double blank and line break included, and
// cuts it off by its length. If the message changes, this text must change with it.
const QString kHead =
    QStringLiteral("This file did not pass the initial SDIF certification check that is required for importing.  \r\n"
                   "The error is on line: ");

// What the pass tells its screen; the user presses Cancel at the
// `cancelAt`th time the pass reports.
class Observer : public CertificationObserver
{
public:
    // The index must stay within the six slots of `counts`. It matches ctx.recordCounts, where
    // slot 2 holds the D0 lines.
    void checkedCount(int index, int count) override { counts[index] = count; }
    void description(const QString &software, const QString &contents) override { info = {software, contents}; }

    QStringList statuses, info;
    int counts[6] = {};
    // Counts reports over the observer's whole life, not per pass, so a test that wants to cancel
    // must set it back to 0 first.
    int asked = 0;
    int cancelAt = 1 << 30;
    // A fresh one for each pass (a cancel does not carry over).
    Progress progress()
    {
        // The callback captures this observer, which must outlive the Progress. Returning false
        // cancels: with cancelAt 3 the first two reports return true and the third false. A stage
        // is noted only when it differs from the last one.
        return Progress([this](const Progress::State &s) {
            if (statuses.isEmpty() || statuses.last() != s.stage)
                statuses << s.stage;
            return ++asked < cancelAt;
        });
    }
};

class CertifyTest : public test::InterchangeTest
{
protected:
    // A plain SDIF results file: meet, team, two swimmers with D3 lines, a
    // relay with its swimmer, splits and the terminator with matching counts.
    static InterchangeBuilder sdif(K kind = K::Sd3) { return InterchangeBuilder::certifiableSdif(kind); }

    bool certify(const InterchangeBuilder &b, bool forReports = false, const QString &name = {})
    {
        // Kept in the fixture so that a test can compare a message with the lines after the pass.
        lines = b.lines();
        LoadA0Rec(ctx, lines[0]);
        return SDIFCheck(ctx, lines, forReports, name, &observer, observer.progress());
    }

    // The line index (counted from 1) and problem of the refusal shown.
    QString refusal() const
    {
        // With no box the index is -1, which is out of range, so value() returns "(no refusal)".
        // Another kind of box is returned whole.
        if (boxes.texts.isEmpty() || !boxes.texts.last().startsWith(kHead))
            return boxes.texts.value(boxes.texts.size() - 1, "(no refusal)");
        const QString t = boxes.texts.last().mid(kHead.size());
        const qsizetype problem = t.indexOf("Problem: ");
        // Shortens the message to "line|problem", such as "4|Sex Code". Nothing follows the bar
        // when the message names no problem. The 9 is the length of "Problem: ".
        return t.left(t.indexOf("\r\n")) + "|" + (problem < 0 ? QString() : t.mid(problem + 9));
    }

    QStringList lines;
    Observer observer;
};

TEST_F(CertifyTest, ValidFileIsCountedAndItsTerminatorCompared)
{
    EXPECT_TRUE(certify(sdif(), true, "meet.sd3")) << refusal().toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty());
    // Slots 0 to 4 match the file's one B1, one C1, two D0, one E0 and one F0 line.
    EXPECT_EQ(ctx.recordCounts[0], 1);
    EXPECT_EQ(ctx.recordCounts[1], 1);
    EXPECT_EQ(ctx.recordCounts[2], 2);
    EXPECT_EQ(ctx.recordCounts[3], 1);
    EXPECT_EQ(ctx.recordCounts[4], 1);
    EXPECT_EQ(observer.counts[2], 2);
    EXPECT_EQ(ctx.e0.Stroke, "1");
    EXPECT_EQ(ctx.emptyDate, kCertifiedEmptyDate);
    EXPECT_EQ(observer.info.value(1), "Meet Results");
    EXPECT_EQ(observer.statuses.last(),
              " Import File Checked - Click OK to Format Report   A Relay Report will also be Printed.");

    // The terminator is the last line and is compared.
    InterchangeBuilder wrong = sdif();
    // Columns 58 to 63 hold the D0 count, set to 3 although the file has two. The changed
    // terminator is appended, and the original, then second to last, is removed so that the file
    // still has one.
    wrong.raw(InterchangeBuilder::withCheck(K::Sd3, wrong.lines().last()).replace(57, 6, "     3"));
    QStringList l = wrong.lines();
    l.removeAt(l.size() - 2);
    InterchangeBuilder mismatched(K::Sd3);
    for (const QString &line : l)
        mismatched.raw(line);
    EXPECT_FALSE(certify(mismatched));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], "A program error has occurred.\nMismatched D0 records error.\n");
    EXPECT_EQ(refusal(), "11|");
}

TEST_F(CertifyTest, RefusedLinesNameTheLineAndTheProblem)
{
    // Element 1 is the B1 line, 2 C1, 3 and 5 D0, 7 E0, 8 F0, 9 G0.
    struct Case
    {
        int line;
        test::At change;
        const char *expected;
    };
    const Case cases[] = {
        {1, {158, "X"}, "2|Improper non-blank field encountered."},
        {1, {150, "Q"}, "2|Course Code"},
        {1, {12, "           "}, "2|Required fields missing"},
        {3, {66, "Z"}, "4|Sex Code"},
        {3, {72, "8"}, "4|Stroke Code"},
        {3, {124, "Q"}, "4|Course Code"},
        {3, {77, "    "}, "4|Required fields missing"},
        {3, {56, "02301990"}, "4|Date"},
        {3, {143, "O"}, "4|Event Time Code"},
        {3, {52, "Q"}, "4|Attach Code"},
        {3, {12, "Smith John"}, "4|Swimmer's Name"},
        {5, {116, "XX      "}, "6|Course Code"},
        {7, {26, "2"}, "8|Stroke Code"},
        {8, {79, "9"}, "9|Order Code"},
        {9, {63, "X"}, "10|Split Code"},
        {9, {144, "Q"}, "10|Prelim/Final Code"},
        {2, {14, "    "}, "3|Required fields missing"},
        {2, {1, "Q9"}, "3|"},
    };
    for (const Case &c : cases) {
        boxes.texts.clear();
        InterchangeBuilder b = sdif();
        QStringList l = b.lines();
        // Columns count from 1 and string positions from 0. Replacing as many characters as the
        // new text has keeps the line's width, so the fields behind it do not shift.
        l[c.line].replace(c.change.first - 1, c.change.text.size(), c.change.text);
        InterchangeBuilder changed(K::Sd3);
        for (const QString &line : l)
            changed.raw(line);
        EXPECT_FALSE(certify(changed)) << c.expected;
        EXPECT_EQ(refusal(), QString::fromLatin1(c.expected));
    }
    // The message shows the line in two halves of 80 characters.
    EXPECT_TRUE(boxes.texts.last().contains(">>" + lines[2].left(80) + "<<\r\n>>" + lines[2].mid(80) + "<<\r\n"));
}

TEST_F(CertifyTest, CodesAreWholeCodesNotParts)
{
    // "D ,W" lies inside the colour list's text but is no colour.
    InterchangeBuilder b(K::Sd3);
    b.a0().line("J2",
                {{3, "M"},
                 {4, " 100"},
                 {8, "1"},
                 {9, "D ,W"},
                 {13, "00003345"},
                 {21, "1"},
                 {29, "1"},
                 {37, "1"},
                 {45, "1"},
                 {53, "1"}});
    EXPECT_FALSE(certify(b));
    EXPECT_EQ(refusal(), "2|Color Code");
    // The record was filled before its colour was refused, so the value is there in spite of the
    // refusal.
    EXPECT_EQ(ctx.j2.Value1, 3345);
    InterchangeBuilder red(K::Sd3);
    red.a0().line("J2",
                  {{3, "M"},
                   {4, " 100"},
                   {8, "1"},
                   {9, "RED "},
                   {13, "1"},
                   {21, "1"},
                   {29, "1"},
                   {37, "1"},
                   {45, "1"},
                   {53, "1"}});
    EXPECT_TRUE(certify(red)) << refusal().toStdString();
    // A blank J2 value is a conversion error for the policy.
    InterchangeBuilder blankValue(K::Sd3);
    blankValue.a0().line("J2", {{3, "M"}, {4, " 100"}, {8, "1"}, {9, "GOLD"}});
    failed.clear();
    // The result is ignored on purpose: what counts is that the policy was asked about the blank
    // value.
    certify(blankValue);
    EXPECT_EQ(failed.value(0), "basImpDX.LoadJ2Rec:13");
}

TEST_F(CertifyTest, Dx2RecordsAreNotValidated)
{
    InterchangeBuilder b = sdif(K::Dx2);
    QStringList l = b.lines();
    // The character is replaced before withCheck runs, so the check value belongs to the changed
    // text.
    l[4] = InterchangeBuilder::withCheck(K::Dx2, l[4].replace(71, 1, "8"));
    InterchangeBuilder changed(K::Dx2);
    for (const QString &line : l)
        changed.raw(line);
    EXPECT_TRUE(certify(changed)) << refusal().toStdString();
}

TEST_F(CertifyTest, D3RuleCancelAndEmptyFiles)
{
    InterchangeBuilder b = sdif();
    QStringList l = b.lines();
    // The higher index goes first. Removing 4 before 6 would shift the second D3 line to 5.
    l.removeAt(6); // both D3 lines
    l.removeAt(4);
    InterchangeBuilder noD3(K::Sd3);
    for (const QString &line : l)
        noD3.raw(line);
    EXPECT_TRUE(certify(noD3, false, QString())) << refusal().toStdString(); // the import passes no name
    boxes.texts.clear();
    // The same lines now fail because a name ending in .SD3 came with them. The path and the
    // capitals do not prevent the rule from applying.
    EXPECT_FALSE(certify(noD3, false, "/data/MEET.SD3"));
    EXPECT_EQ(boxes.texts, QStringList{"Invalid SD3 file.  Missing required D3 records for Athletes."});

    boxes.texts.clear();
    observer.asked = 0;
    observer.cancelAt = 3;
    EXPECT_FALSE(certify(sdif()));
    EXPECT_EQ(boxes.texts, QStringList{"Checking canceled by user."});
    // Lifts the limit again, otherwise the pass over the empty file would be cancelled too.
    observer.cancelAt = 1 << 30;

    InterchangeBuilder empty(K::Sd3);
    empty.a0().line("Z0");
    EXPECT_TRUE(certify(empty)) << refusal().toStdString();
}

TEST_F(CertifyTest, RelayAndSplitRecords)
{
    const auto line = [](const QString &code, std::initializer_list<test::At> f) {
        InterchangeBuilder b(K::Sd3);
        b.line(code, f);
        return b.lines()[0];
    };
    LoadE0Rec(ctx, line("E0", {{26, "7"}, {35, "120"}}));
    // The relay stroke "7" is stored as "5", and "H" takes the stroke from column 150.
    EXPECT_EQ(ctx.e0.Stroke, "5");
    EXPECT_EQ(ctx.e0.TotalAge, "120");
    LoadE0Rec(ctx, line("E0", {{26, "H"}, {150, "2"}}));
    EXPECT_EQ(ctx.e0.Stroke, "2");
    // A blank total age becomes "0", padded to three characters.
    EXPECT_EQ(ctx.e0.TotalAge, "0  ");
    LoadF0Rec(ctx, line("F0", {{23, "Abcdefghijklmnopqrstuvwxyz, A"}}));
    // The name has 29 characters and the field 28, so the final "A" is cut and the blank before it
    // stays.
    EXPECT_EQ(ctx.f0.SwimmerName, "Abcdefghijklmnopqrstuvwxyz, ");
    LoadG0Rec(ctx, line("G0", {{64, "30.00"}, {120, "1:00.00"}}));
    EXPECT_EQ(ctx.g0.Split1, 3000);
    // Splits are 8 columns wide from column 64, so the eighth starts at 64 + 7 * 8 = 120. Like the
    // D0 times they are hundredths, and 1:00.00 is 6000.
    EXPECT_EQ(ctx.g0.Split8, 6000);
    EXPECT_EQ(ctx.g0.Split9, 0);
    LoadJ0Rec(ctx, line("J0", {{47, "UN10"}}));
    EXPECT_EQ(ctx.j0.AgeCode, 10);
}

} // namespace
} // namespace zt
