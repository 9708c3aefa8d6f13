#pragma once
// The sports body's registration lists (.re1): the reader, and the check of
// the club's athletes in the report work table RATHINFO against a list.
//
// A list is a text file in Windows-1252. Its first line is the header, which
// must name itself a "USA Swimming Registration List"; every further line
// describes one athlete by its first seven double-quoted values: the ID, last
// name, first name, middle initial, sex, birth date and team abbreviation.
// Loaded, it is a GridArray of rows 0 to n (n athlete lines, the last row
// left empty) and columns 0 to 7 (the eighth left empty).
#include "platform/array/grid_array.h"
#include "platform/progress/progress.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>

namespace zt::db {
class Database;
}

namespace zt::registration {

// The list's columns.
enum RegColumn : int {
    kRegId = 0,
    kRegLast = 1,
    kRegFirst = 2,
    kRegInitial = 3,
    kRegSex = 4,
    kRegBirth = 5,
    kRegTeam = 6,
    kRegColumns = 8,
};

// The texts the user sees.
inline constexpr auto kNoRegistrationFile = "No Registration File to check";
inline constexpr auto kNotValidFilename = "Not a valid filename.";
inline constexpr auto kInvalidFormat = "Error: Invalid file format.";
inline constexpr auto kNotRegistrationList = "Not a USA Swimming Registration List";
inline constexpr auto kHeaderText = "USA Swimming Registration List";
inline constexpr auto kLoadingCaption = "Loading Registration File";
inline constexpr auto kProcessingCaption = "Processing Athletes";

// No list the sports body sends comes near these (a list of every member it
// has would hold some hundreds of thousands of lines of under a hundred
// characters): a larger file, or one of more lines, is refused at once.
inline constexpr qint64 kMaxRegistrationListBytes = qint64(64) << 20;
inline constexpr qsizetype kMaxRegistrationListLines = 400000;

// The width of RATHINFO.MAILTO, which holds a row's exception text.
inline constexpr int kExceptionWidth = 40;

// The long steps tell their Progress the status panel's caption as the
// stage, the lines read (every 100th, no total) while loading, and the
// athletes compared of the total.

// Splits the header: fields 0 to count - 1 each run up to the next ";" and
// lose the quotes around them; field `count` is the rest of the line. `buf`
// is consumed as fields are taken. False when a ";" is missing (the fields
// taken so far stay, the rest stay empty). Throws NumberedError 5 when a
// field has fewer than the two characters of its quotes.
bool GetRegistrationFields(QString &buf, std::array<QString, 9> &fields, int count);

// The header's title: "<0>, <1> - <2> Version <3>".
QString RegistrationTitle(const std::array<QString, 9> &fields);

// Asks for a list with the file picker (starting in the favourite import
// folder). False, after "Not a valid filename." when the name does not end
// in .re?, when no name was chosen.
bool GetRegistrationFile(QString &fName);

// Reads the list at `fName` into `lineArray` and its title into `fTitle`.
// Refusals (an empty first line, a header without the list's name, a header
// field without its quotes) are told in a message box and give false. When
// `forReport`, the user confirms the list's date and LSC first; No gives
// false. Read errors go to the error reporter as
// "frmRptAthletes.LoadRegistrationFile".
bool LoadRegistrationFile(const QString &fName, GridArray &lineArray, QString &fTitle, bool forReport,
                          const Progress &progress = {});

// The first row of each ID, for the check's look-ups.
class RegistrationIndex
{
public:
    explicit RegistrationIndex(const GridArray &lines);
    // The row of the first list line carrying `id` exactly, or -1.
    int find(const QString &id) const;

private:
    QHash<QString, int> m_first;
};

// The result of comparing one athlete with the list: 0 agrees, 1 ID not
// found, 2 last name differs, 3 sex differs, 4 team differs. For 2 and 4,
// `misMatched` gets the list's value. The last names are compared apart from
// letter case (db::sameApartFromCase); the team codes come trimmed.
int RegistrationMatch(const GridArray &lines, const RegistrationIndex &index, const QString &id, const QString &sex,
                      const QString &last, const QString &team1, const QString &team2, const QString &team3,
                      QString &misMatched);

// The exception text of a match code, cut to the width of MAILTO; empty for 0.
QString RegistrationException(int code, const QString &misMatched);

// Compares every row of RATHINFO in `work` with the list: rows that agree
// are deleted, the others get their exception text in MAILTO. True when
// every row was processed; errors go to the error reporter as
// "frmRptAthletes.CheckRegistrationFile", and an abandoned check keeps what
// it wrote so far.
bool CheckRegistrationFile(db::Database &work, const GridArray &lines, const Progress &progress = {});

// The whole check: asks for a list, loads and confirms it, and compares.
// True only when the comparison ran to its end.
bool CheckRegistrationIDs(db::Database &work, const Progress &progress = {});

} // namespace zt::registration
