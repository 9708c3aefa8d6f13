// The backup window's folder box as the user meets it: a field that shows
// the folder and takes no typing, drawn as such, which only "Change
// Folder..." changes.
#include "backup/windows/backup_window.h"
#include "core/state_reset.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt;

namespace {

class BackupWindow : public ::testing::Test
{
protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0);
        resetGlobals();
    }
    // The colour the box is drawn in beside its right edge, where no text is.
    static QColor backgroundOf(QWidget &box)
    {
        const QImage shot = box.grab().toImage();
        return shot.pixelColor(shot.width() - 6, shot.height() / 2);
    }

    test::TempDir first, second;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scope{prompts};
};

} // namespace

TEST_F(BackupWindow, TheFolderBoxShowsTheFolderAndOnlyChangeFolderChangesIt)
{
    frmBackup w;
    w.setFolder(first.path());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *box = w.findChild<QLineEdit *>(QStringLiteral("ZTDir"));
    auto *comment = w.findChild<QPlainTextEdit *>(QStringLiteral("txtZipComment"));
    auto *change = w.findChild<QPushButton *>(QStringLiteral("cmdFolder"));
    ASSERT_TRUE(box && comment && change);

    // Drawn on the window's background, unlike the comment box the user types in.
    const QColor window = w.palette().color(QPalette::Window);
    const QColor typed = comment->palette().color(QPalette::Base);
    ASSERT_NE(window.name(), typed.name());
    EXPECT_EQ(backgroundOf(*box).name(), window.name());

    // The keyboard starts on the button that changes it, and the label's key leads there.
    EXPECT_EQ(QApplication::focusWidget(), change);
    comment->setFocus();
    QTest::keyClick(comment, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), change);

    // Typing into it changes nothing.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, QStringLiteral("/elsewhere"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QDir::toNativeSeparators(first.path()));
    EXPECT_EQ(w.folder(), first.path());

    // "Change Folder..." does.
    prompts.choose(second.path());
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(box->text(), QDir::toNativeSeparators(second.path()));
    EXPECT_EQ(w.folder(), second.path());
}
