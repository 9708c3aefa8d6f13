#pragma once
// The report preferences without their window: the heading lines and the
// name display of the club (OPTIONS), the preview and paper choices of the
// workstation (LocalOptions), and the rule that
// forgets printer choices equal to the system default.
#include <QList>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::settings {

struct ReportPrefs
{
    QString line1;
    QString line2;
    int punctuation = 0; // 0 proper case, 1 upper case, 2 as typed; -1 none (a stored value out of range)
    bool showMI = false;
    bool showClass = false;
    bool usePrefName = false;
    bool previewFirst = true;
    int paperSize = 0; // 0 letter, 1 legal, 2 A4; -1 none
    // Nothing is stored for the punctuation or the paper: the window shows
    // its first option all the same, which a save stores.
    bool punctuationEmpty = false;
    bool paperEmpty = false;
};

// Adds an OPTIONS row holding only Language "English" when there is none,
// and a LocalOptions row of defaults when the system database has none.
// Throws DbError.
void EnsureReportPrefsRows(db::Database &dataDb, db::Database &sysDb);
// The stored preferences. Throws DbError.
ReportPrefs LoadReportPrefs(db::Database &dataDb, db::Database &sysDb);
// Writes the preferences that differ from `loaded`, the preferences as
// stored when the window loaded (a paper size of -1 leaves Paper_size as it
// is): what another workstation stored meanwhile in the other fields stays.
// An option shown for an empty field (`shown`: the entries as the window
// showed them) is stored unless another workstation stored one meanwhile.
// Then sets gShowMI, gShowClass, gUseAthPrefName, gAthPunct0, gAthPunct1,
// gPreviewFirst and gPaperSize from the rows as stored. Throws DbError.
void SaveReportPrefs(db::Database &dataDb, db::Database &sysDb, const ReportPrefs &loaded, const ReportPrefs &prefs,
                     const ReportPrefs &shown);

// Empties gRptPrinter and gLblPrinter when both equal gWinDefaultPrinter.
void ForgetDefaultPrinterChoices();

} // namespace zt::settings
