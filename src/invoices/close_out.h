#pragma once
// Close-out of a billing period without its window: each ticked account with
// open transactions has them moved to History, its current balances carried
// into its previous balances and today's close-out date stamped. The run is
// one transaction, its accounts closed out in large batches of a few grouped
// statements each, each batch a savepoint of it, so that a failure or a kill
// leaves every account either closed out or untouched.
#include "platform/db/money.h"
#include "platform/progress/progress.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace zt::db {
class Database;
}

namespace zt {

struct CloseOutResult
{
    int accountsClosed = 0;
    qint64 transactionsMoved = 0;
    // Abandoned in an error box other than another workstation's lock: the
    // window ends with the run.
    bool abandoned = false;
    // The run's commit failed and the user gave it up: nothing was moved.
    bool notDone = false;
};

// Closes out `ticked` (family_no, in the order given) on `day`. With
// `skipAtOrBelowThreshold` an account whose balance due (both payees) is at
// or below `threshold` is left open. Errors are reported as
// "frmRptInvoices.DoCloseOut": a failed batch is rolled back whole, the
// batches before it land, and its accounts are gone through again one by
// one, each in a transaction of its own; a failed account is rolled back
// whole, and the answer retries it, goes on with the next or abandons the
// run. A commit that another workstation's read keeps waiting past the busy
// time-out is rolled back whole and reported; Retry goes through the whole
// run again, in one transaction. `progress` is told the accounts closed of
// those ticked; a stop there ends the run after the batch (or account)
// closed last, which lands with every one before it. A run killed part way
// loses what its transaction held; the accounts landed before a failed batch
// stay closed out.
CloseOutResult CloseOutAccounts(db::Database &club, const QList<qint32> &ticked, bool skipAtOrBelowThreshold,
                                Money threshold, QDate day, const Progress &progress = {});

// The closing message: "None of the accounts selected had transactions to
// move to history." or "<n> accounts had <m> transactions moved to history.",
// or, for a run given up at its commit, that nothing was moved.
QString CloseOutMessage(const CloseOutResult &result);

} // namespace zt
