#include "schema/table_check.h"

#include "platform/db/database.h"
#include "schema/club_schema_report.h"
#include "schema/club_table_creators.h"
#include "schema/default_rows.h"
#include "schema/team_table.h"

#include <QCoreApplication>

namespace zt {

namespace {

using DefaultRows = bool (*)(db::Database &);

struct CheckEntry
{
    const char *name; // tested in upper case; the test ignores case anyway
    ClubTableCreator creator;
    DefaultRows defaultRows; // null: the table gets no rows here
};

// The fixed order of the check. ChkAccount gets its default rows only in a
// new database, never here. TEAM comes last: a club made before it existed,
// or one whose creation was cut short, gets it here like any other table.
const CheckEntry kCheckList[] = {
    {"AGEGROUPS", CreateZTAgeGroupsTable, [](db::Database &d) { return PopulateAgeGroupsTable(d); }},
    {"ATHLETEZT", CreateZTAthleteTable, nullptr},
    {"CHKACCOUNT", CreateZTChkAccountTable, nullptr},
    {"CHKTRANS", CreateZTChkTransTable, nullptr},
    {"CHKSPLITTRAN", CreateZTChkSplitTranTable, nullptr},
    {"CHKCATEGORIES", CreateZTChkCategoriesTable, [](db::Database &d) { return PopulateChkCategoriesTable(d); }},
    {"CHKSUBCATEGORIES", CreateZTChksubCategoriesTable,
     [](db::Database &d) { return PopulateChkSubCategoriesTable(d); }},
    {"CHKMEMORIZEDTRAN", CreateZTChkMemorizedTranTable, nullptr},
    {"CHKEMPLOYEELIST", CreateZTChkEmployeeListTable, nullptr},
    {"CHKPAYROLLPERCENTAGES", CreateZTChkPayrollPercentagesTable, nullptr},
    {"DESCRIPTIONS", CreateZTDescriptionsTable, nullptr},
    {"FAMILY", CreateZTFamilyTable, nullptr},
    {"FAVORITES", CreateZTFavoritesTable, nullptr},
    {"GROUPCODES", CreateZTGroupCodesTable, [](db::Database &d) { return PopulateCodeTable(d); }},
    {"GROUPPAYCODES", CreateZTGroupPayCodesTable, nullptr},
    {"HISTORY", CreateZTHistoryTable, nullptr},
    {"CLOSEOUTHISTORY", CreateZTCloseOutHistoryTable, nullptr},
    {"INVOICECODES", CreateZTinvoiceCodesTable, [](db::Database &d) { return PopulateInvoiceCodeTable(d); }},
    {"INVOICEMSG", CreateZTInvoiceMsgTable, [](db::Database &d) { return PopulateInvoiceMsgTable(d); }},
    {"INVOICEEMAILMSG", CreateZTInvoiceEmailMsgTable, [](db::Database &d) { return PopulateInvoiceEmailMsgTable(d); }},
    {"INVOICESPLITTRAN", CreateZTInvoiceSplitTranTable, nullptr},
    {"INVOICESUBCATEGORIES", CreateZTInvoiceSubCategoriesTable,
     [](db::Database &d) { return PopulateInvoiceSubCodeTable(d); }},
    {"ITEMCODES", CreateZTItemCodesTable, nullptr},
    {"OPTIONS", CreateZTOPtionsTable, nullptr},
    {"POOLCODES", CreateZTFacilityCodesTable, [](db::Database &d) { return PopulateFacilityCodeTable(d); }},
    {"SPECIALPAYCODES", CreateZTSpecialPayCodesTable, [](db::Database &d) { return PopulateSpecialPayCodeTable(d); }},
    {"TRANEDIT", CreateZTTranEditTable, nullptr},
    {"TRANSACTION", CreateZTTransactionTable, nullptr},
    {"TEAM", CreateTeamTable, nullptr},
};

bool tableExists(db::Database &database, const QString &tableName)
{
    const QStringList names = database.tableNames();
    for (const QString &name : names)
        if (name.compare(tableName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool CheckDataTables(db::Database &clubDb)
{
    // No event pumping here: a queued click must not run a command while
    // the tables are being made.
    for (const CheckEntry &entry : kCheckList) {
        if (DataTableExists(clubDb, QString::fromLatin1(entry.name)))
            continue;
        if (!entry.creator(clubDb)) {
            schema_msg::showMessage(schema_msg::DidntCreateDatabase);
            return false;
        }
        // A default-row writer reports its own failures; the check goes on.
        if (entry.defaultRows)
            entry.defaultRows(clubDb);
    }
    return true;
}

bool DataTableExists(db::Database &clubDb, const QString &tableName)
{
    return tableExists(clubDb, tableName);
}

bool SystemTableExists(db::Database &sysDb, const QString &tableName)
{
    return tableExists(sysDb, tableName);
}

} // namespace zt
