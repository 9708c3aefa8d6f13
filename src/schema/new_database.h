#pragma once
// A new, complete club database: the file, then every table in one fixed
// order, each code table followed at once by its default rows.
#include <QList>
#include <QString>

#include <memory>

namespace zt::db {
class Database;
}

namespace zt {

// One step of the creation: the routine and the name the failure message uses.
struct NewDatabaseStep
{
    QString name;                   // "Age Groups", "AgeGroups", "Family", ...
    bool (*run)(db::Database &db);  // a table creator or a default-row routine
};

// The 40 steps in their order: AGEGROUPS and its rows first, Family (with the
// field zt2003 that marks a club database) third, TEAM between OPTIONS and
// FAVORITES.
const QList<NewDatabaseStep> &NewDataDatabaseSteps();

// The failure message of a step: "Problem Creating the <name> Table", a line
// break and the description of the error still pending (usually none).
QString ProblemCreatingTableMessage(const QString &stepName, const QString &pendingError = {});

// Makes the club database `path` (which must not exist yet): sets gDBPath to
// path, creates the file, keeps it open exclusively in `dataDb`, and runs the
// steps. True when every step succeeded. At the first step that gives false
// the rest are not run, "Problem Creating the ... Table" is shown and the
// result is false; the file keeps what was made before, and `dataDb` stays
// open on it. When the file itself cannot be made, a message naming the path
// and the reason is shown, `dataDb` is empty and the result is false.
// Never throws.
bool CreateNewDataDatabase(const QString &path, std::unique_ptr<db::Database> &dataDb);
// The same with a given list of steps.
bool CreateNewDataDatabase(const QString &path, std::unique_ptr<db::Database> &dataDb,
                           const QList<NewDatabaseStep> &steps);

} // namespace zt
