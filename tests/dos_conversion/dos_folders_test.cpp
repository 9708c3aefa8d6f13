// Finding DOS data folders, the name rules and the DOS backup marker.
#include "dos_conversion/dos_folders.h"
#include "fixtures/dos/dos_fixture.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::dos;

TEST(DosFolders, DepthFirstWithoutFollowingLinks)
{
    test::TempDir dir;
    const QDir root(dir.path());
    // Windows and WINDOWS differ only in case, so this tree needs a file system that tells them
    // apart.
    for (const char *folder : {"club", "club/old", "club/old/older", "Windows/club", "WINDOWS/club", "b/empty"})
        root.mkpath(QString::fromLatin1(folder));
    // The files hold just an "x", since the search goes by name and does not read them. FAMILY.DBF
    // is matched in any case, and b/empty has no such file and must not be found.
    for (const char *file : {"club/FAMILY.DBF", "club/old/family.dbf", "club/old/older/Family.Dbf",
                             "Windows/club/FAMILY.DBF", "WINDOWS/club/FAMILY.DBF", "b/empty/SWIMMER.DBF"})
        test::dos::writeFile(root.filePath(QString::fromLatin1(file)), "x");
    // A link back up the tree would make a search that follows links go round for ever.
    ASSERT_TRUE(QFile::link(dir.path(), root.filePath("club/old/loop")));

    QStringList visited;
    // Folders come in byte order, capitals first, and a parent comes before its subfolders. The
    // folder spelled WINDOWS is left out with all below it, while Windows is searched like any
    // other.
    const QStringList found = FindDosFolders(dir.path(), "FAMILY.DBF", [&](const QString &f) { visited << f; });
    const auto native = [&](const char *f) { return QDir::toNativeSeparators(root.filePath(QString::fromLatin1(f))); };
    EXPECT_EQ(found,
              QStringList({native("Windows/club"), native("club"), native("club/old"), native("club/old/older")}));
    EXPECT_FALSE(visited.join(' ').contains("loop"));
    // A missing start folder gives an empty list, not an error.
    EXPECT_TRUE(FindDosFolders(root.filePath("missing")).isEmpty());
}

// Fifty characters are the longest name allowed: the first row of digits has 50 and passes, the
// second has 51 and fails.
TEST(DosFolders, NamesAndMarker)
{
    // clang-format off
    const std::pair<const char *, bool> names[] = {
        {"HurricanesZentallyData", true}, {"", false}, {"Two words", false}, {"a-b", false}, {"a.b", false},
        {"a/b", false}, {"a:b", false}, {"a|b", false}, {"it's", false},
        {"12345678901234567890123456789012345678901234567890", true},
        {"123456789012345678901234567890123456789012345678901", false},
    };
    // clang-format on
    for (const auto &[name, ok] : names)
        EXPECT_EQ(IsValidNewDatabaseName(QString::fromLatin1(name)), ok) << name;

    // What counts is the file name, in any case and with text allowed between OBBACKUP and .ZIP. A
    // folder called obbackup does not qualify, nor does a .ZIP that is not the end of the name.
    EXPECT_TRUE(IsDosBackupName("/media/a/OBBACKUP.ZIP"));
    EXPECT_TRUE(IsDosBackupName("/media/a/obbackup1.zip"));
    EXPECT_FALSE(IsDosBackupName("/media/obbackup/backup.zip"));
    EXPECT_FALSE(IsDosBackupName("/media/a/OBBACKUP.ZIP.txt"));

    const DosBackupMarker m = ReadDosBackupMarker(
        test::dos::obbackupText("SWZT", "Pat Treasurer", "05/01/2003", "10:15:00", {"One", "", "Three"}));
    EXPECT_TRUE(m.valid);
    EXPECT_EQ(m.createdText(), QStringLiteral("05/01/2003 at 10:15:00  By 'Pat Treasurer'"));
    // The empty comment in the middle is kept, so the later ones hold their places.
    EXPECT_EQ(m.comments, QStringList({"One", "", "Three"}));
    // This is one letter short of the SWZT signature.
    EXPECT_FALSE(ReadDosBackupMarker("SWZ").valid);
    EXPECT_FALSE(ReadDosBackupMarker(test::dos::obbackupText("ABCD", "", "", "", {})).valid);
}
