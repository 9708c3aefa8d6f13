#pragma once
// The registration report and the registration application forms without
// their windows: which athletes they take, their titles, the flags the
// report layout reads, the layout chosen, and the work row of a single
// athlete's form overwritten with the values shown on the registration form.
#include "registration/registration_form.h"
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/report_filter.h"

#include <array>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::registration {

// The layouts (base names of the report files).
inline const QString kRegistrationReportLayout = QStringLiteral("ZTAthRegistration");
inline const QString kApplicationForm2011Layout = QStringLiteral("ZTAthRegistrationForm");
inline const QString kApplicationFormLayout = QStringLiteral("ZTAthRegistrationForm2004");

// The application-form layout of a registration year: the 2011 form when the
// year is 2011 and the first year option is chosen, the current form otherwise.
QString ApplicationFormLayout(int registrationYear, bool firstOptionChosen);

// The status letters of the ticked boxes New, Renewal, Change, Delete, in that order.
QString StatusLetters(const std::array<bool, 4> &ticked);

// The 8-character flags of the registration report: "Y" or "N" for names
// in upper case, "D", three blanks, then the batch with three digits when
// above 0 (007) or three blanks.
QString RegistrationReportFlags(bool upperCaseNames, int batch);

// The title of a print of the report window: "Registration Report Year: 2012
// Batch: 3" (with the spacing the report has), or for application forms
// "2012 ATHLETE REGISTRATION APPLICATION".
QString RegistrationReportTitle(bool applicationForms, int registrationYear, int batch);
QString ApplicationFormTitle(int registrationYear);

// Fills RATHINFO of `work` with the athletes a print of the report window
// takes: active athletes of the batch (0: not yet exported) that pass the
// filter and whose status is one of `statusLetters`, in name order.
reports::RowsBuilt FillRegistrationRows(db::Database &club, db::Database &work, const reports::ReportFilter &filter,
                                        const QString &statusLetters);
// Fills RATHINFO with athlete `athNo` alone, whatever its status, batch or
// activity.
reports::RowsBuilt FillSingleAthleteRow(db::Database &club, db::Database &work, qint32 athNo);

// Overwrites the registration columns of the (single) RATHINFO row with the
// values shown on the registration form, so that unsaved changes print.
// Throws DbError.
void OverwriteFormRow(db::Database &work, const RegistrationEntries &entries);

} // namespace zt::registration
