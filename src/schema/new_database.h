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
    QString name;                  // "Age Groups", "AgeGroups", "Family", ...
    bool (*run)(db::Database &db); // a table creator or a default-row routine
};

// The 40 steps in their order: AGEGROUPS and its rows first, Family (with the
// field zt2003 that marks a club database) third, TEAM between OPTIONS and
// FAVORITES.
const QList<NewDatabaseStep> &NewDataDatabaseSteps();

// The failure message of a step: "Problem Creating the <name> Table", a line
// break and the description of the error still pending (usually none).
QString ProblemCreatingTableMessage(const QString &stepName, const QString &pendingError = {});

// Makes the club database `path` (which must not exist yet) whole or not at
// all: sets gDBPath to path, builds the file under a temporary name beside
// it (after removing what an interrupted creation left there), runs the
// steps, and only when every step succeeded gives the file its name and
// opens it exclusively in `dataDb`; the result is then true. At the first
// step that gives false the rest are not run, "Problem Creating the ...
// Table" is shown, the temporary file is removed, `dataDb` is empty and the
// result is false: nothing is left at path. When the file itself cannot be
// made or put in place, a message naming the path and the reason is shown
// and the result is false. Never throws.
bool CreateNewDataDatabase(const QString &path, std::unique_ptr<db::Database> &dataDb);
// The same with a given list of steps.
bool CreateNewDataDatabase(const QString &path, std::unique_ptr<db::Database> &dataDb,
                           const QList<NewDatabaseStep> &steps);

} // namespace zt
