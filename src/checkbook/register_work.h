#pragma once
// What the register does to its current row without the transaction editor:
// the transfer-mirror test, deletion with the cleared-item rule, and storing
// the splits accepted in the split view. Each write runs in one database
// transaction; database errors rise as DbError with nothing written.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/row_image.h"

#include <QString>

namespace zt::checkbook {

// True when the row of account acctNo is a transfer mirror whose parent still
// exists in another account (the register then refuses to change it).
bool IsTransferChild(db::Database &club, qint32 acctNo, qint32 key);

// The refusal shown for a mirror row.
QString transferChildMessage(); // "Not permitted for transferred transaction; go to parent account."

// Deletes the row with its splits and the mirrors of its transfer splits,
// recomputes the account and each account a mirror left. When the row was
// cleared ("C"), the account's begin_balance loses the row's deposit and
// regains its payment. Gives the key of the row that followed it in the
// register, 0 when it was the last. Throws db::RowChangedError (gone),
// deleting nothing, when the account no longer holds the row.
qint32 DeleteTrans(db::Database &club, qint32 acctNo, qint32 key);

// True when the row is stored as cleared ("C") now, whatever the register
// read of it before; false too when it is no longer stored.
bool IsStoredCleared(db::Database &club, qint32 key);

// The question the register asks before DeleteTrans when the row's transfer
// mirrors, which the deletion removes, have been cleared by their accounts'
// reconciliations (naming those accounts); empty when none has. Throws
// DbError.
QString DeleteMirrorQuestion(db::Database &club, qint32 acctNo, qint32 key);

// The row as the split view shows it, read together from the club as it
// stands now: its payment and deposit (their positive parts), its splits and
// the image that SaveSplitView compares with. `found` is false, with nothing
// else set, when the row is no longer stored. Throws DbError.
struct SplitViewRow
{
    bool found = false;
    Money debit, credit;
    GridArray splits;
    db::RowImage image;
};
SplitViewRow ReadSplitViewRow(db::Database &club, qint32 acctNo, qint32 key);

// Stores the splits accepted in the split view when they differ from
// `previous` (the splits as loaded): the working array as the row's splits,
// the transfer mirrors made anew (gReplaceChkTransfers), and the remainder
// added. Refused (false, nothing written) for a transfer mirror, whose one
// split must keep its link. Throws db::RowChangedError, writing nothing,
// when the row or its splits are no longer as `loaded` (ReadChkTransImage,
// taken when the splits were loaded) holds them, and TransferAccountGone
// (transfers.h), writing nothing, when a transfer names an account deleted
// meanwhile.
bool SaveSplitView(db::Database &club, qint32 acctNo, qint32 key, const GridArray &previous, const GridArray &working,
                   const db::RowImage &loaded = {});

// The question the split view asks before SaveSplitView when the new splits
// replace or remove a transfer mirror that its account has cleared (naming
// that account); empty when they replace none. Throws DbError.
QString SplitViewMirrorQuestion(db::Database &club, qint32 key, const GridArray &previous, const GridArray &working);

} // namespace zt::checkbook
