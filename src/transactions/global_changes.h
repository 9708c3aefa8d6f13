#pragma once
// Global changes over many accounts or athletes at once: activation and
// inactivation of accounts (optionally with their athletes) or of athletes,
// and the entry-fee escrow amount of every account that passes the filters.
#include "core/sql_filter.h"
#include "platform/db/money.h"
#include "transactions/speed_add.h"

#include <array>

namespace zt::db {
class Database;
}

namespace zt {

enum class GlobalAction {
    ActivateAccounts = 0,
    InactivateAccounts = 1,
    ChangeEscrow = 2,
    ActivateAthletes = 3,
    InactivateAthletes = 4,
};

struct GlobalChangeRequest
{
    GlobalAction action = GlobalAction::ActivateAccounts;
    bool withAthletes = false;                // inactivate the accounts' athletes too
    Money escrow;                             // the new escrow amount
    StatusFilter status = StatusFilter::Both; // enters the escrow change only
    SqlFilter groups;                         // group conditions (athlete changes only)
    // The codes those conditions name, by group type (group, subgroup, SX
    // group, SX subgroup); empty where no code is chosen.
    std::array<QString, 4> groupCodes;
    QString facility; // empty for every facility
};

struct GlobalChangeResult
{
    int accounts = 0; // accounts changed (every account that passed, for escrow)
    int athletes = 0; // athletes changed
};

// Runs the change in one database transaction and gives its counts.
// Activation selects the rows of the other status itself; inactivating
// accounts with their athletes changes only active accounts that have
// athletes, and all of those accounts' athletes. A facility or group code
// the filters name that is no longer in the club (deleted after it was
// chosen) changes nothing: inside the transaction, before any row is
// changed, it is refused as the club refuses a row that names it (DbError of
// number dberr::ReferenceGone, the column the code filters). Throws DbError.
GlobalChangeResult ApplyGlobalChange(db::Database &dataDb, const GlobalChangeRequest &request);

// The question asked before the change and the report after it, as shown.
QString GlobalChangeQuestion(const GlobalChangeRequest &request, const QString &escrowText);
QString GlobalChangeReport(const GlobalChangeRequest &request, const GlobalChangeResult &result,
                           const QString &escrowText);

} // namespace zt
