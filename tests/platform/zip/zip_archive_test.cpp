#include "platform/zip/zip_archive.h"
#include "platform/zip/zip_end_record.h"
#include "platform/zip/zip_names.h"
#include "support/special_files.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <random>

using namespace zt;
using namespace zt::zip;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Every byte value from 0x20 up, with CR LF inside: what a backup comment may hold.
QByteArray rawComment()
{
    QByteArray c("ZTGR");
    c += "line one\r\nline two ";
    for (int b = 0x80; b <= 0xff && c.size() < 160; ++b)
        c += char(b);
    c = c.leftJustified(160, ' ');
    return c;
}

QByteArray rosterName(qsizetype i)
{
    return QStringLiteral("team%1.ob3").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
}

// `zip`, an archive without a comment, given one that ends in an end record
// stating `stated` members whose directory lands on the archive's own: it
// starts where the real one does and runs up to the record. With `zip64` a
// ZIP64 end record stating `stated`, and its locator, come before the
// record in the comment, the record itself stating 0xffff.
QByteArray withLandingRecord(QByteArray zip, quint64 stated, bool zip64 = false)
{
    const auto put = [](QByteArray &out, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    const qsizetype realEnd = zip.size() - 22;
    quint64 directoryAt = 0;
    for (int i = 3; i >= 0; --i)
        directoryAt = (directoryAt << 8) | quint8(zip.at(realEnd + 16 + i));
    QByteArray comment("a comment ");
    if (zip64) {
        const quint64 recordAt = quint64(zip.size() + comment.size());
        put(comment, 0x06064b50, 4);
        put(comment, 44, 8);
        put(comment, 45, 2);
        put(comment, 45, 2);
        put(comment, 0, 4);
        put(comment, 0, 4);
        put(comment, stated, 8);
        put(comment, stated, 8);
        put(comment, recordAt - directoryAt, 8);
        put(comment, directoryAt, 8);
        put(comment, 0x07064b50, 4);
        put(comment, 0, 4);
        put(comment, recordAt, 8);
        put(comment, 1, 4);
    }
    const quint64 fakeAt = quint64(zip.size() + comment.size());
    put(comment, 0x06054b50, 4);
    put(comment, 0, 4);
    put(comment, zip64 ? 0xffff : stated, 2);
    put(comment, zip64 ? 0xffff : stated, 2);
    put(comment, fakeAt - directoryAt, 4);
    put(comment, directoryAt, 4);
    put(comment, 0, 2);
    zip[realEnd + 20] = char(comment.size() & 0xff);
    zip[realEnd + 21] = char(comment.size() >> 8);
    return zip + comment;
}

// An archive of more than 65,535 members written without ZIP64 records:
// its end record states the count modulo 65,536.
QByteArray withoutZip64(QByteArray zip, qsizetype count)
{
    const qsizetype end = zip.size() - 22;
    zip.remove(end - 56 - 20, 56 + 20);
    const qsizetype moved = zip.size() - 22;
    zip[moved + 8] = zip[moved + 10] = char(count & 0xff);
    zip[moved + 9] = zip[moved + 11] = char((count >> 8) & 0xff);
    return zip;
}

// How the members of shapedZip() are laid out.
struct Shape
{
    qsizetype count = 1;
    int nameBytes = 12;            // each name this long, "a" repeated after the number
    QByteArray centralExtra;       // extra data of each central header, beside any ZIP64 field
    QByteArray localExtra;         // the same of each local header
    int commentBytes = 0;          // each member's comment
    bool zip64 = false;            // sizes and offsets in ZIP64 extra fields
    qsizetype records = 0;         // end records in the comment, record k naming header k
    bool recordsNameLast = false;  // each of them naming the last header instead
    bool lastLocalDiffers = false; // the last member's local header names another
};

// An extra field of `id` holding `bytes` bytes.
QByteArray extraField(quint16 id, int bytes)
{
    QByteArray f;
    f += char(id & 0xff);
    f += char(id >> 8);
    f += char(bytes & 0xff);
    f += char(bytes >> 8);
    return f + QByteArray(bytes, 'e');
}

// An archive of stored members "C1\r\n", laid out as `shape` says.
QByteArray shapedZip(const Shape &shape)
{
    const auto put = [](QByteArray &out, quint64 value, int width) {
        for (int i = 0; i < width; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    const QByteArray data("C1\r\n");
    const quint32 crc = 0xd837303b; // of "C1\r\n"
    const quint64 wide = shape.zip64 ? 0xffffffff : 0;
    QByteArray body;
    QByteArray directory;
    QList<qsizetype> headerAt;
    for (qsizetype i = 0; i < shape.count; ++i) {
        const QByteArray name = QByteArray::number(i).leftJustified(shape.nameBytes, 'a');
        const quint64 at = quint64(body.size());
        QByteArray localExtra = shape.localExtra;
        QByteArray centralExtra = shape.centralExtra;
        if (shape.zip64) {
            QByteArray sizes;
            put(sizes, quint64(data.size()), 8);
            put(sizes, quint64(data.size()), 8);
            localExtra.prepend(extraField(0x0001, 16).left(4) + sizes);
            QByteArray offset;
            put(offset, at, 8);
            centralExtra.prepend(extraField(0x0001, 24).left(4) + sizes + offset);
        }
        put(body, 0x04034b50, 4);
        put(body, shape.zip64 ? 45 : 20, 2);
        put(body, 0, 2);
        put(body, 0, 2);
        put(body, 0, 2);
        put(body, 0x21, 2);
        put(body, crc, 4);
        put(body, wide ? wide : quint64(data.size()), 4);
        put(body, wide ? wide : quint64(data.size()), 4);
        const QByteArray localName = shape.lastLocalDiffers && i == shape.count - 1 ? "x" + name.mid(1) : name;
        put(body, quint64(name.size()), 2);
        put(body, quint64(localExtra.size()), 2);
        body += localName + localExtra + data;
        headerAt << directory.size();
        put(directory, 0x02014b50, 4);
        put(directory, 45, 2);
        put(directory, shape.zip64 ? 45 : 20, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, crc, 4);
        put(directory, wide ? wide : quint64(data.size()), 4);
        put(directory, wide ? wide : quint64(data.size()), 4);
        put(directory, quint64(name.size()), 2);
        put(directory, quint64(centralExtra.size()), 2);
        put(directory, quint64(shape.commentBytes), 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, wide ? wide : at, 4);
        directory += name + centralExtra + QByteArray(shape.commentBytes, 'c');
    }
    QByteArray out = body + directory;
    const auto endRecord = [&](qsizetype from, qsizetype commentBytes) {
        const qsizetype start = from < shape.count ? headerAt[from] : directory.size();
        put(out, 0x06054b50, 4);
        put(out, 0, 4);
        put(out, quint64(shape.count - from), 2);
        put(out, quint64(shape.count - from), 2);
        put(out, quint64(directory.size() - start), 4);
        put(out, quint64(body.size() + start), 4);
        put(out, quint64(commentBytes), 2);
    };
    endRecord(0, shape.records * 22);
    for (qsizetype k = 0; k < shape.records; ++k)
        endRecord(shape.recordsNameLast ? shape.count - 1 : qMin(k, shape.count), (shape.records - 1 - k) * 22);
    return out;
}

} // namespace

TEST(ZipNames, PatternsMatchWithoutRegardToCase)
{
    struct Case
    {
        const char *name, *pattern;
        bool match;
    };
    const Case cases[] = {
        {"MyTeam.zdb", "*.ZDB", true},
        {"MyTeam.zdb", "myteam.zdb", true},
        {"README", "*.*", true},
        {"a.rpt", "*.rpt", true},
        {"a.rpt.bak", "*.rpt", false},
        {"vrexa.ztt", "vrexa.ztt", true},
        {"MEET01.ZIP", "meet??.zip", true},
        {"MEET1.ZIP", "meet??.zip", false},
        {"x", "", false},
        {"OBBACKUP-2.zip", "*obbackup*.ZIP", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.match)
            << c.name << " ~ " << c.pattern;
}

TEST(ZipNames, ItemListsAndSafeBaseNames)
{
    EXPECT_EQ(ParseItemList(QStringLiteral("\"/a b/c.zdb\" \"/p/ZTERROR.LOG\"")),
              QStringList({"/a b/c.zdb", "/p/ZTERROR.LOG"}));
    EXPECT_EQ(ParseItemList(QStringLiteral("*.rpt  \"x\"")), QStringList({"*.rpt", "x"}));

    struct Case
    {
        const char *stored;
        const char *base;
    };
    const Case cases[] = {
        {"MyTeam.zdb", "MyTeam.zdb"},
        {"sub/dir/meet.sd3", "meet.sd3"},
        {"../evil", nullptr},
        {"a/../../evil", nullptr},
        {"/etc/passwd", nullptr},
        {"a\\..\\b", nullptr},
        {"C:evil", nullptr},
        {"dir/", nullptr},
        {"..", nullptr},
        {"a/.", nullptr},
        {"bad\x01name", nullptr},
        {"..hidden", "..hidden"},
    };
    for (const Case &c : cases) {
        const auto base = SafeBaseName(QString::fromUtf8(c.stored));
        if (c.base)
            EXPECT_EQ(base.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.base)) << c.stored;
        else
            EXPECT_FALSE(base.has_value()) << c.stored;
    }
}

TEST(ZipArchive, RoundTripKeepsRawCommentFlatNamesAndSkipsMissingItems)
{
    test::TempDir src, out;
    QDir().mkpath(src.file("deep/folder"));
    writeFile(src.file("deep/folder/MyTeam.zdb"), QByteArray(300000, 'x') + "end");
    writeFile(src.file("ZTError.Log"), "log line\n");
    writeFile(src.file("a.rpt"), "A");
    writeFile(src.file("B.RPT"), "B");
    const QString zipPath = out.file("ZT-BkUpMyTeam-01.zip");

    QList<zt::Progress::State> seen;
    WriteOptions options;
    options.comment = rawComment();
    options.progress = zt::Progress([&](const zt::Progress::State &p) {
        seen << p;
        return true;
    });
    // The log is named in capitals and found all the same; the missing item is skipped silently.
    const Result r = WriteArchive(
        zipPath,
        {src.file("deep/folder/MyTeam.zdb"), src.file("ZTERROR.LOG"), src.file("missing.txt"), src.file("*.rpt")},
        options);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(filesIn(out.path()), QStringList({"ZT-BkUpMyTeam-01.zip"})) << "no partial file is left beside it";
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().percent(), 100);
    EXPECT_EQ(seen.last().detail, "B.RPT");
    EXPECT_EQ(seen.last().itemPercent, 100);

    Reader reader(zipPath);
    ASSERT_TRUE(reader.isOpen()) << reader.message().toStdString();
    EXPECT_EQ(reader.comment(), rawComment());
    QStringList names;
    for (const Member &m : reader.members())
        names << m.name;
    EXPECT_EQ(names, QStringList({"MyTeam.zdb", "ZTError.Log", "a.rpt", "B.RPT"}));
    EXPECT_EQ(reader.members()[0].size, 300003);
    // Another zip program reads it as a sound archive with the same comment.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), zipPath});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-z"), zipPath});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_TRUE(unzip.readAllStandardOutput().contains("ZTGRline one\nline two"));
    EXPECT_LT(reader.members()[0].packedSize, 10000) << "members are compressed";

    // Extraction by one name, without regard to case, replaces an older file of that name.
    writeFile(out.file("MyTeam.zdb"), "old");
    Result x = reader.extract({QStringLiteral("\"myteam.ZDB\"").remove(QLatin1Char('"'))}, out.path());
    ASSERT_TRUE(x.ok()) << x.message.toStdString();
    EXPECT_EQ(x.files, QStringList({out.file("MyTeam.zdb")}));
    EXPECT_EQ(readFile(out.file("MyTeam.zdb")), QByteArray(300000, 'x') + "end");
    EXPECT_EQ(QFile::permissions(out.file("MyTeam.zdb")) & 0x0077, 0) << "extracted files are the owner's only";

    test::TempDir all;
    x = reader.extract({QStringLiteral("*.RPT")}, all.path());
    EXPECT_EQ(filesIn(all.path()), QStringList({"B.RPT", "a.rpt"}));
    x = reader.extract({QStringLiteral("nothing.here")}, all.path());
    EXPECT_EQ(x.code, kNothingMatched);
}

TEST(ZipArchive, HostileMemberNamesRefuseTheWholeExtraction)
{
    const char *hostile[] = {"../escaped.txt", "/tmp/abs.txt", "a\\..\\b.txt", "x/../../up.txt", "C:drive.txt"};
    for (const char *name : hostile) {
        test::TempDir dir;
        const QString zipPath = dir.file("meet.zip");
        ASSERT_TRUE(test::writeZip(zipPath, {{"good.txt", "fine"}, {name, "evil"}}));
        QDir().mkpath(dir.file("out/inner"));
        Reader reader(zipPath);
        ASSERT_TRUE(reader.isOpen());
        const Result r = reader.extract({QStringLiteral("*.*")}, dir.file("out/inner"));
        EXPECT_EQ(r.code, kUnsafeName) << name;
        EXPECT_TRUE(filesIn(dir.file("out/inner")).isEmpty()) << name << ": nothing is written";
        EXPECT_TRUE(filesIn(dir.file("out")).isEmpty()) << name;
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.txt")) && readFile("/tmp/abs.txt") == "evil");
    }
    // A member inside folders lands flat under its base name; folder entries are passed over.
    test::TempDir dir;
    ASSERT_TRUE(test::writeZip(dir.file("m.zip"), {{"meets/", ""}, {"meets/2026/entries.sd3", "E"}}));
    Reader reader(dir.file("m.zip"));
    const Result r = reader.extract({QStringLiteral("*.sd3")}, dir.file("out"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(filesIn(dir.file("out")), QStringList({"entries.sd3"}));
}

// Two chosen members of one base name, in different folders of the archive,
// would land on one file flat: the extraction is refused with a message that
// names them, and nothing is written. Members not chosen do not count.
TEST(ZipArchive, TwoMembersOfOneBaseNameRefuseTheExtraction)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeZip(
        dir.file("m.zip"),
        {{"spring/results.sd3", "spring meet"}, {"summer/results.sd3", "summer meet"}, {"readme.txt", "R"}}));
    Reader reader(dir.file("m.zip"));
    const Result r = reader.extract({QStringLiteral("*.*")}, dir.file("out"));
    EXPECT_NE(r.code, kOk);
    EXPECT_TRUE(r.message.contains(QLatin1String("results.sd3"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QLatin1String("spring/results.sd3"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QLatin1String("summer/results.sd3"))) << r.message.toStdString();
    EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());

    const Result one = reader.extract({QStringLiteral("readme.txt")}, dir.file("out"));
    ASSERT_TRUE(one.ok()) << one.message.toStdString();
    EXPECT_EQ(filesIn(dir.file("out")), QStringList({"readme.txt"}));
}

// Two members stored under one name: the archive is refused with a message
// that names the member, and nothing is unpacked.
TEST(ZipArchive, TwoMembersOfOneNameAreRefusedByName)
{
    test::TempDir dir;
    writeFile(dir.file("twice.zip"),
              test::manyMembersZip(
                  3, [](qsizetype i) { return i ? QByteArray("roster.ob3") : QByteArray("a.txt"); }, "C1\r\n"));
    const Reader reader(dir.file("twice.zip"));
    EXPECT_EQ(reader.code(), kSameName);
    EXPECT_EQ(reader.message(),
              QStringLiteral("The archive holds two files named roster.ob3: it cannot be "
                             "unpacked without one replacing the other."));
    const Result r = Extract(dir.file("twice.zip"), {QStringLiteral("*.*")}, dir.file("out"));
    EXPECT_EQ(r.code, kSameName);
    EXPECT_EQ(r.message, reader.message());
    EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());
}

// A comment may end in bytes shaped like an end record stating 60,000
// members, one naming no directory and one whose directory lands on the
// archive's own: the archive is read by its real end record and opens with
// its own members and comment.
TEST(ZipArchive, ACommentEndingInARecordShapeOpensWithItsRealMembers)
{
    const QByteArray fake("PK\x05\x06\0\0\0\0\x60\xea\x60\xea\0\0\0\0\0\0\0\0\0\0", 22);
    const QByteArray landing = withLandingRecord(test::manyMembersZip(3, rosterName, "C1\r\n"), 60000);
    const struct
    {
        const char *what;
        QByteArray bytes;
        QByteArray comment;
    } cases[] = {
        {"naming no directory", test::manyMembersZip(3, rosterName, "C1\r\n", "backup " + fake), "backup " + fake},
        {"landing on the archive's directory", landing, landing.mid(landing.indexOf("a comment "))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        writeFile(dir.file("c.zip"), c.bytes);
        Reader reader(dir.file("c.zip"));
        ASSERT_TRUE(reader.isOpen()) << reader.message().toStdString();
        EXPECT_EQ(reader.members().size(), 3);
        EXPECT_EQ(reader.comment(), c.comment);
        const Result r = reader.extract({QStringLiteral("*.ob3")}, dir.file("out"));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(filesIn(dir.file("out")), QStringList({"team000000.ob3", "team000001.ob3", "team000002.ob3"}));
    }
}

TEST(ZipArchive, SizeCapsAndDamagedArchivesLeaveNothingBehind)
{
    test::TempDir dir;
    const QString zipPath = dir.file("big.zip");
    const QByteArray big(200000, 'z');
    ASSERT_TRUE(test::writeZip(zipPath, {{"small.txt", "s"}, {"big.txt", big}}));
    {
        Reader reader(zipPath);
        ExtractOptions capped;
        capped.limits.maxMemberBytes = 100000;
        EXPECT_EQ(reader.extract({QStringLiteral("*.*")}, dir.file("out"), capped).code, kTooLarge);
        capped.limits = {};
        capped.limits.maxTotalBytes = 150000;
        EXPECT_EQ(reader.extract({QStringLiteral("*.*")}, dir.file("out"), capped).code, kTooLarge);
        EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());
    }

    // Not a zip at all, cut short, and damaged inside a member's data.
    writeFile(dir.file("text.zip"), "just some text that is no archive");
    EXPECT_EQ(Reader(dir.file("text.zip")).code(), ZIP_ER_NOZIP);
    const Result notZip = Extract(dir.file("text.zip"), {QStringLiteral("*.*")}, dir.file("out"));
    EXPECT_EQ(notZip.code, ZIP_ER_NOZIP);
    EXPECT_FALSE(notZip.message.isEmpty());
    EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());
    const Result small = Extract(zipPath, {QStringLiteral("small.txt")}, dir.file("out"));
    ASSERT_TRUE(small.ok()) << small.message.toStdString();
    EXPECT_EQ(readFile(dir.file("out/small.txt")), "s");
    QFile::remove(dir.file("out/small.txt"));
    EXPECT_NE(Reader(dir.file("absent.zip")).code(), kOk);
    QByteArray bytes = readFile(zipPath);
    writeFile(dir.file("short.zip"), bytes.left(bytes.size() / 2));
    EXPECT_NE(Reader(dir.file("short.zip")).code(), kOk);

    const qsizetype at = bytes.indexOf("big.txt") + 7 + 40; // inside big.txt's compressed data
    for (qsizetype i = at; i < at + 16; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    writeFile(dir.file("damaged.zip"), bytes);
    QDir().mkpath(dir.file("out2"));
    writeFile(dir.file("out2/big.txt"), "earlier copy");
    Reader damaged(dir.file("damaged.zip"));
    ASSERT_TRUE(damaged.isOpen());
    const Result r = damaged.extract({QStringLiteral("big.txt")}, dir.file("out2"));
    EXPECT_NE(r.code, kOk);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(filesIn(dir.file("out2")), QStringList({"big.txt"})) << "no partial file is left";
    EXPECT_EQ(readFile(dir.file("out2/big.txt")), "earlier copy");
}

// A member whose name takes up to all the 255 bytes a file name may have
// unpacks under it: its temporary is as long whatever the member's name. The
// copy that a stopped extraction left in the folder (its lock file free)
// goes before anything is written; a user's file of that shape without its
// lock file stays.
TEST(ZipArchive, MembersOfNamesUpToTheLongestADiskTakesUnpack)
{
    test::TempDir dir;
    const QString out = dir.file("out");
    ASSERT_TRUE(QDir().mkpath(out));
    writeFile(out + "/.zt-abc123.part", "a stopped extraction's");
    writeFile(out + "/.zt-abc123.part.lck", "");
    writeFile(out + "/.zt-zzzzzz.part", "the user's");
    for (const int length : {238, 239, 255}) {
        SCOPED_TRACE(length);
        const QByteArray name = QByteArray(length - 4, 'm') + ".ob3";
        const QString zipPath = dir.file(QString::number(length) + ".zip");
        ASSERT_TRUE(test::writeZip(zipPath, {{name, "C1 " + name}}));
        const Result r = Extract(zipPath, {QStringLiteral("*.ob3")}, out);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(r.files, QStringList{out + "/" + QString::fromLatin1(name)});
        EXPECT_EQ(readFile(out + "/" + QString::fromLatin1(name)), "C1 " + name);
        QFile::remove(out + "/" + QString::fromLatin1(name));
        EXPECT_EQ(filesIn(out), QStringList{".zt-zzzzzz.part"});
    }
    EXPECT_EQ(readFile(out + "/.zt-zzzzzz.part"), "the user's");
}

// An archive name that is no file (a named pipe, which would block libzip's
// open, a link to /dev/zero, a folder) is refused at once: a backup to
// restore, an update package or a zip of meet files alike.
TEST(ZipArchive, NamesThatAreNoFilesAreRefusedAtOnce)
{
    test::TempDir dir;
    for (const test::Special kind : test::kSpecials) {
        SCOPED_TRACE(test::specialName(kind));
        const QString path = dir.file(QString::number(int(kind)) + "backup.zip");
        ASSERT_TRUE(test::makeSpecial(kind, path));
        QElapsedTimer clock;
        clock.start();
        const Result r = Extract(path, {QStringLiteral("*.*")}, dir.file("out"));
        EXPECT_LT(clock.elapsed(), test::kAtOnceMs);
        EXPECT_EQ(r.code, ZIP_ER_OPEN);
        EXPECT_TRUE(r.message.contains(QFileInfo(path).fileName() + " is not a file that can be read"))
            << r.message.toStdString();
        EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());
    }
}

// The count of an archive's directory headers, walked from the start its
// real end record names however the end is laid out and whatever it states,
// one past the limit at most; nothing (left to the full open to judge) where
// the end is missing, cut off or points outside the file.
TEST(ZipEndRecord, WalkedCountOfPlainLargeAndDamagedEnds)
{
    const QByteArray three = test::manyMembersZip(3, rosterName, "C1\r\n");
    const QByteArray commented = test::manyMembersZip(3, rosterName, "C1\r\n", "a comment");
    // A comment that holds what looks like an end record stating 60,000.
    QByteArray fake("PK\x05\x06\0\0\0\0\x60\xea\x60\xea\0\0\0\0\0\0\0\0\0\0", 22);
    const QByteArray fakeInComment = test::manyMembersZip(3, rosterName, "C1\r\n", "x" + fake + "y");
    const QByteArray fakeEndsComment = test::manyMembersZip(3, rosterName, "C1\r\n", "x" + fake);
    const QByteArray fakeEndsZip64Comment = test::manyMembersZip(4, rosterName, "C1\r\n", "x" + fake, true);
    const QByteArray large = test::manyMembersZip(70000, rosterName, "C1\r\n");
    const QByteArray smallZip64 = test::manyMembersZip(4, rosterName, "C1\r\n", "comment", true);
    const QByteArray landing = withLandingRecord(three, 60000);
    const QByteArray landingZip64 = withLandingRecord(three, 60000, true);
    const QByteArray fewerStated = withLandingRecord(large, 1, true);
    const qsizetype locatorAt = large.size() - 22 - 20;
    const auto withLocatorOffset = [&](quint64 offset) {
        QByteArray bytes = large;
        for (int i = 0; i < 8; ++i)
            bytes[locatorAt + 8 + i] = char((offset >> (8 * i)) & 0xff);
        return bytes;
    };
    const auto withEndCount = [](QByteArray bytes, quint16 count) {
        const qsizetype end = bytes.size() - 22;
        bytes[end + 8] = bytes[end + 10] = char(count & 0xff);
        bytes[end + 9] = bytes[end + 11] = char(count >> 8);
        return bytes;
    };
    QByteArray noLocator = large;
    noLocator[locatorAt] = 'X';
    QByteArray unsignedRecord = large;
    unsignedRecord[locatorAt - 56] = 'X';
    QByteArray commentTooLong = three;
    commentTooLong[three.size() - 2] = 1;

    const struct
    {
        const char *what;
        QByteArray bytes;
        std::optional<quint64> counted;
        quint64 limit = 100000;
    } cases[] = {
        {"plain", three, 3},
        {"with a comment", commented, 3},
        {"a record inside the comment", fakeInComment, 3},
        {"a comment ending in a record", fakeEndsComment, 3},
        {"ZIP64 with a comment ending in a record", fakeEndsZip64Comment, 4},
        {"stray bytes after the end", three + "trailing", 3},
        {"ZIP64", large, 70000},
        {"ZIP64 of a few members with a comment", smallZip64, 4},
        {"ZIP64 beside an end record stating fewer", withEndCount(large, 5), 70000},
        {"a comment ending in a record stating 60,000 that lands on the directory", landing, 3},
        {"a comment ending in a ZIP64 record stating 60,000 that lands on the directory", landingZip64, 3},
        {"a comment ending in a ZIP64 record stating 1", fewerStated, 70000},
        {"past the limit", large, 1001, 1000},
        {"past the limit, a comment ending in a ZIP64 record stating 1", fewerStated, 1001, 1000},
        {"at the limit", three, 3, 3},
        {"one past the limit", three, 3, 2},
        {"no room for any member", three, 1, 0},
        {"a comment running past the end", commentTooLong, std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"shorter than an end record", three.right(21), std::nullopt},
        {"cut short", three.left(three.size() - 5), std::nullopt},
        {"no archive", QByteArray("just some text that is no archive at all"), std::nullopt},
        {"ZIP64 without its locator", noLocator, std::nullopt},
        {"ZIP64 without its locator, past the limit", noLocator, 1001, 1000},
        {"ZIP64 record not where the locator says", unsignedRecord, std::nullopt},
        {"ZIP64 locator pointing past the file", withLocatorOffset(quint64(large.size()) + 100), std::nullopt},
        {"ZIP64 locator pointing after itself", withLocatorOffset(quint64(locatorAt)), std::nullopt},
        {"ZIP64 locator pointing far out", withLocatorOffset(~quint64(0)), std::nullopt},
        {"ZIP64 cut before its record", large.right(22 + 20 + 30), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const EntryCount walked = WalkedEntryCount(buffer, buffer.size(), c.limit);
        EXPECT_EQ(walked.members, c.counted);
        EXPECT_FALSE(walked.oversized);
    }

    // Mutated ends, cut anywhere (run it under the sanitizer build; thousands
    // of trials with ZT_LONG_TESTS=1): read inside the file whatever they say.
    std::mt19937 random(7);
    const int trials = qEnvironmentVariableIntValue("ZT_LONG_TESTS") ? 5000 : 200;
    for (int t = 0; t < trials; ++t) {
        QByteArray bytes = t % 2 ? smallZip64 : commented;
        for (int k = int(random() % 12); k >= 0; --k) {
            const qsizetype back = qsizetype(random() % quint32(qMin<qsizetype>(bytes.size(), 120))) + 1;
            bytes[bytes.size() - back] = char(random() % 3 == 0 ? 0xff : random());
        }
        if (random() % 4 == 0)
            bytes.chop(qsizetype(random() % quint32(bytes.size())));
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        WalkedEntryCount(buffer, buffer.size(), 1000);
    }
}

// Directories that would keep libzip's open reading for seconds, far larger
// than their members need (swollen extra data, extra data in thousands of
// empty fields, end records naming each header, swollen local headers), are
// found out within a moment, each header read once, and weighed as
// oversized; archives of the program's limit of members with long names,
// ZIP64 and time extras, member comments, or a second record naming the
// same directory are counted and open.
TEST(ZipEndRecord, DirectoriesFarLargerThanTheirMembersNeedAreOversized)
{
    const QByteArray times = extraField(0x5455, 13) + extraField(0x7875, 11);
    const auto shaped = [](const std::function<void(Shape &)> &set) {
        Shape shape;
        set(shape);
        return shapedZip(shape);
    };
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool oversized;
        std::optional<quint64> counted;
    } cases[] = {
        {"1,000 headers of 32,000 bytes of extra data, 1,000 records naming header k",
         test::swollenDirectoryZip(1000, 32000, 1000), true, std::nullopt},
        {"1,000 headers of 64 KB of extra data and 64 KB of comment", shaped([&](Shape &s) {
             s.count = 1000;
             s.centralExtra = QByteArray(65535, '\0');
             s.commentBytes = 65535;
         }),
         true, std::nullopt},
        {"1,000 members, 2 KB of empty extra fields each", shaped([&](Shape &s) {
             s.count = 1000;
             s.centralExtra = QByteArray(2048, '\0');
         }),
         true, std::nullopt},
        {"1,000 members, local headers of 64 KB extra data", shaped([&](Shape &s) {
             s.count = 1000;
             s.localExtra = extraField(0x1234, 65531);
         }),
         true, std::nullopt},
        {"1,000 members, local headers of empty extra fields", shaped([&](Shape &s) {
             s.count = 1000;
             s.localExtra = QByteArray(4096, '\0');
         }),
         true, std::nullopt},
        {"6 empty members, 10,922 fields of one id with distinct data in each header",
         test::manyExtraFieldsZip(6, 10922, false), true, std::nullopt},
        {"4 empty members, 16,383 empty fields of distinct ids in each header",
         test::manyExtraFieldsZip(4, 16383, true), true, std::nullopt},
        {"1,000 plain members, 1,000 records naming header k", shaped([&](Shape &s) {
             s.count = 1000;
             s.records = 1000;
         }),
         true, std::nullopt},
        {"1,000 members, the last one's local header naming another, 999 records naming the last header",
         shaped([&](Shape &s) {
             s.count = 1000;
             s.records = 999;
             s.recordsNameLast = true;
             s.lastLocalDiffers = true;
         }),
         true, std::nullopt},
        {"1,000 members of 255-byte names with ZIP64 and time extras", shaped([&](Shape &s) {
             s.count = 1000;
             s.nameBytes = 255;
             s.centralExtra = times;
             s.localExtra = times;
             s.zip64 = true;
         }),
         false, 1000},
        {"1,000 plain members and a record naming the same directory", shaped([&](Shape &s) {
             s.count = 1000;
             s.nameBytes = 100;
             s.centralExtra = times;
             s.localExtra = times;
             s.records = 1;
         }),
         false, 1000},
        {"6 members, 500 fields of one id with distinct data in each header", test::manyExtraFieldsZip(6, 500, false),
         false, 6},
        {"4 members, 500 empty fields of distinct ids in each header", test::manyExtraFieldsZip(4, 500, true), false,
         4},
        {"1,000 members with comments of 1,000 bytes", shaped([&](Shape &s) {
             s.count = 1000;
             s.commentBytes = 1000;
         }),
         false, 1000},
        {"one member of 64 KB extra data, 64 KB name and 64 KB comment", shaped([&](Shape &s) {
             s.nameBytes = 65535;
             s.centralExtra = extraField(0x1234, 65531);
             s.localExtra = extraField(0x1234, 65531);
             s.commentBytes = 65535;
         }),
         false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        test::CpuClock walking;
        const EntryCount walked = WalkedEntryCount(buffer, buffer.size(), 1000);
        EXPECT_LT(walking.elapsed(), 100);
        EXPECT_EQ(walked.oversized, c.oversized);
        EXPECT_EQ(walked.members, c.counted);
        // Weighed and refused, or weighed and opened by libzip, in a
        // moment of this process's own time.
        test::TempDir dir;
        writeFile(dir.file("real.zip"), c.bytes);
        test::CpuClock cpu;
        const Reader reader(dir.file("real.zip"));
        EXPECT_LT(cpu.elapsed(), 100);
        if (c.oversized) {
            EXPECT_EQ(reader.code(), kOversizedDirectory);
            continue;
        }
        ASSERT_TRUE(reader.isOpen()) << reader.message().toStdString();
        EXPECT_EQ(quint64(reader.members().size()), *c.counted);
    }
}

// An archive of a hundred thousand members (10 MB of one-line roster files)
// is refused by its directory's headers, in a moment, before any entry is
// read, also where its end record understates them; never more than the
// limit is unpacked.
TEST(ZipArchive, AnArchiveOfVeryManyMembersIsRefusedAtOnce)
{
    test::TempDir dir;
    const QString many = dir.file("many.zip");
    ASSERT_TRUE(test::writeManyMembersZip(many, 100000, rosterName, "C1\r\n"));
    // The work of a refusal, in this process's own time: what a busy
    // machine stretches far less than the wall clock.
    test::CpuClock clock;
    const Reader reader(many);
    const Result extracted = Extract(many, {QStringLiteral("*.*")}, dir.file("out"));
    EXPECT_LT(clock.elapsed(), 300);
    EXPECT_EQ(reader.code(), kTooManyMembers);
    EXPECT_TRUE(reader.members().isEmpty());
    EXPECT_EQ(extracted.code, kTooManyMembers);
    EXPECT_EQ(extracted.message, QStringLiteral("The archive holds more than %L1 files to unpack.").arg(1000));
    EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());

    // The end record stating 5 beside a ZIP64 record stating 100,000.
    QByteArray understated;
    {
        QFile f(many);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        understated = f.readAll();
    }
    const qsizetype end = understated.size() - 22;
    understated[end + 8] = understated[end + 10] = 5;
    understated[end + 9] = understated[end + 11] = 0;
    writeFile(dir.file("understated.zip"), understated);
    clock.start();
    EXPECT_EQ(Reader(dir.file("understated.zip")).code(), kTooManyMembers);
    EXPECT_LT(clock.elapsed(), 300);

    // 1,500 members, the end record saying 5: refused, nothing unpacked.
    QByteArray lying = test::manyMembersZip(1500, rosterName, "C1\r\n");
    lying[lying.size() - 22 + 8] = lying[lying.size() - 22 + 10] = 5;
    lying[lying.size() - 22 + 9] = lying[lying.size() - 22 + 11] = 0;
    writeFile(dir.file("lying.zip"), lying);
    EXPECT_EQ(Reader(dir.file("lying.zip")).code(), kTooManyMembers);
    EXPECT_EQ(Extract(dir.file("lying.zip"), {QStringLiteral("*.*")}, dir.file("out")).code, kTooManyMembers);
    EXPECT_LE(filesIn(dir.file("out")).size(), kMaxMembers);

    // At the limit the archive opens and unpacks.
    const QString full = dir.file("full.zip");
    ASSERT_TRUE(test::writeManyMembersZip(full, kMaxMembers, rosterName, "C1\r\n"));
    const Reader atLimit(full);
    ASSERT_TRUE(atLimit.isOpen()) << atLimit.message().toStdString();
    EXPECT_EQ(atLimit.members().size(), kMaxMembers);
    const Result unpacked = Extract(full, {QStringLiteral("*.ob3")}, dir.file("full"));
    ASSERT_TRUE(unpacked.ok()) << unpacked.message.toStdString();
    EXPECT_EQ(filesIn(dir.file("full")).size(), kMaxMembers);
    EXPECT_EQ(readFile(dir.file("full/team000999.ob3")), "C1\r\n");
}

// Archives whose end records state fewer members than their directory
// holds: each is refused by its directory's headers, counted one past the
// limit, in a moment, without any entry being read; so is one whose records
// name directories far larger than their members need.
TEST(ZipArchive, ArchivesStatingFewerMembersThanTheyHoldAreRefusedAtOnce)
{
    const QByteArray sixtyThousand = test::manyMembersZip(60000, rosterName, "C1\r\n");
    const QString tooMany = QStringLiteral("The archive holds more than %L1 files to unpack.").arg(1000);
    const struct
    {
        const char *what;
        QByteArray bytes;
        int code;
        QString message;
    } cases[] = {
        {"a comment ending in a record stating 0 that lands on the directory", withLandingRecord(sixtyThousand, 0),
         kTooManyMembers, tooMany},
        {"a comment ending in a record stating 1 that lands on the directory", withLandingRecord(sixtyThousand, 1),
         kTooManyMembers, tooMany},
        {"65,537 members without ZIP64 records, the end record stating 1",
         withoutZip64(test::manyMembersZip(65537, rosterName, "C1\r\n"), 65537), kTooManyMembers, tooMany},
        {"a ZIP64 end record and locator in the comment stating 1",
         withLandingRecord(test::manyMembersZip(100000, rosterName, "C1\r\n"), 1, true), kTooManyMembers, tooMany},
        {"1,000 headers of 32,000 bytes of extra data, 1,000 records naming header k",
         test::swollenDirectoryZip(1000, 32000, 1000), kOversizedDirectory,
         QStringLiteral("The archive's list of its files is far larger than any archive of up to %L1 files needs: "
                        "it is damaged or no ordinary zip file.")
             .arg(1000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const QString path = dir.file("many.zip");
        writeFile(path, c.bytes);
        // The work of a refusal, in this process's own time.
        test::CpuClock clock;
        const Reader reader(path);
        const qint64 opened = clock.elapsed();
        const Result extracted = Extract(path, {QStringLiteral("*.*")}, dir.file("out"));
        EXPECT_EQ(reader.code(), c.code);
        EXPECT_TRUE(reader.members().isEmpty());
        EXPECT_LT(opened, 50);
        EXPECT_LT(clock.elapsed(), 100);
        EXPECT_EQ(extracted.code, c.code);
        EXPECT_EQ(extracted.message, c.message);
        EXPECT_TRUE(filesIn(dir.file("out")).isEmpty());
    }
}

TEST(ZipArchive, FailedOrCancelledWriteKeepsTheEarlierArchive)
{
    test::TempDir dir;
    writeFile(dir.file("db.zdb"), QByteArray(500000, 'd'));
    writeFile(dir.file("backup.zip"), "the earlier archive");

    EXPECT_EQ(WriteArchive(dir.file("backup.zip"), {dir.file("none.zdb")}).code, kNothingToAdd);
    // Two files of one name from two folders: the second would replace the first.
    QDir().mkpath(dir.file("other"));
    writeFile(dir.file("other/db.zdb"), "another club");
    const Result twice = WriteArchive(dir.file("backup.zip"), {dir.file("db.zdb"), dir.file("other/db.zdb")});
    EXPECT_EQ(twice.code, kSameName);
    EXPECT_EQ(twice.message,
              QStringLiteral("Two files to archive are named db.zdb (%1 and %2): one would replace "
                             "the other in the archive.")
                  .arg(dir.file("db.zdb"), dir.file("other/db.zdb")));
    QDir().mkpath(dir.file("parts"));
    for (int i = 0; i < 5; ++i)
        writeFile(dir.file(QStringLiteral("parts/p%1.dat").arg(i)), QByteArray(100000, char('a' + i)));
    WriteOptions cancel;
    cancel.progress = zt::Progress([](const zt::Progress::State &p) { return p.percent() < 30; });
    EXPECT_EQ(WriteArchive(dir.file("backup.zip"), {dir.file("parts/*.dat")}, cancel).code, kCancelled);
    EXPECT_EQ(readFile(dir.file("backup.zip")), "the earlier archive");
    EXPECT_EQ(filesIn(dir.path()), QStringList({"backup.zip", "db.zdb"}));

    EXPECT_NE(WriteArchive(dir.file("no/such/folder/b.zip"), {dir.file("db.zdb")}).code, kOk);
    {
        test::FileSizeLimit full(100000); // the disk fills up while the archive is written
        const QByteArray noise = [] {
            QByteArray n(600000, Qt::Uninitialized);
            quint32 s = 12345;
            for (char &c : n)
                c = char((s = s * 1103515245u + 12345u) >> 24);
            return n;
        }();
        writeFile(dir.file("noise.zdb"), noise);
        EXPECT_NE(WriteArchive(dir.file("backup.zip"), {dir.file("noise.zdb")}).code, kOk);
    }
    EXPECT_EQ(readFile(dir.file("backup.zip")), "the earlier archive");
    EXPECT_EQ(filesIn(dir.path()), QStringList({"backup.zip", "db.zdb", "noise.zdb"}));
}
