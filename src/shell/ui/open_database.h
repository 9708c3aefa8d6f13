#pragma once
// The user's way to a club database: File > Open / New with its file dialog
// and name rules, the creation of a new database, the list of the ten
// databases opened last (table DBList of the system database) shown at the
// foot of the File menu, and the File commands that this module carries.
#include <QString>

namespace zt {

class frmMDI;

// How many databases the recent list keeps.
inline constexpr int kRecentDatabases = 10;

// Asks for an existing club database or the name of a new one (".zdb",
// starting in gDBFolder with the name "MyTeam" when the folder holds no club
// database). A name without an extension gets ".zdb". Returns the full path,
// or empty text after a cancel or a refused name (shown as "Not a valid
// filename: " and the path as typed); a name that fails CheckDatabaseName
// brings the dialog back.
QString GetSXFileName();

// True for a name of at most `limit` characters without ", ', /, \, : or |;
// otherwise shows the rule and gives false. An empty or blank name gives
// false without a message.
bool CheckDatabaseName(const QString &name, int limit);

// File > Open / New (reOpen false) or the reopen of gDBPath after a restore
// (reOpen true): a new name creates the database, then the start-up panel
// logs in and opens it; a cancelled dialog reopens the database that was open.
void OpenNewDatabase(bool reOpen);

// A click on recent item `index` (0 is the newest).
void mnuLastFile_Click(int index);

// Shows one recent item per recorded database that still exists, newest
// first, deletes the rows of missing files, and sets gDBPath to the newest
// (empty, with gDBOpen false, when none is left).
void LoadRecentDatabases();

// Records gDBPath as the newest recent database (one row per path, compared
// without regard to case) and keeps the ten newest rows. False when no path
// is set or the system database cannot be written (after the error report).
bool SaveLastDatabase();

// Installs the handlers of the File commands carried here: Open / New, the
// recent items, Repair/Compact, the mode switch, Network Administration and Exit.
void RegisterFileCommands();

} // namespace zt
