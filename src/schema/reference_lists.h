#pragma once
// The country, state and LSC reference lists of the system database: the
// reader of their comma/quote text format, the three loaders that fill the
// tables Country, States and LSC from the active lists, and the two switches
// that make another country's state list or another registration body's LSC
// list the active one.
//
// Every list file lives in the program folder (the shipped copies are put
// there on first use, see InstallReferenceLists); file names are matched
// without regard to letter case.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt {

// Reads the values of a list file one after another, the way the lists were
// always written: values separated by commas, a line end also ends a value, a
// value in double quotes runs to the closing quote and may hold commas, an
// unquoted value is trimmed of surrounding blanks.
class ListFileReader
{
public:
    explicit ListFileReader(QByteArray content);

    // True when nothing but blanks and line ends is left; skips them.
    bool atEnd();
    // The next value as text. Throws DbError 62 ("Input past end of file")
    // when the file has ended.
    QString readText();
    // The next value as a whole number. Throws DbError 62 at the end of the
    // file and 13 ("Type mismatch") when the value is not a whole number.
    qint64 readNumber();

private:
    QString readValue();
    QByteArray m_data;
    qsizetype m_pos = 0;
};

// Path of the file `name` in `folder`, matched without regard to case: the
// existing file's path when there is one, else folder + "/" + name.
QString FindFileNoCase(const QString &folder, const QString &name);

// The (Code, Name) pairs of the system table `table` (Country, States or
// LSC), in stored order. Throws DbError when the table cannot be read.
QList<QPair<QString, QString>> ReadReferenceList(db::Database &sysDb, const QString &table);

// Copies each shipped list of `shippedFolder` into `programFolder` when no
// file of that name (any case) is there yet. Files already in the program
// folder are left alone: the switches below rewrite the active lists there.
// Returns the number of files copied; a file that cannot be copied is skipped.
int InstallReferenceLists(const QString &shippedFolder, const QString &programFolder);

// Adds a row to Country for every record of "Country.txt" in `folder`
// (the table is not emptied here). A record that cannot be stored (a code
// already there, a text too long, a malformed value) is passed over. Shows
// "Required Country.txt file not found." and gives false when the file is
// missing; false also when the file or the table cannot be used at all.
bool LoadCountryFile(db::Database &sysDb, const QString &folder);

// Empties States and loads "States.txt". Shows "Required States.txt file not
// found." and gives false when the file is missing; any other error ends the
// load with false and no message (rows added before it stay).
bool LoadStatesFile(db::Database &sysDb, const QString &folder);

// Empties LSC and loads "LSC.txt"; of two records with the same code the
// first wins. Shows "Required LSC.txt file not found." and gives false when
// the file is missing; any other error shows its description and gives false.
bool LoadLSCFile(db::Database &sysDb, const QString &folder);

// Makes the state list of `country` (0 United States, 1 Canada, 2 Australia)
// the active "STATES.TXT", keeping the previous one as "STATES.BAK", and loads
// it. True when the new list is active and loaded. When it does not load, the
// previous list is copied back and loaded again and the result is false.
// Throws FileError when a list file cannot be copied or deleted.
bool ChangeStatesFile(db::Database &sysDb, const QString &folder, int country);

// The same for the LSC list of `body` (0 United States, 1 South Africa,
// 2 New Zealand, 3 Australia): "LSC.TXT" and "LSC.BAK".
bool ChangeLSCFile(db::Database &sysDb, const QString &folder, int body);

} // namespace zt
