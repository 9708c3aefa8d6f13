// The start-up panel's order of work with fakes for every later subsystem,
// the states it leaves, the athletes' ages, the one running copy and the
// shut-down order.
#include "connection_fixture.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/printer_state.h"
#include "core/session_state.h"
#include "support/other_workstation.h"
#include "support/queued_input.h"
#include "support/real_dialogs.h"
#include "support/special_files.h"

#include "core/program_folder.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "shell/password_file.h"
#include "shell/ui/main_window.h"
#include "shell/ui/open_database.h"
#include "shell/ui/printer_choice.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace zt::test {
namespace {

using ui::Button;

class StartupTest : public ConnectionTest
{
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        dataFolder = dir.file(QStringLiteral("ZentallyData"));
        QDir().mkpath(dataFolder);
        club = makeClub();
        StartupDeps &d = startupDeps();
        auto ok = [this](const char *name) {
            return [this, name] {
                calls << name;
                return true;
            };
        };
        auto step = [this](const char *name) { return [this, name] { calls << name; }; };
        d.checkSystemTables = ok("system");
        d.checkReportTables = ok("report");
        d.checkWebPagesDatabase = ok("web");
        d.checkLanguageTables = ok("language");
        d.copyLanguageToReportDatabase = ok("copyLanguage");
        d.openLanguageRows = step("languageRows");
        d.loadRecentDatabases = [this] {
            calls << "recent";
            gDBPath = recent;
        };
        d.loadPasswordFile = [this](const QString &dbPath) {
            calls << "passwordFile";
            return LoadPasswordFile(dbPath);
        };
        d.logIn = [this](const QString &, const PasswordArray &) {
            calls << "logIn";
            return login;
        };
        d.setPermissionLevel = [this](int slot) {
            calls << "level";
            SetPermissionLevel(slot);
        };
        d.openLocalDB = [this] {
            calls << "open";
            return OpenLocalDB();
        };
        d.upgradeDatabases = step("upgrade");
        d.loadDatabaseSettings = step("settings");
        d.markLoggedOn = [this](const QString &pxx, int slot, const QString &pc, int stale) {
            calls << "mark";
            return MarkLoggedOn(pxx, slot, pc, stale);
        };
    }

    PasswordArray passwordLines() { return ReadPasswordFile(PasswordFilePath(club)); }

    QString dataFolder;
    QString club;
    QString recent;
    LogInOutcome login{1, QStringLiteral("Staff 3"), 3, -1};
    QStringList calls;
};

TEST_F(StartupTest, RunsEveryStepInOrderAndMarksTheLogInAfterTheOpen)
{
    recent = club;
    gUserLevel = 0;
    ASSERT_TRUE(MarkLoggedOn(PasswordFilePath(club), 5, gComputerName)); // left over from an earlier run
    login.badUser = 5;

    EXPECT_EQ(RunSetup(false, {}, dataFolder), SetupOutcome::OpenAttempted);
    EXPECT_EQ(calls,
              (QStringList{"system", "report", "web", "language", "copyLanguage", "languageRows", "recent",
                           "passwordFile", "logIn", "level", "open", "upgrade", "settings", "mark"}));
    EXPECT_TRUE(gDBOpen);
    EXPECT_FALSE(gSingleUser);
    EXPECT_EQ(gUserName, "Staff 3");
    EXPECT_EQ(gUserRow, 3);
    EXPECT_EQ(gUserLevel, 2);
    const PasswordArray lines = passwordLines();
    EXPECT_EQ(lines[markLine(3)], "XOFFICE1");
    EXPECT_FALSE(IsLoggedOnMark(lines[markLine(5)]));
}

TEST_F(StartupTest, AFailedCheckShowsItsMessageAndTheNextStillRuns)
{
    startupDeps().checkReportTables = [this] {
        calls << "report";
        return false;
    };
    startupDeps().checkLanguageTables = [this] {
        calls << "language";
        throw DbError(3049, "damaged");
        return true;
    };
    prompts.press(Button::Ok).press(Button::Ok);
    CheckAllTables();
    EXPECT_EQ(shownTexts(), (QStringList{"Error checking Report Tables", "Error opening Language Tables"}));
    EXPECT_EQ(calls, (QStringList{"system", "report", "web", "language", "copyLanguage", "languageRows", "recent"}));
}

TEST_F(StartupTest, TheSplashNamesEachTableCheckAsItRuns)
{
    QStringList shown;
    startupDeps().checkReportTables = [&] {
        shown << "<report>";
        return true;
    };
    startupDeps().checkLanguageTables = [&] {
        shown << "<language>";
        return true;
    };
    CheckAllTables([&](const QString &status) { shown << status; });
    EXPECT_EQ(shown,
              (QStringList{"Checking System Tables", "Checking Report tables...", "<report>",
                           "Checking Language tables...", "<language>"}));
}

// The checks and the open run with clicks and commands left queued, so none
// runs against a connection that is being replaced.
TEST_F(StartupTest, QueuedClicksWaitUntilTheChecksAndTheOpenAreDone)
{
    recent = club;
    QueuedInput queued;
    EXPECT_EQ(RunSetup(false, {}, dataFolder), SetupOutcome::OpenAttempted);
    EXPECT_TRUE(gDBOpen);
    EXPECT_EQ(queued.delivered, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(queued.delivered, QueuedInput::kQueued);
}

TEST_F(StartupTest, FirstUseMakesTheFolderAndOpensNothing)
{
    QDir(dataFolder).removeRecursively();
    recent = club;
    EXPECT_EQ(RunSetup(false, {}, dataFolder), SetupOutcome::FirstUse);
    EXPECT_TRUE(QFileInfo(dataFolder).isDir());
    EXPECT_EQ(gDBFolder, dataFolder);
    EXPECT_EQ(calls.count("system"), 2); // the table check runs twice
    EXPECT_FALSE(calls.contains("logIn"));
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(gSingleUser);
}

TEST_F(StartupTest, NoRecentDatabaseShowsNoLogIn)
{
    gSingleUser = false;
    EXPECT_EQ(RunSetup(false, {}, dataFolder), SetupOutcome::NoRecentDatabase);
    EXPECT_FALSE(calls.contains("logIn"));
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(gSingleUser);
}

TEST_F(StartupTest, ACancelledLogInOpensNothingTakesNoSlotAndWritesNothing)
{
    recent = club;
    gUserLevel = 3;
    login = LogInOutcome{2, QStringLiteral("Admin"), 0, -1};
    const PasswordArray before = passwordLines();
    EXPECT_EQ(RunSetup(false, {}, dataFolder), SetupOutcome::LogInCancelled);
    EXPECT_FALSE(calls.contains("open"));
    EXPECT_FALSE(calls.contains("mark"));
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(gSingleUser);
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_EQ(gUserLevel, 3); // the slot of an unverified attempt is not taken over
    EXPECT_EQ(passwordLines(), before);
}

TEST_F(StartupTest, AFailedOpenEmptiesThePathAndLeavesNoMark)
{
    gDBPath = club; // chosen through File > Open / New
    startupDeps().openLocalDB = [this] {
        calls << "open";
        return false;
    };
    EXPECT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    EXPECT_EQ(calls, (QStringList{"passwordFile", "logIn", "level", "open"}));
    EXPECT_TRUE(gDBPath.isEmpty());
    EXPECT_FALSE(IsLoggedOnMark(passwordLines()[markLine(3)]));
}

TEST_F(StartupTest, UpdateAgesRecomputesEveryAgeAndKeepsThoseWithoutBirthDate)
{
    gDBPath = club;
    ASSERT_TRUE(OpenLocalDB());
    gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (last_name, birth_date, ath_Age) VALUES (?, ?, ?)"),
                     {QStringLiteral("Early"), QDate(2010, 3, 1), 3});
    gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (last_name, birth_date, ath_Age) VALUES (?, ?, ?)"),
                     {QStringLiteral("Birthday"), QDate(2012, 6, 15), 0});
    gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (last_name, ath_Age) VALUES (?, ?)"),
                     {QStringLiteral("Unknown"), 9});
    gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (last_name, birth_date, ath_Age) VALUES (?, ?, ?)"),
                     {QStringLiteral("Right"), QDate(2000, 1, 1), 24});
    gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (last_name, birth_date) VALUES (?, ?)"),
                     {QStringLiteral("NoAge"), QDate(2020, 6, 16)});
    // Rows written by this connection so far, as SQLite counts them.
    const auto written = [] { return gDataDB->scalar(QStringLiteral("SELECT total_changes()")).toInt(); };
    const int before = written();
    EXPECT_TRUE(UpdateAges(QDate(2024, 6, 15)));
    const auto age = [](const char *name) {
        return gDataDB->scalar(QStringLiteral("SELECT ath_Age FROM AthleteZT WHERE last_name = ?"),
                               {QString::fromUtf8(name)});
    };
    EXPECT_EQ(age("Early").toInt(), 14);
    EXPECT_EQ(age("Birthday").toInt(), 12);
    EXPECT_EQ(age("Unknown").toInt(), 9);
    EXPECT_EQ(age("Right").toInt(), 24);
    EXPECT_EQ(age("NoAge"), QVariant(qlonglong(3)));
    // Only the three ages that were wrong or missing were written; the same
    // day once more writes nothing at all.
    EXPECT_EQ(written() - before, 3);
    EXPECT_TRUE(UpdateAges(QDate(2024, 6, 15)));
    EXPECT_EQ(written() - before, 3);
}

// Birth dates that are no stored date count as age 0, as everywhere else,
// and the day's age is written as a whole number.
TEST_F(StartupTest, UpdateAgesTakesABirthDateThatIsNoDateAsAgeZero)
{
    gDBPath = club;
    ASSERT_TRUE(OpenLocalDB());
    const struct
    {
        const char *name;
        QVariant birth;
        QVariant storedAge;
        QVariant age;
    } cases[] = {
        {"Words", QStringLiteral("not a date"), 7, qlonglong(0)},
        {"Number", qlonglong(20100301), 7, qlonglong(0)},
        {"Zero", QStringLiteral("garbage"), 0, qlonglong(0)},
        {"WithTime", QStringLiteral("2010-06-16 00:00:00"), QVariant(), qlonglong(13)},
        {"LeapDay", QStringLiteral("2008-02-29 00:00:00"), 15, qlonglong(16)},
        {"NoSuchDay", QStringLiteral("2009-02-29 00:00:00"), 15, qlonglong(0)},
        {"NoSuchTime", QStringLiteral("2009-02-28 24:00:00"), 15, qlonglong(0)},
        {"DateAlone", QStringLiteral("2010-06-15"), 13, qlonglong(14)},
        {"DayAfter", QStringLiteral("2010-06-16"), 14, qlonglong(13)},
    };
    for (const auto &c : cases)
        gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (last_name, birth_date, ath_Age) VALUES (?, ?, ?)"),
                         {QString::fromUtf8(c.name), c.birth, c.storedAge});
    const auto written = [] { return gDataDB->scalar(QStringLiteral("SELECT total_changes()")).toInt(); };
    const int before = written();
    EXPECT_TRUE(UpdateAges(QDate(2024, 6, 15)));
    for (const auto &c : cases)
        EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT ath_Age FROM AthleteZT WHERE last_name = ?"),
                                  {QString::fromUtf8(c.name)}),
                  c.age)
            << c.name;
    EXPECT_EQ(written() - before, 8) << "the row whose age was right stays unwritten";
}

// A few ages that differ are written athlete by athlete, most of a large
// club's (the first start after the club came in) in one pass; either way
// every one is written, and the connection keeps its page cache.
TEST_F(StartupTest, UpdateAgesWritesEveryDifferingAgeFewOrMany)
{
    gDBPath = club;
    ASSERT_TRUE(OpenLocalDB());
    const QVariant cacheSize = gDataDB->scalar(QStringLiteral("PRAGMA cache_size"));
    const auto written = [] { return gDataDB->scalar(QStringLiteral("SELECT total_changes()")).toInt(); };
    for (const int stale : {40, 5000}) {
        gDataDB->execute(QStringLiteral("DELETE FROM AthleteZT"));
        gDataDB->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                        "INSERT INTO AthleteZT (last_name, birth_date, ath_Age) "
                                        "SELECT 'Stale' || i, '2010-03-01 00:00:00', 13 FROM n"),
                         {stale});
        gDataDB->execute(QStringLiteral("INSERT INTO AthleteZT (last_name, birth_date, ath_Age) VALUES (?, ?, ?)"),
                         {QStringLiteral("Right"), QDate(2000, 1, 1), 24});
        const int before = written();
        EXPECT_TRUE(UpdateAges(QDate(2024, 6, 15)));
        EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM AthleteZT WHERE ath_Age = 14")).toInt(), stale);
        EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT ath_Age FROM AthleteZT WHERE last_name = 'Right'")).toInt(),
                  24);
        EXPECT_EQ(written() - before, stale) << "only the ages that differ are written";
        EXPECT_EQ(gDataDB->scalar(QStringLiteral("PRAGMA cache_size")), cacheSize);
    }
}

// A club that is up to date opens beside another workstation that holds a
// write (a long save): the upgrade, the settings and the athletes' ages only
// read, so the open neither waits for that workstation's lock nor says a
// thing, and it writes nothing.
TEST_F(StartupTest, AnUpToDateClubOpensBesideAnotherWorkstationsWriteWithoutWaitingOrABox)
{
    gSysDB =
        std::make_unique<db::Database>(db::Database::create(dir.file(QStringLiteral("sys.db")), db::OpenMode::Shared));
    for (const db::TableDef &t : SystemTableDefs())
        db::createTable(*gSysDB, t);
    const StartupDeps real = defaultStartupDeps();
    StartupDeps &d = startupDeps();
    d.loadCodeLists = real.loadCodeLists;
    d.getOptions = real.getOptions;
    d.getLocalOptions = real.getLocalOptions;
    d.getFavorites = real.getFavorites;
    d.clearFavorites = real.clearFavorites;
    d.upgradeDatabases = real.upgradeDatabases;
    d.loadDatabaseSettings = [] { LoadDatabaseSettings(); };
    ASSERT_EQ(login.method, 1); // multi-user: the club opens shared
    {
        // An athlete whose birthday is half a year off, so that the age
        // found at the first open is still right at the second.
        db::Database setup(club, db::OpenMode::Shared);
        setup.execute(QStringLiteral("INSERT INTO AthleteZT (last_name, birth_date) VALUES ('Ames', ?)"),
                      {QDate::currentDate().addYears(-12).addMonths(-6)});
    }

    // The first open brings the club up to date.
    gDBPath = club;
    ASSERT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    ASSERT_TRUE(gDBOpen);
    ASSERT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    CloseCurrentDB();

    db::Database other(club, db::OpenMode::Shared);
    const qlonglong athleteAge =
        other.scalar(QStringLiteral("SELECT ath_Age FROM AthleteZT WHERE last_name = 'Ames'")).toLongLong();
    EXPECT_EQ(athleteAge, 12);
    other.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    other.execute(QStringLiteral("UPDATE AthleteZT SET first_name = 'Ann'"));

    gDBPath = club;
    EXPECT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    EXPECT_TRUE(gDBOpen);
    ASSERT_TRUE(gDataDB);
    EXPECT_EQ(gDataDB->lockPauses(), 0) << "the open waited for the other workstation's lock";
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT total_changes()")).toInt(), 0);
    other.executeScript(QStringLiteral("ROLLBACK"));
}

// An up-to-date club opens while another workstation keeps every reader out
// from the upgrade's first look at the club on, past what a read waits: the
// open asks once, as every read so kept out does, and says no addition
// failed; Retry, given once the other has let go, ends the open at once with
// the club open.
TEST_F(StartupTest, AnOpenWhoseUpgradeLookIsKeptOutAsksOnceAndEndsRightAfterRetry)
{
    gSysDB =
        std::make_unique<db::Database>(db::Database::create(dir.file(QStringLiteral("sys.db")), db::OpenMode::Shared));
    for (const db::TableDef &t : SystemTableDefs())
        db::createTable(*gSysDB, t);
    const StartupDeps real = defaultStartupDeps();
    StartupDeps &d = startupDeps();
    d.loadCodeLists = real.loadCodeLists;
    d.getOptions = real.getOptions;
    d.getLocalOptions = real.getLocalOptions;
    d.upgradeDatabases = real.upgradeDatabases;
    d.loadDatabaseSettings = [] { LoadDatabaseSettings(); };
    ASSERT_EQ(login.method, 1); // multi-user: the club opens shared

    // The first open brings the club up to date.
    gDBPath = club;
    ASSERT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    ASSERT_TRUE(gDBOpen);
    ASSERT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    CloseCurrentDB();

    std::optional<KeptOutAtStatement> other;
    d.upgradeDatabases = [&] {
        // What a read waits for another's lock before it fails, kept short.
        gDataDB->setBusyTimeout(300);
        other.emplace(*gDataDB, QStringLiteral("type = 'index'"));
        real.upgradeDatabases();
    };
    long long pausesAtRetry = -1;
    PrompterWithHook answering(prompts, [&] {
        other->letGo();
        pausesAtRetry = gDataDB->lockPauses();
    });
    prompts.press(Button::Retry);
    gDBPath = club;
    EXPECT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    EXPECT_TRUE(gDBOpen);
    ASSERT_TRUE(gDataDB);
    ASSERT_TRUE(other && other->taken());
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.first().contains(QStringLiteral("currently locked by another user")))
        << texts.first().toStdString();
    EXPECT_FALSE(texts.first().contains(QStringLiteral("Problem"))) << texts.first().toStdString();
    EXPECT_EQ(gDataDB->lockPauses(), pausesAtRetry) << "the open waited again after Retry";
    EXPECT_EQ(gDataDB->scalar(QStringLiteral("SELECT total_changes()")).toInt(), 0);
    other.reset();
}

// An older club opens while another workstation holds the write lock (a
// write of its own begun) past what the upgrade's write waits: the open
// asks once, says no addition failed, and on Ignore goes on to the club's
// settings with the club open; the field is added at the next open.
TEST_F(StartupTest, AnOpenWhoseUpgradeWriteIsKeptOutAsksOnceAndGoesOnAfterIgnore)
{
    gSysDB =
        std::make_unique<db::Database>(db::Database::create(dir.file(QStringLiteral("sys.db")), db::OpenMode::Shared));
    for (const db::TableDef &t : SystemTableDefs())
        db::createTable(*gSysDB, t);
    const StartupDeps real = defaultStartupDeps();
    StartupDeps &d = startupDeps();
    d.loadCodeLists = real.loadCodeLists;
    d.getOptions = real.getOptions;
    d.getLocalOptions = real.getLocalOptions;
    d.upgradeDatabases = real.upgradeDatabases;
    d.loadDatabaseSettings = [] { LoadDatabaseSettings(); };
    ASSERT_EQ(login.method, 1); // multi-user: the club opens shared

    gDBPath = club;
    ASSERT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    ASSERT_TRUE(gDBOpen);
    ASSERT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    gDataDB->executeScript(QStringLiteral(R"(ALTER TABLE "Family" DROP COLUMN primary_lastname2)"));
    CloseCurrentDB();
    const auto hasField = [] {
        return gDataDB
                   ->scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Family') WHERE name = "
                                           "'primary_lastname2'"))
                   .toInt()
            == 1;
    };

    std::optional<KeptOutAtStatement> other;
    d.upgradeDatabases = [&] {
        // What a write waits for another's lock before it fails, kept short.
        gDataDB->setBusyTimeout(300);
        other.emplace(*gDataDB, QStringLiteral("BEGIN IMMEDIATE"), OtherWorkstation::WritingARow);
        real.upgradeDatabases();
        other.reset();
    };
    bool settingsLoaded = false;
    d.loadDatabaseSettings = [&] {
        LoadDatabaseSettings();
        settingsLoaded = true;
    };
    PrompterWithHook answering(prompts, [&] {
        if (other)
            other->letGo();
    });
    prompts.press(Button::Ignore);
    gDBPath = club;
    EXPECT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    EXPECT_TRUE(gDBOpen);
    ASSERT_TRUE(gDataDB);
    EXPECT_TRUE(settingsLoaded);
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.first().contains(QStringLiteral("currently locked by another user")))
        << texts.first().toStdString();
    EXPECT_FALSE(texts.first().contains(QStringLiteral("Problem"))) << texts.first().toStdString();
    EXPECT_FALSE(hasField());
    CloseCurrentDB();

    // The next open, the other workstation done, adds it and says nothing.
    d.upgradeDatabases = real.upgradeDatabases;
    gDBPath = club;
    EXPECT_EQ(RunSetup(true, {}, dataFolder), SetupOutcome::OpenAttempted);
    ASSERT_TRUE(gDBOpen);
    EXPECT_TRUE(hasField());
    EXPECT_EQ(shownTexts().size(), 1) << shownTexts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(StartupTest, LoadDatabaseSettingsResetsTheDatesAndReconciliationAndLoadsTheFavourite)
{
    gDBPath = club;
    ASSERT_TRUE(OpenLocalDB());
    StartupDeps &d = startupDeps();
    d.loadCodeLists = [this] { calls << "codeLists"; };
    d.getOptions = [this] {
        calls << "options";
        gFavorite = QStringLiteral("Seniors");
    };
    d.getLocalOptions = [this] { calls << "localOptions"; };
    d.getFavorites = [this] { calls << "favorites"; };
    d.clearFavorites = [this] { calls << "clearFavorites"; };
    gReconcileBalance = Money::fromUnits(5);
    LoadDatabaseSettings();
    EXPECT_EQ(calls, (QStringList{"codeLists", "options", "localOptions", "favorites"}));
    EXPECT_EQ(gBaseDate, QDate(1900, 1, 1));
    EXPECT_EQ(gAsOfDate, QDate::currentDate());
    EXPECT_EQ(gReconcileDate, gBaseDate);
    EXPECT_EQ(gReconcileBalance, Money());
}

TEST_F(StartupTest, ShutDownClosesRecordsAndLogsOffInOrder)
{
    makeSystemDatabase();
    gDBPath = club;
    ASSERT_TRUE(OpenLocalDB());
    ASSERT_TRUE(MarkLoggedOn(PasswordFilePath(club), 0, gComputerName));
    gUserRow = 0;
    StartupDeps &d = startupDeps();
    d.closeWorkWindows = [this] { calls << "windows"; };
    d.logOffUser = [this] {
        calls << (gDataDB ? "logOff while open" : "logOff");
        LogOffUser();
    };
    d.closeReportEngine = [this] { calls << "engine"; };
    ShutDown();
    EXPECT_EQ(calls, (QStringList{"windows", "logOff", "engine"}));
    EXPECT_FALSE(gDataDB);
    EXPECT_TRUE(freeForExclusiveUse(club));
    EXPECT_FALSE(IsLoggedOnMark(passwordLines()[markLine(0)]));
    EXPECT_EQ(gSysDB->scalar(QStringLiteral("SELECT FullName FROM DBList")).toString(), club);
}

// A workstation without printers starts without a printer question; once a
// printer exists, or choices were remembered, they are read.
TEST_F(StartupTest, FirstActivationReadsPrinterChoicesOnlyWhenThereIsSomethingToRead)
{
    QDir().mkpath(DefaultDatabaseFolder()); // not the first use
    QFile::remove(PrinterMemoryPath());
    frmMDI window;
    setMainWindow(&window);
    StartupDeps &d = startupDeps();
    QString defaultPrinter;
    d.defaultPrinterName = [&] { return defaultPrinter; };
    d.readPrinterChoices = [this] { calls << "printers"; };

    EXPECT_TRUE(FirstActivation(window));
    EXPECT_FALSE(calls.contains("printers"));
    EXPECT_TRUE(gRptPrinter.isEmpty());

    calls.clear();
    defaultPrinter = QStringLiteral("Office_Laser");
    EXPECT_TRUE(FirstActivation(window));
    EXPECT_TRUE(calls.contains("printers"));

    calls.clear();
    defaultPrinter.clear();
    QFile memory(PrinterMemoryPath());
    ASSERT_TRUE(memory.open(QIODevice::WriteOnly));
    memory.write("Label_Jet\n\nCUPS\nLabel_Jet\n\nCUPS\n1\n");
    memory.close();
    EXPECT_TRUE(FirstActivation(window));
    EXPECT_TRUE(calls.contains("printers"));
    QFile::remove(PrinterMemoryPath());
    setMainWindow(nullptr);
}

// The start-up as the program runs it: the main window with the start-up
// wired in, its first activation running the panel and then the window's
// own steps.
class StartupWindowTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        QDir().mkpath(DefaultDatabaseFolder()); // not the first use
        makeSystemDatabase();
        StartupDeps &d = startupDeps();
        d.defaultPrinterName = [this] {
            calls << "defaultPrinter";
            return QStringLiteral("Office_Laser");
        };
        d.readPrinterChoices = [this] { calls << "printers"; };
        window = std::make_unique<frmMDI>();
        InstallStartup(*window);
    }
    void TearDown() override
    {
        StartupTest::TearDown();
        window.reset();
    }

    QString badge() const { return window->findChild<QLabel *>(QStringLiteral("vsBadgeText"))->text(); }
    QAction *item(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

    std::unique_ptr<frmMDI> window;
};

TEST_F(StartupWindowTest, FirstActivationRunsThePanelThenTheWindowsStepsAndShowsTheOpenDatabase)
{
    recent = club;
    QDir(programFolder()).rmdir(QStringLiteral("OmbrelSys"));
    window.reset();
    window = std::make_unique<frmMDI>();
    InstallStartup(*window);
    EXPECT_TRUE(QFileInfo(QDir(programFolder()).filePath(QStringLiteral("OmbrelSys"))).isDir());
    EXPECT_FALSE(window->findChild<QMenu *>(QStringLiteral("mnuFiles"))->menuAction()->isEnabled());

    window->FormActivate();
    EXPECT_EQ(calls,
              (QStringList{"system", "report", "web", "language", "copyLanguage", "languageRows", "recent",
                           "passwordFile", "logIn", "level", "open", "upgrade", "settings", "mark", "defaultPrinter",
                           "printers"})); // the settings are loaded once
    EXPECT_EQ(window->windowTitle(), "Zentally - Database:" + club);
    EXPECT_EQ(badge(), QStringLiteral("- Release 5.1Fe -\nMulti-User - Staff 3"));
    for (const char *menu : {"mnuFiles", "mnuOptions", "mnuReports", "mnuHelps"})
        EXPECT_TRUE(window->findChild<QMenu *>(QLatin1String(menu))->menuAction()->isEnabled()) << menu;
    EXPECT_TRUE(frmMDI::isReachable(item("mnuFile_6"))); // Repair/Compact: a database is set

    // A later activation does the start-up work no more.
    calls.clear();
    window->FormActivate();
    EXPECT_TRUE(calls.isEmpty());
}

// A named pipe recorded as the last club is refused at the start, before
// the log-in, and nothing opens; the look at it used to wait for good, at
// every start.
TEST_F(StartupWindowTest, ANamedPipeAsTheLastClubIsRefusedAtTheStart)
{
    const QString pipe = dir.file(QStringLiteral("Pipe.zdb"));
    ASSERT_TRUE(makeSpecial(Special::Pipe, pipe));
    gDBPath = pipe;
    gDBShortName = GetDatabaseShortName();
    ASSERT_TRUE(SaveLastDatabase());
    gDBPath.clear();
    startupDeps().loadRecentDatabases = [this] {
        calls << "recent";
        LoadRecentDatabases();
    };
    PipeRescue rescue(pipe);
    prompts.press(Button::Ok);
    window->FormActivate();
    EXPECT_FALSE(rescue.fired()) << "the start waited on the pipe";
    EXPECT_EQ(shownTexts(), QStringList{"Not a valid Zentally Database."});
    EXPECT_FALSE(calls.contains("passwordFile"));
    EXPECT_FALSE(calls.contains("logIn"));
    EXPECT_FALSE(gDBOpen);
    EXPECT_TRUE(gDBPath.isEmpty());
}

// A box of the start-up stands alone on the screen: the start-up strip is not
// left behind a table check's message or the log-in.
TEST_F(StartupWindowTest, NoStripStaysBehindTheFirstMessageOrTheLogIn)
{
    recent = club;
    startupDeps().checkReportTables = [this] {
        calls << "report";
        return false;
    };
    startupDeps().logIn = defaultStartupDeps().logIn;
    ui::QtPrompter qt;
    ui::ScopedPrompter real(qt);
    QStringList behind;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != box && w->isVisible() && w->windowFlags().testFlag(Qt::FramelessWindowHint))
                behind << RealDialogs::describe(*w) + QStringLiteral(" behind ") + RealDialogs::describe(*box);
        }
    });
    watch.start();
    RealDialogs dialogs;
    dialogs.message(QStringLiteral("Error checking Report Tables"), QStringLiteral("OK"))
        .dialog(QStringLiteral("frmLogIn"), [](QWidget &d) { RealDialogs::typeKey(d, Qt::Key_Escape); });
    RealDialogs::runFromEventLoop([&] { window->FormActivate(); });
    watch.stop();
    EXPECT_EQ(dialogs.pending(), 0) << dialogs.answered().join(", ").toStdString();
    behind.removeDuplicates();
    EXPECT_TRUE(behind.isEmpty()) << behind.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(gDBOpen);
}

// The badge used to keep "No database open" for the whole run when the
// program started without a database, whatever was opened afterwards.
TEST_F(StartupWindowTest, TheBadgeFollowsADatabaseOpenedLaterAndAModeSwitch)
{
    window->FormActivate(); // no recent database
    EXPECT_EQ(window->windowTitle(), QStringLiteral("No Database Open"));
    EXPECT_EQ(badge(), QStringLiteral("- Release 5.1Fe -\nNo database open"));

    login = LogInOutcome{1, QStringLiteral("Admin"), 0, -1};
    prompts.choose(club);
    item("mnuFile_0")->trigger(); // File > Open / New
    ASSERT_TRUE(gDBOpen);
    EXPECT_EQ(window->windowTitle(), "Zentally - Database:" + club);
    EXPECT_EQ(badge(), QStringLiteral("- Release 5.1Fe -\nMulti-User - Admin"));

    prompts.press(Button::Yes);
    item("mnuFile_17")->trigger(); // Open in Single-User Mode
    ASSERT_TRUE(gSingleUser);
    EXPECT_EQ(badge(), QStringLiteral("- Release 5.1Fe -\nSingle-User - Admin"));
}

// A work window left open at exit is closed before the databases, so that it
// saves what it keeps on closing, and no window of the program outlives the
// main window.
TEST_F(StartupWindowTest, ShutDownClosesTheWorkWindowsBeforeTheDatabases)
{
    startupDeps().closeWorkWindows = defaultStartupDeps().closeWorkWindows;
    recent = club;
    window->show();
    window->FormActivate();
    ASSERT_TRUE(gDBOpen);

    struct Recorder : QWidget
    {
        Recorder(QStringList &into, const char *windowName, QWidget *parent = nullptr)
            : QWidget(parent), log(into), name(windowName)
        { }
        void closeEvent(QCloseEvent *event) override
        {
            log << QString::fromLatin1(name) + (gDataDB ? " closed while open" : " closed late");
            event->accept();
        }
        QStringList &log;
        const char *name;
    };
    QStringList closes;
    window->mdiArea()->addSubWindow(new Recorder(closes, "browser"))->show();
    // Closing deletes it, possibly while the shut-down lets events run, so it
    // is watched through a guarded pointer.
    QPointer<Recorder> codes = new Recorder(closes, "codes");
    codes->setAttribute(Qt::WA_DeleteOnClose);
    codes->show();

    window->UnloadWithoutQuestion();
    EXPECT_EQ(closes, (QStringList{"browser closed while open", "codes closed while open"}));
    EXPECT_FALSE(gDataDB);
    EXPECT_TRUE(codes.isNull() || !codes->isVisible());
}

TEST(SingleInstance, ASecondCopyInTheSameProgramFolderIsRefused)
{
    TempDir folder;
    SingleInstance first(folder.path());
    EXPECT_TRUE(first.isFirst());
    SingleInstance second(folder.path());
    EXPECT_FALSE(second.isFirst());
    TempDir other;
    EXPECT_TRUE(SingleInstance(other.path()).isFirst());
}

} // namespace
} // namespace zt::test
