#pragma once
// What the account browser remembers: its four filter states in
// familypref.mem in the program folder, the five optional athlete columns
// and the history report preferences in the workstation's LocalOptions row,
// (the "History Report Preferences" dialog is frmFamHistPref, in
// accounts/ui/browser_prefs_dialog.h).
#include "platform/db/settings_fields.h"

#include <QDate>
#include <QString>

#include <array>
#include <utility>

namespace zt::db {
class Database;
}

namespace zt {

// The four filter states: (0) account activity "2" all, "0" Active Only,
// "1" Inactive Only; (1) Show All Athletes "0" off, "-1" on; (2) athlete
// activity as (0); (3) athlete sex "2" both, "0" Female Only, "1" Male Only.
using FamilyPrefArray = std::array<QString, 4>;

// "2", "0", "2", "2".
FamilyPrefArray DefaultFamilyPrefs();

// familypref.mem in the program folder.
QString FamilyPrefsPath();

// Reads the states from `path`: each line trimmed, lines after the fourth
// ignored, a missing line keeping its default. A missing file is created
// with the four defaults. Throws FileError when the file cannot be read or
// created.
FamilyPrefArray LoadFamilyPrefsFile(const QString &path);

// Writes the four states to `path`, one per line ended by CR LF, replacing
// the file whole. Throws FileError when it cannot be written.
void SaveFamilyPrefsFile(const QString &path, const FamilyPrefArray &prefs);

// The two tick boxes of a pair for a state: "0" ticks the first, "1" the
// second, anything else neither.
std::pair<bool, bool> PairTicks(const QString &state);
// The state of a pair from its boxes: "0" when the first is ticked, "1" when
// the second is, "2" when neither.
QString PairState(bool first, bool second);
// Show All Athletes is ticked for every state but "0".
bool ShowAllTicked(const QString &state);

// gBrowseShowAges, gBrowseShowBirthDate, gBrowseShowClassYear,
// gBrowseShowRegID and gBrowseShowPrefName as the LocalOptions fields that
// hold them.
db::FieldList BrowserOptionFields();
// Writes those of them that differ from `loaded` (what BrowserOptionFields
// gave when the browser opened) to the first LocalOptions row of the system
// database (adding a row of defaults when the table has none): what another
// program stored meanwhile in the others stays. Throws DbError.
void SaveBrowserOptions(db::Database &sysDb, const db::FieldList &loaded);

// The since-date the history preferences show: the stored date when its
// year is after 1959, otherwise `today` less 365 days.
QDate HistorySinceShown(const QDate &stored, const QDate &today = QDate::currentDate());

// The history sort order and since-date as the LocalOptions fields that hold them.
db::FieldList HistoryPreferenceFields(qint16 sortOrder, const QDate &since);
// Stores the history sort order and since-date in the first LocalOptions row
// where they differ from `loaded` (HistoryPreferenceFields as the window
// showed them when it loaded, kept by db::LoadedCopy: a date shown for none
// stored differs, and is stored unless another workstation stored one
// meanwhile, `shown` being what the window showed), and sets gHistSortOrder
// and gHistSinceDate. Throws DbError.
void SaveHistoryPreferences(db::Database &sysDb, const db::FieldList &loaded, qint16 sortOrder, const QDate &since,
                            const db::FieldList &shown = {});

} // namespace zt
