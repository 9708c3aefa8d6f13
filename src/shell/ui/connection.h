#pragma once
// The one connection to the club database that every part of the program
// reads and writes through, the state that describes it (path, short name,
// folder, open flag, mode), and the operations that open, recognise, close
// and reopen it.
#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zt {

class frmMDI;

// The main window whose caption and menu items show the connection's state;
// null in headless use (nothing is shown then).
void setMainWindow(frmMDI *window);
frmMDI *mainWindow();

// The default folder of club databases: the home folder followed by "ZentallyData".
QString DefaultDatabaseFolder();

// Opens gDBPath as the current club database, exclusively when gSingleUser
// is set, shared otherwise; the new file is opened and recognised before the
// previous one is closed. True when the database is open and its tables are
// complete. Every failure leaves no club database open (gDBOpen false, no
// connection held) after its message:
// A file or folder that this user may not write is opened for reading only
// (db::OpenMode::ReadOnly): it opens, and every save says why it is refused.
//  - empty gDBPath: false, nothing shown;
//  - not a club database, or a name that is no regular file (a named pipe,
//    a folder, a device), which is refused without being opened: "Not a
//    valid Zentally Database.", gDBPath emptied;
//  - damaged (3049): the repair question; Yes repairs the file and tries again;
//  - in use or locked (3045/3356): "<path> Database already opened
//    exclusively by another user.", gDBPath emptied;
//  - the table check fails: its own message, gDBPath kept;
//  - any other error: the error reporter; retry, or abandon (gDBPath emptied).
// Never throws.
bool OpenLocalDB();

// Work run for each club database that OpenLocalDB has just opened, with
// its path: a subsystem removes there what its killed runs left beside the
// club (a backup's unfinished archive, a restore's copy). One sweep per
// `name`, registered at start-up (again: it replaces the first); a sweep
// handles its own errors.
void SetOpenSweep(const QString &name, std::function<void(const QString &dbPath)> sweep);

// What a look at a file before the log-in finds: a club database; a file
// that is none (a database without the club's mark, or a file that is no
// database at all); or nothing certain (missing, unreadable, damaged,
// locked: the open says what it is).
enum class ClubFileLook {
    Club,
    NotClub,
    Unknown,
};
// Reads the file without locking it or writing anything beside it. A name
// that is no regular file (a named pipe, a folder, a device) is NotClub,
// found so without a byte read and without waiting on it.
ClubFileLook LookAtClubFile(const QString &path);

// The refusal of a file that is no club database: "Not a valid Zentally
// Database.", no database open, the rejected-file caption, gDBPath emptied.
void RefuseNotClubDatabase();

// Gives the owner of an existing club file the right to read and write it
// (what clearing a file's read-only attribute does); a file that is not
// found to be a club keeps its mode. Passes over any failure, such as a file
// of another user.
void ClearReadOnlyAttribute(const QString &path);

// Whether the open database carries the club database's mark: a table named
// FAMILY holding a field named ZT2003, both in any letter case. Throws
// DbError when the tables cannot be read.
bool IsZTDatabase(db::Database &database);

// Closes the current club database and resets what belongs to it (short
// name, favourite filter, current account and athlete); gDBPath stays. Does
// nothing when no connection is held and gDBOpen is false; with gDBOpen still
// true after the connection was let go, the state is reset all the same.
void CloseCurrentDB();
// Closes the club database connection; always true.
bool CloseDataDatabase();
// Closes the report work database and drops the word and phrase rows (program exit).
void CloseReportDatabase();

// The file name of gDBPath without folder and extension; empty when it has
// no folder or no extension.
QString GetDatabaseShortName();
// The folder part of a path; the whole text when it has no folder.
QString GetFolderName(const QString &path);

// Reopens the open club database in the other user mode after asking; the
// switch to single-user mode is refused while another slot is logged on.
// True when the database was reopened in the other mode.
bool SwitchUserMode();

} // namespace zt
