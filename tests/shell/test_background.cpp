// The background picture, its import and the badge.
#include "core/session_state.h"
#include "main_window_fixture.h"

#include "core/program_folder.h"
#include "shell/ui/background.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"

#include <QAction>
#include <QFile>
#include <QLabel>

namespace zt::test {
namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBmp(const QString &path, Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "BMP");
}

class BackgroundTest : public MainWindowState
{
protected:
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
    EXPECT_EQ(readAll(previousPicturePath()), original);
    EXPECT_EQ(readAll(backgroundPicturePath()), readAll(dir.file("green.bmp")));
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
    EXPECT_EQ(importBackgroundPicture(backgroundPicturePath(), programFolder()), PictureImport::Imported);
    EXPECT_EQ(readAll(backgroundPicturePath()), original);
}

TEST_F(BackgroundTest, ReportOnlyUserCannotImportAPicture)
{
    gUserLevel = 3;
    frmMDI window;
    window.FormActivate();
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
    gUserName = QStringLiteral("Staff2");
    gSingleUser = false;
    window.FormActivate();
    EXPECT_TRUE(window.findChild<QLabel *>(QStringLiteral("ImgSXII"))->pixmap().isNull());
    auto *badge = window.findChild<QWidget *>(QStringLiteral("SSBadgeMain"));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("vsBadgeText"))->text(),
              QStringLiteral("- Release 5.1Fe -\nMulti-User - Staff2"));
    EXPECT_EQ(badgeText(false, true, QStringLiteral("Admin")), QStringLiteral("- Release 5.1Fe -\nNo database open"));
    EXPECT_EQ(badgeText(true, true, QStringLiteral("Admin")), QStringLiteral("- Release 5.1Fe -\nSingle-User - Admin"));
    // Placed near the picture's lower left corner.
    const QWidget *picture = window.findChild<QWidget *>(QStringLiteral("ImgSXII"));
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
    EXPECT_FALSE(installDefaultBackground(dir.path()));
    EXPECT_FALSE(QFile::exists(picture));
}

} // namespace
} // namespace zt::test
