#pragma once
// The import of ticked online registrants into the club's accounts and
// athletes: each registrant finds or makes its account (by a parent's
// names) and its athlete (by name and sex), takes over the downloaded
// answers and, when new, its registration identifier. The whole run is one
// transaction; each registrant lands whole or not at all.
#include "platform/array/grid_array.h"
#include "registration/online/registrant_array.h"

#include <QString>

namespace zt::db {
class Database;
}

namespace zt::online {

// Shown when a report-only user reaches the import.
inline constexpr auto kImportReportOnlyRefusal = "Access Denied to Report Only Users";
// Shown when the import is asked for without a facility.
inline constexpr auto kNoFacilityMessage = "You must select a facility code for these athletes.";

struct OnlineImportSummary
{
    int added = 0;  // new athletes
    int edited = 0; // athletes brought up to date
    // The import result list: rows 1..n of (name, action text, sort key).
    GridArray list{1, 0, 0, 2};
    bool codesOffered = false; // a group or subgroup code was offered to the code list
    bool abandoned = false;    // the user abandoned the run at an error (the window then closes)
};

// Whether the current user may import (report-only users may not).
bool MayImportOnline();

// Imports the ticked rows of `run` into `club`. `facility` is the facility
// of new accounts and athletes (trimmed, not empty); `ussBody` whether the
// club registers with the national body "USS". Refuses report-only users
// with a message and returns false before anything is read. A registrant
// that fails to be written is reported to the error reporter under
// "frmOnlineRegistrationActive.ImportOnlineRegistrations": retry runs it
// again, go on leaves it out, abandon ends the run (registrants done so
// far are kept) and returns false. Returns true when the run reached its end.
bool ImportOnlineRegistrations(db::Database &club, const RegistrantRun &run, const QString &facility, bool ussBody,
                               OnlineImportSummary &summary);

// The question asked at the end of an import.
QString ImportSummaryQuestion(const OnlineImportSummary &summary);

// The sort key of a result row: trimmed upper-case last and first name,
// each padded or cut to 20 characters.
QString ImportSortKey(const QString &last, const QString &first);

} // namespace zt::online
