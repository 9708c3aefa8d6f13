// The main window: its menu tree, which items end enabled, the roads to a
// command, the caption forms and the exit question.
#include "core/session_state.h"
#include "main_window_fixture.h"

#include "shell/ui/main_window.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

namespace zt::test {
namespace {

// Drives a real frmMDI through its public calls, its named menu objects and simulated keys, then
// checks captions, enabled state and which commands ran. Each test gets a fresh window built on
// the MainWindowState fixture, which also supplies the scripted prompts and the run counters.
// Session globals and command handlers decide what ends up enabled, so tests set them before
// startUp(), unless a later change is the point of the test. The menus stay off until startUp(),
// so a test that triggers an item calls it first. The last part puts a work window with its own
// menu bar into the MDI area and follows the swap of menus both ways.
class MainWindowTest : public MainWindowState
{
protected:
    QAction *item(const char *name) const
    {
        // The lookup goes by object name, not by caption. A missing name is recorded as a
        // non-fatal failure and null is still returned, so the test runs on past this call.
        auto *a = window->findChild<QAction *>(QLatin1String(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // The type in the lookup matters because a name can belong to both a QMenu and a QAction:
    // mnuOptions is found here as a menu and through item() as an action. Unlike item(), this
    // reports nothing when the name is missing.
    QMenu *menu(const char *name) const { return window->findChild<QMenu *>(QLatin1String(name)); }

    // The window as it stands after the start-up: menus on, the items set by
    // the open database, its sport and registration body.
    void startUp() { window->FormActivate(); }

    void SetUp() override
    {
        // The base fixture is set up before the window is constructed, and TearDown runs in the
        // reverse order, so the window never outlives the state it was built on.
        MainWindowState::SetUp();
        window = std::make_unique<frmMDI>();
    }

    void TearDown() override
    {
        // Destroys the window while the base fixture's state still exists; the base TearDown must
        // stay last.
        window.reset();
        MainWindowState::TearDown();
    }

    std::unique_ptr<frmMDI> window;
};

TEST_F(MainWindowTest, MenuTreeHasTheCaptionsAndShortcutsOfEachItem)
{
    struct Row
    {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
    };
    // An empty {} in the last column is also a check: it becomes an empty QKeySequence, so the
    // item must have no shortcut at all. The captions include the ampersand, which pins the Alt
    // letter as well as the words.
    const Row rows[] = {
        {"mnuFile_0", "&Open / New", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"mnuFile_1", "&Convert DOS Zentally Database", {}},
        {"mnuFile_3", "&Backup", QKeySequence(QStringLiteral("Ctrl+B"))},
        {"mnuFile_4", "&Restore", QKeySequence(QStringLiteral("Ctrl+R"))},
        {"mnuFile_6", "Repair/&Compact Database", {}},
        {"mnuFile_9", "&Import", {}},
        {"mnuFile_10", "&Export", {}},
        {"mnuFile_12", "Install &Update", {}},
        {"mnuFile_17", "Open in &Multi-User Mode", {}},
        {"mnuFile_18", "&Network Administration", {}},
        {"mnuFile_20", "E&xit", QKeySequence(QStringLiteral("Ctrl+Q"))},
        {"mnuImport_2", "&Team Registration Online", {}},
        {"mnuExport_1", "Account &Email Addresses for Outlook", {}},
        {"mnuExport_2", "Athlete E&mail Addresses for Outlook", {}},
        {"mnuRegPref", "Registration &Preferences", {}},
        {"mnuFacilitySetup", "F&acility and Invoice Setup", {}},
        {"mnuChkSubCategories", "&SubCategories", {}},
        {"mnuFavorites_2", "Invoice &Email Messages", {}},
        {"mnuOption_0", "&Import Background Picture", {}},
        {"mnuReport_2", "Athlete Re&gistration", {}},
        {"mnuCheckForUpdates", "Check for &Updates", {}},
        {"mnuHelp_3", "&Tech Support", {}},
    };
    for (const Row &row : rows) {
        QAction *a = item(row.name);
        // item() only records a missing name, so this stops the test before the null pointer is
        // used below.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QLatin1String(row.caption)) << row.name;
        EXPECT_EQ(a->shortcut(), row.shortcut) << row.name;
    }
    for (int i : {2, 8, 11, 14, 19, 21})
        EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("mnuFile_%1").arg(i))->isSeparator()) << i;
    // These numbers must not exist as items. findChild is called directly because item() would
    // count the expected null as a failure.
    for (int i : {7, 15, 16})
        EXPECT_EQ(window->findChild<QAction *>(QStringLiteral("mnuFile_%1").arg(i)), nullptr) << i;

    QStringList bar;
    // The list comparison also fixes the order of the bar from left to right, not just its
    // members.
    for (QAction *a : window->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar,
              QStringList({"&File", "&Set-up", "&Accounts", "&ZudurArorera", "&Team Registration Online", "&Checkbook",
                           "&Reports", "&Labels", "Check for &Updates", "&Help"}));
}

TEST_F(MainWindowTest, RecentItemsStartHiddenAndShowThePathWhenFilled)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(window->findChild<QAction *>(QStringLiteral("mnuLastFile_%1").arg(i))->isVisible()) << i;
    window->SetRecentDatabase(0, QStringLiteral("/clubs/Fish & Chips.zdb"));
    QAction *first = item("mnuLastFile_0");
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), QStringLiteral("/clubs/Fish && Chips.zdb")); // no accelerator from the path
    // The doubled ampersand belongs to the caption only; the stored path comes back with its
    // single one.
    EXPECT_EQ(window->RecentDatabase(0), QStringLiteral("/clubs/Fish & Chips.zdb"));

    // Choosing it hands its index to the handler.
    int chosen = -1;
    commandRegistry().setHandler(CommandId::OpenRecentDatabase, [&](const CommandContext &c) { chosen = c.index; });
    startUp();
    // Slots 1 and 2 are still empty, so a result of 3 shows that the handler receives the slot's
    // own index and not the item's position among the visible ones.
    window->SetRecentDatabase(3, QStringLiteral("/clubs/Other.zdb"));
    item("mnuLastFile_3")->trigger();
    EXPECT_EQ(chosen, 3);
}

TEST_F(MainWindowTest, ModeSwitchCaptionNamesTheOtherMode)
{
    // The argument tells whether the program is in single-user mode now: false means multi-user,
    // so the item offers single-user, and true the reverse.
    window->SetModeSwitchCaption(false);
    EXPECT_EQ(item("mnuFile_17")->text(), QStringLiteral("Open in &Single-User Mode"));
    window->SetModeSwitchCaption(true);
    EXPECT_EQ(item("mnuFile_17")->text(), QStringLiteral("Open in &Multi-User Mode"));
}

TEST_F(MainWindowTest, MenusAreOffFromLoadUntilTheStartUpHasFinished)
{
    // Items without a handler are disabled anyway, so every command gets one first. What is found
    // off below is then off because the start-up has not run.
    registerEveryCommand();
    for (const char *name : {"mnuFiles", "mnuOptions", "mnuReports", "mnuHelps"})
        EXPECT_FALSE(menu(name)->menuAction()->isEnabled()) << name;
    // These have no submenu to look up, so they are checked as plain actions.
    for (const char *name : {"mnuFamily", "mnuCheckBook", "mnuLabels", "mnuCheckForUpdates", "mnuTeamRegOnline"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;

    // While the File menu is off, its shortcut's item is out of reach.
    item("mnuFile_0")->trigger();
    EXPECT_EQ(runs[int(CommandId::OpenNewDatabase)], 0);

    bool startUpRan = false;
    window->SetFirstActivationWork([&](frmMDI &) { startUpRan = true; });
    startUp();
    EXPECT_TRUE(startUpRan);
    for (const char *name : {"mnuFiles", "mnuOptions", "mnuReports", "mnuHelps"})
        EXPECT_TRUE(menu(name)->menuAction()->isEnabled()) << name;
    item("mnuFile_0")->trigger();
    // A total of 1 also shows that the trigger made before the start-up was dropped and not kept
    // for later.
    EXPECT_EQ(runs[int(CommandId::OpenNewDatabase)], 1);
}

struct SportCase
{
    // The sport and body go into gSport and gRegBody. The enabled list must follow the order of
    // the watched list in the test, because the two lists are compared element by element.
    int sport;
    const char *regBody;
    QStringList enabled;
};

class EnableMenusForSportTest : public MainWindowTest, public ::testing::WithParamInterface<SportCase>
{ };

TEST_P(EnableMenusForSportTest, EnablesTheItemsOfTheSportAndRegistrationBody)
{
    const QStringList watched = {"mnuExport_0", "mnuExport_1", "mnuExport_2", "mnuExport_3", "mnuImport_0",
                                 "mnuImport_1", "mnuImport_2", "mnuReport_2", "mnuRegPref",  "mnuTeamRegOnline"};
    registerEveryCommand();
    // Both globals must be set before startUp(), which is where the items are switched according
    // to them.
    gSport = GetParam().sport;
    gRegBody = QLatin1String(GetParam().regBody);
    startUp();
    QStringList enabled;
    for (const QString &name : watched) {
        if (window->findChild<QAction *>(name)->isEnabled())
            enabled << name;
    }
    // Equality covers both directions: a watched item absent from the expected list must be
    // disabled. For sport 0 with AUST, 7 of the 10 names are collected, and mnuExport_3,
    // mnuReport_2 and mnuRegPref must be off.
    EXPECT_EQ(enabled, GetParam().enabled);
}

// The rows for sports 2 and 1 also use USS, which shows that the body alone does not bring the
// registration items back; the sport has to allow them too.
INSTANTIATE_TEST_SUITE_P(Table, EnableMenusForSportTest,
                         ::testing::Values(
                             // Swimming with USS: every registration feature.
                             SportCase{0,
                                       "USS",
                                       {"mnuExport_0", "mnuExport_1", "mnuExport_2", "mnuExport_3", "mnuImport_0",
                                        "mnuImport_1", "mnuImport_2", "mnuReport_2", "mnuRegPref", "mnuTeamRegOnline"}},
                             // Swimming with another body: no registration items, online registration stays.
                             SportCase{0,
                                       "AUST",
                                       {"mnuExport_0", "mnuExport_1", "mnuExport_2", "mnuImport_0", "mnuImport_1",
                                        "mnuImport_2", "mnuTeamRegOnline"}},
                             // Track and field: roster export and entry fees only.
                             SportCase{
                                 2, "USS", {"mnuExport_0", "mnuExport_1", "mnuExport_2", "mnuImport_0", "mnuImport_1"}},
                             // Diving: none of the interchange items but the account import and e-mail lists.
                             SportCase{1, "USS", {"mnuExport_1", "mnuExport_2", "mnuImport_0"}}));

TEST_F(MainWindowTest, WithoutADatabaseOnlyTheFileItemsThatNeedNoneStayUsable)
{
    registerEveryCommand();
    gDBOpen = false;
    gDBPath.clear();
    startUp();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("No Database Open"));
    for (const char *name : {"mnuFile_0", "mnuFile_1", "mnuFile_4", "mnuFile_5", "mnuFile_12", "mnuFile_13",
                             "mnuFile_20", "mnuCheckForUpdates", "mnuHelp_0"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    for (const char *name : {"mnuFile_3", "mnuFile_6", "mnuFile_9", "mnuFile_10", "mnuFile_17", "mnuFile_18",
                             "mnuFamily", "mnuCheckBook", "mnuLabels", "mnuTeamRegOnline", "mnuOptions", "mnuReports"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
}

TEST_F(MainWindowTest, AnItemIsEnabledOnlyOnceItsCommandHasAHandler)
{
    // No handlers are registered beforehand, so the start-up alone leaves the command items off.
    startUp();
    EXPECT_FALSE(item("mnuFamily")->isEnabled());
    EXPECT_FALSE(item("mnuFile_3")->isEnabled());
    EXPECT_TRUE(item("mnuHelp_0")->isEnabled()); // the window's own
    commandRegistry().setHandler(CommandId::Accounts, [](const CommandContext &) {});
    // The item follows the registration at once, without a second startUp().
    EXPECT_TRUE(item("mnuFamily")->isEnabled());
}

TEST_F(MainWindowTest, ReportOnlyUserIsRefusedFromMenuAndShortcutButKeepsTheItemsEnabled)
{
    registerEveryCommand();
    gUserLevel = 3;
    window->show();
    startUp();
    // The key click further down reaches a shortcut only in an active window, so the test stops
    // here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(item("mnuFamily")->isEnabled());

    // One OK is scripted for each of the three refused attempts: a menu bar item, an item of the
    // Import menu and Ctrl+B.
    prompts.press(ui::Button::Ok).press(ui::Button::Ok).press(ui::Button::Ok);
    item("mnuFamily")->trigger();
    item("mnuImport_2")->trigger();
    QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(shownTexts(), QStringList(3, QStringLiteral("Access Denied to Report Only Users")));
    EXPECT_EQ(runs[int(CommandId::Accounts)] + runs[int(CommandId::ImportTeamRegistration)]
                  + runs[int(CommandId::Backup)],
              0);

    // Team Registration Online from the menu bar is open to the same user.
    item("mnuTeamRegOnline")->trigger();
    // This item shares its caption with mnuImport_2 but runs another command,
    // TeamRegistrationOnline instead of ImportTeamRegistration, so one is refused and the other
    // runs.
    EXPECT_EQ(runs[int(CommandId::TeamRegistrationOnline)], 1);
}

TEST_F(MainWindowTest, CaptionForms)
{
    window->ShowDatabaseCaption(QStringLiteral("/clubs/MyTeam.zdb"));
    // The path follows the colon without a space, while the rejected form below has one.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zentally - Database:/clubs/MyTeam.zdb"));
    window->ShowRejectedCaption();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zentally - Database: No Database Open"));
    window->ShowTitleCaption();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zentally"));
    window->ShowNoDatabaseCaption();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("No Database Open"));
}

TEST_F(MainWindowTest, ClosingTheWindowAsksAndNoKeepsItOpen)
{
    int shutDowns = 0;
    window->AddShutdownStep([&] { ++shutDowns; });
    window->show();
    prompts.press(ui::Button::No);
    // close() returns false when the close event is refused, and the shutdown steps must then not
    // have run.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shutDowns, 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("Exit Zentally?"));
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Zentally"));
    EXPECT_EQ(prompts.shown()[0].buttons, ui::Buttons::YesNo);

    prompts.press(ui::Button::Yes);
    EXPECT_TRUE(window->close());
    // Exactly 1 after two attempts: the refused close added nothing and the accepted one ran the
    // step once.
    EXPECT_EQ(shutDowns, 1);
}

TEST_F(MainWindowTest, FileExitClosesWithoutTheQuestionAndShutDownStepsAllRun)
{
    QStringList steps;
    // This step throws after noting its name; the exception must neither escape nor keep the
    // second step from running.
    window->AddShutdownStep([&] {
        steps << "first";
        throw std::runtime_error("printer gone");
    });
    window->AddShutdownStep([&] { steps << "second"; });
    window->show();
    // Exit sits in the File menu, which is off until the start-up has finished.
    startUp();
    item("mnuFile_20")->trigger(); // no box scripted: a question would fail the test
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(steps, QStringList({"first", "second"}));
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

// The Alt letters of the top items of every menu bar shown in `window`.
QStringList shownMnemonics(QWidget &window)
{
    QStringList letters;
    // The search is recursive, so it also finds the bar inside a work window in the MDI area, not
    // only the window's own.
    for (QMenuBar *bar : window.findChildren<QMenuBar *>()) {
        if (!bar->isVisible())
            continue;
        for (QAction *a : bar->actions()) {
            // For "&Reports" this gives Alt+R; a caption without a mnemonic gives an empty
            // sequence and is skipped.
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            if (a->isVisible() && !key.isEmpty())
                letters << key.toString();
        }
    }
    return letters;
}

TEST_F(MainWindowTest, WorkWindowsMenusTakeTheMenuBarsPlaceWhileItIsCurrent)
{
    registerEveryCommand();
    window->show();
    startUp();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Kept to compare with after the work window has gone.
    const QList<QAction *> own = window->menuBar()->actions();

    // A work window with menus of its own, as the account browser has.
    auto *work = new QWidget;
    auto *bar = new QMenuBar(work);
    QAction *speedAdd = bar->addAction(QStringLiteral("&SpeedAdd"));
    QMenu *reports = bar->addMenu(QStringLiteral("&Reports"));
    bar->addMenu(QStringLiteral("&Help"));
    QMdiSubWindow *sub = window->mdiArea()->addSubWindow(work);
    sub->showMaximized();
    window->mdiArea()->setActiveSubWindow(sub);
    // Lets the pending activation and layout events run before the bar is examined.
    QCoreApplication::processEvents();

    // Compares pointers, so the main bar must show the work window's own actions and not copies of
    // them.
    EXPECT_EQ(window->menuBar()->actions(), bar->actions());
    EXPECT_FALSE(bar->isVisible());
    const QStringList letters = shownMnemonics(*window);
    // A set drops duplicates, so equal sizes mean that no letter occurs twice. With both bars
    // showing, &Reports would give Alt+R twice, and Qt treats such a key as ambiguous and triggers
    // neither.
    EXPECT_EQ(letters.size(), QSet<QString>(letters.begin(), letters.end()).size()) << letters.join(',').toStdString();
    // The work window's own menus answer their Alt keys.
    int speedAdds = 0;
    QObject::connect(speedAdd, &QAction::triggered, [&] { ++speedAdds; });
    // Alt+S belongs to SpeedAdd here and to Set-up in the program's own bar, so the count shows
    // which bar answers.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(speedAdds, 1);
    EXPECT_FALSE(reports->isVisible());

    // Closed, it gives the program's menus back: Alt+S opens Set-up.
    sub->close();
    // The work widget, its bar and its actions go with the subwindow, so speedAdd, reports and bar
    // must not be used after this.
    delete sub;
    // The menus may come back only with a later event, so the test polls for up to a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->menuBar()->actions() == own; }, 1000));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu("mnuOptions")->isVisible(); }, 1000));
    // Closes the popup so that it is not left open when the window is torn down.
    menu("mnuOptions")->close();
}

} // namespace
} // namespace zt::test
