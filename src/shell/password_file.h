#pragma once
// The password file beside each club database and its nine user slots.
//
// The file is the club database's path with its last three characters
// replaced by "pxx": 27 lines of Windows-1252 text ended by CR LF, three per
// slot k (0..8): line 3k the slot's name, line 3k+1 its password line, line
// 3k+2 its logged-on mark ("X" followed by the computer's name, or " ").
//
// A password line holds a salted PBKDF2-SHA256 hash of the upper-cased
// password bound to the slot ("$zt-pbkdf2$..."); an empty line or a single
// blank means "no password". Nothing turns a line back into a password.
//
// Every writer takes the file's lock ("<file>.lck"), reads the file afresh
// and changes only the lines it owns, so that two workstations writing at
// once never lose each other's marks or passwords.
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace zt {

inline constexpr int kUserSlots = 9;
inline constexpr int kPasswordLines = 27;

// The in-memory form of the file: entry i is line i, trimmed of blanks.
using PasswordArray = std::array<QString, kPasswordLines>;

// Index of slot k's name, password and mark lines.
constexpr int nameLine(int slot)
{
    return 3 * slot;
}
constexpr int passwordLine(int slot)
{
    return 3 * slot + 1;
}
constexpr int markLine(int slot)
{
    return 3 * slot + 2;
}

// The captions of slot k: in the log-in and password administration windows
// ("Admin", "Staff 1".."Staff 5", "Report 1".."Report 3"), in the user
// summary ("Admin", "Coach 1".., "Reports 1"..), its restriction text, and
// its name in a new file ("Admin", "Staff1".., "Report1"..).
QString SlotCaption(int slot);
QString SlotSummaryCaption(int slot);
QString SlotRestriction(int slot);
QString SlotDefaultName(int slot);

// The password file of a club database: `dbPath` with its last three
// characters replaced by "pxx", whatever they are.
QString PasswordFilePath(const QString &dbPath);

// Whether the password file `path` exists (hidden files included).
bool PasswordFileExists(const QString &path);
// Whether nothing at all lies at `path` (not even a folder, a pipe or a
// broken link): the only case in which a new file may be made there.
bool PasswordFileMissing(const QString &path);

// The most a password file may hold: far more than its 27 lines need.
inline constexpr qint64 kMaxPasswordFileBytes = 64 * 1024;

// Reads up to 27 lines of `path`, each trimmed of leading and trailing
// blanks; missing lines stay empty, lines after the 27th are not read.
// Only a regular file of at most kMaxPasswordFileBytes is read. Throws
// FileError (53 missing; 75 unreadable, no regular file or too large, with a
// description naming the file and why); handles nothing itself.
PasswordArray ReadPasswordFile(const QString &path);

// The default array: each slot's name, a single blank as password line and
// a single blank as mark line.
PasswordArray DefaultPasswordArray();

// Writes the default array as a new file of 27 lines, replacing any file of
// that name (a folder, a pipe or a device there is refused, left in place). Errors go to the error reporter under
// "basUtil.CreateDefaultPassWordFile"; an abandoned creation returns nullopt.
std::optional<PasswordArray> CreateDefaultPassWordFile(const QString &path);

// What LoadPasswordFile hands back.
struct LoadedPasswordFile
{
    QString path;         // the password file's path
    PasswordArray lines;  // its contents
    bool created = false; // the file was missing and has been created with the defaults
};

// Works out the password file of `dbPath` and reads it, or creates the
// default file when there is none. When the club database itself already
// exists, a recreated file is not silent: the user is told that every slot
// of that database now has no password. Returns nullopt when the creation
// was abandoned. Read errors are thrown (FileError) to the caller.
std::optional<LoadedPasswordFile> LoadPasswordFile(const QString &dbPath);

// Rewrites the file `path` under its lock: reads it afresh, puts the entries
// `lines[i]` for each i in `lineIndexes` in place of what it holds, and writes
// all 27 lines. Lines not named keep what another workstation may have
// written since this one read the file. On an error shows "Error writing to
// password file at <path>" with the error and returns false.
bool WritePasswordFile(const QString &path, const PasswordArray &lines, const QList<int> &lineIndexes);

// Marks a log-in, to be called only once the club database has opened:
// slot `slot`'s mark becomes "X" + `computerName`; when `staleSlot` is a slot
// (0..8, not `slot`) whose mark still names `computerName`, that old mark is
// cleared. Everything else in the file stays as the file holds it now.
// The copies of the file that this program's writers left beside it when
// stopped before their rename (see SetPasswordCopyHook) are removed under
// the lock; nothing else beside the file is touched.
// Returns false (after the write-error message) when the file could not be written.
bool MarkLoggedOn(const QString &path, int slot, const QString &computerName, int staleSlot = -1);

// Stores `line` (from ScramblePassword) as slot `slot`'s password line,
// leaving every other line as the file holds it now. Returns false after the
// write-error message.
bool StorePasswordLine(const QString &path, int slot, const QString &line);

// Clears the logged-on mark of the current slot (gUserRow) in the password
// file of gDBPath, whatever computer the mark names. Nothing happens when no
// database path is set or the file is missing. An error shows "Error logging
// off and writing to password file at <path>" and returns false.
bool LogOffUser();

// Every writer of the file writes a copy beside it under a hidden name of
// the program's own, with a lock file of its own held while it writes, and
// renames it over the file once whole. `hook` (tests only; empty for none)
// runs between the copy's write and its rename, where a test stops the writer.
void SetPasswordCopyHook(std::function<void()> hook);

// Sets gUserLevel from a slot: 0 gives 1, 1 to 5 give 2, anything else 3.
void SetPermissionLevel(int slot);

// This computer's name, at most 15 characters; empty when it cannot be read.
QString GetLocalComputerName();

// Whether a mark entry says "logged on": its first character is an upper-case "X".
bool IsLoggedOnMark(const QString &mark);
// The 15 characters after the "X" of a mark, padded with blanks.
QString MarkComputerName(const QString &mark);
// The number of slots whose mark says "logged on".
int CountLoggedOn(const PasswordArray &lines);

// The line stored for `password` in slot `slot`: empty for an empty password,
// otherwise a salted slow hash of the password in upper case (passwords are
// not case-sensitive), bound to the slot. Each call draws a fresh salt.
QString ScramblePassword(const QString &password, int slot);

// Whether `typed` is the password whose line `stored` holds for slot `slot`.
// An empty or blank line matches only an empty password; a line this
// program did not write matches nothing.
bool PasswordMatches(const QString &typed, int slot, const QString &stored);

} // namespace zt
