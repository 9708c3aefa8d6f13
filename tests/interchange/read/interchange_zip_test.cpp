#include "interchange/interchange_builder.h"
#include "interchange/read/interchange_zip.h"
#include "interchange/read/line_reader.h"
#include "reader_fixture.h"
#include "support/peak_memory.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

namespace zt {
namespace {

using test::InterchangeBuilder;

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ZipTest : public test::InterchangeTest
{
protected:
    QString zipOf(const QString &name, std::vector<test::ZipEntry> entries)
    {
        const QString path = dir.file(name);
        EXPECT_TRUE(test::writeZip(path, entries));
        return path;
    }

    static QByteArray ob3()
    {
        InterchangeBuilder b(InterchangeKind::Ob3);
        b.ob3A1().line("C1", {{3, "RSC1X"}}).line("Z0");
        return b.bytes();
    }

    test::TempDir dir;
};

TEST_F(ZipTest, MembersMatchedWithoutRegardToCaseIntoAPrivateFolder)
{
    const QString zip = zipOf("entries.zip", {{"Roster.OB3", ob3()}, {"meet.Dx2", "x"}, {"notes.txt", "n"}});
    InterchangeZipFolder folder;
    bool hasOb3 = false;
    QStringList files = folder.unpack(zip, true, &hasOb3);
    EXPECT_TRUE(hasOb3);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QFileInfo(folder.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QStringList names = QDir(folder.path()).entryList(QDir::Files);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Roster.OB3", "meet.Dx2"}));

    // Entry-fee mode keeps only the OB3 files.
    files = folder.unpack(zip, false, &hasOb3);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Roster.OB3"});
    QStringList lines;
    EXPECT_TRUE(ReadInterchangeFile(ctx, files.value(0), lines, ".OB3", false));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // The folder and what was unpacked into it go with the object.
    QString gonePath;
    {
        InterchangeZipFolder gone;
        gonePath = gone.path();
        EXPECT_EQ(gone.unpack(zip, true).size(), 2);
    }
    EXPECT_FALSE(QFileInfo::exists(gonePath));
}

TEST_F(ZipTest, RefusedArchives)
{
    InterchangeZipFolder folder;
    EXPECT_TRUE(folder.unpack(zipOf("none.zip", {{"notes.txt", "n"}}), true).isEmpty());
    EXPECT_EQ(boxes.texts.value(0), "No import files found in the selected Zip file.");

    // A member that climbs out of the folder refuses the whole archive and
    // writes nothing anywhere.
    const QString evil = zipOf("evil.zip", {{"../escaped.dx2", "x"}, {"fine.ob3", ob3()}});
    EXPECT_TRUE(folder.unpack(evil, true).isEmpty());
    EXPECT_TRUE(boxes.texts.value(1).startsWith("There was an error extracting from your ZIP file.  Error: "));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder.path()).dir().filePath("escaped.dx2")));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    const struct
    {
        const char *name;
        const char *starts;
    } backups[] = {
        {"swhdbk12.zip", "The file you selected is a Ombrel HEATDESK for Windows (WIN-HD) Backup file.\n"},
        {"SwSxBk01.ZIP", "The file you selected is a Ombrel SQUADRIX II Backup file and cannot be used"},
        {"/x/OBBACKUP.zip", "The file you selected is a Ombrel WIN-SX or DOS-HD Backup file and cannot be used"},
        {"entries.zip", ""},
    };
    for (const auto &b : backups)
        EXPECT_EQ(backupArchiveRefusal(b.name).left(qstrlen(b.starts)), QString::fromLatin1(b.starts)) << b.name;
    EXPECT_TRUE(backupArchiveRefusal("entries.zip").isEmpty());
}

// Every refusal of an archive says, after its number, what is wrong with it.
TEST_F(ZipTest, ExtractionRefusalsSayWhy)
{
    const QString sentence = "There was an error extracting from your ZIP file.  Error: ";
    const QString twice = zipOf("twice.zip", {{"a/roster.ob3", ob3()}, {"b/roster.ob3", ob3()}});
    const QString unsafe = zipOf("unsafe.zip", {{"../roster.ob3", ob3()}});
    const QString notZip = dir.file("notzip.zip");
    putFile(notZip, "This is a roster, not a zip archive.\r\n");
    // The member's name in its own header no longer matches the directory's.
    QByteArray bytes = fileBytes(zipOf("spoilt.zip", {{"roster.ob3", ob3()}}));
    bytes.replace(bytes.indexOf("roster.ob3"), 10, "rostex.ob3");
    const QString inconsistent = dir.file("inconsistent.zip");
    putFile(inconsistent, bytes);

    const struct
    {
        QString zip;
        QString shown;
    } cases[] = {
        {twice,
         sentence
             + "1006\nThe archive holds two files named roster.ob3 (a/roster.ob3 and b/roster.ob3): it "
               "cannot be unpacked without one replacing the other."},
        {unsafe, sentence + "1001\nThe archive holds an unsafe member name: ../roster.ob3"},
        {notZip, sentence + "19\nNot a zip archive"},
        {inconsistent, sentence + "21\nZip archive inconsistent"},
    };
    for (const auto &c : cases) {
        boxes.texts.clear();
        InterchangeZipFolder folder;
        EXPECT_TRUE(folder.unpack(c.zip, false).isEmpty());
        EXPECT_EQ(boxes.texts, QStringList{c.shown}) << c.zip.toStdString();
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    InterchangeZipFolder folder;
    EXPECT_TRUE(
        folder.pickMessage(false, true)
            .endsWith(
                "Note that since this file contains OMBREL specific ob3 files, only those files will be displayed."));
}

// A 200 KB zip that unpacks to a 198 MB .sd3 of "A" lines: refused from the
// member's size before a byte of it is unpacked, at once and within 100 MB
// of memory beyond what the process held (it once took 57 s and 5 GB).
TEST_F(ZipTest, MemberLargerThanAnyMeetFileIsRefusedAtOnce)
{
    const QString bomb = dir.file("results.zip");
    ASSERT_TRUE(test::writePatternZip(bomb, "results.sd3", "A\r\n", 198LL << 20));
    EXPECT_LT(QFileInfo(bomb).size(), 400 << 10);

    InterchangeZipFolder folder;
    const test::PeakMemory peak;
    ASSERT_TRUE(peak.ok());
    QElapsedTimer clock;
    clock.start();
    for (const bool forReports : {false, true})
        EXPECT_TRUE(folder.unpack(bomb, forReports).isEmpty());
    EXPECT_LT(clock.elapsed(), test::kAtOnceMs);
    EXPECT_LT(peak.grownMb(), 100.0);
    const QString refusal = "There was an error extracting from your ZIP file.  Error: 1002\nresults.sd3 holds 198 MB, "
                            "more than any meet or roster file can (at most 64 MB). Please request another copy of "
                            "the file.";
    EXPECT_EQ(boxes.texts, QStringList({refusal, refusal}));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// A zip of 10,000 one-line roster files is no set of meet or roster files:
// refused before a file of it is written, at once, for an import as
// for a report, with the reason said. One with as many files as a set can
// hold is unpacked, telling its progress file by file; a stop there leaves
// nothing and says nothing.
TEST_F(ZipTest, AZipOfMoreFilesThanAnySetIsRefusedAtOnce)
{
    const auto members = [](qsizetype count) {
        std::vector<test::ZipEntry> entries;
        for (qsizetype i = 0; i < count; ++i)
            entries.push_back({QStringLiteral("team%1.ob3").arg(i, 5, 10, QLatin1Char('0')).toLatin1(), "C1\r\n"});
        return entries;
    };
    const QString many = zipOf("many.zip", members(10000));
    InterchangeZipFolder folder;
    for (const bool forReports : {false, true}) {
        SCOPED_TRACE(forReports ? "report" : "import");
        boxes.texts.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(folder.unpack(many, forReports).isEmpty());
        EXPECT_LT(clock.elapsed(), test::kAtOnceMs);
        EXPECT_EQ(boxes.texts,
                  QStringList{"There was an error extracting from your ZIP file.  Error: 1007\nThe zip file holds more "
                              "than "
                              + QLocale().toString(kMaxInterchangeMembers)
                              + " files, more than any set of meet or roster files: it was not unzipped. Please "
                                "check that you chose the right file."});
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    const QString full = zipOf("full.zip", members(kMaxInterchangeMembers));
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "unpacked");
        boxes.texts.clear();
        QStringList told;
        const Progress progress([&](const Progress::State &state) {
            if (!state.detail.isEmpty() && (told.isEmpty() || told.last() != state.detail))
                told << state.detail;
            return !(stop && told.size() == 10);
        });
        const QStringList files = folder.unpack(full, false, nullptr, false, progress);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(files.size(), stop ? 0 : kMaxInterchangeMembers);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), files.size());
        EXPECT_EQ(told.size(), stop ? 10 : kMaxInterchangeMembers);
    }
}

} // namespace
} // namespace zt
