#pragma once
// One creator per club table. Each builds its table in `db` from the table's
// definition (club_tables.h): fields in creation order, the auto-number key,
// the field defaults and the indexes, all in one step, so a failed creation
// leaves no table behind.
//
// A creator is meant for a table that is missing. It returns true when the
// table has been created; on any failure (the name taken, a full disk, no
// database) it reports the error through the error reporter with its context
// text ("basSetup.CreateZTFamilyTable", ...) and returns false whatever the
// user answers. It never throws.
#include <QString>

namespace zt::db {
class Database;
}

namespace zt {

bool CreateZTAgeGroupsTable(db::Database &db);
bool CreateZTFamilyTable(db::Database &db);
bool CreateZTAthleteTable(db::Database &db);
bool CreateZTTransactionTable(db::Database &db);
bool CreateZTHistoryTable(db::Database &db);
bool CreateZTCloseOutHistoryTable(db::Database &db);
bool CreateZTTranEditTable(db::Database &db);
bool CreateZTGroupCodesTable(db::Database &db);
bool CreateZTGroupPayCodesTable(db::Database &db);
bool CreateZTSpecialPayCodesTable(db::Database &db);
bool CreateZTInvoiceMsgTable(db::Database &db);
bool CreateZTInvoiceEmailMsgTable(db::Database &db);
bool CreateZTItemCodesTable(db::Database &db);
bool CreateZTFacilityCodesTable(db::Database &db);
bool CreateZTinvoiceCodesTable(db::Database &db);
bool CreateZTInvoiceSplitTranTable(db::Database &db);
bool CreateZTInvoiceSubCategoriesTable(db::Database &db);
bool CreateZTDescriptionsTable(db::Database &db);
bool CreateZTChkAccountTable(db::Database &db);
bool CreateZTChkTransTable(db::Database &db);
bool CreateZTChkSplitTranTable(db::Database &db);
bool CreateZTChkCategoriesTable(db::Database &db);
bool CreateZTChksubCategoriesTable(db::Database &db);
bool CreateZTChkMemorizedTranTable(db::Database &db);
bool CreateZTChkEmployeeListTable(db::Database &db);
bool CreateZTChkPayrollPercentagesTable(db::Database &db);
bool CreateZTOPtionsTable(db::Database &db);
bool CreateZTFavoritesTable(db::Database &db);

// A creator as a value, for callers that walk the tables in a list.
using ClubTableCreator = bool (*)(db::Database &);

// The creator of the club table of that name (case ignored); null for a name
// that is not one of the 28.
ClubTableCreator ClubTableCreatorFor(const QString &tableName);

// The error-context text a creator reports with: "basSetup." and its name,
// except "basKXUtil.CreateZTDescriptionsTable"; empty for an unknown table.
QString ClubTableCreatorContext(const QString &tableName);

} // namespace zt
