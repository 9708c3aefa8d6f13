// Dialog placement, the OK/Cancel strip, and the wait for a writable disk.
#include "core/error_reporter.h"
#include "platform/prompt/scripted_prompter.h"
#include "shell/ui/form_helpers.h"
#include "support/test_support.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zt;

namespace {

// Checks the form helpers against real Qt widgets and a temporary folder. The placement tests
// compute the expected corner with PlacedPosition, whose own arithmetic is pinned by a table
// first, and compare it with where PlaceForm puts a window. The strip test resizes the parent and
// reads back the button rectangles. The disk tests queue answers in a scripted prompter before the
// call, because CheckDiskInDrive asks its questions while it runs.
TEST(FormHelpers, PlacedPositionUsesTheRoomLeftBesideTheForm)
{
    struct Case
    {
        QSize screen, form;
        float fx, fy;
        QPoint expected;
    };
    // Each coordinate is the free room times the fraction: (1920 - 400) * 0.5 = 760 across and
    // (1080 - 300) * 0.3 = 234 down. A form larger than the screen has negative room, so (800 -
    // 1000) * 0.5 gives -100 and the overhang is shared by both sides.
    const Case cases[] = {
        {{1920, 1080}, {400, 300}, 0.0f, 0.0f, {0, 0}},     {{1920, 1080}, {400, 300}, 1.0f, 1.0f, {1520, 780}},
        {{1920, 1080}, {400, 300}, 0.5f, 0.5f, {760, 390}}, {{1920, 1080}, {400, 300}, 0.5f, 0.3f, {760, 234}},
        {{800, 600}, {1000, 700}, 0.5f, 0.5f, {-100, -50}}, // larger than the screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlacedPosition(c.screen, c.form, c.fx, c.fy), c.expected) << c.fx << "," << c.fy;
}

TEST(FormHelpers, PlaceFormMovesAWindowOnItsScreen)
{
    QWidget form;
    form.resize(200, 100);
    PlaceForm(form, 0.5f, 0.5f);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form.pos(), screen.topLeft() + PlacedPosition(screen.size(), QSize(200, 100), 0.5f, 0.5f));
}

TEST(FormHelpers, PlaceFormBeforeShowingUsesTheSizeTheLayoutGives)
{
    // A dialog placed in its constructor, over a parent window, before its
    // layout has sized it: it must land where its real size centres it.
    QWidget parent;
    QDialog form(&parent);
    auto *layout = new QVBoxLayout(&form);
    auto *wide = new QWidget;
    wide->setMinimumSize(600, 300);
    layout->addWidget(wide);
    PlaceForm(form, 0.5f, 0.5f);
    form.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The expected corner comes from the frame size after showing, so a placement based on the
    // size before layout would miss it widely.
    const QPoint centred = screen.topLeft() + PlacedPosition(screen.size(), form.frameGeometry().size(), 0.5f, 0.5f);
    // Within the few pixels the style adds when the dialog first shows.
    EXPECT_LE((form.pos() - centred).manhattanLength(), 6) << form.pos().x() << "," << form.pos().y();
    EXPECT_TRUE(screen.contains(form.frameGeometry()));
}

TEST(FormHelpers, OkAndCancelMeetAtTheStripsMiddleAndFollowItsSize)
{
    QWidget form;
    auto *strip = new QWidget(&form);
    strip->setObjectName("vsBottBott");
    auto *ok = new QPushButton("OK", strip);
    ok->setObjectName("cmdOk");
    auto *cancel = new QPushButton("&Cancel", strip);
    cancel->setObjectName("cmdCancel");
    strip->resize(200, 50); // 3000 twips

    LayoutOkCancel(form);
    EXPECT_EQ(strip->height(), 32);                  // 480 twips
    // At 15 twips to the pixel, 1100 twips become 73 pixels, and the left edge is the middle minus
    // that width, 100 - 73 = 27. The top is (32 - 24) / 2 = 4.
    EXPECT_EQ(ok->geometry(), QRect(27, 4, 73, 24)); // 400 twips from the left, 1100 x 360 twips
    EXPECT_EQ(cancel->geometry(), QRect(100, 4, 73, 24));

    form.show(); // a hidden window gets its resize events only when shown
    strip->resize(400, 32);
    // The middle is now 200, so OK starts at 200 - 73 = 127 without a second call to
    // LayoutOkCancel.
    EXPECT_EQ(ok->x(), 127);
    EXPECT_EQ(cancel->x(), 200);

    // Deleting the button also takes it out of the strip's children, so the next layout cannot
    // find it and must throw.
    delete cancel;
    try {
        LayoutOkCancel(form);
        FAIL() << "no error";
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.number(), 424);
    }
}

class DiskTest : public ::testing::Test
{
protected:
    // A question without a queued answer, or another scripting mismatch, is collected by the
    // prompter and fails the test here.
    void TearDown() override
    {
        EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
    }
    test::TempDir dir;
    ui::ScriptedPrompter prompter;
    // Declared after the prompter it refers to, so it is destroyed first.
    ui::ScopedPrompter scoped{prompter};
};

TEST_F(DiskTest, AWritableFolderIsReadyWithoutAQuestion)
{
    EXPECT_TRUE(FolderReadyForWriting(dir.path()));
    EXPECT_TRUE(CheckDiskInDrive(dir.path()));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0)
        << "the write test leaves nothing behind";
}

TEST_F(DiskTest, NoAfterTheFirstQuestionGivesUp)
{
    // Neither Media nor Stick has been created, so the first write test fails.
    const QString folder = dir.file("Media/Stick");
    prompter.press(ui::Button::No);
    EXPECT_FALSE(CheckDiskInDrive(folder));
    ASSERT_EQ(prompter.shown().size(), 1);
    const ui::ShownPrompt &box = prompter.shown().first();
    EXPECT_EQ(box.text,
              "There is not a disk in drive " + folder + "\nIf you wish to continue you must put a disk in " + folder
                  + ". and then press 'Y'.\nDo you wish to continue?");
    EXPECT_EQ(box.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(box.icon, ui::Icon::None);
    EXPECT_EQ(box.title, "Zentally");
}

TEST_F(DiskTest, YesTestsAgainUntilTheDiskIsThere)
{
    const QString folder = dir.file("Stick");
    prompter.press(ui::Button::Yes).press(ui::Button::Yes);

    // The user puts the disk in before the second Yes.
    int asked = 0;
    class Inserting : public ui::Prompter
    {
    public:
        Inserting(ui::Prompter &inner, QString folder, int &asked)
            : m_inner(inner), m_folder(folder), m_asked(asked) { }
        ui::Button message(const ui::MessageRequest &r) override
        {
            // The first question leaves the folder missing, so the test after the first Yes fails
            // and asks again. The folder is made during the second question, before its Yes is
            // returned, and the next test succeeds. The count must therefore end at exactly two.
            if (++m_asked == 2)
                QDir().mkpath(m_folder);
            return m_inner.message(r);
        }
        std::optional<QString> input(const ui::InputRequest &r) override { return m_inner.input(r); }
        std::optional<QString> file(const ui::FileRequest &r) override { return m_inner.file(r); }
        std::optional<QString> folder(const ui::FolderRequest &r) override { return m_inner.folder(r); }

    private:
        ui::Prompter &m_inner;
        QString m_folder;
        int &m_asked;
    } inserting(prompter, folder, asked);
    // Replaces the fixture's prompter for this test; the wrapper still draws its answers from that
    // prompter's queue.
    ui::ScopedPrompter scopedInserting(inserting);

    EXPECT_TRUE(CheckDiskInDrive(folder));
    EXPECT_EQ(asked, 2);
}

TEST_F(DiskTest, TooLittleFreeSpaceIsNotReady)
{
    // No disk can offer this much room, so the refusal comes from the space check, the folder
    // itself being writable.
    EXPECT_FALSE(FolderReadyForWriting(dir.path(), std::numeric_limits<qint64>::max()));
}

} // namespace
