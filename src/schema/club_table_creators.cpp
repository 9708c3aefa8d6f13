#include "schema/club_table_creators.h"

#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "schema/chk_change_counts.h"
#include "schema/club_schema_report.h"
#include "schema/club_tables.h"
#include "schema/code_change_counts.h"
#include "schema/reference_checks.h"

#include <exception>

// The tables below are laid out by hand, one entry a line, to read as tables.
// clang-format off

namespace zt {

namespace {

struct CreatorEntry
{
    const QString *table;
    ClubTableCreator creator;
    const char *name;
};

const CreatorEntry kCreators[] = {
    {&club::AgeGroups, CreateZTAgeGroupsTable, "CreateZTAgeGroupsTable"},
    {&club::Family, CreateZTFamilyTable, "CreateZTFamilyTable"},
    {&club::AthleteZT, CreateZTAthleteTable, "CreateZTAthleteTable"},
    {&club::Transaction, CreateZTTransactionTable, "CreateZTTransactionTable"},
    {&club::History, CreateZTHistoryTable, "CreateZTHistoryTable"},
    {&club::CloseOutHistory, CreateZTCloseOutHistoryTable, "CreateZTCloseOutHistoryTable"},
    {&club::TranEdit, CreateZTTranEditTable, "CreateZTTranEditTable"},
    {&club::GroupCodes, CreateZTGroupCodesTable, "CreateZTGroupCodesTable"},
    {&club::GroupPayCodes, CreateZTGroupPayCodesTable, "CreateZTGroupPayCodesTable"},
    {&club::SpecialPayCodes, CreateZTSpecialPayCodesTable, "CreateZTSpecialPayCodesTable"},
    {&club::InvoiceMsg, CreateZTInvoiceMsgTable, "CreateZTInvoiceMsgTable"},
    {&club::InvoiceEmailMsg, CreateZTInvoiceEmailMsgTable, "CreateZTInvoiceEmailMsgTable"},
    {&club::ItemCodes, CreateZTItemCodesTable, "CreateZTItemCodesTable"},
    {&club::PoolCodes, CreateZTFacilityCodesTable, "CreateZTFacilityCodesTable"},
    {&club::InvoiceCodes, CreateZTinvoiceCodesTable, "CreateZTinvoiceCodesTable"},
    {&club::InvoiceSplitTran, CreateZTInvoiceSplitTranTable, "CreateZTInvoiceSplitTranTable"},
    {&club::InvoiceSubCategories, CreateZTInvoiceSubCategoriesTable, "CreateZTInvoiceSubCategoriesTable"},
    {&club::Descriptions, CreateZTDescriptionsTable, "CreateZTDescriptionsTable"},
    {&club::ChkAccount, CreateZTChkAccountTable, "CreateZTChkAccountTable"},
    {&club::ChkTrans, CreateZTChkTransTable, "CreateZTChkTransTable"},
    {&club::ChkSplitTran, CreateZTChkSplitTranTable, "CreateZTChkSplitTranTable"},
    {&club::ChkCategories, CreateZTChkCategoriesTable, "CreateZTChkCategoriesTable"},
    {&club::ChkSubCategories, CreateZTChksubCategoriesTable, "CreateZTChksubCategoriesTable"},
    {&club::ChkMemorizedTran, CreateZTChkMemorizedTranTable, "CreateZTChkMemorizedTranTable"},
    {&club::ChkEmployeeList, CreateZTChkEmployeeListTable, "CreateZTChkEmployeeListTable"},
    {&club::ChkPayrollPercentages, CreateZTChkPayrollPercentagesTable, "CreateZTChkPayrollPercentagesTable"},
    {&club::Options, CreateZTOPtionsTable, "CreateZTOPtionsTable"},
    {&club::Favorites, CreateZTFavoritesTable, "CreateZTFavoritesTable"},
};

} // namespace

namespace {

const CreatorEntry *entryFor(const QString &tableName)
{
    for (const CreatorEntry &e : kCreators)
        if (e.table->compare(tableName, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// The common procedure of every creator: the whole table (fields, defaults,
// key and indexes) is made in one step from its definition, so a failure
// leaves no table behind; the failure is reported with the creator's context
// text and the result is false whatever the user answers.
bool createClubTable(db::Database &db, const QString &tableName)
{
    const QString context = ClubTableCreatorContext(tableName);
    try {
        const db::TableDef *def = FindClubTableDef(tableName);
        db::createTable(db, *def);
        // The reference checks of the new table, and of the tables that
        // name its rows, made as soon as both tables are there.
        CreateReferenceChecks(db);
        return true;
    } catch (const DbError &e) {
        schema_msg::reportError(context, e.number(), e.description());
    } catch (const std::exception &e) {
        schema_msg::reportError(context, dberr::General, QString::fromUtf8(e.what()));
    }
    return false;
}

// A table that comes with a count of changes the club keeps by triggers on
// it: the count and its triggers are made with the table.
bool createCountedTable(db::Database &db, const QString &tableName, void (*addCounts)(db::Database &))
{
    if (!createClubTable(db, tableName))
        return false;
    try {
        addCounts(db);
        return true;
    } catch (const DbError &e) {
        schema_msg::reportError(ClubTableCreatorContext(tableName), e.number(), e.description());
    }
    return false;
}

// A code table comes with the count of its changes (the table of counts
// made with the club's first code table).
bool createCodeTable(db::Database &db, const QString &tableName)
{
    return createCountedTable(db, tableName, AddCodeChangeCounts);
}

// A register row or a split written counts as a change of its account's rows.
bool createCountedChkTable(db::Database &db, const QString &tableName)
{
    return createCountedTable(db, tableName, AddChkChangeCounts);
}

} // namespace

bool CreateZTAgeGroupsTable(db::Database &db) { return createClubTable(db, club::AgeGroups); }
bool CreateZTFamilyTable(db::Database &db) { return createClubTable(db, club::Family); }
bool CreateZTAthleteTable(db::Database &db) { return createClubTable(db, club::AthleteZT); }
bool CreateZTTransactionTable(db::Database &db) { return createClubTable(db, club::Transaction); }
bool CreateZTHistoryTable(db::Database &db) { return createClubTable(db, club::History); }
bool CreateZTCloseOutHistoryTable(db::Database &db) { return createClubTable(db, club::CloseOutHistory); }
bool CreateZTTranEditTable(db::Database &db) { return createClubTable(db, club::TranEdit); }
bool CreateZTGroupCodesTable(db::Database &db) { return createCodeTable(db, club::GroupCodes); }
bool CreateZTGroupPayCodesTable(db::Database &db) { return createClubTable(db, club::GroupPayCodes); }
bool CreateZTSpecialPayCodesTable(db::Database &db) { return createCodeTable(db, club::SpecialPayCodes); }
bool CreateZTInvoiceMsgTable(db::Database &db) { return createClubTable(db, club::InvoiceMsg); }
bool CreateZTInvoiceEmailMsgTable(db::Database &db) { return createClubTable(db, club::InvoiceEmailMsg); }
bool CreateZTItemCodesTable(db::Database &db) { return createClubTable(db, club::ItemCodes); }
bool CreateZTFacilityCodesTable(db::Database &db) { return createCodeTable(db, club::PoolCodes); }
bool CreateZTinvoiceCodesTable(db::Database &db) { return createCodeTable(db, club::InvoiceCodes); }
bool CreateZTInvoiceSplitTranTable(db::Database &db) { return createClubTable(db, club::InvoiceSplitTran); }
bool CreateZTInvoiceSubCategoriesTable(db::Database &db) { return createCodeTable(db, club::InvoiceSubCategories); }
bool CreateZTDescriptionsTable(db::Database &db) { return createCodeTable(db, club::Descriptions); }
bool CreateZTChkAccountTable(db::Database &db) { return createCodeTable(db, club::ChkAccount); }
bool CreateZTChkTransTable(db::Database &db) { return createCountedChkTable(db, club::ChkTrans); }
bool CreateZTChkSplitTranTable(db::Database &db) { return createCountedChkTable(db, club::ChkSplitTran); }
bool CreateZTChkCategoriesTable(db::Database &db) { return createCodeTable(db, club::ChkCategories); }
bool CreateZTChksubCategoriesTable(db::Database &db) { return createCodeTable(db, club::ChkSubCategories); }
bool CreateZTChkMemorizedTranTable(db::Database &db) { return createClubTable(db, club::ChkMemorizedTran); }
bool CreateZTChkEmployeeListTable(db::Database &db) { return createClubTable(db, club::ChkEmployeeList); }
bool CreateZTChkPayrollPercentagesTable(db::Database &db) { return createClubTable(db, club::ChkPayrollPercentages); }
bool CreateZTOPtionsTable(db::Database &db) { return createClubTable(db, club::Options); }
bool CreateZTFavoritesTable(db::Database &db) { return createClubTable(db, club::Favorites); }

ClubTableCreator ClubTableCreatorFor(const QString &tableName)
{
    const CreatorEntry *e = entryFor(tableName);
    return e ? e->creator : nullptr;
}

QString ClubTableCreatorContext(const QString &tableName)
{
    const CreatorEntry *e = entryFor(tableName);
    if (!e)
        return {};
    // The descriptions creator has always reported under its old module's name.
    const QString module = e->table->compare(club::Descriptions, Qt::CaseInsensitive) == 0
                               ? QStringLiteral("basKXUtil.")
                               : QStringLiteral("basSetup.");
    return module + QString::fromLatin1(e->name);
}

} // namespace zt
// clang-format on
