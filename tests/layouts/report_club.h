#pragma once
// The club the report checks print from: a new club database with the
// report work database beside it, five invoice categories with their report
// names and one facility, each report shown kept by the test.
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/state_reset.h"
#include "reports/engine/report_state.h"
#include "schema/new_database.h"
#include "support/club_rows.h"

#include <gtest/gtest.h>

namespace zt::test {

// Opens a new club in `dir` and its report work database, from the
// program's start-up state; fails the test when either cannot be made.
inline void OpenReportClub(const QString &dir)
{
    resetGlobals();
    reports::resetReportState();
    ASSERT_TRUE(OpenReportWork(dir));
    ASSERT_TRUE(CreateNewDataDatabase(dir + QStringLiteral("/Club.zdb"), gDataDB));
    SetFiveInvoiceCategories("Other Sales");
    const char *reportNames[] = {"Dues", "Entry Fees", "Travel Fund", "Taxable Sales", "Non-Taxable"};
    for (int row = 1; row <= 5; ++row)
        gInvCodeArray[row].invoice_reportname = QString::fromLatin1(reportNames[row - 1]);
    FacilityEntry pool;
    pool.pool_abbr = QStringLiteral("MP");
    pool.pool_name = QStringLiteral("Main Pool");
    pool.pool_returnaddrname = QStringLiteral("Sharks Swim Club");
    pool.pool_payck1 = QStringLiteral("Sharks Swim Club");
    gCodeLists.pools = {pool, FacilityEntry{}};
}

// Closes what OpenReportClub opened and goes back to the start-up state.
inline void CloseReportClub()
{
    reports::CloseReportDatabase();
    reports::resetReportState();
    gDataDB.reset();
    resetGlobals();
}

} // namespace zt::test
