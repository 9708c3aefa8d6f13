/*
 * Builds the program's main window and decides which of its menu items can be used at each moment.
 * Every item is tied to a CommandId, and a click or shortcut goes through onTriggered to
 * runCommand, which receives this window and the item's index. An item is enabled only when its
 * rule in m_ruleEnabled allows it and the command registry has a handler for it. The constructor
 * leaves the main menus off; the first activation runs the start-up work and switches them on, and
 * later activations bring the badge and File menu in line with the global database state. Closing
 * asks unless told otherwise, then runs the shut-down steps once.
 */
#include "shell/ui/main_window.h"

#include "core/program_folder.h"
#include "core/session_state.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "shell/ui/background.h"
#include "shell/ui/help_about.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/program_icon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zt {

namespace {

const QString kTitle = QStringLiteral("Zentally");

// Handlers that the main window carries itself; a subsystem that installs
// its own handler for one of them keeps it.
void registerOwnCommands()
{
    CommandRegistry &registry = commandRegistry();
    // Falls back to the active window when the command comes without a main window. That can be
    // null as well, and the box then has no parent.
    auto ownerOf = [](const CommandContext &c) -> QWidget * {
        return c.window ? static_cast<QWidget *>(c.window) : QApplication::activeWindow();
    };
    if (!registry.hasHandler(CommandId::HelpContents))
        registry.setHandler(CommandId::HelpContents, [ownerOf](const CommandContext &c) { ShowHelpFile(ownerOf(c)); });
    if (!registry.hasHandler(CommandId::HelpReleaseNotes))
        registry.setHandler(CommandId::HelpReleaseNotes,
                            [ownerOf](const CommandContext &c) { ShowReleaseNotes(ownerOf(c)); });
    if (!registry.hasHandler(CommandId::HelpAbout))
        registry.setHandler(CommandId::HelpAbout, [ownerOf](const CommandContext &c) {
            // The box lives on the stack of the handler, so it is destroyed as soon as runModal
            // returns.
            frmHelpAbout box(ownerOf(c));
            ui::runModal(box);
        });
    if (!registry.hasHandler(CommandId::HelpTechSupport))
        registry.setHandler(CommandId::HelpTechSupport, [ownerOf](const CommandContext &c) {
            frmTechSupport box(ownerOf(c));
            ui::runModal(box);
        });
    if (!registry.hasHandler(CommandId::ImportBackgroundPicture))
        registry.setHandler(CommandId::ImportBackgroundPicture, [](const CommandContext &c) {
            if (c.window)
                c.window->LoadNewPicture();
        });
    if (!registry.hasHandler(CommandId::Exit))
        registry.setHandler(CommandId::Exit, [](const CommandContext &c) {
            if (c.window)
                c.window->UnloadWithoutQuestion();
        });
}

// The shared folder "OmbrelSys" under the program folder. The components
// that the program would keep there are part of the program itself on this
// system, so the folder stays empty; it is made as the load handler always
// made it, and a failure is ignored.
void makeSharedComponentFolder()
{
    try {
        QDir(programFolder()).mkpath(QStringLiteral("OmbrelSys"));
    } catch (...) {
    }
}

// Qt reads a single "&" in a menu text as the mark of the access key. A path with "A&B" becomes
// "A&&B" and is then shown as "A&B".
QString escapeAmpersands(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

frmMDI::frmMDI(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMDI"));
    setWindowTitle(kTitle);
    // Every window of the program (and a maximized work window's corner in
    // the menu bar) shows the program's own icon.
    QApplication::setWindowIcon(programIcon());
    resize(1024, 720);

    // The picture and the work area are placed by hand inside this widget, which has no layout;
    // resizeEvent divides the room between them.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("mdiClient"));
    setCentralWidget(central);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // Has to come before buildMenus, which reaches RefreshBadge through SetModeSwitchCaption and
    // so needs m_badgeText.
    buildBackground();

    registerOwnCommands();
    buildMenus();
    // ShowMenusOfCurrentWindow puts this list back when no work window supplies a menu bar, so it
    // is taken after all menus exist and before any exchange.
    m_ownMenus = menuBar()->actions();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &frmMDI::ShowMenusOfCurrentWindow);
    // A handler installed later changes what refreshEnabled finds, so items become usable without
    // a restart of the window.
    connect(&commandRegistry(), &CommandRegistry::handlersChanged, this, &frmMDI::refreshEnabled);
    installHelpKey();

    // The load handler: menus off until the start-up has finished, then the picture.
    // Team Registration Online waits as well: it needs an open club of the
    // right sport, which the start-up's EnableMenusForSport decides.
    ActivateMainMenu(false);
    setRuleEnabled(actionFor(CommandId::TeamRegistrationOnline), false);
    refreshEnabled();
    ShowPicture();
    makeSharedComponentFolder();
}

frmMDI::~frmMDI() = default;

// --- menus -------------------------------------------------------------------

QAction *frmMDI::addCommand(QMenu *menu, const QString &name, const QString &caption, CommandId command,
                            const QKeySequence &shortcut, int index)
{
    // The frame owns the action, whichever menu shows it; a null `menu` puts it straight on the
    // menu bar. An index below 0 is not stored, so onTriggered passes -1 for such an item. The
    // rule starts as true, which leaves the item waiting only for a handler.
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (menu)
        menu->addAction(action);
    else
        menuBar()->addAction(action);
    m_commandOf.insert(action, command);
    if (index >= 0)
        m_indexOf.insert(action, index);
    m_ruleEnabled.insert(action, true);
    connect(action, &QAction::triggered, this, [this, action] { onTriggered(action); });
    return action;
}

QAction *frmMDI::addSeparator(QMenu *menu, const QString &name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

QMenu *frmMDI::addSubmenu(QMenu *menu, const QString &name, const QString &caption, const QString &actionName)
{
    // The menu and its action can carry different names: the import menu is mnuImport, while its
    // entry in the File menu is mnuFile_9. The action gets a rule but no command, so
    // refreshEnabled looks at the rule alone.
    auto *sub = new QMenu(caption, this);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(actionName.isEmpty() ? name : actionName);
    if (menu)
        menu->addMenu(sub);
    else
        menuBar()->addMenu(sub);
    m_ruleEnabled.insert(sub->menuAction(), true);
    return sub;
}

void frmMDI::buildMenus()
{
    using C = CommandId;
    // The numbers belong to the object names and are not positions: 7, 15 and 16 are not used, and
    // 9 and 10 name the entries of two submenus.
    const auto file = [](int i) { return QStringLiteral("mnuFile_%1").arg(i); };

    // File
    QMenu *files = addSubmenu(nullptr, QStringLiteral("mnuFiles"), QStringLiteral("&File"));
    addCommand(files, file(0), QStringLiteral("&Open / New"), C::OpenNewDatabase, QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(files, file(1), QStringLiteral("&Convert DOS Zentally Database"), C::ConvertDosDatabase);
    addSeparator(files, file(2));
    addCommand(files, file(3), QStringLiteral("&Backup"), C::Backup, QKeySequence(Qt::CTRL | Qt::Key_B));
    addCommand(files, file(4), QStringLiteral("&Restore"), C::Restore, QKeySequence(Qt::CTRL | Qt::Key_R));
    addCommand(files, file(5), QStringLiteral("&Unzip File"), C::UnzipFile);
    addCommand(files, file(6), QStringLiteral("Repair/&Compact Database"), C::RepairCompact);
    addSeparator(files, file(8));
    QMenu *imports = addSubmenu(files, QStringLiteral("mnuImport"), QStringLiteral("&Import"), file(9));
    addCommand(imports, QStringLiteral("mnuImport_0"), QStringLiteral("&Accounts/Athletes"), C::ImportAccounts);
    addCommand(imports, QStringLiteral("mnuImport_1"), QStringLiteral("&Entry Fees"), C::ImportEntryFees);
    addCommand(imports, QStringLiteral("mnuImport_2"), QStringLiteral("&Team Registration Online"),
               C::ImportTeamRegistration);
    QMenu *exports = addSubmenu(files, QStringLiteral("mnuExport"), QStringLiteral("&Export"), file(10));
    addCommand(exports, QStringLiteral("mnuExport_0"), QStringLiteral("&Accounts/Athletes"), C::ExportAccounts);
    addCommand(exports, QStringLiteral("mnuExport_1"), QStringLiteral("Account &Email Addresses for Outlook"),
               C::ExportAccountEmail);
    addCommand(exports, QStringLiteral("mnuExport_2"), QStringLiteral("Athlete E&mail Addresses for Outlook"),
               C::ExportAthleteEmail);
    addCommand(exports, QStringLiteral("mnuExport_3"), QStringLiteral("&Registration"), C::ExportRegistration);
    addSeparator(files, file(11));
    addCommand(files, file(12), QStringLiteral("Install &Update"), C::InstallUpdate);
    addCommand(files, file(13), QStringLiteral("&Web Browser"), C::WebBrowser);
    addSeparator(files, file(14));
    // Created without a caption; the call below gives it one and needs m_modeSwitch to be set
    // already.
    m_modeSwitch = addCommand(files, file(17), QString(), C::SwitchUserMode);
    SetModeSwitchCaption(true);
    addCommand(files, file(18), QStringLiteral("&Network Administration"), C::NetworkAdministration);
    addSeparator(files, file(19));
    addCommand(files, file(20), QStringLiteral("E&xit"), C::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q));
    addSeparator(files, file(21));
    // All ten items share one command and are told apart by the index 0 to 9. They stay hidden
    // until SetRecentDatabase gives them a path.
    for (int i = 0; i < 10; ++i) {
        QAction *recent =
            addCommand(files, QStringLiteral("mnuLastFile_%1").arg(i), QString(), C::OpenRecentDatabase, {}, i);
        recent->setVisible(false);
        m_recent.append(recent);
    }

    // Set-up
    QMenu *setup = addSubmenu(nullptr, QStringLiteral("mnuOptions"), QStringLiteral("&Set-up"));
    QMenu *prefs = addSubmenu(setup, QStringLiteral("mnuPref"), QStringLiteral("&Preferences"));
    addCommand(prefs, QStringLiteral("mnuSystem"), QStringLiteral("&System Preferences"), C::SystemPreferences);
    addCommand(prefs, QStringLiteral("mnuReportPref"), QStringLiteral("&Report Preferences"), C::ReportPreferences);
    addCommand(prefs, QStringLiteral("mnuRegPref"), QStringLiteral("Registration &Preferences"),
               C::RegistrationPreferences);
    addCommand(prefs, QStringLiteral("mnuDirPref"), QStringLiteral("&Directory Preferences"), C::DirectoryPreferences);
    addSeparator(setup, QStringLiteral("mnuLine0"));
    addCommand(setup, QStringLiteral("mnuFacilitySetup"), QStringLiteral("F&acility and Invoice Setup"),
               C::FacilitySetup);
    addCommand(setup, QStringLiteral("mnuCodes"), QStringLiteral("&Groups and Subgroups"), C::GroupsAndSubgroups);
    addCommand(setup, QStringLiteral("mnuInvSubCategories"), QStringLiteral("&Invoice Subcategories"),
               C::InvoiceSubcategories);
    QMenu *chk = addSubmenu(setup, QStringLiteral("mnuChkbookCategories"), QStringLiteral("&Checkbook Categories"));
    addCommand(chk, QStringLiteral("mnuChkCategories"), QStringLiteral("&Categories"), C::CheckbookCategories);
    addCommand(chk, QStringLiteral("mnuChkSubCategories"), QStringLiteral("&SubCategories"), C::CheckbookSubcategories);
    addSeparator(setup, QStringLiteral("mnuLine1"));
    QMenu *favor = addSubmenu(setup, QStringLiteral("mnuFavor"), QStringLiteral("&Favorites"));
    addCommand(favor, QStringLiteral("mnuFavorites_0"), QStringLiteral("&Favorite Filters"), C::FavoriteFilters);
    addCommand(favor, QStringLiteral("mnuFavorites_1"), QStringLiteral("&Invoice Messages"), C::InvoiceMessages);
    addCommand(favor, QStringLiteral("mnuFavorites_2"), QStringLiteral("Invoice &Email Messages"),
               C::InvoiceEmailMessages);
    QMenu *languages = addSubmenu(setup, QStringLiteral("mnuLanguages"), QStringLiteral("&Language Preferences"));
    addCommand(languages, QStringLiteral("mnuLanguage_0"), QStringLiteral("&Words"), C::LanguageWords);
    addCommand(languages, QStringLiteral("mnuLanguage_1"), QStringLiteral("&Phrases"), C::LanguagePhrases);
    // This submenu is mnuOtherOptions. The name mnuOptions belongs to the whole Set-up menu, so a
    // rule set on that name also puts everything in here out of reach.
    QMenu *options = addSubmenu(setup, QStringLiteral("mnuOtherOptions"), QStringLiteral("&Options"));
    addCommand(options, QStringLiteral("mnuOption_0"), QStringLiteral("&Import Background Picture"),
               C::ImportBackgroundPicture);

    // The rest of the menu bar
    addCommand(nullptr, QStringLiteral("mnuFamily"), QStringLiteral("&Accounts"), C::Accounts);
    addCommand(nullptr, QStringLiteral("mnuQuickBill"), QStringLiteral("&ZudurArorera"), C::QuickBill);
    // A different command from the import item with the same caption; EnableMenusForSport gives
    // each its own rule.
    addCommand(nullptr, QStringLiteral("mnuTeamRegOnline"), QStringLiteral("&Team Registration Online"),
               C::TeamRegistrationOnline);
    addCommand(nullptr, QStringLiteral("mnuCheckBook"), QStringLiteral("&Checkbook"), C::Checkbook);
    QMenu *reports = addSubmenu(nullptr, QStringLiteral("mnuReports"), QStringLiteral("&Reports"));
    addCommand(reports, QStringLiteral("mnuReport_0"), QStringLiteral("&Administrative"), C::ReportAdministrative);
    addCommand(reports, QStringLiteral("mnuReport_1"), QStringLiteral("Account &Financials"),
               C::ReportAccountFinancials);
    addCommand(reports, QStringLiteral("mnuReport_2"), QStringLiteral("Athlete Re&gistration"),
               C::ReportAthleteRegistration);
    addCommand(nullptr, QStringLiteral("mnuLabels"), QStringLiteral("&Labels"), C::Labels);
    addCommand(nullptr, QStringLiteral("mnuCheckForUpdates"), QStringLiteral("Check for &Updates"), C::CheckForUpdates);
    QMenu *helps = addSubmenu(nullptr, QStringLiteral("mnuHelps"), QStringLiteral("&Help"));
    addCommand(helps, QStringLiteral("mnuHelp_0"), QStringLiteral("&Contents"), C::HelpContents);
    addCommand(helps, QStringLiteral("mnuHelp_1"), QStringLiteral("&Release Notes"), C::HelpReleaseNotes);
    addCommand(helps, QStringLiteral("mnuHelp_2"), QStringLiteral("&About"), C::HelpAbout);
    addCommand(helps, QStringLiteral("mnuHelp_3"), QStringLiteral("&Tech Support"), C::HelpTechSupport);

    refreshEnabled();
}

// Several items can share a command, and the map is not in menu order, so the lowest index wins:
// OpenRecentDatabase gives mnuLastFile_0. The result is null for a command without an item, and
// callers that pass it on to setRuleEnabled must name commands that have one, since refreshEnabled
// dereferences every key.
QAction *frmMDI::actionFor(CommandId command) const
{
    QAction *first = nullptr;
    for (auto it = m_commandOf.cbegin(); it != m_commandOf.cend(); ++it) {
        if (it.value() != command)
            continue;
        if (!first || m_indexOf.value(it.key(), 0) < m_indexOf.value(first, 0))
            first = it.key();
    }
    return first;
}

// Climbs from the item through the menus that hold it, and one disabled menu on the way is enough
// to fail. With File disabled, Ctrl+B finds mnuFile_3 enabled but the action of mnuFiles not, so
// the result is false. The menu bar is not a QMenu and ends the climb.
bool frmMDI::isReachable(const QAction *action)
{
    if (!action || !action->isEnabled())
        return false;
    const QList<QObject *> owners = action->associatedObjects();
    for (QObject *owner : owners) {
        if (auto *menu = qobject_cast<QMenu *>(owner)) {
            if (!isReachable(menu->menuAction()))
                return false;
        }
    }
    return true;
}

// Only records the rule. The item changes when refreshEnabled runs, so a group of rule changes
// must end with that call.
void frmMDI::setRuleEnabled(QAction *action, bool on)
{
    m_ruleEnabled.insert(action, on);
}

void frmMDI::setRuleEnabled(QMenu *menu, bool on)
{
    m_ruleEnabled.insert(menu->menuAction(), on);
}

// The one place that combines rule and handler. A rule of true leaves an item grey as long as its
// command has no handler, and an installed handler cannot override a rule of false.
void frmMDI::refreshEnabled()
{
    const CommandRegistry &registry = commandRegistry();
    for (auto it = m_ruleEnabled.cbegin(); it != m_ruleEnabled.cend(); ++it) {
        bool on = it.value();
        const auto command = m_commandOf.constFind(it.key());
        if (command != m_commandOf.cend())
            on = on && registry.hasHandler(command.value());
        it.key()->setEnabled(on);
    }
}

void frmMDI::onTriggered(QAction *action)
{
    // A shortcut can fire while a menu above its item is disabled; the item
    // is out of reach then, as it is with the mouse.
    if (!isReachable(action))
        return;
    runCommand(m_commandOf.value(action), CommandContext{this, m_indexOf.value(action, -1)});
}

void frmMDI::ActivateMainMenu(bool on)
{
    // Menus are looked up by object name and the result is used unchecked, so a menu renamed in
    // buildMenus must be renamed here, in EnableMenusForSport and in EnableFileMenu too. The type
    // in findChild matters as well, because a menu's action can bear the same name.
    for (const char *name : {"mnuFiles", "mnuOptions", "mnuReports", "mnuHelps"})
        setRuleEnabled(findChild<QMenu *>(QLatin1String(name)), on);
    for (CommandId command : {CommandId::Accounts, CommandId::QuickBill, CommandId::Checkbook, CommandId::Labels,
                              CommandId::CheckForUpdates})
        setRuleEnabled(actionFor(command), on);
    refreshEnabled();
}

void frmMDI::EnableMenusForSport(bool on)
{
    using C = CommandId;
    // File, Help and Check for Updates are left alone, so they stay usable when `on` is false.
    setRuleEnabled(findChild<QMenu *>(QStringLiteral("mnuOptions")), on);
    setRuleEnabled(findChild<QMenu *>(QStringLiteral("mnuReports")), on);
    for (C command : {C::Accounts, C::QuickBill, C::Checkbook, C::Labels})
        setRuleEnabled(actionFor(command), on);

    setRuleEnabled(actionFor(C::TeamRegistrationOnline), gSport == 0 && on);

    // The six items that depend on the sport are first all switched off and then allowed again
    // case by case, so nothing remains from a club opened earlier. With gSport 2 only
    // ExportAccounts and ImportEntryFees return; with gSport 0 ImportTeamRegistration joins them,
    // and the last three also need gRegBody to be "USS". With gSport 1 all six stay off.
    for (C command : {C::ExportAccounts, C::ExportRegistration, C::ImportEntryFees, C::ImportTeamRegistration,
                      C::ReportAthleteRegistration, C::RegistrationPreferences})
        setRuleEnabled(actionFor(command), false);
    if (gSport == 0 || gSport == 2) {
        setRuleEnabled(actionFor(C::ExportAccounts), true);
        setRuleEnabled(actionFor(C::ImportEntryFees), true);
    }
    if (gSport == 0)
        setRuleEnabled(actionFor(C::ImportTeamRegistration), true);
    if (gRegBody == QStringLiteral("USS") && gSport == 0) {
        for (C command : {C::ExportRegistration, C::ReportAthleteRegistration, C::RegistrationPreferences})
            setRuleEnabled(actionFor(command), true);
    }
    refreshEnabled();
}

void frmMDI::EnableFileMenu(bool on)
{
    using C = CommandId;
    // Open / New, Convert and Exit are not in this list, so they do not depend on a database.
    for (C command : {C::Backup, C::Restore, C::UnzipFile, C::RepairCompact, C::InstallUpdate, C::WebBrowser,
                      C::SwitchUserMode, C::NetworkAdministration})
        setRuleEnabled(actionFor(command), on);
    setRuleEnabled(findChild<QMenu *>(QStringLiteral("mnuImport")), on);
    setRuleEnabled(findChild<QMenu *>(QStringLiteral("mnuExport")), on);
    // These four work without an open database and are allowed again whatever `on` says. With no
    // path and nothing open, Backup, Repair/Compact, the mode switch, Network Administration,
    // Import and Export are off while these are on.
    if (!gDBOpen) {
        for (C command : {C::Restore, C::UnzipFile, C::InstallUpdate, C::WebBrowser})
            setRuleEnabled(actionFor(command), true);
    }
    refreshEnabled();
}

void frmMDI::SetRecentDatabase(int index, const QString &path)
{
    if (index < 0 || index >= m_recent.size())
        return;
    QAction *item = m_recent[index];
    // The data keeps the path as given and the text holds the escaped form. RecentDatabase reads
    // the data, so doubled ampersands never get into a path.
    item->setData(path);
    item->setText(escapeAmpersands(path));
    item->setVisible(true);
}

QString frmMDI::RecentDatabase(int index) const
{
    if (index < 0 || index >= m_recent.size())
        return {};
    return m_recent[index]->data().toString();
}

void frmMDI::SetModeSwitchCaption(bool singleUser)
{
    // The caption names the mode the item would switch to, not the present one: in single-user
    // mode it offers multi-user.
    m_modeSwitch->setText(singleUser ? QStringLiteral("Open in &Multi-User Mode")
                                     : QStringLiteral("Open in &Single-User Mode"));
    // The badge is drawn from gSingleUser and not from the argument, so the global must already be
    // right for caption and badge to agree.
    RefreshBadge();
}

void frmMDI::ShowMenusOfCurrentWindow()
{
    // The current window rather than the active one: while a dialog is up
    // over the frame no work window is active, yet its menus stay.
    QMdiSubWindow *current = m_mdi->currentSubWindow();
    QWidget *work = current ? current->widget() : nullptr;
    // Only a menu bar directly inside the work widget counts, not one buried deeper in some
    // control.
    QMenuBar *wanted = work ? work->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // With a menu bar wanted, being the one already shown is enough. With none wanted, the bar
    // must also really hold m_ownMenus; otherwise it goes on to put them back.
    if (wanted == m_childMenus && (wanted || menuBar()->actions() == m_ownMenus))
        return;
    QMenuBar *bar = menuBar();
    // actions() returns a copy of the list, so removing while looping is sound. removeAction takes
    // an item off the bar without deleting it.
    for (QAction *item : bar->actions())
        bar->removeAction(item);
    // The window that is left gets its own menu bar back, since it was hidden when its items were
    // lent to the frame.
    if (m_childMenus)
        m_childMenus->show();
    m_childMenus = wanted;
    if (wanted) {
        // One bar at a time: the window's own bar hides, so no two menus
        // answer the same Alt key.
        wanted->hide();
        bar->addActions(wanted->actions());
        // The queued call runs after the destruction is over, so the search above no longer meets
        // a half-destroyed menu bar. The unique flag keeps repeated visits to the same window from
        // adding more connections.
        connect(wanted, &QObject::destroyed, this, &frmMDI::ShowMenusOfCurrentWindow,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    } else {
        bar->addActions(m_ownMenus);
    }
}

// --- captions ------------------------------------------------------------------

void frmMDI::ShowDatabaseCaption(const QString &path)
{
    setWindowTitle(kTitle + QStringLiteral(" - Database:") + path);
}

void frmMDI::ShowRejectedCaption()
{
    setWindowTitle(kTitle + QStringLiteral(" - Database: No Database Open"));
}

void frmMDI::ShowTitleCaption()
{
    setWindowTitle(kTitle);
}

void frmMDI::ShowNoDatabaseCaption()
{
    // Unlike the other captions this one drops the program's name altogether.
    setWindowTitle(QStringLiteral("No Database Open"));
}

// --- background picture and badge ------------------------------------------------

void frmMDI::buildBackground()
{
    // Picture and badge share this parent, so hiding it hides both. The badge is created after the
    // picture label and therefore lies on top of it.
    m_picSXII = new QWidget(centralWidget());
    m_picSXII->setObjectName(QStringLiteral("PicSXII"));
    m_imgSXII = new QLabel(m_picSXII);
    m_imgSXII->setObjectName(QStringLiteral("ImgSXII"));
    // The picture is stretched to the label's size in both directions, without keeping its
    // proportions.
    m_imgSXII->setScaledContents(true);

    m_badge = new QFrame(m_picSXII);
    m_badge->setObjectName(QStringLiteral("SSBadgeMain"));
    m_badge->setFrameShape(QFrame::Panel);
    m_badge->setFrameShadow(QFrame::Raised);
    m_badge->setAutoFillBackground(true);
    auto *badgeMain = new QWidget(m_badge);
    badgeMain->setObjectName(QStringLiteral("vsBadgeMain"));
    auto *stack = new QVBoxLayout(badgeMain);
    stack->setContentsMargins(4, 4, 4, 4);
    stack->setSpacing(2);
    // The labels are created without a parent; they become children of badgeMain when their layout
    // is added to `stack`.
    auto *maker = new QLabel(QStringLiteral("Ombrel"));
    maker->setObjectName(QStringLiteral("lblBadgeMaker"));
    QFont makerFont = maker->font();
    makerFont.setBold(true);
    makerFont.setPointSize(makerFont.pointSize() + 6);
    maker->setFont(makerFont);
    auto *product = new QLabel(kTitle);
    product->setObjectName(QStringLiteral("lblBadgeProduct"));
    auto *top = new QHBoxLayout;
    top->addWidget(maker);
    top->addWidget(product);
    top->addStretch();
    stack->addLayout(top);
    auto *logo = new QFrame;
    logo->setObjectName(QStringLiteral("vsBadgeLogo"));
    logo->setFixedHeight(6);
    logo->setStyleSheet(QStringLiteral("background-color: #1f5f8b;"));
    stack->addWidget(logo);
    m_badgeText = new QLabel;
    m_badgeText->setObjectName(QStringLiteral("vsBadgeText"));
    m_badgeText->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_badgeText, 1);
    m_badge->resize(TwipsToPixels(kBadgeWidth), TwipsToPixels(kBadgeHeight));
    // m_badge has no layout, so its content must be sized by hand. ShowBadge repeats the same
    // sizes, and the two places must be changed together.
    badgeMain->setGeometry(0, 0, TwipsToPixels(kBadgeWidth - 120), TwipsToPixels(kBadgeHeight));
}

void frmMDI::ShowPicture()
{
    // Read through QImage: QPixmap::load would serve a cached copy of the
    // picture that an import has just replaced.
    m_imgSXII->setPixmap(QPixmap::fromImage(readBackgroundPicture(backgroundPicturePath())));
}

void frmMDI::placeBadge()
{
    // The position is worked out from the picture label's size, so the label must have its new
    // geometry before this runs, as resizeEvent sees to.
    const QRect twips = badgeGeometry(PixelsToTwips(m_imgSXII->width()), PixelsToTwips(m_imgSXII->height()));
    // The whole pixel that the badge's corner falls in.
    m_badge->move(twips.left() / kTwipsPerPixel, twips.top() / kTwipsPerPixel);
    m_badge->resize(m_badge->width(), TwipsToPixels(kBadgeHeight));
}

void frmMDI::ShowBadge()
{
    m_badge->resize(TwipsToPixels(kBadgeWidth), TwipsToPixels(kBadgeHeight));
    if (auto *badgeMain = m_badge->findChild<QWidget *>(QStringLiteral("vsBadgeMain")))
        badgeMain->resize(TwipsToPixels(kBadgeWidth - 120), TwipsToPixels(kBadgeHeight));
    placeBadge();
    RefreshBadge();
}

// Nothing watches the three globals, so code that changes the database, the mode or the user has
// to call this for the badge to follow.
void frmMDI::RefreshBadge()
{
    m_badgeText->setText(badgeText(gDBOpen, gSingleUser, gUserName));
    m_badge->update();
}

void frmMDI::LoadNewPicture()
{
    ui::FileRequest request;
    request.mode = ui::FileMode::Open;
    request.title = QStringLiteral("Import Backgound Picture");
    request.filter = QStringLiteral("Picture Files (*.bmp)");
    request.start = backgroundPicturePath();
    const std::optional<QString> chosen = ui::prompter().file(request);
    // No value means that the user cancelled, and the present picture stays.
    if (!chosen)
        return;
    const PictureImportResult imported = importBackgroundPicture(*chosen, programFolder());
    // Without a default branch the compiler can warn when a new result is added. Only a completed
    // import redraws the picture; the other results show a message and leave the display as it is.
    switch (imported.result) {
    case PictureImport::NotBmp: ui::msgBox(QStringLiteral("Background picture must be a .bmp file.")); return;
    case PictureImport::Missing: ui::msgBox(QStringLiteral("Cannot open ") + *chosen); return;
    case PictureImport::Refused: ui::msgBox(imported.refusal, ui::Buttons::Ok, ui::Icon::Exclamation); return;
    case PictureImport::Imported: ShowPicture(); return;
    }
}

void frmMDI::SetPictureVisible(bool visible)
{
    m_picSXII->setVisible(visible);
    // Hiding a child does not resize the frame, so Qt sends no resize event. The handler is called
    // with the unchanged size to divide the room between picture and work area again.
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

void frmMDI::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    QWidget *client = centralWidget();
    if (!client)
        return;
    // The picture fills the area under the menu bar. (The room that the
    // frame's title and menu bars take is already outside the client area,
    // so taking it off again would leave an empty strip at the bottom.)
    const int boxHeight = client->height();
    // isVisibleTo tells whether the picture would show once the frame does, so the layout is also
    // right before the window first appears.
    const int pictureHeight = m_picSXII->isVisibleTo(this) ? boxHeight : 0;
    m_picSXII->setGeometry(0, 0, client->width(), boxHeight);
    m_imgSXII->setGeometry(0, 0, client->width(), boxHeight);
    // The picture and the work area take turns. In a client area of 800 by 600 a visible picture
    // leaves the work area at y 600 with height 0; with the picture hidden it starts at 0 and is
    // 600 high.
    m_mdi->setGeometry(0, pictureHeight, client->width(), client->height() - pictureHeight);
    placeBadge();
}

// --- activation and shut-down ------------------------------------------------------

void frmMDI::SetFirstActivationWork(std::function<void(frmMDI &)> work)
{
    // Has to be set before the window is first activated, because FormActivate looks for it only
    // then.
    m_firstActivationWork = std::move(work);
}

void frmMDI::FormActivate()
{
    // Swallows one activation completely. If that would have been the first, the start-up work
    // waits for the next one.
    if (m_skipNextActivation) {
        m_skipNextActivation = false;
        return;
    }
    if (m_firstActivation) {
        // Cleared before the work starts: the work may open dialogs, and the activation that
        // follows when one closes would otherwise start it a second time.
        m_firstActivation = false;
        if (m_firstActivationWork)
            m_firstActivationWork(*this);
        ShowBadge();
        // The order matters. Without a database this switches the main menus on, and
        // EnableMenusForSport(false) then takes back Set-up, Reports, Accounts, QuickBill,
        // Checkbook and Labels, leaving File, Help and Check for Updates. The other way round they
        // would all stay on.
        ActivateMainMenu(true);
        if (!gDBOpen)
            ShowNoDatabaseCaption();
        EnableMenusForSport(gDBOpen);
    }
    // Back in the main window after any open, close or mode switch: the
    // badge tells the database state as it now stands.
    RefreshBadge();
    // Goes by the path and not by gDBOpen, so a log-in that ends in "Do Not Open Database", which
    // clears gDBPath, also switches these items off.
    EnableFileMenu(!gDBPath.isEmpty());
}

void frmMDI::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only the gain
    // counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Steps run in the order in which they were added, once the close is certain. An exception in one
// does not keep the next from running.
void frmMDI::AddShutdownStep(std::function<void()> step)
{
    m_shutdownSteps.push_back(std::move(step));
}

void frmMDI::UnloadWithoutQuestion()
{
    // Set before close(), which delivers the close event at once. closeEvent resets it when it
    // goes on to shut down.
    m_closeWithoutQuestion = true;
    close();
}

void frmMDI::closeEvent(QCloseEvent *event)
{
    // A further close after the shut-down is accepted without a question and without running the
    // steps again.
    if (m_shutDown) {
        event->accept();
        return;
    }
    if (!m_closeWithoutQuestion) {
        // Only the user's own close of the window asks.
        if (ui::msgBox(QStringLiteral("Exit ") + kTitle + QStringLiteral("?"), ui::Buttons::YesNo, ui::Icon::Question,
                       kTitle)
            != ui::Button::Yes) {
            // Ignoring the event keeps the window open, and since no flag has changed, the next
            // attempt asks again.
            event->ignore();
            return;
        }
    }
    m_closeWithoutQuestion = false;
    // Set before the steps run, so that a step which closes this window again ends in the early
    // return above and does not start the whole list anew.
    m_shutDown = true;
    for (const auto &step : m_shutdownSteps) {
        try {
            step();
        } catch (...) {
            // Shut-down goes on whatever fails.
        }
    }
    event->accept();
}

} // namespace zt
