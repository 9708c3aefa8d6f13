#pragma once
// Ties an athlete of an interchange file to an athlete and account of the
// club database: first by registration identifier (when the last name and
// sex agree), then by exact name, then by a name that differs only in a
// missing initial. Used by the entry-fee import (which account to charge)
// and the account import (update an athlete or add one).
//
// Names compare without regard to case and trailing blanks; first names
// must agree in full; the sex code compares exactly. A null initial counts
// as a blank one everywhere.
#include "platform/db/database.h"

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

// The match for one file athlete. `regId` one blank or empty skips the
// identifier; texts may carry trailing blanks as they stand in the file.
// Only looks things up (index seeks and short walks over one name).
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
