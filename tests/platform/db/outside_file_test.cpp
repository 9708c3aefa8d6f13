// Outside files are opened through one gate: what is no regular file is
// refused without waiting on it, and neither the stated size nor the bytes
// actually read may pass the reader's limit.
#include "platform/db/outside_file.h"
#include "support/special_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>

using namespace zt;
using namespace zt::db;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(OutsideFile, RefusesWhatIsNoRegularFileWithoutWaiting)
{
    test::TempDir dir;
    for (const test::Special kind : test::kSpecials) {
        SCOPED_TRACE(test::specialName(kind));
        const QString path = dir.file(QString::number(int(kind)) + "list.re1");
        ASSERT_TRUE(test::makeSpecial(kind, path));
        QElapsedTimer clock;
        clock.start();
        OutsideFile file(path, 1024);
        QByteArray bytes;
        EXPECT_FALSE(file.readWhole(bytes));
        EXPECT_LT(clock.elapsed(), test::kAtOnceMs);
        EXPECT_EQ(file.refusal(), OutsideFile::Refusal::NotAFile);
        EXPECT_TRUE(file.errorString().contains(QFileInfo(path).fileName())) << file.errorString().toStdString();
        EXPECT_TRUE(file.errorString().contains(QLatin1String("not a file that can be read")));
        EXPECT_TRUE(bytes.isEmpty());
    }
    OutsideFile missing(dir.file("none.re1"));
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.refusal(), OutsideFile::Refusal::Missing);
}

// The limit holds for the size stated at the open and for what is read: a
// file that grows after it was opened is refused at the limit's next byte.
TEST(OutsideFile, ReadsUpToItsLimitAndNoFurther)
{
    test::TempDir dir;
    const QString path = dir.file("roster.ob3");
    ASSERT_TRUE(writeFile(path, QByteArray(100, 'x')));
    QByteArray bytes;
    {
        OutsideFile exact(path, 100);
        EXPECT_TRUE(exact.readWhole(bytes));
        EXPECT_EQ(bytes, QByteArray(100, 'x'));
        OutsideFile unlimited(path);
        EXPECT_TRUE(unlimited.readWhole(bytes));
        EXPECT_EQ(bytes.size(), 100);
    }
    OutsideFile smaller(path, 99);
    EXPECT_FALSE(smaller.open());
    EXPECT_EQ(smaller.refusal(), OutsideFile::Refusal::TooLarge);
    EXPECT_EQ(smaller.errorString(),
              "roster.ob3 holds 100 bytes, more than a file of its kind can (at most 99 bytes).");

    OutsideFile growing(path, 150);
    ASSERT_TRUE(growing.open());
    ASSERT_TRUE(writeFile(path, QByteArray(200, 'y')));
    EXPECT_FALSE(growing.readWhole(bytes));
    EXPECT_EQ(growing.refusal(), OutsideFile::Refusal::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());

    // Pieces from anywhere in the file, as the table readers take them.
    ASSERT_TRUE(writeFile(path, "0123456789"));
    OutsideFile pieces(path, 10);
    ASSERT_TRUE(pieces.open());
    ASSERT_TRUE(pieces.seek(6));
    EXPECT_EQ(pieces.read(10), "6789");
    ASSERT_TRUE(pieces.seek(2));
    EXPECT_EQ(pieces.read(3), "234");
}

} // namespace
