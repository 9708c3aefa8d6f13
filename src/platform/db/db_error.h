#pragma once
// Errors of the database layer. Each carries a run-time error number in the
// numbering the program's procedures branch on (the old engine's and the
// language run-time's), so that callers can keep testing for 3022, 3049,
// 3045/3356, 3163 and the like, together with a plain description.
#include <QString>
#include <stdexcept>

namespace zt {

namespace dberr {
constexpr int Overflow = 6;              // a number beyond its type's range (money arithmetic)
constexpr int FileNotFound = 53;         // the database file does not exist
constexpr int FileExists = 58;           // creating a file that is already there
constexpr int DiskFull = 61;             // no room left on the disk
constexpr int PathAccess = 75;           // path/file access error (permissions, a folder)
constexpr int NoCurrentRecord = 3021;    // cursor at BOF/EOF, or no row was found
constexpr int UpdateWithoutEdit = 3020;  // update() without edit() or addNew()
constexpr int DuplicateKey = 3022;       // a unique index or the primary key refused a value
constexpr int DiskIo = 3043;             // disk or network error
constexpr int FileInUse = 3045;          // exclusive open refused: someone else has it open
constexpr int NotADatabase = 3049;       // damaged or not a database file
constexpr int NullInKey = 3058;          // Null in a field of the primary index
constexpr int TableExists = 3010;        // creating a table whose name is taken
constexpr int NoSuchTable = 3078;        // the named table (or query) does not exist
constexpr int FieldNotUpdatable = 3164;  // the AutoNumber key of a stored row
constexpr int RecordDeleted = 3167;      // the cursor's current row was deleted
constexpr int FieldTooSmall = 3163;      // Text(n) value longer than n characters
constexpr int CharactersAfterEnd = 3142; // a second statement after the first in one SQL text
constexpr int SyntaxError = 3075;        // the SQL text itself is wrong
constexpr int DataChanged = 3197;        // rows an edit loaded were changed by another user meanwhile
constexpr int Locked = 3218;             // another writer holds the file (busy time-out passed)
constexpr int NoSuchItem = 3265;         // no field or index of that name
constexpr int ZeroLength = 3315;         // empty text in a field that refuses it
constexpr int ValidationRule = 3317;     // any other rule of the table refused the value
constexpr int LockedExclusive = 3356;    // any open refused: another holds it exclusively
constexpr int ReturnsRows = 3065;        // execute() of a statement that returns rows
constexpr int NoRows = 3219;             // select() of a statement that returns no rows
constexpr int ReadOnly = 3027;           // the database or the file is read-only
constexpr int General = 3146;            // any other failure of the engine
constexpr int ReferenceGone = 3201;      // a row names a code, account or category the club no longer holds
} // namespace dberr

// A failure of the database layer. what() holds the description in UTF-8.
class DbError : public std::runtime_error
{
public:
    DbError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// A failure of a file operation below the database (missing file, access,
// disk full, rename). Caught by a catch of DbError as well.
class FileError : public DbError
{
public:
    FileError(int number, const QString &description, const QString &path);
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace zt

namespace zt::db {
// The same types and numbers under the layer's own namespace.
using zt::DbError;
using zt::FileError;
namespace dberr = zt::dberr;
} // namespace zt::db
