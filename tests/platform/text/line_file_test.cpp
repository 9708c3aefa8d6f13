// Line files: every kind of line end read, CR LF written, the old file kept
// when a write fails, and the reader interface over them.
#include "platform/text/file_format_reader.h"
#include "platform/text/line_file.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zt;
using zt::test::TempDir;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(LineFile, SplitsOnEveryLineEnd)
{
    const struct
    {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR is two ends
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(LineFile, SavesCrLfLinesInTheGivenEncodingAndReadsThemBack)
{
    TempDir dir;
    const QString path = dir.file("list.mem");
    const QStringList lines{QStringLiteral("Zoë"), QString(), QStringLiteral("€ 5")};

    ASSERT_TRUE(saveLines(path, lines, LineEncoding::Cp1252));
    EXPECT_EQ(bytesOf(path), QByteArray("Zo\xeb\r\n\r\n\x80 5\r\n"));
    EXPECT_EQ(readLines(path, LineEncoding::Cp1252), lines);

    ASSERT_TRUE(saveLines(path, lines, LineEncoding::Utf8));
    EXPECT_EQ(bytesOf(path), QByteArray("Zo\xc3\xab\r\n\r\n\xe2\x82\xac 5\r\n"));
    EXPECT_EQ(readLines(path, LineEncoding::Utf8), lines);

    ASSERT_TRUE(saveLines(path, {}, LineEncoding::Utf8));
    EXPECT_EQ(bytesOf(path), QByteArray());
}

TEST(LineFile, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    TempDir dir;
    const QString path = dir.file("kept.mem");
    writeBytes(path, "old\r\n");
    {
        zt::test::FileSizeLimit full(2);
        QString error;
        EXPECT_FALSE(saveLines(path, {QStringLiteral("a much longer new line")}, LineEncoding::Utf8, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(bytesOf(path), QByteArray("old\r\n"));

    QString error;
    EXPECT_FALSE(saveLines(dir.file("no/such/folder/x.mem"), {QStringLiteral("x")}, LineEncoding::Utf8, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LineFile, AMissingFileReadsAsNothingWithTheReason)
{
    TempDir dir;
    QString error;
    EXPECT_EQ(readLines(dir.file("absent.mem"), LineEncoding::Utf8, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

TEST(FileFormatReader, ALineReaderGivesTheLinesOrTheError)
{
    TempDir dir;
    writeBytes(dir.file("codes.txt"), "Caf\xe9\r\nB\n");
    LineFileReader reader(QStringLiteral("Code lists (*.txt)"), LineEncoding::Cp1252);
    FileFormatReader &format = reader;
    EXPECT_EQ(format.nameFilter(), "Code lists (*.txt)");

    ASSERT_TRUE(format.read(dir.file("codes.txt")));
    EXPECT_EQ(reader.lines(), (QStringList{QStringLiteral("Café"), QStringLiteral("B")}));
    EXPECT_TRUE(format.errorText().isEmpty());

    EXPECT_FALSE(format.read(dir.file("absent.txt")));
    EXPECT_TRUE(reader.lines().isEmpty());
    EXPECT_FALSE(format.errorText().isEmpty());

    ASSERT_TRUE(format.read(dir.file("codes.txt")));
    EXPECT_TRUE(format.errorText().isEmpty());
}
