#pragma once
// Install Update without its window: the checks that a package passes before
// the user sees it, and the installation into the program's folders. A
// package is installed only when its signature is good, every member is on
// the allow-list, its version file is sound and not older than the running
// program, its comment carries the "ZTGR" marker and it holds the new program.
// The installation keeps the old layouts in "Reports/OldRpts.zip" and the old
// program as "zentallyold" beside it, puts every new file in place by a copy
// under a temporary name and a rename (the web browser module beside the new
// program, whose build it must be), removes the report work database so that
// the next start builds it anew, and records the installed version.
// System, translation and club databases are never written.
#include "backup/backup_header.h"
#include "maintenance/version_file.h"
#include "platform/progress/progress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace zt::maintenance {

// Where an update goes.
struct InstallTarget
{
    QString programFolder;   // "ZTTemp", "Reports/OldRpts.zip" and the version file
    QString programFile;     // the program file that the new program replaces
    QString resourcesFolder; // "reports" (layouts), "help" (help pages), "lists" (reference lists)
    QString reportDbPath;    // the report work database, deleted by the installation
    QString settingsFile;    // where the installed version is recorded; empty: the user's settings
};

// The extraction folder: the program folder's "ZTTemp".
QString ExtractFolder(const InstallTarget &target);
// The old layouts' archive: the program folder's "Reports/OldRpts.zip".
QString OldReportsZip(const InstallTarget &target);
// The web browser module beside the program file.
QString BrowserModuleFile(const InstallTarget &target);
// The copy of the program as it was before the last update.
QString OldProgramFile(const InstallTarget &target);

// A package that passed every check and may be shown and installed.
struct PreparedUpdate
{
    bool ok = false;
    QStringList messages; // the messages of a refusal, in order
    QString packagePath;
    QString verifiedZip; // the signed archive bytes, in the work folder
    VersionFile version;
    backup::BackupHeader header;
    int memberCount = 0;
    QDateTime packageTime; // the package file's date and time
};

// Checks the package at `packagePath` for installation over a program of
// version `programVersion`: makes and empties the extraction folder, checks
// the signature (the checked archive goes into `workFolder`), the members,
// the version file, the comment's marker and the new program member. Touches
// nothing outside the extraction folder and the work folder. Never throws.
PreparedUpdate PrepareUpdate(const QString &packagePath, const InstallTarget &target, const QString &workFolder,
                             const QString &programVersion);

// What the installation needs of its caller.
struct InstallHooks
{
    // Shows a message with an OK button (the messages are also kept in the result).
    std::function<void(const QString &)> message;
    // Told the step captions ("Copying New Reports", "12 Reports Copied", ...) as stages.
    Progress progress;
    // Asked after "Error zipping old reports.": true to go on without the backup.
    std::function<bool()> continueWithoutBackup;
    // Closes the report work database before it is deleted.
    std::function<void()> closeReportDatabase;
};

struct InstallResult
{
    // True when the new files are in place and the version is recorded;
    // the caller then shuts the program down and starts the new one.
    bool installed = false;
    // False after No to "Could not backup old reports.  Continue?": the window stays open.
    bool closeWindow = true;
    QStringList messages; // every message shown, in order
};

// Installs a prepared update into `target`. Never throws.
InstallResult InstallUpdate(const PreparedUpdate &update, const InstallTarget &target, const InstallHooks &hooks = {});

// Reads the installed version as the installation recorded it ("Current",
// "RevDate" of the "Version" section); empty texts when none was recorded.
QPair<QString, QString> RecordedVersion(const QString &settingsFile = {});

} // namespace zt::maintenance
