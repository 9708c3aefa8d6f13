#pragma once
// Sheets of one repeated address label (the club's return address, say).
#include <array>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::reports {

// Empties RATHINFO of `work` and writes one identical row per label:
// sheets x the labels of one sheet of the label type. The first line is the
// name and mail-to line, the fourth the city line; each is trimmed and cut
// to its column. Refuses (NumberedError 6) more than 32,767 labels. Errors
// go to the error reporter as "frmRptAthletes.GetRepeatingLabelsForReports";
// false when the user abandoned the run.
bool GetRepeatingLabelsForReports(db::Database &work, const std::array<QString, 4> &lines, int sheets, int labelType);

} // namespace zt::reports
