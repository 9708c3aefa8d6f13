// The registration list reader (.re1) and the check of RATHINFO against it.
#include "registration/registration_list.h"

#include "core/error_reporter.h"
#include "registration_fixture.h"
#include "support/peak_memory.h"
#include "support/special_files.h"

#include <QFile>

namespace zt::test {
namespace {

using namespace registration;
using ui::Button;

// clang-format off
struct FieldCase { QString header; bool complete; QStringList fields; };
const FieldCase kFieldCases[] = {
    {"\"A\";\"B\";\"C\";\"D\";\"PV\";more", true, {"A", "B", "C", "D", "\"PV\";more"}},
    {"\"\";\"03/15\";\"x\";\"1\";", true, {"", "03/15", "x", "1", ""}},
    {"\"A\";\"B\"", false, {"A", "", "", "", ""}},
    {"no separators at all", false, {"", "", "", "", ""}},
};
// clang-format on

TEST(RegistrationFields, TakesQuotedFieldsAndTheRest)
{
    for (const FieldCase &c : kFieldCases) {
        QString buf = c.header;
        std::array<QString, 9> fields;
        EXPECT_EQ(GetRegistrationFields(buf, fields, 4), c.complete) << c.header.toStdString();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fields[std::size_t(i)], c.fields[i]) << c.header.toStdString() << " field " << i;
    }
    // A field shorter than its two quotes is a broken header.
    QString broken = QStringLiteral("X;\"B\";\"C\";\"D\";E");
    std::array<QString, 9> fields;
    EXPECT_THROW(GetRegistrationFields(broken, fields, 4), NumberedError);
}

using RegistrationList = RegistrationFixture;

TEST_F(RegistrationList, LoadsAccentedNamesFromWindows1252)
{
    const QString path = list({RegLine("ID1", QStringLiteral("Müller"), QStringLiteral("José"), "M", "RSC"),
                               RegLine("ID2", QStringLiteral("Sørensen"), QStringLiteral("Zoë"), "F", "")});
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    ASSERT_TRUE(raw.readAll().contains("M\xFCller")); // one byte per character, as peers write it

    GridArray lines;
    QString title;
    QStringList captions;
    const Progress progress([&](const Progress::State &s) {
        if (captions.isEmpty() || captions.last() != s.stage)
            captions.append(s.stage);
        return true;
    });
    ASSERT_TRUE(LoadRegistrationFile(path, lines, title, false, progress));
    EXPECT_TRUE(prompts.shown().isEmpty()); // the browse road asks nothing
    EXPECT_EQ(title, "USA Swimming Registration List, 03/15/2025 - SWIMS Version 2.1");
    EXPECT_EQ(captions, QStringList{kLoadingCaption});
    ASSERT_EQ(lines.rowLower(), 0);
    ASSERT_EQ(lines.rowUpper(), 2); // two athletes and the empty last row
    ASSERT_EQ(lines.colUpper(), 7);
    const QStringList first{"ID1", "Müller", "José", "Q", "M", "01/02/2010", "RSC"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(lines.value(0, c).toString(), first[c]) << c;
    EXPECT_EQ(lines.value(1, kRegLast).toString(), QStringLiteral("Sørensen"));
    EXPECT_EQ(lines.value(1, kRegFirst).toString(), QStringLiteral("Zoë"));
    for (int c = 0; c < 8; ++c) {
        EXPECT_TRUE(isGridEmpty(lines.value(0, 7)));
        EXPECT_TRUE(isGridEmpty(lines.value(2, c))) << c;
    }
}

TEST_F(RegistrationList, RefusesBrokenHeadersWithAMessage)
{
    // clang-format off
    const struct { const char *name; QStringList lines; QStringList messages; } cases[] = {
        {"empty first line", {"", RegLine("1", "A", "B", "M", "T")}, {kInvalidFormat}},
        {"other letter case", {"\"usa swimming registration list\";\"x\";\"y\";\"z\";PV"}, {kNotRegistrationList}},
        {"no list name", {"\"Meet Entries\";\"x\";\"y\";\"z\";PV"}, {kNotRegistrationList}},
        {"field without quotes", {"X;\"USA Swimming Registration List\";\"y\";\"z\";PV"},
         {QString(kInvalidFormat) + "\n\nA field of the header line is not enclosed in quotes."}},
    };
    // clang-format on
    for (const auto &c : cases) {
        const QString path = WriteRegList(dir.file("bad.re1"), c.lines);
        prompts.press(Button::Ok);
        GridArray lines;
        QString title;
        EXPECT_FALSE(LoadRegistrationFile(path, lines, title, true)) << c.name;
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_EQ(prompts.shown().last().text, c.messages.first()) << c.name;
    }
    EXPECT_EQ(prompts.shown().size(), 4); // no question was asked
}

TEST_F(RegistrationList, ShortHeaderLoadsWithEmptyFields)
{
    const QString path =
        WriteRegList(dir.file("short.re1"),
                     {"Export of the USA Swimming Registration List", RegLine("1", "Ames", "Bo", "M", "RSC")});
    prompts.press(Button::Yes);
    GridArray lines;
    QString title;
    ASSERT_TRUE(LoadRegistrationFile(path, lines, title, true));
    EXPECT_EQ(prompts.shown().first().text, "Process Registration List produced on:  for LSC: ");
    EXPECT_EQ(title, ",  -  Version ");
    EXPECT_EQ(lines.value(0, kRegLast).toString(), "Ames");
}

TEST_F(RegistrationList, ReadErrorsGoToTheErrorReporter)
{
    GridArray lines;
    QString title;
    // A missing file, abandoned.
    prompts.press(Button::Abort);
    EXPECT_FALSE(LoadRegistrationFile(dir.file("none.re1"), lines, title, false));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().at(0).buttons, ui::Buttons::AbortRetryIgnore);
    // A file of no bytes: its first line cannot be read; going on finds the header empty.
    QFile empty(dir.file("empty.re1"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    prompts.press(Button::Ignore).press(Button::Ok);
    EXPECT_FALSE(LoadRegistrationFile(empty.fileName(), lines, title, false));
    EXPECT_EQ(prompts.shown().last().text, kInvalidFormat);
    // An athlete line with fewer than seven values: going on leaves the rest empty.
    const QString path = list({"\"ID1\",\"Ames\",\"Bo\"", RegLine("ID2", "Cole", "Di", "F", "RSC")});
    prompts.press(Button::Ignore);
    ASSERT_TRUE(LoadRegistrationFile(path, lines, title, false));
    EXPECT_EQ(lines.value(0, kRegFirst).toString(), "Bo");
    EXPECT_TRUE(isGridEmpty(lines.value(0, kRegSex)));
    EXPECT_EQ(lines.value(1, kRegTeam).toString(), "RSC");
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(RegistrationList, MatchCodesOnTheCheckedRows)
{
    const QString longName = QStringLiteral("Vandermeulen-Oosterhuizen-Ås"); // 28 characters
    const QString path = list({
        RegLine("A1", "Ames", "Bo", "M", "RSC"),
        RegLine("A3", "Other", "Cy", "F", "RSC"),
        RegLine("A4", QStringLiteral("Müller"), "Di", "F", "RSC"),
        RegLine("A5", QStringLiteral("Sørensen"), "Ed", "M", "RSC"),
        RegLine("A6", "Fox", "Fi", "F", "XYZ"),
        RegLine("A7", "Gray", "Gu", "M", "MAST"),
        RegLine("A8", "Hill", "Ha", "M", "RSC"),
        RegLine("A8", "Hill", "Ha", "F", "RSC"), // never looked at: the first A8 decides
        RegLine("A9", longName, "Io", "F", "RSC"),
        RegLine("B1", "Jones", "Jo", "M", ""),
        RegLine("a10", "Kent", "Ki", "M", "RSC"),
    });
    addAthlete("A1", "AMES", "M", "RSC  ");                 // 0: agrees, team trimmed
    addAthlete("A2", "Nobody", "M", "RSC");                 // 1: not on the list
    addAthlete("  ", "Blank", "M", "RSC");                  // 1: no ID
    addAthlete("A3", "Ames", "f", "RSC");                   // 3: sex compared exactly, before the name
    addAthlete("A4", QStringLiteral("mÜller"), "F", "RSC"); // 0: names compared without case
    addAthlete("A5", "Sorensen", "M", "RSC");               // 2
    addAthlete("A6", "Fox", "F", "RSC", "ABC");             // 4
    addAthlete("A7", "Gray", "M", "RSC", "", "MAST");       // 0: the third team
    addAthlete("A8", "Hill", "F", "RSC");                   // 3: the first A8 line is male
    addAthlete("A9", "Short", "F", "RSC");                  // 2, cut to the width of MAILTO
    addAthlete("B1", "Jones", "M", "RSC");                  // 0: an empty list team meets the empty TEAM2
    addAthlete("A10", "Kent", "M", "RSC");                  // 1: IDs compared exactly

    prompts.choose(path).press(Button::Yes);
    QList<int> percents;
    const Progress progress([&](const Progress::State &s) {
        if (s.stage == QLatin1String(kProcessingCaption))
            percents.append(s.percent());
        return true;
    });
    ASSERT_TRUE(CheckRegistrationIDs(*work, progress));
    EXPECT_EQ(prompts.shown().at(1).text, "Process Registration List produced on: 03/15/2025 for LSC: \"PV\"");
    const QString cut = (QStringLiteral("Last Name Mismatch: ") + longName).left(40);
    const QList<QStringList> expected{{"  ", "ID Not Found"},
                                      {"A10", "ID Not Found"},
                                      {"A2", "ID Not Found"},
                                      {"A3", "Sex Mismatch"},
                                      {"A5", QStringLiteral("Last Name Mismatch: Sørensen")},
                                      {"A6", "Team Mismatch: XYZ"},
                                      {"A8", "Sex Mismatch"},
                                      {"A9", cut}};
    EXPECT_EQ(left(), expected);
    EXPECT_EQ(cut.size(), 40);
    EXPECT_EQ(percents.first(), 0);
    EXPECT_EQ(percents.last(), 100);
}

TEST_F(RegistrationList, EndsAndRefusalsOfTheCheck)
{
    addAthlete("A1", "Ames", "M", "RSC");
    // Header only: one empty row, so every athlete is not found.
    const QString headerOnly = list({}, "header.re1");
    GridArray lines;
    QString title;
    ASSERT_TRUE(LoadRegistrationFile(headerOnly, lines, title, false));
    EXPECT_EQ(lines.rowCount(), 1);
    ASSERT_TRUE(CheckRegistrationFile(*work, lines));
    EXPECT_EQ(left(), (QList<QStringList>{{"A1", "ID Not Found"}}));

    // Cancelled picker, a wrong name, and a declined list: nothing changes.
    prompts.cancel().press(Button::Ok);
    EXPECT_FALSE(CheckRegistrationIDs(*work));
    prompts.choose(dir.file("list.txt")).press(Button::Ok).press(Button::Ok);
    EXPECT_FALSE(CheckRegistrationIDs(*work));
    prompts.choose(list({RegLine("A1", "Ames", "Bo", "M", "RSC")})).press(Button::No);
    EXPECT_FALSE(CheckRegistrationIDs(*work));
    QStringList texts;
    for (const ui::ShownPrompt &p : prompts.shown())
        if (p.kind == ui::ShownPrompt::Kind::Message)
            texts.append(p.text);
    EXPECT_EQ(texts,
              (QStringList{kNoRegistrationFile, kNotValidFilename, kNoRegistrationFile,
                           "Process Registration List produced on: 03/15/2025 for LSC: \"PV\""}));
    EXPECT_EQ(prompts.shown().first().title, "Registration Check");
    EXPECT_EQ(left(), (QList<QStringList>{{"A1", "ID Not Found"}}));

    // A .rex name passes the name test and is judged by its header; the
    // picker offers .re1 lists.
    const QString rex = WriteRegList(dir.file("list.rex"), {"Some other file"});
    prompts.choose(rex).press(Button::Ok);
    EXPECT_FALSE(CheckRegistrationIDs(*work));
    EXPECT_EQ(prompts.shown().last().text, kNotRegistrationList);
    EXPECT_EQ(prompts.shown().at(prompts.shown().size() - 2).text, "USS Registration files (*.re1)");
}

TEST_F(RegistrationList, EveryAthleteAgreeingLeavesNoRows)
{
    addAthlete("A1", "Ames", "M", "RSC");
    addAthlete("A2", "Bell", "F", "RSC");
    prompts.choose(list({RegLine("A2", "bell", "B", "F", "RSC"), RegLine("A1", "AMES", "A", "M", "RSC")}))
        .press(Button::Yes);
    EXPECT_TRUE(CheckRegistrationIDs(*work));
    EXPECT_TRUE(left().isEmpty());
}

TEST_F(RegistrationList, ErrorsInsideTheMatchAreReportedNotCountedAsNotFound)
{
    addAthlete("A1", "Ames", "M", "RSC");
    addAthlete("A2", "Bell", "F", "RSC");
    GridArray narrow(0, 1, 0, 2); // a list without its sex and team columns
    narrow.setValue(0, kRegId, "A1");
    prompts.press(Button::Ignore);
    EXPECT_TRUE(CheckRegistrationFile(*work, narrow));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().at(0).buttons, ui::Buttons::AbortRetryIgnore);
    // A1's row failed and was skipped, not marked; A2 was checked.
    EXPECT_EQ(left(), (QList<QStringList>{{"A1", ""}, {"A2", "ID Not Found"}}));
}

TEST_F(RegistrationList, FortyThousandLineList)
{
    QStringList athletes;
    athletes.reserve(40000);
    for (int i = 0; i < 40000; ++i)
        athletes.append(RegLine(QStringLiteral("ID%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Nåme%1").arg(i),
                                "F", i % 2 ? "M" : "F", "RSC"));
    const QString path = list(athletes, "big.re1");
    for (int i = 0; i < 40000; i += 97)
        addAthlete(QStringLiteral("ID%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("NÅME%1").arg(i),
                   i % 2 ? "M" : "F", "RSC");
    addAthlete("ID039999", "Wrong", "M", "RSC");
    addAthlete("ID040000", "Past", "F", "RSC");

    int progressCalls = 0, lastCount = 0;
    const Progress progress([&](const Progress::State &s) {
        if (s.stage == QLatin1String(kLoadingCaption) && s.done > 0) {
            ++progressCalls;
            lastCount = int(s.done);
        }
        return true;
    });
    prompts.choose(path).press(Button::Yes);
    ASSERT_TRUE(CheckRegistrationIDs(*work, progress));
    EXPECT_EQ(progressCalls, 400);
    EXPECT_EQ(lastCount, 40000);
    EXPECT_EQ(left(),
              (QList<QStringList>{{"ID039999", "Last Name Mismatch: Nåme39999"}, {"ID040000", "ID Not Found"}}));

    GridArray lines;
    QString title;
    ASSERT_TRUE(LoadRegistrationFile(path, lines, title, false));
    EXPECT_EQ(lines.rowCount(), 40001);
    EXPECT_EQ(lines.value(39999, kRegId).toString(), "ID039999");
}

// A list larger than any the sports body sends, one of more lines than any
// list has, and a name that is no file (a named pipe, which would block the
// open) are refused with a message, on the list browser's road and on the
// check's, in bounded time and memory: before a line is read, or at the
// first line past the limit.
TEST_F(RegistrationList, ListsBeyondAnyListAreRefusedAtOnce)
{
    const QString huge = dir.file("huge.re1");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodeCp1252(kListHeader) + "\r\n");
        ASSERT_TRUE(file.resize(qint64(65) << 20)); // sparse: its size alone refuses it
    }
    const QString many = dir.file("many.re1");
    {
        QFile file(many);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray athlete = "\"1\",\"Ames\",\"Bo\",\"Q\",\"F\",\"01/02/2010\",\"RSC\"\r\n";
        file.write(encodeCp1252(kListHeader) + "\r\n" + athlete.repeated(kMaxRegistrationListLines));
    }
    const QString pipe = dir.file("pipe.re1");
    ASSERT_TRUE(makeSpecial(Special::Pipe, pipe));
    addAthlete("1", "Ames", "F", "RSC");
    const struct
    {
        QString path;
        bool confirmed; // the check asks about the list's header first
        QString message;
    } cases[] = {
        {huge, false,
         "huge.re1 holds more than 64 MB, more than any registration list can. Please request another copy of the "
         "file."},
        {many, true,
         "many.re1 has more than 400,000 lines, more than any registration list can have. Please request another "
         "copy of the file."},
        {pipe, false, "pipe.re1 is not a file that can be read (it is a folder, a device or a pipe)."},
    };
    for (const auto &c : cases) {
        for (const bool check : {false, true}) {
            SCOPED_TRACE(c.path.toStdString() + (check ? " checked" : " loaded"));
            const qsizetype shown = prompts.shown().size();
            const test::PeakMemory peak;
            ASSERT_TRUE(peak.ok());
            test::CpuClock clock;
            if (check) {
                prompts.choose(c.path);
                if (c.confirmed)
                    prompts.press(Button::Yes);
                prompts.press(Button::Ok);
                EXPECT_FALSE(CheckRegistrationIDs(*work));
            } else {
                GridArray lines;
                QString title;
                prompts.press(Button::Ok);
                EXPECT_FALSE(LoadRegistrationFile(c.path, lines, title, false));
            }
            // A list of too many lines is known for one only as they are read.
            EXPECT_LT(clock.elapsed(), c.path == many ? 4000 : 500);
            EXPECT_LT(peak.grownMb(), 32.0);
            ASSERT_GT(prompts.shown().size(), shown);
            EXPECT_EQ(prompts.shown().last().text, c.message);
        }
    }
    EXPECT_EQ(left(), (QList<QStringList>{{"1", ""}}));
}

// What this process holds in memory now, and the most it has held since the
// peak was last reset, in KiB (Linux's own counters).
qint64 residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A large list is read as a stream: the check keeps only the lines of the
// club's athletes, so its memory does not grow with the list, and its time
// grows with the lines only. Bounds: 64 MiB above what the process held
// before, and 300,000 lines in 4 s (a list of the most lines a list may
// have in 6 s with ZT_LONG_TESTS=1), where the list was read whole into
// memory (1.3 GB and 26.6 s for 2,000,000 lines).
TEST_F(RegistrationList, ALargeListIsCheckedInBoundedMemoryAndTime)
{
    const bool longRun = qEnvironmentVariableIntValue("ZT_LONG_TESTS") == 1;
    const int count = longRun ? int(kMaxRegistrationListLines) - 1 : 300000;
    const QString path = dir.file("big.re1");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray chunk;
        file.write(encodeCp1252(kListHeader) + "\r\n");
        for (int i = 0; i < count; ++i) {
            chunk += "\"" + QByteArray::number(1000000 + i) + "\",\"Last" + QByteArray::number(i)
                + "\",\"First\",\"Q\",\"" + (i % 2 ? "M" : "F") + "\",\"01/02/2010\",\"RSC\"\r\n";
            if (chunk.size() > (1 << 20)) {
                ASSERT_EQ(file.write(chunk), chunk.size());
                chunk.clear();
            }
        }
        ASSERT_EQ(file.write(chunk), chunk.size());
    }
    for (int i = 0; i < count; i += count / 50)
        addAthlete(QString::number(1000000 + i), QStringLiteral("LAST%1").arg(i), i % 2 ? "M" : "F", "RSC");
    addAthlete(QString::number(1000000 + count - 1), QStringLiteral("LAST%1").arg(count - 1),
               (count - 1) % 2 ? "F" : "M", "RSC");
    addAthlete("999", "Absent", "F", "RSC");

    {
        QFile reset(QStringLiteral("/proc/self/clear_refs")); // "5": the peak starts again from now
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }
    const qint64 before = residentKiB("VmRSS:");
    test::CpuClock clock;
    prompts.choose(path).press(Button::Yes);
    ASSERT_TRUE(CheckRegistrationIDs(*work));
    const qint64 ms = clock.elapsed();
    const qint64 peak = residentKiB("VmHWM:");
    EXPECT_EQ(left(),
              (QList<QStringList>{{QString::number(1000000 + count - 1), "Sex Mismatch"}, {"999", "ID Not Found"}}));
    if (before > 0 && peak > 0) {
        EXPECT_LT(peak - before, 64 * 1024) << "KiB above the start for " << count << " lines";
    }
    const qint64 boundMs = longRun ? 6000 : 4000;
    EXPECT_LT(ms, qEnvironmentVariableIsSet("ZT_SANITIZE") ? 3 * boundMs : boundMs) << count << " lines";
}

} // namespace
} // namespace zt::test
