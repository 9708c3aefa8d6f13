// The program folder and the private work folders.
#include "core/program_folder.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace zt;

namespace {

TEST(ProgramFolder, FollowsZentallyHomeAndIsCreatedOnFirstUse)
{
    test::TempDir dir;
    const QByteArray old = qgetenv("ZENTALLY_HOME");
    const QString home = dir.file(QStringLiteral("not/yet/there"));
    qputenv("ZENTALLY_HOME", home.toUtf8());
    EXPECT_EQ(programFolder(), QDir::cleanPath(home));
    EXPECT_TRUE(QFileInfo(home).isDir());
    EXPECT_EQ(programFile(QStringLiteral("ZTError.Log")), QDir::cleanPath(home) + QStringLiteral("/ZTError.Log"));
    qputenv("ZENTALLY_HOME", old);
}

TEST(WorkFolder, IsPrivateUnderTheCacheAndGoneAfterTheWork)
{
    QString path;
    {
        WorkFolder work(QStringLiteral("ZentallyTemp"));
        path = work.path();
        const QFileInfo info(path);
        EXPECT_TRUE(info.isDir());
        EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("ZentallyTemp-")));
        EXPECT_EQ(info.permissions()
                      & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());

        QFile f(work.file(QStringLiteral("medical.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("private");
        f.close();
        ASSERT_TRUE(QDir().mkpath(work.file(QStringLiteral("sub/deeper"))));
        work.empty();
        EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QFileInfo(path).isDir());

        QFile again(work.file(QStringLiteral("left.txt")));
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(PrivateFolder, IsMadeOrNarrowedToTheOwner)
{
    test::TempDir dir;
    const auto othersAndGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString made = dir.file(QStringLiteral("new/inner"));
    ASSERT_TRUE(MakePrivateFolder(made));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(QFileInfo(made).permissions() & othersAndGroup, QFileDevice::Permissions());

    // A folder that was already there, open to everyone, is narrowed.
    const QString open = dir.file(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(MakePrivateFolder(open));
    EXPECT_EQ(QFileInfo(open).permissions() & othersAndGroup, QFileDevice::Permissions());

    // A file in the way is no folder.
    QFile file(dir.file(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(MakePrivateFolder(file.fileName()));
}

} // namespace
