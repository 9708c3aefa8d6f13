#pragma once
// The rows of the report of downloaded registrants: one RATHINFO row per
// registrant of the run, in the grid's order, with "*" before the name of
// each one the club does not hold as an athlete yet.
#include "registration/online/registrant_array.h"

#include <QString>

namespace zt::db {
class Database;
}

namespace zt::online {

inline const QString kOnlineReportLayout = QStringLiteral("ZTAthOnlineRegistration");
inline const QString kOnlineReportTitle = QStringLiteral("Online Team Registration Import");

// Empties RATHINFO of `work` and writes a row for each of rows 0 to
// RegRowCount - 1 of `run`; ages count on the club's age-up date, else on
// today. Names too long for their fields are cut. Throws DbError.
void FillOnlineRegistrationReport(db::Database &club, db::Database &work, const RegistrantRun &run);

// "NS", or "YS" when the club prints names in upper case.
QString OnlineReportSortBy();

} // namespace zt::online
