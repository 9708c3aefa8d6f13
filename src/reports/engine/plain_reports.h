#pragma once
// The engine's reports without a layout of their own, run through RunReport:
// ready-made text lines printed through the plain layouts, the import result
// list, and the club's group, subgroup and school-year code list.
#include "reports/engine/report_runner.h"

namespace zt::reports {

// ReportKind::PlainLines. Errors go to the error reporter as
// "basReport.gPlainReport"; false when the user abandoned the report there.
bool runPlainLines(const ReportRequest &request);

// ReportKind::ImportList: sorts a copy of the list and prints it as plain lines.
bool runImportList(const ReportRequest &request);

// ReportKind::GroupCodes. Failures are reported, never fatal.
void runGroupCodes();

// ReportKind::Layout. False when the report was not shown (each reason
// already told to the user).
bool runLayout(const ReportRequest &request);

} // namespace zt::reports
