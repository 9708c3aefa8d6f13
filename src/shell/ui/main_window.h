#pragma once
// The main window frmMDI: a multiple-document frame with the program's menu
// bar, the background picture with its badge, and the caption that tells
// which club database is open. Every menu item runs its command through
// runCommand, so the access rules apply to it; an item is enabled only when
// its command has a handler and the database, sport and registration body
// allow it.
#include "shell/access_rules.h"

#include <QHash>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;

namespace zt {

class frmMDI : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMDI(QWidget *parent = nullptr);
    ~frmMDI() override;

    // --- menus ---------------------------------------------------------------

    // Enables or disables, all alike, the File, Set-up, Accounts, Checkbook,
    // Reports, Labels, Check for Updates and Help menus (not Team
    // Registration Online).
    void ActivateMainMenu(bool on);
    // Sets the items that depend on an open database, the club's sport
    // (gSport) and its registration body (gRegBody).
    void EnableMenusForSport(bool on);
    // Sets the File items that need a club database; with none open
    // (gDBOpen false) Restore, Unzip File, Install Update and Web Browser
    // stay usable.
    void EnableFileMenu(bool on);

    // The recent-database items mnuLastFile_0..9: shows item `index` (0 is
    // the newest) with the database path as its caption. Items are never
    // hidden again during a run.
    void SetRecentDatabase(int index, const QString &path);
    // The path shown by recent item `index`; empty when it was never filled.
    QString RecentDatabase(int index) const;

    // Sets the caption of the mode switch (File item 17) after a log-in or a
    // mode change: it names the mode the command switches to.
    void SetModeSwitchCaption(bool singleUser);

    // The menu item of `command` (for item arrays, the first item).
    QAction *actionFor(CommandId command) const;
    // Whether an item can be chosen now: it and every menu above it enabled.
    static bool isReachable(const QAction *action);

    // --- caption forms ---------------------------------------------------------

    void ShowDatabaseCaption(const QString &path); // "Zentally - Database:<path>"
    void ShowRejectedCaption();                    // "Zentally - Database: No Database Open"
    void ShowTitleCaption();                       // "Zentally"
    void ShowNoDatabaseCaption();                  // "No Database Open"

    // --- background picture and badge ----------------------------------------

    // Loads "Zentally.bmp" of the program folder into the picture, or
    // leaves it empty when the file is missing.
    void ShowPicture();
    // Sizes and places the badge and writes its release and log-in lines.
    void ShowBadge();
    // Writes the badge's log-in line again from the current state (mode and
    // user of the open database, or none); called whenever a database has
    // been opened, closed or switched to the other mode.
    void RefreshBadge();
    // Set-up > Options > Import Background Picture: asks for a .bmp file and
    // makes it the program's background picture.
    void LoadNewPicture();
    // Shows or hides the background picture (the account browser and the
    // checkbook register hide it while they are open).
    void SetPictureVisible(bool visible);

    // The frame that holds the work windows.
    QMdiArea *mdiArea() const { return m_mdi; }

    // The menu bar shows the menus of the active work window when it has a
    // menu bar of its own (a direct child), in place of the program's menus,
    // as long as that window stays the current one; the program's menus
    // come back when it closes or another window without menus is current.
    // Called whenever the current work window changes.
    void ShowMenusOfCurrentWindow();

    // --- activation and shut-down ----------------------------------------------

    // The work of the first activation, run once before the badge is shown
    // and the menus are turned on (the start-up panel and the log-in plug in
    // here).
    void SetFirstActivationWork(std::function<void(frmMDI &)> work);
    // The activation handler: the first time it runs the start-up work, then
    // shows the badge and turns the menus on; every time it ends by setting
    // the File items by whether a database path is set. Runs on its own when
    // the window becomes active.
    void FormActivate();
    // The next activation does nothing (set by work that shows dialogs over
    // the main window and must not trigger the activation work).
    void SkipNextActivation() { m_skipNextActivation = true; }

    // Steps run in order when the window closes (after the exit question was
    // answered Yes, or without it); an error in one step does not stop the next.
    void AddShutdownStep(std::function<void()> step);
    // Closes the window without the exit question (File > Exit and every
    // close that the program itself starts).
    void UnloadWithoutQuestion();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct MenuItem;
    void buildMenus();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption, CommandId command,
                        const QKeySequence &shortcut = {}, int index = -1);
    QAction *addSeparator(QMenu *menu, const QString &name);
    QMenu *addSubmenu(QMenu *menu, const QString &name, const QString &caption, const QString &actionName = {});
    void setRuleEnabled(QAction *action, bool on);
    void setRuleEnabled(QMenu *menu, bool on);
    void refreshEnabled();
    void onTriggered(QAction *action);
    void placeBadge();
    void buildBackground();

    QMdiArea *m_mdi = nullptr;
    QWidget *m_picSXII = nullptr;
    QLabel *m_imgSXII = nullptr;
    QFrame *m_badge = nullptr;
    QLabel *m_badgeText = nullptr;

    QList<QAction *> m_ownMenus;     // the program's items of the menu bar
    QPointer<QMenuBar> m_childMenus; // the work window's bar shown in their place

    QHash<QAction *, bool> m_ruleEnabled;
    QHash<QAction *, CommandId> m_commandOf;
    QHash<QAction *, int> m_indexOf;
    QList<QAction *> m_recent;
    QAction *m_modeSwitch = nullptr;

    std::function<void(frmMDI &)> m_firstActivationWork;
    std::vector<std::function<void()>> m_shutdownSteps;
    bool m_firstActivation = true;
    bool m_skipNextActivation = false;
    bool m_closeWithoutQuestion = false;
    bool m_shutDown = false;
};

} // namespace zt
