// Help window, F1 and the About and technical-support boxes.
#include "core/session_state.h"
#include "main_window_fixture.h"

#include "shell/ui/help_about.h"
#include "shell/ui/main_window.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

namespace zt::test {
namespace {

class HelpTest : public MainWindowState
{
protected:
    void SetUp() override
    {
        MainWindowState::SetUp();
        // The program puts F1 in place as it makes its main window; some of
        // these tests open their windows without one.
        installHelpKey();
    }
    void TearDown() override
    {
        delete currentHelpWindow();
        MainWindowState::TearDown();
    }
};

TEST_F(HelpTest, F1InAnyWindowOpensTheHelpAtItsContents)
{
    frmMDI window;
    window.show();
    window.FormActivate();

    // A help window left on another page goes back to the contents.
    ShowHelpFile(&window)->browser()->setSource(QUrl(QStringLiteral("qrc:/help/file.html")));

    QDialog other;
    auto *edit = new QLineEdit(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(edit, Qt::Key_F1);

    HelpWindow *help = currentHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->parentWidget(), &other); // usable over that window
    EXPECT_EQ(help->browser()->source(), helpContentsUrl());
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("What to Do First")));
    EXPECT_TRUE(edit->text().isEmpty());
}

// F1 opens the contents in a window that has a page of its own too; the
// contents lead to that page.
TEST_F(HelpTest, F1OpensTheContentsWhichLeadToTheWindowsOwnPage)
{
    QDialog editor;
    editor.setObjectName(QStringLiteral("frmFamAddEdit"));
    auto *edit = new QLineEdit(&editor);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(edit, Qt::Key_F1);
    HelpWindow *help = currentHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->browser()->source(), helpContentsUrl());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(help->browser()->toHtml().contains(QStringLiteral("href=\"frmFamAddEdit.html\"")));
    const QUrl page = help->browser()->source().resolved(QUrl(QStringLiteral("frmFamAddEdit.html")));
    EXPECT_EQ(page, QUrl(QStringLiteral("qrc:/help/frmFamAddEdit.html")));
    help->browser()->setSource(page);
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("Add / Edit Account")));
}

// Every link of every help page leads to a page that is shipped.
TEST_F(HelpTest, EveryHelpLinkLeadsToAShippedPage)
{
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)"));
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    ASSERT_GT(pages.size(), 6);
    for (const QString &page : pages) {
        QFile file(QStringLiteral(":/help/") + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (!target.isEmpty()) {
                EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + target))
                    << page.toStdString() << " links to " << target.toStdString();
            }
        }
    }
}

TEST_F(HelpTest, HelpMenuOpensContentsAndReleaseNotesWithEveryMenuDescribed)
{
    frmMDI window;
    window.show();
    window.FormActivate();
    window.findChild<QAction *>(QStringLiteral("mnuHelp_1"))->trigger();
    ASSERT_NE(currentHelpWindow(), nullptr);
    EXPECT_EQ(currentHelpWindow()->browser()->source(), releaseNotesUrl());
    EXPECT_TRUE(currentHelpWindow()->browser()->toPlainText().contains(QStringLiteral("5.1Fe")));

    window.findChild<QAction *>(QStringLiteral("mnuHelp_0"))->trigger();
    QTextBrowser *browser = currentHelpWindow()->browser();
    EXPECT_EQ(browser->source(), helpContentsUrl());
    // Every page of a built menu is reachable from the contents and opens.
    for (const char *page : {"file", "setup", "accounts", "help"}) {
        const QUrl url(QStringLiteral("qrc:/help/%1.html").arg(QLatin1String(page)));
        browser->setSource(url);
        EXPECT_FALSE(browser->toPlainText().trimmed().isEmpty()) << page;
        browser->setSource(helpContentsUrl());
        EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("%1.html").arg(QLatin1String(page)))) << page;
    }
}

TEST_F(HelpTest, AboutBoxShowsVersionAndRevisionDate)
{
    gRevDate = QDateTime(QDate(2001, 3, 15), QTime(9, 30));
    frmHelpAbout box;
    auto text = [&](const char *name) { return box.findChild<QLabel *>(QLatin1String(name))->text(); };
    EXPECT_TRUE(text("lblNotice").endsWith(QStringLiteral("2001")));
    EXPECT_EQ(text("lblVersion"), QStringLiteral("Version 5.1Fe"));
    EXPECT_EQ(text("lblRevision"), zt::test::underLocale("Revision Date : 3/15/2001", "Revision Date : 15 Mar 2001"));
    // A window frame to move it by, with a close button.
    EXPECT_FALSE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowTitleHint);
}

TEST_F(HelpTest, BoxesCloseOnEscAndAltCButNotOnCAlone)
{
    for (int which = 0; which < 2; ++which) {
        std::unique_ptr<QDialog> box;
        if (which == 0)
            box = std::make_unique<frmHelpAbout>();
        else
            box = std::make_unique<frmTechSupport>();
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
        QTest::keyClick(box.get(), Qt::Key_C);
        EXPECT_TRUE(box->isVisible()) << which;
        QTest::keyClick(box.get(), Qt::Key_C, Qt::AltModifier);
        // The Close button's access key clicks it with its short press animation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isVisible(); }, 2000)) << which;
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
        QTest::keyClick(box.get(), Qt::Key_Escape);
        EXPECT_FALSE(box->isVisible()) << which;
    }
}

TEST(BoxPlacement, CentredAcrossAndInTheUpperPartOfTheScreen)
{
    EXPECT_EQ(boxPosition(QSize(1024, 768), QSize(429, 446)), QPoint(297, 64));
}

} // namespace
} // namespace zt::test
