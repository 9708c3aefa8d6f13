#pragma once
// Where the program keeps its own files (error log, .mem files, system
// databases), and private scratch folders for work that handles personal data.
#include <QString>

namespace zt {

// The program folder: $ZENTALLY_HOME when set, else the per-user data folder;
// created when missing. Returns the absolute path (without a trailing separator).
// Throws std::runtime_error when the folder cannot be created.
QString programFolder();

// Path of `name` inside the program folder.
QString programFile(const QString &name);

// A private scratch folder (mode 0700) under the per-user cache folder, made
// fresh on construction and removed with everything in it when the object
// goes away. Stands in for the temporary folders of long operations, which
// hold personal and medical data. While the object lives, a lock file beside
// the folder ("<folder>.lck") is held, so that a later run of the same kind
// of work, which first removes the folders that killed runs left, never takes
// a folder still in use.
class WorkFolder
{
public:
    // `purpose` becomes the start of the folder's name ("ZentallyTemp").
    // Throws std::runtime_error when the folder cannot be made.
    explicit WorkFolder(const QString &purpose);
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    QString path() const;
    QString file(const QString &name) const;

    // Removes everything inside the folder, keeping the folder itself. A link
    // in it is removed itself; nothing it points to is touched.
    void empty();

private:
    QString m_path;
    int m_lockFd = -1;
};

// The folders and files the program keeps under names of its own (the
// unzip folder, the report work database and its folder, the work folders)
// are its own only when a real folder or plain file of this user's stands
// under the name. What that is comes from lstat before anything is opened,
// and a name is opened without following a link or waiting: a link
// (wherever it points), a pipe, a socket, a device, a file where a folder
// belongs (or a folder where a file belongs) or another user's is left
// alone, its mode and what it holds untouched, and `why` says what it is and
// where. The calls below go that way.

// Makes the folder `path` when missing (its missing parents as well) and
// gives it mode 0700 either way: what it holds is this user's alone. False,
// with `why`, when it cannot be made or what stands there is not the
// program's.
bool MakePrivateFolder(const QString &path, QString *why = nullptr);

// Gives the program's file `path`, when it is there, mode 0600. True when
// it is missing or now private; false, with `why`, when what stands there
// is not the program's or cannot be restricted.
bool MakePrivateFile(const QString &path, QString *why = nullptr);

// Whether `path` is missing or is the program's own file (a plain file of
// this user's); false, with `why`, otherwise.
bool IsOwnFileOrMissing(const QString &path, QString *why = nullptr);

// Throws FileError 75, saying what stands there and where, unless `path` is
// missing or is the program's own file: what reads or writes one of the
// program's files (its .mem files) asks this first, so that no link leads
// it into a user's file and no pipe holds it.
void RequireOwnFileOrMissing(const QString &path);

// Removes the program's file `path`. True when it is gone (or was never
// there); false, with `why`, when what stands there is not the program's or
// cannot be removed.
bool RemoveOwnFile(const QString &path, QString *why = nullptr);

// Removes what the program's folder `path` holds beside its subfolders,
// which stay: each name is looked at without following it, and a link in it
// is removed itself, nothing it points to touched. False, with `why`, when
// the folder is not the program's (then nothing in it is touched) or a name
// in it could not be removed.
bool DeleteFilesOfOwnFolder(const QString &path, QString *why = nullptr);

// Removes the work folders of `purpose` that no running program holds (what
// killed runs left) from the per-user cache folder. Only a real folder under
// such a name is the program's: a link (wherever it points), a file or a
// pipe under it is left alone together with its lock file, and nothing is
// ever removed through a link, inside a folder either. Gives how many were
// removed; never throws.
int SweepWorkFolders(const QString &purpose);

} // namespace zt
