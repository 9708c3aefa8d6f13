#include "shell/ui/startup.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/date_text.h"
#include "core/printer_state.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "languages/translation_db.h"
#include "platform/db/beside_files.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/system_db.h"
#include "schema/upgrade.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/filters.h"
#include "shell/ui/login_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/open_database.h"
#include "shell/ui/printer_choice.h"
#include "shell/ui/report_language.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zt {

namespace {

// Start-up, open and shut-down ignore the errors of their steps one by one.
template <class F> void ignoringErrors(F &&step)
{
    try {
        step();
    } catch (...) {
    }
}

template <class F> bool succeeded(F &&check)
{
    try {
        return check();
    } catch (...) {
        return false;
    }
}

void say(const std::function<void(const QString &)> &status, const QString &text)
{
    if (status)
        status(text);
}

} // namespace

// --- wiring ---------------------------------------------------------------------

StartupDeps defaultStartupDeps()
{
    StartupDeps d;
    d.checkSystemTables = [] { return CheckSystemTables(programFolder(), gSysDB); };
    d.checkReportTables = [] { return reports::CheckReportTables(programFolder()); };
    d.checkWebPagesDatabase = [] { return true; }; // the browser's own database is checked when the browser exists
    d.checkLanguageTables = [] { return lang::CheckLanguageTables(programFolder()); };
    d.copyLanguageToReportDatabase = [] {
        return reports::gRptDB && lang::CopyLanguageToReportDatabase(*reports::gRptDB);
    };
    d.openLanguageRows = [] {
        lang::LoadLanguageRows();
        InstallReportWordReader();
    };
    d.loadRecentDatabases = [] { LoadRecentDatabases(); };

    d.loadPasswordFile = [](const QString &dbPath) { return LoadPasswordFile(dbPath); };
    d.markLoggedOn = [](const QString &pxx, int slot, const QString &computer, int stale) {
        return MarkLoggedOn(pxx, slot, computer, stale);
    };
    d.logIn = [](const QString &dbPath, const PasswordArray &entries) {
        frmLogIn dialog(mainWindow());
        dialog.CurrentDatabase = dbPath;
        dialog.PassWordArray = entries;
        ui::runModal(dialog);
        return LogInOutcome{dialog.OPenDataBaseMethod, dialog.UserName, dialog.UserRow, dialog.BadUser};
    };
    d.setPermissionLevel = [](int slot) { SetPermissionLevel(slot); };
    d.logOffUser = [] { LogOffUser(); };

    d.openLocalDB = [] { return OpenLocalDB(); };
    d.upgradeDatabases = [] {
        // A club open for reading only cannot take new fields; it is
        // upgraded at an open that may write it.
        if (gDataDB && gSysDB && !gDataDB->isReadOnly())
            UpgradeDatabases(*gDataDB, *gSysDB);
    };
    d.loadDatabaseSettings = [] { LoadDatabaseSettings(); };
    d.rebuildReportDatabase = [] { reports::RebuildReportDatabase(programFolder()); };

    d.loadCodeLists = [] {
        if (gDataDB)
            LoadCodeLists(*gDataDB);
    };
    d.getOptions = [] {
        if (gDataDB)
            GetOptions(*gDataDB);
    };
    d.applyReportLanguage = [] { ApplyReportLanguage(); };
    d.getLocalOptions = [] {
        if (gSysDB)
            GetLocalOptions(*gSysDB);
    };

    d.getFavorites = [] {
        if (gDataDB)
            GetFavorites(*gDataDB);
    };
    d.clearFavorites = [] { ClearFavorites(); };

    d.defaultPrinterName = [] {
        const std::optional<PrinterIdentity> printer = CurrentPrinter();
        return printer ? printer->device : QString();
    };
    d.readPrinterChoices = [] { gGetZTPrinterInfo(); };
    d.closeWorkWindows = [] { CloseWorkWindows(); };
    return d;
}

StartupDeps &startupDeps()
{
    static StartupDeps deps = defaultStartupDeps();
    return deps;
}

// --- one running copy -----------------------------------------------------------

SingleInstance::SingleInstance(const QString &programFolder)
    : m_lock(std::make_unique<QLockFile>(QDir(programFolder).filePath(QStringLiteral("Zentally.lock"))))
{
    // A lock left by a copy that crashed is taken over (QLockFile checks its process).
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(0);
}

// --- the shared databases -------------------------------------------------------

void CheckAllTables(const std::function<void(const QString &)> &status)
{
    StartupDeps &d = startupDeps();
    // The status line repaints itself; events are not pumped while the
    // databases are checked and opened, so a queued click cannot run a
    // command against a connection that is being replaced.
    say(status, QStringLiteral("Checking System Tables"));

    const auto check = [](const std::function<bool()> &run, const char *failure) {
        if (run && !succeeded(run))
            ui::msgBox(QString::fromUtf8(failure));
    };
    check(d.checkSystemTables, "Error Checking System Tables");
    say(status, QStringLiteral("Checking Report tables..."));
    check(d.checkReportTables, "Error checking Report Tables");
    check(d.checkWebPagesDatabase, "Error building Web Database.");
    say(status, QStringLiteral("Checking Language tables..."));
    check(d.checkLanguageTables, "Error opening Language Tables");
    check(d.copyLanguageToReportDatabase, "Language table for reports not updated !");
    if (d.openLanguageRows)
        ignoringErrors(d.openLanguageRows);
    if (d.loadRecentDatabases)
        ignoringErrors(d.loadRecentDatabases);
}

// --- settings of the open club database -----------------------------------------

void LoadDatabaseSettings()
{
    StartupDeps &d = startupDeps();
    if (d.loadCodeLists)
        d.loadCodeLists();
    gDateOrder = GetDateOrder();
    gBaseDate = QDate(1900, 1, 1);
    gAsOfDate = QDate::currentDate();
    if (d.getOptions)
        d.getOptions();
    // Reports print their captions in the club's language from here on.
    if (d.applyReportLanguage)
        d.applyReportLanguage();
    if (d.getLocalOptions)
        d.getLocalOptions();
    if (!gFavorite.isEmpty()) {
        if (d.getFavorites)
            d.getFavorites();
    } else if (d.clearFavorites) {
        d.clearFavorites();
    }
    gReconcileBalance = Money();
    gReconcileDate = gBaseDate;
    UpdateAges();
}

namespace {

// zt_changed_age(birth_date, ath_Age): the athlete's age in whole years on
// the day the function was made with, when the stored age differs from it
// (or is Null); Null when the stored age is right. A birth date is read as
// the column's stored text; any other value is no date (age 0).
struct AgeFunctionState
{
    bool todayValid = false;
    int todayYear = 0, todayMonth = 0, todayDay = 0;
    // The statement asks twice for each row it writes (in its WHERE and its
    // SET): the age of the last birth date read is kept for the second time.
    QByteArray lastBirth;
    bool lastWasText = false;
    int lastAge = -1;

    // The age on the day from the birth date's numbers: one pass over every
    // athlete works out as many ages as there are athletes, and a QDate
    // would work its year, month and day out from a day number for each of
    // them. 0 for no date, as AgeOnDate gives.
    int ageOf(const db::StoredDateParts &birth) const
    {
        if (!birth.valid || !todayValid)
            return 0;
        return AgeOnDate(birth.year, birth.month, birth.day, todayYear, todayMonth, todayDay);
    }
};

void changedAgeFunction(sqlite3_context *context, int, sqlite3_value **args)
{
    auto &state = *static_cast<AgeFunctionState *>(sqlite3_user_data(context));
    const bool isText = sqlite3_value_type(args[0]) == SQLITE_TEXT;
    const QByteArrayView text = isText
        ? QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(args[0])), sqlite3_value_bytes(args[0]))
        : QByteArrayView();
    if (state.lastAge < 0 || isText != state.lastWasText || text != QByteArrayView(state.lastBirth)) {
        state.lastAge = state.ageOf(isText ? db::storedDatePartsFromText(text) : db::StoredDateParts{});
        state.lastWasText = isText;
        state.lastBirth.resize(text.size()); // keeps its room from row to row
        std::copy(text.begin(), text.end(), state.lastBirth.begin());
    }
    const int age = state.lastAge;
    if (sqlite3_value_type(args[1]) != SQLITE_NULL && sqlite3_value_int64(args[1]) == age)
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, age);
}

} // namespace

namespace {

// The page cache of the walk over the athletes (KiB), and the most ages it
// finds different that are written athlete by athlete (a day's birthdays
// are a few hundred in the largest club).
constexpr int kAgeWalkCacheKiB = 2048;
constexpr std::size_t kAgesWrittenByNumber = 4096;

} // namespace

bool UpdateAges(const QDate &today)
{
    if (!gDataDB || gDataDB->isReadOnly())
        return true;
    db::Database &club = *gDataDB;
    // One pass over the athletes: each row is read once where it lies and
    // only an age that differs is written, so on most days nothing is.
    sqlite3 *handle = club.handle();
    constexpr const char *kFunction = "zt_changed_age";
    AgeFunctionState state;
    state.todayValid = today.isValid();
    today.getDate(&state.todayYear, &state.todayMonth, &state.todayDay);
    if (sqlite3_create_function_v2(handle, kFunction, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, &state,
                                   changedAgeFunction, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        throw DbError(dberr::General, QString::fromUtf8(sqlite3_errmsg(handle)));
    const auto dropFunction = qScopeGuard([&] {
        sqlite3_create_function_v2(handle, kFunction, 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    // The walk finds the ages that differ and only reads: it runs with a
    // small page cache, so that the athletes' pages, read one after another,
    // take the same few pages of memory in turn instead of filling the
    // connection's cache (fresh memory for every page of a large club).
    std::vector<std::pair<qint64, int>> changed;
    // The walk stops once it has found `most` ages that differ.
    const auto walkAges = [&](std::size_t most) {
        changed.clear();
        const QString cacheSize = club.scalar(QStringLiteral("PRAGMA cache_size")).toString();
        club.setPageCache(kAgeWalkCacheKiB);
        const auto restoreCache = qScopeGuard([&] {
            try {
                club.execute(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize));
            } catch (const std::exception &) {
                // The connection keeps the small cache; it reads as before.
            }
        });
        db::Statement walk(club,
                           QStringLiteral("SELECT ath_no, zt_changed_age(birth_date, ath_Age) FROM AthleteZT "
                                          "WHERE birth_date IS NOT NULL AND "
                                          "zt_changed_age(birth_date, ath_Age) IS NOT NULL"));
        while (changed.size() < most && walk.next())
            changed.emplace_back(walk.int64(0), int(walk.int64(1)));
    };
    // On most days every age is right: a walk outside any write, to the
    // first age that differs, finds none, and the open takes no write lock.
    walkAges(1);
    if (changed.empty())
        return true;
    // Under the write lock the walk is made again and sees every age as it
    // is then. Once more ages differ than are written one by one, it stops:
    // the pass below reads the rest.
    db::Transaction tx(club);
    walkAges(kAgesWrittenByNumber + 1);
    if (changed.size() > kAgesWrittenByNumber) {
        // Most ages differ (the first start after a club came in): one pass
        // rewrites each page once instead of looking every athlete up again.
        club.execute(
            QStringLiteral("UPDATE AthleteZT SET ath_Age = zt_changed_age(birth_date, ath_Age) "
                           "WHERE birth_date IS NOT NULL AND zt_changed_age(birth_date, ath_Age) IS NOT NULL"));
    } else if (!changed.empty()) {
        db::Statement write(club, QStringLiteral("UPDATE AthleteZT SET ath_Age = ? WHERE ath_no = ?"));
        for (const auto &[athlete, age] : changed) {
            write.bind(1, age).bind(2, athlete);
            write.execute();
        }
    }
    tx.commit();
    return true;
}

// --- the start-up panel's work ----------------------------------------------------

SetupOutcome RunSetup(bool fromOpen, const std::function<void(const QString &)> &status, const QString &dataFolder)
{
    StartupDeps &d = startupDeps();

    if (!fromOpen) {
        ignoringErrors([] { gRevDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified(); });
        CheckAllTables(status);
    }

    // First use: no folder of club databases yet.
    const QString folder = dataFolder.isEmpty() ? DefaultDatabaseFolder() : dataFolder;
    if (!QFileInfo(folder).isDir()) {
        gDBFolder = folder;
        QDir().mkpath(folder);
        CheckAllTables(status);
        if (frmMDI *w = mainWindow())
            w->EnableFileMenu(false);
        gSingleUser = true;
        return SetupOutcome::FirstUse;
    }

    if (gDBPath.isEmpty()) {
        gSingleUser = true;
        return SetupOutcome::NoRecentDatabase;
    }

    // The file is looked at before the log-in. One that is no club is
    // refused before anything (its user file, a lock file, its mode) is
    // changed; only a club's read-only attribute is cleared. Of a club that
    // this user may not write, the user hears now, and it opens for reading
    // only.
    if (QFileInfo::exists(gDBPath)) {
        const ClubFileLook look = LookAtClubFile(gDBPath);
        if (look == ClubFileLook::NotClub) {
            RefuseNotClubDatabase();
            gSingleUser = true;
            return SetupOutcome::OpenAttempted;
        }
        if (look == ClubFileLook::Club)
            ClearReadOnlyAttribute(gDBPath);
        const db::WriteAccess access = db::writeAccess(gDBPath);
        if (access != db::WriteAccess::Writable)
            ui::msgBox(db::readOnlyDescription(gDBPath, access), ui::Buttons::Ok, ui::Icon::Exclamation);
    }

    std::optional<LoadedPasswordFile> passwords;
    if (d.loadPasswordFile) {
        try {
            passwords = d.loadPasswordFile(gDBPath);
        } catch (const DbError &e) {
            // A user file that cannot be read (a folder, a pipe or a huge
            // file at its name) is left as it is, and nobody logs on.
            passwords.reset();
            ui::msgBox(QStringLiteral("User File not accessable !\n") + e.description(), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        } catch (...) {
            passwords.reset();
        }
    }

    LogInOutcome login;
    if (passwords && d.logIn)
        login = d.logIn(gDBPath, passwords->lines);

    if (login.method != 0 && login.method != 1) {
        // Nothing opens: the database that was open is closed as well, so
        // that the state and the connection agree. The slot of a failed or
        // abandoned log-in is not taken over.
        CloseCurrentDB();
        gDBOpen = false;
        gSingleUser = true;
        gDBPath.clear();
        return SetupOutcome::LogInCancelled;
    }

    gSingleUser = login.method == 0;
    gUserName = login.userName;
    gUserRow = login.userRow;
    if (d.setPermissionLevel)
        d.setPermissionLevel(gUserRow);

    say(status, QStringLiteral("Opening Database..."));
    const bool opened = d.openLocalDB && succeeded(d.openLocalDB);
    if (!opened) {
        gDBPath.clear();
    } else {
        if (d.upgradeDatabases)
            ignoringErrors(d.upgradeDatabases);
        say(status, QStringLiteral("Applying Favorite Settings..."));
        if (d.loadDatabaseSettings)
            ignoringErrors(d.loadDatabaseSettings);
    }

    // The logged-on mark is written only for a database that did open: a
    // mark left for a failed open would never be cleared and would block
    // single-user mode for everyone.
    // A club open for reading only gets no mark: its user file is not
    // written either.
    if (opened && d.markLoggedOn && !(gDataDB && gDataDB->isReadOnly()))
        ignoringErrors([&] { d.markLoggedOn(passwords->path, gUserRow, gComputerName, login.badUser); });
    return SetupOutcome::OpenAttempted;
}

// --- the start-up panel -----------------------------------------------------------

frmSetup::frmSetup(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("frmSetup"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(QStringLiteral("Setting Up Database for Zentally"), this);
    m_status->setObjectName(QStringLiteral("SSPanel1"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_status);

    m_welcome = new QFrame(this);
    m_welcome->setObjectName(QStringLiteral("SSFSXII"));
    m_welcome->setFrameShape(QFrame::StyledPanel);
    auto *welcomeLayout = new QVBoxLayout(m_welcome);
    const QStringList lines = {
        QStringLiteral("Your club database can now be set up."),
        QStringLiteral("Please follow the steps in the OnLine Help or User Guide under:"),
        QStringLiteral("\"What to Do First\""),
        QStringLiteral("You have two ways to enter information into your Database:"),
        QStringLiteral("1. Click on 'File' then 'Open/New' Database and enter a Database name.  Then follow the "
                       "instructions in Help or your User Guide to enter your Setup Information and Account "
                       "Information."),
        QStringLiteral("2. Click on 'File' then 'Convert DOS Zentally Database' to transfer your DOS ZT data to "
                       "the new Zentally Database format."),
    };
    for (const QString &line : lines) {
        auto *label = new QLabel(line, m_welcome);
        label->setWordWrap(true);
        welcomeLayout->addWidget(label);
    }
    layout->addWidget(m_welcome);
    for (const char *line : {"Enjoy your new Ombrel Product!", "The Ombrel Team"}) {
        auto *label = new QLabel(QString::fromUtf8(line), this);
        label->setObjectName(QStringLiteral("lblClosing"));
        label->setVisible(false);
        layout->addWidget(label);
    }
    m_done = new QPushButton(QStringLiteral("OK"), this);
    m_done->setObjectName(QStringLiteral("cmdDone_0"));
    layout->addWidget(m_done, 0, Qt::AlignHCenter);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    m_welcome->setVisible(false);
    m_done->setVisible(false);
    resize(467, 34); // 7005 by 510 twips
    ui::setEnterButton(*this);
}

void frmSetup::setStatus(const QString &text)
{
    m_status->setText(text);
    if (m_working && !isVisible()) {
        // Back after a box: painted before the work goes on; clicks and keys stay queued.
        show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_status->repaint();
}

bool frmSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != this && isVisible()) {
        auto *shown = qobject_cast<QWidget *>(watched);
        if (shown && shown->isWindow() && shown->windowType() != Qt::ToolTip && shown->windowType() != Qt::Popup)
            hide();
    }
    return QDialog::eventFilter(watched, event);
}

void frmSetup::showWelcome()
{
    m_welcome->setVisible(true);
    m_done->setVisible(true);
    for (QLabel *closing : findChildren<QLabel *>(QStringLiteral("lblClosing")))
        closing->setVisible(true);
    setStatus(QStringLiteral("Welcome to Ombrel's Zentally") + QStringLiteral(" for Windows"));
    resize(467, 337); // 5055 twips high
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - rect().center());
}

SetupOutcome frmSetup::exec_setup()
{
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    show();
    // Paint the window before the work starts; clicks and keys stay queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_working = true;
    qApp->installEventFilter(this);
    m_outcome = RunSetup(FromOpen, [this](const QString &text) { setStatus(text); });
    qApp->removeEventFilter(this);
    m_working = false;
    if (m_outcome == SetupOutcome::FirstUse) {
        showWelcome();
        hide();
        ui::runModal(*this);
    }
    close();
    return m_outcome;
}

void ShowSetupPanel(QWidget *parent, bool fromOpen)
{
    frmSetup panel(parent);
    panel.FromOpen = fromOpen;
    panel.exec_setup();
    if (frmMDI *w = mainWindow())
        w->RefreshBadge();
}

// --- the main window --------------------------------------------------------------

bool FirstActivation(frmMDI &window)
{
    StartupDeps &d = startupDeps();
    ignoringErrors([] { gComputerName = GetLocalComputerName(); });
    ShowSetupPanel(&window, false);

    // A database open now was opened by the panel, which has loaded its
    // settings (and written the ages) already: loading them again would
    // only repeat the same reads and the walk over every athlete.
    if (!gDBOpen) {
        window.ShowNoDatabaseCaption();
        gDBFolder = DefaultDatabaseFolder();
    }

    // Reports print on the chosen printers or the system default; a
    // workstation without any printer still previews and writes PDF files.
    gWinDefaultPrinter = d.defaultPrinterName ? d.defaultPrinterName() : QString();
    gWinCurrentPrinter = gWinDefaultPrinter;
    // Without any printer and without remembered choices there is nothing to
    // read: the choices stay empty (the system default, once there is one)
    // and nobody is asked about a printer problem at every start.
    if (d.readPrinterChoices && (!gWinDefaultPrinter.isEmpty() || QFileInfo::exists(PrinterMemoryPath())))
        ignoringErrors(d.readPrinterChoices);
    if (!gWinDefaultPrinter.isEmpty() && gRptPrinter == gWinDefaultPrinter && gLblPrinter == gWinDefaultPrinter) {
        gRptPrinter.clear();
        gLblPrinter.clear();
    }
    return true;
}

void CloseWorkWindows()
{
    frmMDI *main = mainWindow();
    if (main)
        main->mdiArea()->closeAllSubWindows();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w != main && w->isVisible() && !qobject_cast<QMenu *>(w))
            w->close();
    }
}

void ShutDown()
{
    StartupDeps &d = startupDeps();
    ignoringErrors([] { SaveLastDatabase(); });
    if (!gRptPrinter.isEmpty() && gWinCurrentPrinter != gWinDefaultPrinter && d.restoreDefaultPrinter)
        ignoringErrors(d.restoreDefaultPrinter);
    if (d.closeWorkWindows)
        ignoringErrors(d.closeWorkWindows);
    ignoringErrors([] { CloseDataDatabase(); });
    ignoringErrors([] { CloseReportDatabase(); });
    if (d.logOffUser)
        ignoringErrors(d.logOffUser);
    if (d.closeReportEngine)
        ignoringErrors(d.closeReportEngine);
}

void InstallStartup(frmMDI &window)
{
    setMainWindow(&window);
    RegisterFileCommands();
    window.SetFirstActivationWork([](frmMDI &w) { FirstActivation(w); });
    window.AddShutdownStep([] { ShutDown(); });
}

} // namespace zt
