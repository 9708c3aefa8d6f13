/*
 * Creates a new club database by running an ordered list of steps, each making or filling a table,
 * on a working file beside the chosen path, and then publishes that file under the path. The first
 * failure shows a message, ends the run and removes the working files. The global gDBPath is set
 * and the caller's previous database is let go before anything is checked, so both have changed
 * even when the creation fails.
 */
#include "schema/new_database.h"

#include "core/session_state.h"
#include "platform/db/beside_files.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "schema/club_schema_report.h"
#include "schema/club_table_creators.h"
#include "schema/default_rows.h"
#include "schema/team_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zt {

namespace {

// A function pointer does not carry default arguments, so the populate routine with its date
// parameter cannot serve as a step itself. This wrapper has the one-parameter form and lets the
// default supply the current date.
bool populateInvoiceMsg(db::Database &db)
{
    return PopulateInvoiceMsgTable(db);
}
bool populateChkAccount(db::Database &db)
{
    return PopulateChkAccountTable(db);
}

} // namespace

const QList<NewDatabaseStep> &NewDataDatabaseSteps()
{
    // A filling step must stay behind the step that creates its table, because its insert cannot
    // be prepared without it. The names go into the failure message, so they may repeat, as
    // GroupCodes does, or differ from the table's name, as Account Defaults does.
    static const QList<NewDatabaseStep> steps = {
        {QStringLiteral("Age Groups"), &CreateZTAgeGroupsTable},
        {QStringLiteral("AgeGroups"), &PopulateAgeGroupsTable},
        {QStringLiteral("Family"), &CreateZTFamilyTable},
        {QStringLiteral("Athlete"), &CreateZTAthleteTable},
        {QStringLiteral("Transaction"), &CreateZTTransactionTable},
        {QStringLiteral("History"), &CreateZTHistoryTable},
        {QStringLiteral("CloseOutHistory"), &CreateZTCloseOutHistoryTable},
        {QStringLiteral("TranEdit"), &CreateZTTranEditTable},
        {QStringLiteral("GroupCodes"), &CreateZTGroupCodesTable},
        {QStringLiteral("GroupCodes"), &PopulateCodeTable},
        {QStringLiteral("GroupPayCodes"), &CreateZTGroupPayCodesTable},
        {QStringLiteral("SpecialPayCodes"), &CreateZTSpecialPayCodesTable},
        {QStringLiteral("SpecialPayCodes"), &PopulateSpecialPayCodeTable},
        {QStringLiteral("InvoiceMsg"), &CreateZTInvoiceMsgTable},
        {QStringLiteral("InvoiceMsg"), &populateInvoiceMsg},
        {QStringLiteral("InvoiceEmailMsg"), &CreateZTInvoiceEmailMsgTable},
        {QStringLiteral("InvoiceEmailMsg"), &PopulateInvoiceEmailMsgTable},
        {QStringLiteral("ItemCodes"), &CreateZTItemCodesTable},
        {QStringLiteral("PoolCodes"), &CreateZTFacilityCodesTable},
        {QStringLiteral("PoolCodes"), &PopulateFacilityCodeTable},
        {QStringLiteral("InvoiceCodes"), &CreateZTinvoiceCodesTable},
        {QStringLiteral("InvoiceCodes"), &PopulateInvoiceCodeTable},
        {QStringLiteral("InvoiceSplitTran"), &CreateZTInvoiceSplitTranTable},
        {QStringLiteral("InvoiceSubCategories"), &CreateZTInvoiceSubCategoriesTable},
        {QStringLiteral("InvoiceSubCategories"), &PopulateInvoiceSubCodeTable},
        {QStringLiteral("Descriptions"), &CreateZTDescriptionsTable},
        {QStringLiteral("ChkAccount"), &CreateZTChkAccountTable},
        {QStringLiteral("Account Defaults"), &populateChkAccount},
        {QStringLiteral("ChkTrans"), &CreateZTChkTransTable},
        {QStringLiteral("ChkSplitTran"), &CreateZTChkSplitTranTable},
        {QStringLiteral("ChkCategories"), &CreateZTChkCategoriesTable},
        {QStringLiteral("ChkCategories"), &PopulateChkCategoriesTable},
        {QStringLiteral("ChkSubCategories"), &CreateZTChksubCategoriesTable},
        {QStringLiteral("ChkSubCategories"), &PopulateChkSubCategoriesTable},
        {QStringLiteral("ChkMemorizedTran"), &CreateZTChkMemorizedTranTable},
        {QStringLiteral("ChkEmployeeList"), &CreateZTChkEmployeeListTable},
        {QStringLiteral("ChkPayrollPercentages"), &CreateZTChkPayrollPercentagesTable},
        {QStringLiteral("Options"), &CreateZTOPtionsTable},
        {QStringLiteral("Team"), &CreateTeamTable},
        {QStringLiteral("Favorites"), &CreateZTFavoritesTable},
    };
    return steps;
}

// For the step Account Defaults the first line reads "Problem Creating the Account Defaults
// Table". With no pending error the text ends after the line break.
QString ProblemCreatingTableMessage(const QString &stepName, const QString &pendingError)
{
    return QStringLiteral("Problem Creating the ") + stepName + QStringLiteral(" Table") + QLatin1Char('\n')
        + pendingError;
}

bool CreateNewDataDatabase(const QString &path, std::unique_ptr<db::Database> &dataDb)
{
    return CreateNewDataDatabase(path, dataDb, NewDataDatabaseSteps());
}

bool CreateNewDataDatabase(const QString &path, std::unique_ptr<db::Database> &dataDb,
                           const QList<NewDatabaseStep> &steps)
{
    gDBPath = path;
    dataDb.reset();
    // Gives false in every case, so that a caller can report and leave in one return statement.
    auto cannotCreate = [&path](const QString &reason) {
        schema_msg::showMessage(QStringLiteral("The club database could not be created: ")
                                + QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason);
        return false;
    };
    // Tested before the sweep and the build, so nothing has been made yet and there is nothing to
    // discard.
    if (QFileInfo::exists(path))
        return cannotCreate(QStringLiteral("File already exists: %1").arg(path));

    // The database is built under a name of its own beside the chosen one
    // and takes the chosen name only when every step is done: a kill, a full
    // disk or a failed step never leaves a half-made club under that name.
    db::sweepLeftovers(path);
    const QString building = db::tempPathBeside(path, "new");
    auto discard = [&building] {
        // SQLite's rollback journal goes by the database's name plus a suffix and has to go with
        // it. QFile::remove just returns false for a file that is not there, so this works at
        // whatever stage the creation stopped.
        for (const char *suffix : {"", "-journal", ".lck"})
            QFile::remove(building + QLatin1String(suffix));
    };
    std::unique_ptr<db::Database> made;
    try {
        made = std::make_unique<db::Database>(
            db::Database::create(building, db::OpenMode::Exclusive, db::Database::NewFileAccess::OwnerOnly));
        made->setPageCache(db::ClubPageCacheKiB);
    } catch (const DbError &e) {
        discard();
        return cannotCreate(e.description());
    }
    for (const NewDatabaseStep &step : steps) {
        // Each routine reports its own errors; it is not expected to throw,
        // but an escaped error still ends the creation at this step.
        bool ok = false;
        // Stays empty when a routine returns false, since it has reported its own errors by then.
        // Only an exception that escapes the routine puts text here.
        QString pending;
        try {
            ok = step.run(*made);
        } catch (const std::exception &e) {
            pending = QString::fromUtf8(e.what());
        }
        if (!ok) {
            schema_msg::showMessage(ProblemCreatingTableMessage(step.name, pending));
            // Closed before the files are removed, because Windows refuses to delete a database
            // file that is still open.
            made.reset();
            discard();
            return false;
        }
    }
    // Renamed with the chosen name's lock already taken: no sweep of another
    // creation takes it for a left-over, no other user opens it first, and
    // nothing is written to it after the last step.
    try {
        made->publishAs(path);
        made->setPageCache(db::ClubPageCacheKiB);
    } catch (const DbError &e) {
        made.reset();
        discard();
        return cannotCreate(e.description());
    }
    // Ownership passes to the caller only here, so after each return of false dataDb is null.
    dataDb = std::move(made);
    return true;
}

} // namespace zt
