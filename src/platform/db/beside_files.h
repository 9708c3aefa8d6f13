#pragma once
// The files that live beside a database file: its lock file, the temporary
// copies that compact, repair and the creation of a new database write before
// renaming them into place, and what an interrupted run of those leaves
// behind. Each is given the database file's own permissions and group, so a
// club shared by a group stays shared and a private one stays private.
#include <QString>

#include <functional>

namespace zt::db {

// "<path>.<what>-<pid>-<n>": a name beside `path` that no other run uses.
QString tempPathBeside(const QString &path, const char *what);

// Gives the open file `fd` the read/write permission bits and the group of
// `reference` (nothing when it does not exist). The group is changed only
// where the system allows it (the user is a member); never throws.
void giveModeOf(int fd, const QString &reference);

// Creates the empty file `path` (which must not exist) with the permissions
// and group of `reference`, so that no copy of its data is ever readable by
// more users than the original. Throws FileError 58 when it exists, 61 when
// the disk is full, 75 otherwise.
void createEmptyLike(const QString &path, const QString &reference);

// Why lockBeside gave no lock.
enum class LockRefusal {
    None,
    HeldShared,    // an exclusive lock was asked while others hold it shared
    HeldExclusive, // another holds it exclusively
};

// Writes the file (or folder) `path` through to the disk. Throws FileError
// 61 when the disk is full, 75 otherwise.
void syncToDisk(const QString &path);

// Puts the finished file `from` in place under the name `to`, which must not
// exist: the file is written through to the disk, renamed, and the rename
// made durable. A file that appeared at `to` meanwhile is never replaced
// (FileError 58); other failures throw FileError 61 or 75, `from` kept.
void publishFile(const QString &from, const QString &to);

// Opens the lock file `lockPath`, creating it with the permissions and group
// of `reference` when it is missing (its owner's alone where `reference`
// does not exist), and takes an advisory lock on it
// (exclusive or shared) without waiting. Where another account's lock file
// refuses writing, it is opened for reading only, which still takes the lock.
// A name that is there is looked at (lstat) before it is opened, and opened
// only when it is a plain file, without following a link or waiting: a
// folder, a pipe, a socket, a device or a link under the name is refused at
// once (FileError 75). Gives the descriptor, or -1 when another holder's lock
// refuses it (and why, in `refusal`). Throws FileError 75 (61 when the disk
// is full) when the file cannot be opened or locked.
int lockBeside(const QString &lockPath, const QString &reference, bool exclusive, LockRefusal *refusal = nullptr);

// Whether this user may change the database file `path` (which exists):
// write to the file itself, and create and remove the files that a write
// keeps beside it (its journal, its lock file) in its folder.
enum class WriteAccess {
    Writable,
    FileReadOnly,   // the file refuses this user's writes
    FolderReadOnly, // the folder refuses new files from this user
};
WriteAccess writeAccess(const QString &path);

// The plain words for a database that can only be read, naming the cause:
// what a refused open or write tells the user.
QString readOnlyDescription(const QString &path, WriteAccess access);

// Removes what an interrupted compact, repair, creation or restore of `path`
// left beside it, and the "<path>.part" that a conversion builds: only files
// under the names the program gives them ("<path>.compact-<n>-<n>" and the
// like, from tempPathBeside, with their journals) whose own lock file
// ("<temporary>.lck", made before the temporary and removed after it) is
// there and free: their maker is gone. A file of the user's beside the
// database, whatever its name, has no such lock and stays. Every name is
// looked at (lstat) before it is opened, and opened without following a
// link or waiting: a folder, a pipe, a socket or a link under a lock file's
// name is left alone at once, with its temporary. Failures are passed over:
// the next open tries again. Gives how many files were removed.
int sweepLeftovers(const QString &path);

// Removes the temporary database `path` with its journal and lock file when
// its lock file ("<path>.lck") is there and free: its maker is gone. Without
// a lock file (not the program's) or with one this account may not open
// (another account's maker may hold it) nothing is removed. Gives how many
// files were removed; never throws.
int sweepLockedTemporary(const QString &path);

// Gives the existing file `path` the permissions and group of `reference`,
// as giveModeOf does; nothing when either is missing. Never throws.
void giveModeOfPath(const QString &path, const QString &reference);

// The file whose permissions and group a new club file `target` takes: the
// target itself when it exists; else `cameFrom` (the club it comes from) when
// that lies in the target's folder; else the first file of that folder that
// matches `siblingPattern` (the folder's club files); else `cameFrom` when it
// exists; else an empty text (the new file keeps what it was made with).
QString modeReferenceFor(const QString &target, const QString &cameFrom, const QString &siblingPattern);

// Opens the name `path` with `flags` (O_RDONLY or O_RDWR) only when it is a
// plain file itself: what the name is comes from lstat before any open, so
// that a named pipe, a socket, a device, a folder or a link under it is left
// alone at once. The open neither follows a link nor waits (a pipe put there
// since the lstat opens at once or not at all), and what it opened must be
// the file the lstat saw. The descriptor, which the caller closes, or -1
// with errno set (ENOENT when nothing has the name) and `notPlain` set when
// the name is there but is no plain file. A name the program did not just
// create itself (a lock file a sweep finds) is opened through here.
int openPlainFile(const QString &path, int flags, bool *notPlain = nullptr);

// Takes an exclusive lock on the new file `lockPath`, which this call
// creates (private): the descriptor, or -1 when the name exists already or
// a sweep removed the file before the lock held. Throws FileError 61/75.
int takeNewLock(const QString &lockPath);

// How a LockedPartial names its temporary.
enum class PartialName {
    // "<folder>/.<name>.part-XXXXXX": which file it becomes shows in its name.
    AfterTarget,
    // "<folder>/.zt-XXXXXX.part": as long whatever the target is called, so
    // that a target whose name takes all that the disk allows has one too.
    Fixed,
};

// A temporary file beside `target` (named as `naming` says, XXXXXX six
// random letters or digits), made empty and private, whose lock file
// "<temporary>.lck" is held for the object's life, so that sweepPartials and
// sweepFixedPartials never take it from a living writer. The destructor
// removes the temporary (unless it was renamed away) and the lock file.
class LockedPartial
{
public:
    // Throws FileError (61 disk full, 75 otherwise) when no temporary can be made.
    explicit LockedPartial(const QString &target, PartialName naming = PartialName::AfterTarget);
    ~LockedPartial();
    LockedPartial(const LockedPartial &) = delete;
    LockedPartial &operator=(const LockedPartial &) = delete;

    QString path() const { return m_path; }

private:
    QString m_path;
    int m_lockFd = -1;
};

// What a writer makes beside a LockedPartial temporary under its name: nothing
// (the temporary is written itself), or, for an archive written by libzip,
// that library's own copy "<temporary>.xxxxxx" (six of 0-9 and a-z), which it
// renames over the temporary once the archive is whole.
enum class PartialWriter {
    Plain,
    Archive,
};

// Removes the temporaries of LockedPartial in `folder` whose target's file
// name `wanted` accepts and whose writer is gone: only the exact names such a
// writer makes ("." + target + ".part-" + six letters or digits, its lock file
// "<temporary>.lck" and what `writer` adds), each a plain file, and only where
// the lock file is there, a plain file and free. A name of that shape without
// its lock file, with more after the six characters, or that is a link is a
// user's and stays, and so does whatever a link points to. Every name is
// looked at (lstat) before it is opened, and opened without following a link
// or waiting: a folder, a pipe or a socket under a lock file's name is left
// alone at once, with its temporary. Gives how many files were removed;
// never throws.
int sweepPartials(const QString &folder, const std::function<bool(const QString &targetName)> &wanted,
                  PartialWriter writer = PartialWriter::Plain);

// Removes, as sweepPartials does, the temporaries of a fixed name in
// `folder` (".zt-" + six letters or digits + ".part", written by a plain
// writer) whose writer is gone, with their lock files; nothing else.
int sweepFixedPartials(const QString &folder);

} // namespace zt::db
