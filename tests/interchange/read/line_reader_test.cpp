#include "interchange/interchange_builder.h"
#include "interchange/read/interchange_zip.h"
#include "interchange/read/line_checks.h"
#include "interchange/read/line_reader.h"
#include "reader_fixture.h"
#include "support/peak_memory.h"
#include "support/special_files.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace zt {
namespace {

using test::At;
using test::InterchangeBuilder;
using K = InterchangeKind;

const QString kOb3Integrity =
    QStringLiteral("This file's Integrity has been compromised - please request another copy of the file.");
const QString kDx2Integrity =
    QStringLiteral("This file failed the SDIF integrity test - please request another copy of the file.");

class ReaderTest : public test::InterchangeTest
{
protected:
    bool read(const InterchangeBuilder &b, const QString &ext, bool forReports = false, bool older = false,
              const QByteArray &eol = "\r\n")
    {
        if (ext == QLatin1String(".TDX"))
            return ReadTdxBytes(ctx, b.bytes(eol), lines, ext, forReports);
        return ReadInterchangeBytes(ctx, b.bytes(eol), lines, ext, forReports, older);
    }

    static InterchangeBuilder ob3(int purpose = 3, const QString &program = QStringLiteral("SQUADRIX 7.0"))
    {
        InterchangeBuilder b(K::Ob3);
        b.ob3A1(purpose, program).line("C1", {{3, "RSC  "}, {8, "Riverside Swim Club"}}).line("D1", {{9, "Smith"}});
        return b;
    }

    QStringList lines;
};

TEST_F(ReaderTest, ValidOb3FileStopsAfterZ0)
{
    InterchangeBuilder b = ob3();
    b.line("Z0").line("D1", {{9, "After the end"}});
    test::TempDir dir;
    b.write(dir.file("roster.ob3"));
    EXPECT_TRUE(ReadInterchangeFile(ctx, dir.file("roster.ob3"), lines, ".OB3", false));
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3].left(2), QStringLiteral("Z0"));
    EXPECT_EQ(ctx.importProducer, QStringLiteral("SX"));
    EXPECT_EQ(ctx.importPurpose, QStringLiteral(" 3"));
    EXPECT_FALSE(ctx.entriesFile);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
}

TEST_F(ReaderTest, Ob3PurposeGate)
{
    const QString notImport = QStringLiteral(" and is not a candidate for import.");
    struct Case
    {
        int purpose;
        bool forReports;
        bool ok;
        const char *producer;
        bool entries;
        QString message;
    };
    const Case cases[] = {
        {1, false, false, "", false, "This file contains Meet Entries" + notImport},
        {1, true, true, "SX", true, {}},
        {8, true, true, "SX", true, {}},
        {2, false, true, "SX", true, {}},
        {3, false, true, "SX", false, {}},
        {5, true, false, "", false, "This file contains HEATDESK specific Merge Results " + notImport},
        {7, false, true, "HD", false, {}},
        {9, false, true, "SX", false, {}},
        {11, false, false, "", false, "This file contains SQUADRIX Proof of Time for HEATDESK " + notImport},
        {11, true, false, "", false,
         "This file contains SQUADRIX Proof of Time for HEATDESK and is not a candidate for Reporting.\n"
         "Use HEATDESK for Windows to review this data."},
        {12, false, true, "OT", false, {}},
        {10, false, false, "", false, "This file contains UNKNOWN contents " + notImport},
        {0, true, false, "", false, "This file contains UNKNOWN contents " + notImport},
    };
    for (const Case &c : cases) {
        ctx.importProducer.clear();
        boxes.texts.clear();
        EXPECT_EQ(read(ob3(c.purpose), ".OB3", c.forReports), c.ok) << c.purpose;
        EXPECT_EQ(ctx.importProducer, QString::fromLatin1(c.producer)) << c.purpose;
        EXPECT_EQ(ctx.entriesFile, c.entries) << c.purpose;
        EXPECT_EQ(boxes.texts, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.purpose;
    }
    // Purpose 3 from the meet program (HD in its program name, case-sensitive).
    EXPECT_TRUE(read(ob3(3, "HEATDESK HD5.0"), ".OB3"));
    EXPECT_EQ(ctx.importProducer, QStringLiteral("HD"));
    EXPECT_TRUE(read(ob3(3, "heatdesk hd5.0"), ".OB3"));
    EXPECT_EQ(ctx.importProducer, QStringLiteral("SX"));

    InterchangeBuilder foreign(K::Ob3);
    foreign.ob3A1(3, "SQUADRIX", "Another Maker");
    EXPECT_FALSE(read(foreign, ".OB3"));
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Not a OMBREL created .OB3 file !"));
}

TEST_F(ReaderTest, Ob3LineFaults)
{
    // A third line one column short stops with the length message for row 2.
    InterchangeBuilder shortLine(K::Ob3);
    shortLine.ob3A1().line("C1");
    shortLine.raw(ob3().lines().last().left(129));
    EXPECT_FALSE(read(shortLine, ".OB3"));
    ASSERT_EQ(boxes.texts.size(), 1);
    const QString &text = boxes.texts[0];
    EXPECT_TRUE(text.startsWith("A program error has occurred.\nLine length error in row 2.\n"
                                "Line length should be 130 and it is only 129.\nContents is: \n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nLine Length error.")) << text.toStdString();

    boxes.texts.clear();
    InterchangeBuilder wide = ob3();
    wide.raw(wide.lines().last() + QStringLiteral("X"));
    EXPECT_FALSE(read(wide, ".OB3"));
    EXPECT_TRUE(boxes.texts.value(0).contains("Line length should be 130 and it is only 131."));

    boxes.texts.clear();
    InterchangeBuilder spoilt = ob3();
    spoilt.spoilCheck();
    EXPECT_FALSE(read(spoilt, ".OB3"));
    EXPECT_EQ(boxes.texts, QStringList{kOb3Integrity});
    EXPECT_EQ(lines.size(), 2);

    // A spoilt header stops before the second line is read.
    boxes.texts.clear();
    InterchangeBuilder header(K::Ob3);
    header.ob3A1().spoilCheck().line("C1");
    EXPECT_FALSE(read(header, ".OB3"));
    EXPECT_EQ(boxes.texts, QStringList{kOb3Integrity});
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(ReaderTest, LineEndsAndOlderCheckValues)
{
    // CR alone ends a line as CR LF does.
    EXPECT_TRUE(read(ob3(), ".OB3", false, false, "\r"));
    EXPECT_EQ(lines.size(), 3);
    // LF alone does not: the whole file is the first line, and its gate and
    // check value alone decide.
    EXPECT_TRUE(read(ob3(), ".OB3", false, false, "\n"));
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 3 * 131);

    // A line with an older check value passes only when the caller asks.
    auto olderValue = [](QString line, int which) { return line.replace(128, 2, GetOb3CheckSumAlt(which, line)); };
    InterchangeBuilder older(K::Ob3);
    older.raw(olderValue(ob3().lines()[0], 1))
        .raw(olderValue(ob3().lines()[1], 2))
        .raw(olderValue(ob3().lines()[2], 3));
    ASSERT_NE(older.lines()[0], ob3().lines()[0]);
    EXPECT_FALSE(read(older, ".OB3"));
    EXPECT_EQ(boxes.texts, QStringList{kOb3Integrity});
    EXPECT_TRUE(read(older, ".OB3", false, true));
    EXPECT_EQ(lines.size(), 3);
}

TEST_F(ReaderTest, FileErrorsAreShown)
{
    test::TempDir dir;
    EXPECT_FALSE(ReadInterchangeFile(ctx, dir.file("missing.ob3"), lines, ".OB3", false));
    QFile(dir.file("empty.ob3")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ReadInterchangeFile(ctx, dir.file("empty.ob3"), lines, ".OB3", false));
    // A header line too short for its check value.
    QFile shortHeader(dir.file("short.ob3"));
    ASSERT_TRUE(shortHeader.open(QIODevice::WriteOnly));
    shortHeader.write("A1 3Rosters Only             Ombrel, Ltd    SQUADRIX\r\n");
    shortHeader.close();
    EXPECT_FALSE(ReadInterchangeFile(ctx, dir.file("short.ob3"), lines, ".OB3", false));
    EXPECT_EQ(boxes.texts,
              (QStringList{"Error reading file; File not found", "Error reading file; Input past end of file",
                           "Error reading file; Invalid procedure call or argument"}));
}

TEST_F(ReaderTest, TdxFiles)
{
    InterchangeBuilder b(K::Tdx);
    b.tdxA1().line("C1").line("Z0").line("D1", {{9, "Jones"}});
    EXPECT_TRUE(read(b, ".TDX"));
    EXPECT_EQ(lines.size(), 4); // Z0 does not end a TDX file
    EXPECT_EQ(ctx.importProducer, QStringLiteral("SX"));

    // The header's check value is not tested; any later line's is.
    InterchangeBuilder header(K::Tdx);
    header.tdxA1().spoilCheck().line("C1");
    EXPECT_TRUE(read(header, ".TDX"));
    header.spoilCheck();
    EXPECT_FALSE(read(header, ".TDX"));
    EXPECT_EQ(boxes.texts, QStringList{kOb3Integrity});

    boxes.texts.clear();
    InterchangeBuilder records(K::Tdx);
    records.tdxA1(8);
    EXPECT_FALSE(read(records, ".TDX"));
    EXPECT_EQ(boxes.texts, QStringList{"This file contains Records.  Import it from the Records Menu."});
    EXPECT_TRUE(read(records, ".TDX", true));
    InterchangeBuilder meet(K::Tdx);
    meet.tdxA1(1);
    EXPECT_TRUE(read(meet, ".TDX"));
    EXPECT_EQ(ctx.importProducer, QStringLiteral("HD"));
    EXPECT_TRUE(ctx.entriesFile);
}

TEST_F(ReaderTest, Dx2Files)
{
    InterchangeBuilder b(K::Dx2);
    b.a0().line("B1", {{12, "Spring Invitational"}}).line("D0", {{89, "1:02.34"}}).line("Z0").line("B1");
    EXPECT_TRUE(read(b, ".DX2"));
    EXPECT_EQ(lines.size(), 4);

    InterchangeBuilder spoiltA0(K::Dx2);
    spoiltA0.a0().spoilCheck().line("B1");
    EXPECT_FALSE(read(spoiltA0, ".DX2"));
    EXPECT_EQ(boxes.texts, QStringList{kDx2Integrity});
    EXPECT_EQ(lines.size(), 1);

    // A D0 line with a foreign producer's seed pattern: two boxes in a row.
    boxes.texts.clear();
    InterchangeBuilder foreign(K::Dx2);
    foreign.a0().line("D0", {{89, foreignSeedPattern().toString()}});
    EXPECT_FALSE(read(foreign, ".DX2"));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[0].startsWith("This .dx2 file was not created by OMBREL software !\n\n"));
    EXPECT_EQ(boxes.texts[1], kDx2Integrity);
}

TEST_F(ReaderTest, A0Gate)
{
    const QString notImport = QStringLiteral(" and is not a candidate for import.");
    struct Case
    {
        K kind;
        const char *fileCode;
        const char *content;
        const char *software;
        bool forReports;
        QString message;
    };
    const Case cases[] = {
        {K::Dx2, "02", "41", "Ombrel, Ltd HEATDESK", false, {}},
        {K::Dx2, "99", "  ", "Ombrel, Ltd HEATDESK", false, {}}, // no further tests for other contents
        {K::Dx2, "02", "41", "Other Soft", false, "The Proprietary DEXLINE II File format was not produced by OMBREL"},
        {K::Dx2, "02", "42", "Ombrel, Ltd", false, "This file contains SX Best Times" + notImport},
        {K::Dx2, "02", "42", "Ombrel, Ltd", true, {}},
        {K::Dx2, "02", "44", "Ombrel, Ltd", false, "This file contains HD Merge Meet Entries" + notImport},
        {K::Dx2, "02", "45", "Ombrel, Ltd", true, "This file contains ASCA motivational times" + notImport},
        {K::Dx2, "02", "47", "Ombrel, Ltd", true, "This file contains HEATDESK specific information" + notImport},
        // File codes are compared whole: "1," is part of the list's text but no code.
        {K::Dx2, "1,", "42", "Ombrel, Ltd", true, "Required fields missing"},
        {K::Dx2, "99", "42", "Ombrel, Ltd", true, "Required fields missing"},
        {K::Sd3, "02", "", "Tidewater Results", false, {}},
        {K::Sd3, "01", "", "Tidewater Results", false, "Selected SD3 file does not contain Results" + notImport},
    };
    for (const Case &c : cases) {
        boxes.texts.clear();
        InterchangeBuilder b(c.kind);
        b.a0(c.fileCode, c.content, c.software).line("B1");
        const QString ext = c.kind == K::Dx2 ? ".DX2" : ".SD3";
        EXPECT_EQ(read(b, ext, c.forReports), c.message.isEmpty()) << c.fileCode << c.content;
        EXPECT_EQ(boxes.texts, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.fileCode << c.content;
    }
    // Missing contact, and a first line that is no A0 line.
    InterchangeBuilder noContact(K::Sd3);
    noContact.line("A0", {{12, "02"}, {94, "555-1234"}});
    boxes.texts.clear();
    EXPECT_FALSE(read(noContact, ".SD3"));
    EXPECT_EQ(boxes.texts, QStringList{"Required fields missing"});
    InterchangeBuilder notA0(K::Sd3);
    notA0.line("B1");
    boxes.texts.clear();
    EXPECT_FALSE(read(notA0, ".SD3"));
    EXPECT_EQ(boxes.texts, QStringList{"Invalid format.  First line is not an A0 record."});

    // Producer "16" needs a known LSC code.
    InterchangeBuilder lsc(K::Dx2);
    lsc.line("A0", {{12, "02"}, {44, "Ombrel, Ltd"}, {74, "Pat"}, {94, "555"}, {150, "16"}, {152, "41"}, {156, "ZZ"}});
    boxes.texts.clear();
    EXPECT_FALSE(read(lsc, ".DX2"));
    EXPECT_EQ(boxes.texts, QStringList{"LSC Code"});
    ctx.isKnownLsc = [](const QString &code) { return code == QLatin1String("ZZ"); };
    EXPECT_TRUE(read(lsc, ".DX2"));
}

TEST_F(ReaderTest, OtherExtensionsTakeTheFirstLineOnly)
{
    InterchangeBuilder b(K::Other);
    b.raw("anything at all").raw("").raw("more");
    EXPECT_FALSE(read(b, ".TXT"));
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(
        boxes.texts.value(0).contains("Line length error in row 2.\nLine length should be 0 and it is only 4."));
}

// Lines are read a block at a time: a line may span blocks, and a CR may end
// one block with its LF at the start of the next. Read from the file, every
// such layout gives the lines read from the same bytes in memory.
TEST_F(ReaderTest, LinesAcrossReadBlocks)
{
    test::TempDir dir;
    InterchangeBuilder tail = ob3();
    tail.line("D2", {{3, "12 Main St"}}).line("Z0");
    const QByteArray rest = tail.bytes().mid(tail.bytes().indexOf("\r\n") + 2);
    for (const int shift : {-2, -1, 0, 1}) {
        // A first line of twice a block and more (its gate and check value
        // are in its first 130 columns) puts the CR of the second line at
        // the last byte of the second block, give or take `shift`.
        const QString first = ob3().lines()[0] + QString(130939 - 130 + shift, QLatin1Char('.'));
        const QByteArray bytes = encodeCp1252(first) + "\r\n" + rest;
        ASSERT_EQ(bytes.at(131071 + shift), '\r');
        QFile file(dir.file("roster.ob3"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        QStringList inMemory;
        ASSERT_TRUE(ReadInterchangeBytes(ctx, bytes, inMemory, ".OB3", false)) << boxes.texts.join('|').toStdString();
        EXPECT_TRUE(ReadInterchangeFile(ctx, dir.file("roster.ob3"), lines, ".OB3", false)) << shift;
        EXPECT_EQ(lines, inMemory) << shift;
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], first);
        EXPECT_EQ(lines.mid(1), tail.lines().mid(1));
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A file no meet or roster file can be is refused at once: by its size before
// it is read, or at the first line no such file has (an endless line, a line
// beyond any file's count), holding no more than the lines kept.
TEST_F(ReaderTest, FilesBeyondAnyMeetFileAreRefusedInBoundedMemory)
{
    test::TempDir dir;
    constexpr qint64 kBig = 48LL << 20;
    auto writeFile = [&](const QString &name, const QByteArray &head, char fill, qint64 size) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        if (fill)
            f.write(QByteArray(size - head.size(), fill));
        else
            f.resize(size); // a sparse file: its size alone refuses it
        return dir.file(name);
    };
    InterchangeBuilder a0(K::Sd3);
    a0.a0();
    const QString tooMany = QStringLiteral("This file has more than 400,000 lines, more than any meet or roster "
                                           "file can have. Please request another copy of the file.");
    const struct
    {
        QString path;
        QString extension;
        QString message; // the whole box, or its start for the length message
        qsizetype kept;
    } cases[] = {
        {writeFile("endless.sd3", a0.bytes(), 'A', kBig), ".SD3",
         "A program error has occurred.\nLine length error in row 1.\nLine length should be 160 and it is only "
             + QString::number(kBig - 162) + ".\nContents is: \n" + QString(1000, 'A') + "...\nLine Length",
         1},
        {writeFile("blank.txt", "x\r", '\r', kBig), ".TXT", tooMany, kMaxInterchangeLines},
        {writeFile("huge.ob3", {}, 0, 65LL << 20), ".OB3",
         "huge.ob3 holds 65 MB, more than any meet or roster file can (at most 64 MB). Please request another copy "
         "of the file.",
         0},
    };
    for (const auto &c : cases) {
        boxes.texts.clear();
        const test::PeakMemory peak;
        ASSERT_TRUE(peak.ok());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(ReadInterchangeFile(ctx, c.path, lines, c.extension, false)) << c.path.toStdString();
        EXPECT_LT(clock.elapsed(), test::kAtOnceMs) << c.path.toStdString();
        EXPECT_LT(peak.grownMb(), 100.0) << c.path.toStdString();
        ASSERT_EQ(boxes.texts.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(boxes.texts[0].startsWith(c.message)) << boxes.texts[0].left(300).toStdString();
        EXPECT_EQ(lines.size(), c.kept) << c.path.toStdString();
    }
}

} // namespace
} // namespace zt

namespace zt {
namespace {

// A name that is no regular file (a named pipe, a link to /dev/zero, a
// folder) is refused before a byte is read, without waiting for a writer
// that never comes; so is a zip of meet files under such a name.
TEST_F(ReaderTest, NamesThatAreNoFilesAreRefusedAtOnce)
{
    test::TempDir dir;
    for (const char *name : {"meet.sd3", "roster.ob3", "track.tdx", "entries.zip"}) {
        for (const test::Special kind : test::kSpecials) {
            SCOPED_TRACE(std::string(test::specialName(kind)) + " " + name);
            const QString path = dir.file(QString::number(int(kind)) + name);
            ASSERT_TRUE(test::makeSpecial(kind, path));
            boxes.texts.clear();
            QElapsedTimer clock;
            clock.start();
            const QString extension = path.right(4).toUpper();
            if (extension == QLatin1String(".ZIP")) {
                InterchangeZipFolder folder;
                EXPECT_TRUE(folder.unpack(path, false).isEmpty());
            } else if (extension == QLatin1String(".TDX")) {
                EXPECT_FALSE(ReadTdxFile(ctx, path, lines, extension, false));
            } else {
                EXPECT_FALSE(ReadInterchangeFile(ctx, path, lines, extension, false));
            }
            EXPECT_LT(clock.elapsed(), test::kAtOnceMs);
            ASSERT_EQ(boxes.texts.size(), 1);
            // The zip's box gives the extraction's error code.
            const QString expected = extension == QLatin1String(".ZIP")
                ? QStringLiteral("There was an error extracting from your ZIP file.  Error: 11")
                : QFileInfo(path).fileName() + " is not a file that can be read";
            EXPECT_TRUE(boxes.texts[0].contains(expected)) << boxes.texts[0].toStdString();
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

} // namespace
} // namespace zt
