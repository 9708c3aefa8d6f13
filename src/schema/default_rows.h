#pragma once
// The fixed first rows of the club database's code tables, written right
// after each table is created: by the creation of a new club database and by
// the table check at open for a table it had to create. The rows are the same
// for every sport and base country.
//
// Each routine adds its rows one by one to its table in `db`, which must exist
// (freshly created, normally empty). A row that cannot be stored is reported
// through the error reporter with the routine's context text
// ("basSetup.<name>") and the routine goes on with the next row; it never
// throws. The result is true when every row was stored, false when any step
// failed (each failure has been reported already): a new club database then
// stops with its message, while the table check at open carries on.
#include <QDate>

namespace zt::db {
class Database;
}

namespace zt {

// AGEGROUPS: seven age groups 0-8, 9-10, ... 17-18, 19-109.
bool PopulateAgeGroupsTable(db::Database &db);
// GroupCodes: twelve group, subgroup, roster-program and school-year codes.
bool PopulateCodeTable(db::Database &db);
// SpecialPayCodes: "SKP" with five zero fees.
bool PopulateSpecialPayCodeTable(db::Database &db);
// PoolCodes: the one sample facility "B".
bool PopulateFacilityCodeTable(db::Database &db);

// InvoiceCodes: the categories D, E, T, S, N in rows 1-5 and blank rows 6 and 7
// (order number 0).
bool PopulateInvoiceCodeTable(db::Database &db);
// InvoiceMsg: "Message 1", naming the month of `today` and its 26th day.
bool PopulateInvoiceMsgTable(db::Database &db, const QDate &today = QDate::currentDate());
// InvoiceEmailMsg: the message "Invoice for".
bool PopulateInvoiceEmailMsgTable(db::Database &db);
// InvoiceSubCategories: six subcategories.
bool PopulateInvoiceSubCodeTable(db::Database &db);

// ChkAccount: four payroll liability accounts dated `today` (new databases only).
bool PopulateChkAccountTable(db::Database &db, const QDate &today = QDate::currentDate());
// ChkCategories: nine expense and six income categories, budgets 0.
bool PopulateChkCategoriesTable(db::Database &db);
// ChkSubCategories: five subcategories.
bool PopulateChkSubCategoriesTable(db::Database &db);

} // namespace zt
