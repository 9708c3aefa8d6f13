#pragma once
// Ties an athlete of an interchange file to an athlete and account of the
// club database: first by registration identifier (when the last name and
// sex agree), then by exact name, then by a name that differs only in a
// missing initial. Used by the entry-fee import (which account to charge)
// and the account import (update an athlete or add one).
//
// Names compare without regard to case (the full Unicode upper case, so
// "José" in the club and "JOSÉ" in a file agree) and without leading and
// trailing blanks; first names must agree in full; the sex code compares
// exactly. A null initial counts as a blank one everywhere.
//
// The look-ups are index seeks on stored keys of the athlete table:
// last_name_key, first_name_key and reg_id_key hold the trimmed, upper-cased
// last name, first name and registration identifier. The keys are stored
// columns rather than indexes on an expression, so that a connection without
// the program's upper-case function (the sqlite3 shell, an integrity check,
// a VACUUM INTO of another tool) still reads and writes the file. Whatever
// wrote a name without its key, the matcher brings the keys up to date
// before it looks anything up.
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <QString>

namespace zt {

struct AthleteMatch
{
    qint32 athNo = 0;              // 0: no club athlete matched
    qint32 familyNo = 0;           // the matched athlete's account key (0 without a match)
    qint32 acctNo = 0;             // the account number users see; 0 when the account row is missing
    bool accountFound = false;     // the account row of familyNo exists
    bool byRegistrationId = false; // matched by identifier rather than by name
};

// The stored key of a name or identifier: without leading and trailing
// blanks, in upper case. The SQL side is ucase(trim(x)), the same function.
QString AthleteMatchKey(QStringView text);

// Writes the keys of every athlete whose stored keys differ from its names
// (rows added or renamed by a path that does not keep them, or by another
// program). One pass over the athletes; gives the number of rows written.
int RefreshAthleteMatchKeys(db::Database &club);

struct AthleteKeyColumns;

// The matcher of one import: refreshes the keys once, then answers each
// athlete with a few index seeks through statements prepared once. Lives no
// longer than the connection. A club opened for reading only is looked at
// as it stands: its keys are neither written nor trusted, the names are
// compared upper-cased row by row.
class AthleteMatcher
{
public:
    explicit AthleteMatcher(db::Database &club);

    // The match for one file athlete. `regId` one blank or empty skips the
    // identifier; texts may carry blanks as they stand in the file.
    AthleteMatch find(const QString &regId, const QString &lastName, const QString &firstName, const QString &middle,
                      const QString &sex);

private:
    AthleteMatcher(db::Database &club, const AthleteKeyColumns &keys);
    db::Statement m_byRegId, m_byName, m_account;
};

// One look-up on its own (a matcher made, keys refreshed and all): for a
// single athlete, never for a file's worth of them.
AthleteMatch FindAthleteMatch(db::Database &club, const QString &regId, const QString &lastName,
                              const QString &firstName, const QString &middle, const QString &sex);

// The same in the form of the import code: returns the athlete key or 0;
// familyNo and acctNo are written only on a match (acctNo only when the
// account row is found).
qint32 gFindAthMatch(db::Database &club, const QString &regId, const QString &lastName, const QString &firstName,
                     const QString &middle, const QString &sex, qint32 &familyNo, qint32 &acctNo);

// Adds a group code of `type` unless the in-memory group list or the
// GROUPCODES table has it already (abbreviations compared in upper case,
// trailing blanks of the list ignored). Values are bound, so downloaded
// text of any form is stored as it stands.
void AddImportGroupCode(db::Database &club, int type, const QString &abbr, const QString &desc);

} // namespace zt
