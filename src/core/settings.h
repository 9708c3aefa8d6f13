#pragma once
// Club settings (the OPTIONS row of the club database) and workstation
// settings (the LocalOptions row of the system database): the loaders that
// copy them into the program-wide variables of shell/globals.h, and the
// readers that fetch single values on demand and keep nothing.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt {

// Loads the club settings from the first row of OPTIONS of `dataDb` into
// gSport, gRegBody, gTeamAbbr, gTeamName, gDefaultLSC, gLanguage ("English"
// when empty), gShowFirstFirst, gFavorite, gAthPunct0/1, gShowMI, gShowClass,
// gUseAthPrefName, gLabelType, gTwoInvoicePayTo, gSecondPayToAbbr,
// gEntryFeeTrigger and gSalesTaxRate. An empty table first gains one row
// whose Language is "English". Errors go to the error reporter
// ("basUtil.GetOptions"); a variable whose step failed keeps its value.
void GetOptions(db::Database &dataDb);

// Loads the workstation settings from the first row of LocalOptions of
// `sysDb` (gBrowseShow*, gInvMsgPtr, gInvEmailMsgPtr, gInv* options,
// gInvSortOrder, gHistSinceDate - today less 365 days when not set -,
// gHistSortOrder, gPreviewFirst, gPaperSize - the paper's option index, a
// negative one taken as 0 -). An empty table first gains one row of defaults. Errors
// go to the error reporter ("basUtil.GetLocalOptions").
void GetLocalOptions(db::Database &sysDb);

// The registration date: OPTIONS.RegDate of the first row when it holds a
// valid date, else the current date and time. Throws DbError on failure.
QDateTime GetRegDate(db::Database &dataDb);

// The age-up date OPTIONS.SysAgeUp of the first row; nullopt when it is not
// set or the table has no row. Throws DbError on failure.
std::optional<QDate> GetSysAgeUp(db::Database &dataDb);

// The captions of the three custom athlete fields, trimmed (empty when not
// set). When OPTIONS has no row the three arguments are left as they were.
// Throws DbError on failure.
void GetCustomPrompts(db::Database &dataDb, QString &prompt1, QString &prompt2, QString &prompt3);

// Indexes of GetFavoriteDirectory.
enum FavoriteDirectory : int {
    kImportDir = 0,
    kExportDir = 1,
    kBackupDir = 2,
    kRestoreDir = 3,
};

// The folder remembered on this workstation for import (0), export (1),
// backup (2) or restore (3), when a folder or file of that name still
// exists; otherwise, and on any failure, empty text. Never throws, never
// reports.
QString GetFavoriteDirectory(db::Database &sysDb, int which);

// The highest registration batch number in use below 999 on the athletes
// table, 0 when there is none. Errors go to the error reporter
// ("basUtil.GetBatch"); a read that did not land (kept out, skipped or
// abandoned) gives nothing.
std::optional<qint16> ReadBatch(db::Database &dataDb);
// The same, 0 for a read that did not land.
qint16 GetBatch(db::Database &dataDb);

// Takes a stored value as a whole number the way the settings read their
// number columns: its text read as a number (empty or Null text is 0), then
// rounded to the nearest whole number, a half going to the even neighbour.
qint64 WholeNumberOf(const QVariant &value);

} // namespace zt
