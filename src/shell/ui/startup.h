#pragma once
// The start-up and shut-down of the program: the one running copy per
// program folder, the start-up panel frmSetup (checks of the shared
// databases, the recent list, the first-use folder, the log-in and the open
// of the last club database), the main window's first activation, the
// loading of everything that depends on the open club database, and the
// orderly shut-down. The later subsystems are reached through StartupDeps,
// whose members the program wires to the real routines and tests to fakes.
#include "shell/password_file.h"

#include <QDate>
#include <QDialog>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace zt {

class frmMDI;

// What the log-in dialog hands back.
struct LogInOutcome
{
    int method = 2;   // 0 single-user, 1 multi-user, 2 do not open
    QString userName; // caption of the chosen slot
    int userRow = 0;  // 0 to 8
    int badUser = -1; // slot whose stale mark of this computer is to be cleared, or -1
};

// The routines of other subsystems that start-up, open and shut-down call.
struct StartupDeps
{
    // Shared databases (each true on success).
    std::function<bool()> checkSystemTables;
    std::function<bool()> checkReportTables;
    std::function<bool()> checkWebPagesDatabase;
    std::function<bool()> checkLanguageTables;
    std::function<bool()> copyLanguageToReportDatabase;
    std::function<void()> openLanguageRows;    // the phrase and word rows for the run
    std::function<void()> loadRecentDatabases; // sets gDBPath to the newest recorded database

    // Password file and log-in.
    std::function<std::optional<LoadedPasswordFile>(const QString &dbPath)> loadPasswordFile;
    std::function<LogInOutcome(const QString &dbPath, const PasswordArray &entries)> logIn;
    // Marks `slot` as logged on from `computer` and clears `staleSlot`'s old mark (-1: none).
    std::function<bool(const QString &pxxPath, int slot, const QString &computer, int staleSlot)> markLoggedOn;
    std::function<void(int slot)> setPermissionLevel;
    std::function<void()> logOffUser;

    // The open and what follows it.
    std::function<bool()> openLocalDB;
    std::function<void()> upgradeDatabases;
    std::function<void()> loadDatabaseSettings;
    std::function<void()> showSystemPreferences; // after a new database was created and opened
    std::function<void()> rebuildReportDatabase; // after a repair

    // The parts of LoadDatabaseSettings that other subsystems own.
    std::function<void()> loadCodeLists;
    std::function<void()> getOptions;
    std::function<void()> applyReportLanguage; // report captions and word rows in gLanguage
    std::function<void()> getLocalOptions;
    std::function<void()> getFavorites;
    std::function<void()> clearFavorites;

    // Main window and shut-down.
    std::function<QString()> defaultPrinterName; // empty when there is no printer
    std::function<void()> readPrinterChoices;    // the chosen report and label printers
    std::function<void()> restoreDefaultPrinter;
    std::function<void()> closeWorkWindows; // the account browser, the checkbook register, the code list
    std::function<void()> closeReportEngine;
};

// The program's wiring; defaultStartupDeps() gives the real routines, and
// tests replace members with fakes.
StartupDeps &startupDeps();
StartupDeps defaultStartupDeps();

// One running copy per program folder: a lock file "Zentally.lock" held for
// the life of the object.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &programFolder);
    // True when no other copy held the lock.
    bool isFirst() const { return m_first; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

// The message a second copy shows before it ends.
inline const QString kAlreadyRunning = QStringLiteral("Zentally is already running.");

// The checks of the shared databases, in their order; a failed check shows
// its message and the next one runs. `status` receives the stage text.
void CheckAllTables(const std::function<void(const QString &)> &status = {});

// Loads everything that depends on the open club database: code lists, date
// order, base and as-of dates, club settings, the report language, the
// workstation settings, the favourite
// filter, the reconciliation values and the athletes' ages. Throws what its
// steps throw.
void LoadDatabaseSettings();

// Stores every athlete's age in whole years today; athletes without a birth
// date keep theirs, and rows whose stored age is right already are not
// written. One transaction. Returns true; throws DbError on failure.
bool UpdateAges(const QDate &today = QDate::currentDate());

// How the start-up panel ended.
enum class SetupOutcome {
    FirstUse,
    NoRecentDatabase,
    LogInCancelled,
    OpenAttempted
};

// The start-up panel's work without its window: with fromOpen false the
// revision date and the table checks run first. `status` receives the stage
// texts. The first-use folder is `dataFolder` (default ~/ZentallyData).
SetupOutcome RunSetup(bool fromOpen, const std::function<void(const QString &)> &status = {},
                      const QString &dataFolder = {});

// The start-up panel: a borderless strip with the status caption SSPanel1,
// and at first use the welcome frame SSFSXII with its button cmdDone_0.
class frmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit frmSetup(QWidget *parent = nullptr);

    bool FromOpen = false;
    // Runs the panel's work and, unless it is first use, closes it; at first
    // use the welcome frame stays until OK. Returns how it ended.
    SetupOutcome exec_setup();
    SetupOutcome outcome() const { return m_outcome; }

protected:
    // While the work runs, a box or dialog of the start-up (a table check's
    // message, the log-in) stands alone: the strip goes while it shows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setStatus(const QString &text);
    void showWelcome();

    QLabel *m_status;
    QFrame *m_welcome;
    QPushButton *m_done;
    SetupOutcome m_outcome = SetupOutcome::NoRecentDatabase;
    bool m_working = false;
};

// Shows frmSetup modally over `parent` with FromOpen; afterwards the main
// window's badge tells the mode and user of the database now open, or none.
void ShowSetupPanel(QWidget *parent, bool fromOpen);

// The main window's first activation: computer name, the start-up panel
// (which opens the club and loads its settings once), the folder back to its
// default when no database is open, the default printer and the chosen
// printers. False when the program must end (no printer: the message has
// been shown).
bool FirstActivation(frmMDI &window);

// Closes the work windows before the databases close: every window inside
// the main window (the account browser, the checkbook register) and every
// other window of the program still open (the group code list, help), so
// that each one saves what it keeps on closing and none is left over the
// closed databases.
void CloseWorkWindows();

// The shut-down steps after the exit question, in their order.
void ShutDown();

// Wires the start-up, the File commands and the shut-down into the main window.
void InstallStartup(frmMDI &window);

} // namespace zt
