#pragma once
// Bank statement reconciliation: the reconcile array of an account's rows
// that are not cleared for good, its sort keys, the nine totals of the
// reconcile list, the immediate "*" / " " marks and the finish that clears
// the ticked rows and stores the statement as the next beginning figures.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/row_image.h"

#include <QDate>
#include <QVariantList>

#include <array>
#include <map>

namespace zt::checkbook {

// Columns of the reconcile array (rows 1..n): 0 date, 1 check text, 2 tick,
// 3 amount text, 4 "Payment"/"Deposit", 5 " " + payee, 6 key, 7..12 the sort
// keys of displayed columns 0..5, and 11 also the opening order (type).
enum ReconcileColumn {
    RecDate = 0,
    RecCheck,
    RecClear,
    RecAmount,
    RecType,
    RecPayee,
    RecKey,
    RecFirstKey = 7
};

// What a reconcile array was built from: the stored fields of each of its
// transactions as they were read (date, number, payee, amounts, whether
// cleared for good), by key, and the account's beginning date and balance
// as read with them. The finish checks the rows it marks and the beginning
// figures it replaces against it.
struct ReconcileImage
{
    std::map<qint64, QVariantList> rows;
    QVariantList beginning; // see ReadBeginning
};

// The account's stored beginning date and balance (the last finished
// reconciliation's statement) as the image keeps them; empty when the
// account is gone.
QVariantList ReadBeginning(db::Database &club, qint32 acctNo);
// The beginning balance of figures read by ReadBeginning (0 when empty).
Money BeginningBalance(const QVariantList &beginning);

// Thrown by FinishReconcile, writing nothing, when the account's beginning
// figures are no longer those the list was read with: a reconciliation of
// the account was finished at another workstation meanwhile.
class ReconciledElsewhere : public db::RowChangedError
{
public:
    ReconciledElsewhere() : db::RowChangedError(false) { }
};

// The rows of the account that are not "C", one per row, sorted by column 11
// (deposits first, then by right-aligned check number, then by date). Rows
// without a date take `today`. An empty array (no rows) when none is left.
// With `image`, what the rows were built from is kept there, read together
// with them.
GridArray BuildReconcileArray(db::Database &club, qint32 acctNo, const QDate &today = QDate::currentDate(),
                              ReconcileImage *image = nullptr);

// The nine totals of the list, index as shown: 0 credits cleared, 1 charges
// cleared, 2 net cleared, 3 ending bank balance, 4 beginning bank balance,
// 5 bank balance difference, 6 net cleared, 7 bank difference, 8 difference.
using ReconcileTotals = std::array<Money, 9>;
// Computes the totals from the ticked rows and rewrites the first character
// of every row's Clear key (column 9) from its tick.
ReconcileTotals CalcReconcileTotals(GridArray &rec, Money bankBegin, Money bankEnd);

// Writes row's mark: `status` when the row is ticked, " " when it is not;
// nothing when its transaction is gone.
void SetClearedStat(db::Database &club, const GridArray &rec, int row, const QString &status);
// Writes the "*" mark of rows `first` to `last` as SetClearedStat does, in
// one transaction: all of them or none.
void StoreClickedMarks(db::Database &club, const GridArray &rec, int first, int last);

// The message shown when the difference is not zero.
QString notBalancedMessage();
// Finishes a balanced reconciliation in one transaction: ticked rows become
// "C", the others " ", and the account's begin_date and begin_balance take
// the statement's date and ending balance. First, writing nothing, it throws
// ReconciledElsewhere when the account's beginning figures are no longer
// those of `image` (taken with the array), and db::RowChangedError when a
// row of the array is no longer stored as `image` holds it: another
// workstation changed or deleted it, or cleared it in a reconciliation of
// its own, since the list was read. Only then is the difference looked at:
// false (nothing written) when it is not exactly zero.
bool FinishReconcile(db::Database &club, GridArray &rec, const ReconcileImage &image, qint32 acctNo, Money bankBegin,
                     Money bankEnd, const QDate &statementDate);

// What the statement dialog offers again for an account after a list was
// left unfinished; kept per account for as long as the club is open.
struct RememberedStatement
{
    Money endingBalance;
    QDate date;
};
std::map<qint32, RememberedStatement> &rememberedStatements();

} // namespace zt::checkbook
