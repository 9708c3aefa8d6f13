#pragma once
// Close-out of a billing period without its window: each ticked account with
// open transactions has them moved to History, its current balances carried
// into its previous balances and today's close-out date stamped. The run
// commits in batches of whole accounts, each batch a transaction of its own
// that stays in the run's page cache until its commit: other workstations
// read between batches, memory stays bounded, and a failure, a stop or a
// kill leaves every account either closed out or untouched. An account
// closed out has nothing left to move, so a run given up part way is
// finished by running it again.
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/progress/progress.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <limits>

namespace zt {

struct CloseOutResult
{
    int accountsClosed = 0;
    qint64 transactionsMoved = 0;
    // Abandoned in an error box other than another workstation's lock: the
    // window ends with the run, once its closing message has said what landed.
    bool abandoned = false;
    // An error stopped the run and the user gave it up (Ignore, Abort or a
    // Retry given up): the accounts not closed out by then were left as
    // they were.
    bool notDone = false;
};

// The page cache the close-out holds for its run (KiB; a connection with a
// larger one keeps it). A batch aims at writing about half of it: the
// pages a batch changes stay in the cache until its commit (none spilled to
// the file, which would keep other workstations' reads out from then on),
// and the fewer the batches, the fewer times the date-ordered indexes, which
// every group of accounts spreads over, are written again.
constexpr int kCloseOutCacheKiB = 256 * 1024;
// The most accounts one batch holds, beside the pages: no cap of its own.
constexpr qsizetype kCloseOutBatchAccounts = std::numeric_limits<qsizetype>::max();

// The room left for writes on the disk that holds `folder`, in bytes (what
// the file system gives an ordinary user), or -1 when it does not say.
qint64 FolderRoom(const QString &folder);
using RoomSource = std::function<qint64(const QString &folder)>;

// Closes out `ticked` (family_no; taken in the order of family_no, whatever
// the order given, each account once) on `day`. A batch is
// sized by the pages the batch before it wrote to the file, for each open
// line and account, aimed at half the run's page cache (`runCacheKiB`, or the
// connection's when larger, set for the run and put back after); the first
// batch is sized as if each line changed a page of every table and index it
// touches. A batch holds at most `batchAccounts` accounts, and an account
// whose lines outgrow the aim is a batch of its own. With
// `skipAtOrBelowThreshold` an account whose balance due (both payees) is at
// or below `threshold` is left open.
// Errors are reported as "frmRptInvoices.DoCloseOut", once for the run,
// with what landed before them. A batch that another workstation's lock
// stops (its begin kept waiting by a write, its commit by a read, each for
// the busy time-out) is rolled back whole and asked about: Retry goes on
// with it and the batches after it, Ignore and Abort stop the run there
// (notDone). Any other failure of a batch (a full disk, an I/O error, a
// damaged file) rolls it back and its first half goes again, halved until it
// lands; the batches after one that was halved start from the size that
// landed and double as they land, back to the aimed size, never up to a size
// refused since the room last changed, and from then on no batch outgrows
// the room that `room` reports for the club's folder (and its journal's)
// against the pages per weight measured so far. Once the disk refuses a
// batch of half the room it reports or less, that room only holds batches
// down: they grow back from what landed. Once it refuses a batch that the
// room it reports said fits, that room counts divided by how far it has
// fallen for each byte the club's files grew by in the batches that landed;
// until that has been measured the batches after it grow back from what
// landed towards the size refused.
// A batch of one
// account that fails is asked about: Retry closes it out again; Ignore,
// Abort or a Retry given up stop the run there (notDone; abandoned after
// Abort or a Retry given up).
// `progress`
// is told the accounts gone through of those ticked; a stop there ends the
// run after the batch (or account) closed last. The counts are of what
// landed, batches before a failure included.
CloseOutResult CloseOutAccounts(db::Database &club, const QList<qint32> &ticked, bool skipAtOrBelowThreshold,
                                Money threshold, QDate day, const Progress &progress = {},
                                qsizetype batchAccounts = kCloseOutBatchAccounts, int runCacheKiB = kCloseOutCacheKiB,
                                const RoomSource &room = FolderRoom);

// The closing message: "None of the accounts selected had transactions to
// move to history." or "<n> accounts had <m> transactions moved to history.";
// for a run given up at an error, that nothing was moved, or what was moved
// and that the other accounts were left as they were.
QString CloseOutMessage(const CloseOutResult &result);

} // namespace zt
