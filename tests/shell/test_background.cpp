// The background picture, its import and the badge.
#include "core/session_state.h"
#include "main_window_fixture.h"

#include "core/program_folder.h"
#include "shell/ui/background.h"
#include "shell/ui/main_window.h"
#include "support/special_files.h"
#include "support/test_support.h"

#include <QAction>
#include <QFile>
#include <QLabel>

namespace zt::test {
namespace {

// Tests how a background picture is chosen, checked, copied into place and shown, and how the
// badge is laid over it. The imports are driven through the main window with scripted file
// choices, and the files are then compared byte by byte with what was there before. Small helpers
// write ordinary bitmaps and build odd ones by hand, so that the size limits can be tested without
// large files. The picture in use has a fixed place outside the temporary folder, so the fixture
// clears it around each test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The format is named outright, so it does not depend on the file's extension or its case.
bool writeBmp(const QString &path, Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "BMP");
}

class BackgroundTest : public MainWindowState
{
protected:
    // The base fixture runs first here and last in TearDown. The picture files are removed on both
    // sides because they would otherwise carry over from one test to the next.
    void SetUp() override
    {
        MainWindowState::SetUp();
        QFile::remove(backgroundPicturePath());
        QFile::remove(previousPicturePath());
    }
    void TearDown() override
    {
        QFile::remove(backgroundPicturePath());
        QFile::remove(previousPicturePath());
        MainWindowState::TearDown();
    }
    TempDir dir;
};

// The height drops at the limit: 3000 stays 3000, but 3001 gives 3001 - 720 = 2281.
TEST(PictureBox, TakesTheFullHeightUpTo3000TwipsAndLeaves720BelowAbove)
{
    EXPECT_EQ(pictureBoxHeight(3000), 3000);
    EXPECT_EQ(pictureBoxHeight(3001), 2281);
    EXPECT_EQ(pictureBoxHeight(12000), 11280);
}

TEST_F(BackgroundTest, FirstImportKeepsTheOldPictureAndASecondOnlyReplacesTheCurrentOne)
{
    ASSERT_TRUE(writeBmp(backgroundPicturePath(), Qt::blue));
    const QByteArray original = readAll(backgroundPicturePath());
    ASSERT_TRUE(writeBmp(dir.file("red.BMP"), Qt::red));
    ASSERT_TRUE(writeBmp(dir.file("green.bmp"), Qt::green));

    frmMDI window;
    prompts.choose(dir.file("red.BMP")); // upper-case extension accepted
    window.LoadNewPicture();
    EXPECT_EQ(readAll(previousPicturePath()), original);
    EXPECT_EQ(readAll(backgroundPicturePath()), readAll(dir.file("red.BMP")));
    const QPixmap shown = window.findChild<QLabel *>(QStringLiteral("ImgSXII"))->pixmap();
    EXPECT_EQ(shown.toImage().pixel(0, 0), QColor(Qt::red).rgb());

    prompts.choose(dir.file("green.bmp"));
    window.LoadNewPicture();
    // The kept picture is still the blue one from before the first import. Had the second import
    // saved its predecessor, red would be here and the original would be lost.
    EXPECT_EQ(readAll(previousPicturePath()), original);
    EXPECT_EQ(readAll(backgroundPicturePath()), readAll(dir.file("green.bmp")));
    // Each import recorded a single entry, the file choice itself, so a successful import shows no
    // further message.
    EXPECT_TRUE(prompts.shown().size() == 2 && prompts.shown()[0].title == QStringLiteral("Import Backgound Picture"));
}

TEST_F(BackgroundTest, RefusesOtherTypesAndMissingFilesWithTheirMessages)
{
    ASSERT_TRUE(writeBmp(backgroundPicturePath(), Qt::blue));
    const QByteArray original = readAll(backgroundPicturePath());
    QFile jpeg(dir.file("team.jpeg"));
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    jpeg.close();

    frmMDI window;
    // Answers are used in the order they are scripted: two refused choices with an Ok each, then a
    // cancel. That makes five entries, with the messages at positions 1 and 3.
    prompts.choose(dir.file("team.jpeg")).press(ui::Button::Ok);
    prompts.choose(dir.file("nothere.bmp")).press(ui::Button::Ok);
    prompts.cancel();
    window.LoadNewPicture();
    window.LoadNewPicture();
    window.LoadNewPicture(); // cancelled: quietly nothing
    ASSERT_EQ(prompts.shown().size(), 5);
    EXPECT_EQ(prompts.shown()[1].text, QStringLiteral("Background picture must be a .bmp file."));
    EXPECT_EQ(prompts.shown()[3].text, QStringLiteral("Cannot open ") + dir.file("nothere.bmp"));
    EXPECT_EQ(readAll(backgroundPicturePath()), original);
    EXPECT_FALSE(QFile::exists(previousPicturePath()));
}

TEST_F(BackgroundTest, ChoosingTheCurrentPictureItselfKeepsItWhole)
{
    ASSERT_TRUE(writeBmp(backgroundPicturePath(), Qt::blue));
    const QByteArray original = readAll(backgroundPicturePath());
    // Source and target are the same file here. An import that emptied the target before reading
    // the source would destroy the picture.
    EXPECT_EQ(importBackgroundPicture(backgroundPicturePath(), programFolder()).result, PictureImport::Imported);
    EXPECT_EQ(readAll(backgroundPicturePath()), original);
}

// A bitmap header that states a picture of `width` x `height` at 24 bits,
// followed by no pixels at all.
QByteArray hugeBitmapHeader(qint32 width, qint32 height)
{
    // The 54 bytes are the 14-byte file header and the 40-byte picture header of the BMP format.
    // Both the file size and the pixel offset are given as 54, so the pixel data would begin where
    // the file ends.
    QByteArray bmp(54, '\0');
    // BMP numbers are stored lowest byte first, whatever the machine: 60000 is 0xEA60 and is
    // written as 60 EA 00 00.
    auto put32 = [&](int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    return bmp;
}

// A run-length (8-bit) bitmap of `width` x `height` in one colour: a few
// bytes a row, so half a megabyte holds 8000 x 8000 pixels.
QByteArray runLengthBitmap(qint32 width, qint32 height)
{
    QByteArray pixels;
    for (qint32 y = 0; y < height; ++y) {
        // A run can cover at most 255 pixels. A row of 8000 takes 31 full runs and one of 95, so
        // 32 runs or 64 bytes, and 66 with the end mark; 8000 such rows make 528,000 bytes.
        for (qint32 left = width; left > 0; left -= 255) {
            pixels += char(qMin<qint32>(left, 255));
            pixels += char(1); // palette entry 1
        }
        // The length is given because these bytes contain zeros, at which a plain string would
        // end.
        pixels += QByteArray("\0\0", 2); // end of the row
    }
    pixels += QByteArray("\0\1", 2); // end of the picture
    QByteArray bmp(54, '\0');
    auto put32 = [&](int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    QByteArray palette(256 * 4, '\0');
    // A palette entry is four bytes, blue first, so byte 4 is the blue part of entry 1. The other
    // entries stay black.
    palette[4] = char(0xff); // entry 1: blue
    // 54 bytes of headers and 1024 of palette put the pixels at 1078. This must agree with the
    // order in which the parts are joined at the end.
    const qint32 offset = 54 + qint32(palette.size());
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, offset + qint32(pixels.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 8;
    put32(30, 1); // run-length encoded, 8 bits
    put32(34, qint32(pixels.size()));
    put32(46, 256);
    return bmp + palette + pixels;
}

TEST_F(BackgroundTest, RefusesWhatIsNoPictureOrTooLargeAndKeepsThePictureInUse)
{
    ASSERT_TRUE(writeBmp(backgroundPicturePath(), Qt::blue));
    const QByteArray original = readAll(backgroundPicturePath());
    // The file is closed when the helper returns, so its bytes are on disk before the window reads
    // it.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return dir.file(name);
    };
    // A file past the size limit, stated by its size alone (sparse: nothing is written).
    const QString huge = dir.file("huge.bmp");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxPictureFileBytes + 1));
    }
    const QString pipe = dir.file("pipe.bmp");
    ASSERT_TRUE(makeSpecial(Special::Pipe, pipe));
    const QString folder = dir.file("folder.bmp");
    ASSERT_TRUE(makeSpecial(Special::Folder, folder));
    // The bitmaps test separate limits. The wide one exceeds the side limit with few pixels in
    // all, and the 8000 x 8000 one is a small file that would unpack to 64 million pixels, so
    // checking the file size alone would let it through.
    const struct
    {
        QString path;
        const char *said;
    } cases[] = {
        {write("text.bmp", "This is a letter, not a picture.\n"), "is not a bitmap picture"},
        {write("empty.bmp", {}), "is not a bitmap picture"},
        {write("giant.bmp", hugeBitmapHeader(60000, 60000)), "is not a bitmap picture"},
        {write("runs.bmp", runLengthBitmap(8000, 8000)), "is not a bitmap picture"},
        {write("wide.bmp", runLengthBitmap(kMaxPictureSide + 1, 16)), "is not a bitmap picture"},
        {write("many.bmp", runLengthBitmap(4097, 4096)), "is not a bitmap picture"},
        {huge, "more than a file of its kind can"},
        {pipe, "is not a file that can be read"},
        {folder, "is not a file that can be read"},
    };
    frmMDI window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const qsizetype before = prompts.shown().size();
        prompts.choose(c.path).press(ui::Button::Ok);
        window.LoadNewPicture();
        // Two new entries are the file choice and the refusal. The loop uses one window
        // throughout, so a refusal must also leave it able to take the next choice.
        ASSERT_EQ(prompts.shown().size(), before + 2);
        const QString said = prompts.shown().last().text;
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("The background picture was not changed.")));
        EXPECT_EQ(readAll(backgroundPicturePath()), original);
        EXPECT_FALSE(QFile::exists(previousPicturePath()));
    }
}

TEST_F(BackgroundTest, APictureAsLargeAsTheBoundIsImportedAndShown)
{
    ASSERT_TRUE(writeBmp(backgroundPicturePath(), Qt::red));
    QFile f(dir.file("banner.bmp"));
    // The widest side allowed, with as many rows as the pixel limit permits; the division rounds
    // down, so the picture does not exceed the limit.
    const QByteArray bytes = runLengthBitmap(kMaxPictureSide, int(kMaxPicturePixels / kMaxPictureSide));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    frmMDI window;
    prompts.choose(dir.file("banner.bmp"));
    window.LoadNewPicture();
    // The file is copied as it is and not saved again from the decoded picture, so it keeps its
    // run-length form.
    EXPECT_EQ(readAll(backgroundPicturePath()), bytes);
    const QImage shown = window.findChild<QLabel *>(QStringLiteral("ImgSXII"))->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(kMaxPictureSide, int(kMaxPicturePixels / kMaxPictureSide)));
    EXPECT_EQ(shown.pixel(0, 0), QColor(Qt::blue).rgb());
}

TEST_F(BackgroundTest, ReportOnlyUserCannotImportAPicture)
{
    gUserLevel = 3;
    frmMDI window;
    window.FormActivate();
    // Only an Ok is scripted, with no file choice, so the refusal has to come before the file
    // dialog opens.
    prompts.press(ui::Button::Ok);
    window.findChild<QAction *>(QStringLiteral("mnuOption_0"))->trigger();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("Access Denied to Report Only Users"));
}

TEST_F(BackgroundTest, WithoutAPictureTheBadgeStillShowsTheReleaseAndTheLogIn)
{
    frmMDI window;
    window.resize(1000, 700);
    window.show();
    // The globals are changed before FormActivate because the badge takes its text from them at
    // that point.
    gUserName = QStringLiteral("Staff2");
    gSingleUser = false;
    window.FormActivate();
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("ImgSXII"))->pixmap().isNull());
    auto *badge = window.findChild<QWidget *>(QStringLiteral("SSBadgeMain"));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("vsBadgeText"))->text(),
              QStringLiteral("- Release 5.1Fe -\nMulti-User - Staff2"));
    // Without an open database the mode and the user name are left out, even though both are
    // passed in.
    EXPECT_EQ(badgeText(false, true, QStringLiteral("Admin")), QStringLiteral("- Release 5.1Fe -\nNo database open"));
    EXPECT_EQ(badgeText(true, true, QStringLiteral("Admin")), QStringLiteral("- Release 5.1Fe -\nSingle-User - Admin"));
    // Placed near the picture's lower left corner.
    const QWidget *picture = window.findChild<QWidget *>(QStringLiteral("ImgSXII"));
    // The left edge is cut to a whole number: a picture 1000 wide puts the badge at 20. The lower
    // edge is allowed to be 2 off because of rounding.
    EXPECT_EQ(badge->x(), int(picture->width() * 0.02));
    EXPECT_NEAR(badge->y() + badge->height(), picture->height() * 0.97, 2);
}

TEST(DefaultBackground, IsInstalledOnceAndADeletedPictureStaysDeleted)
{
    TempDir dir;
    EXPECT_TRUE(installDefaultBackground(dir.path()));
    const QString picture = dir.file("Zentally.bmp");
    QImage image;
    ASSERT_TRUE(image.load(picture, "BMP"));
    EXPECT_FALSE(image.isNull());
    QFile::remove(picture);
    // The second call must report that it installed nothing although the file is gone, so the
    // missing picture alone cannot be what decides whether to install.
    EXPECT_FALSE(installDefaultBackground(dir.path()));
    EXPECT_FALSE(QFile::exists(picture));
}

} // namespace
} // namespace zt::test
