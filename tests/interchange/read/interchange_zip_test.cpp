#include "interchange/interchange_builder.h"
#include "interchange/read/interchange_zip.h"
#include "interchange/read/line_reader.h"
#include "reader_fixture.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace zt {
namespace {

using test::InterchangeBuilder;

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

} // namespace
} // namespace zt
