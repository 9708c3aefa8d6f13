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

// Makes the folder `path` (and its missing parents) when missing and gives it
// mode 0700 either way: what it holds is this user's alone. False when it
// cannot be made or restricted.
bool MakePrivateFolder(const QString &path);

// Removes the work folders of `purpose` that no running program holds (what
// killed runs left) from the per-user cache folder. Only a real folder under
// such a name is the program's: a link (wherever it points), a file or a
// pipe under it is left alone together with its lock file, and nothing is
// ever removed through a link, inside a folder either. Gives how many were
// removed; never throws.
int SweepWorkFolders(const QString &purpose);

} // namespace zt
