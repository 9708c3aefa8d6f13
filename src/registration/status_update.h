#pragma once
// The global registration status update: changes the registration status
// (NRCDX_status) of every athlete that has the From status and passes the
// filters to the To status, and puts each changed athlete back into the
// next registration batch (batch_no 0).
#include <QString>
#include <QStringList>

namespace zt::db {
class Database;
}

namespace zt::registration {

// The captions of the From options (index 0 "All" takes any status) and
// of the To options (index 0 "Blank" writes the empty status). The stored
// letter is a caption's first character.
const QStringList &StatusFromCaptions();
const QStringList &StatusToCaptions();

struct StatusUpdateRequest
{
    int from = -1; // index into the From options; -1 none chosen
    int to = -1;   // index into the To options; -1 none chosen
    enum class Activity {
        ActiveOnly,
        InactiveOnly,
        Both
    } activity = Activity::ActiveOnly;
    QString group, subgroup, facility; // empty: no filter
};

// Whether the request names a change: both options chosen, and the To
// status differs from the From status ("All" to "Blank" does change).
bool StatusUpdateRequested(const StatusUpdateRequest &request);

// " Change all Athletes with Status: <from>  To: <to>"-like lines and the
// "Applied to: ..." line (empty without group or subgroup).
QString StatusAppliedLine(const StatusUpdateRequest &request);
// The confirmation asked before the change.
QString StatusUpdateQuestion(const StatusUpdateRequest &request);
// The report after the change, with the count of athletes changed.
QString StatusUpdateReport(const StatusUpdateRequest &request, int changed);

// Runs the change in one statement on the club database and gives the
// number of athletes changed; codes are bound. Throws DbError on failure
// (nothing is then changed).
int ApplyStatusUpdate(db::Database &dataDb, const StatusUpdateRequest &request);

} // namespace zt::registration
