/*
 * Deletes checkbook rows and replaces their splits, and builds the questions about cleared
 * transfer mirrors that are asked beforehand. A split edit begins with ReadSplitViewRow, whose
 * splits and image come back to SaveSplitView as `previous` and `loaded`, so that a row changed in
 * between is noticed before anything is stored. Both writers make all their changes inside one
 * transaction and commit last, so an exception on the way leaves the club as it was.
 */
#include "checkbook/register_work.h"

#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "checkbook/transfers.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

namespace {

struct RowFacts
{
    bool found = false;
    QDate date;
    QString payee, status, note;
    Money debit, credit;
};

// Looks the row up by key alone, whatever its account, so a caller that depends on the account has
// to check it first, as DeleteTrans does. A row that is not stored gives `found` false with empty
// texts and zero amounts.
RowFacts readRow(db::Database &club, qint32 key)
{
    RowFacts f;
    db::Statement st(club,
                     QStringLiteral("SELECT check_date, check_desc, check_stat, check_note, debit_amount, "
                                    "credit_amount FROM ChkTrans WHERE splittran_ptr = ?"));
    st.bind(1, key);
    if (st.next()) {
        f.found = true;
        f.date = st.date(0);
        f.payee = st.text(1);
        f.status = st.text(2);
        f.note = st.text(3);
        f.debit = st.money(4);
        f.credit = st.money(5);
        st.reset();
    }
    return f;
}

} // namespace

QString transferChildMessage()
{
    return QStringLiteral("Not permitted for transferred transaction; go to parent account.");
}

// Only the first split decides. Row 57 of account 2 whose split 1 has trans_link 40 is a mirror
// while row 40 exists in an account other than 2; once row 40 is gone the answer turns false.
bool IsTransferChild(db::Database &club, qint32 acctNo, qint32 key)
{
    const db::ResultSet split = club.select(QStringLiteral("SELECT trans_link, trans_fer FROM ChkSplitTran WHERE "
                                                           "acct_no = ? AND splittran_ptr = ? AND split_order = 1"),
                                            {acctNo, key});
    if (split.isEmpty())
        return false;
    const qint64 link = split.rows[0][0].toLongLong();
    // Either a positive link or a set trans_fer is enough to go on to the parent lookup; both must
    // be lacking to rule the row out here.
    if (link <= 0 && !split.rows[0][1].toBool())
        return false;
    return club
        .scalar(QStringLiteral("SELECT 1 FROM ChkTrans WHERE acct_no <> ? AND splittran_ptr = ?"), {acctNo, link})
        .isValid();
}

qint32 DeleteTrans(db::Database &club, qint32 acctNo, qint32 key)
{
    db::Transaction tx(club);
    if (!club.scalar(QStringLiteral("SELECT 1 FROM ChkTrans WHERE splittran_ptr = ? AND acct_no = ?"), {key, acctNo})
             .isValid())
        throw db::RowChangedError(true); // deleted or moved at another workstation since it was chosen
    const RowFacts row = readRow(club, key);
    // With a begin_balance of 500.00, deleting a cleared deposit of 100.00 leaves 400.00, and
    // deleting a cleared payment of 30.00 leaves 530.00.
    if (row.status == QLatin1String("C"))
        club.execute(
            QStringLiteral("UPDATE ChkAccount SET begin_balance = COALESCE(begin_balance,0) - ? + ? "
                           "WHERE acct_no = ?"),
            {QVariant::fromValue(positivePart(row.credit)), QVariant::fromValue(positivePart(row.debit)), acctNo});
    // Has to run before the splits are deleted: their negative cat_ptr values are what
    // DeleteTransferMirrors is given for each mirror.
    const db::ResultSet transfers = club.select(
        QStringLiteral("SELECT cat_ptr FROM ChkSplitTran WHERE acct_no = ? AND splittran_ptr = ? AND cat_ptr < 0 "
                       "ORDER BY split_order"),
        {acctNo, key});
    for (const QVariantList &t : transfers.rows)
        DeleteTransferMirrors(club, key, qint32(t[0].toLongLong()));
    club.execute(QStringLiteral("DELETE FROM ChkSplitTran WHERE acct_no = ? AND splittran_ptr = ?"), {acctNo, key});

    // The row that follows in the register order takes the deleted one's place.
    const db::ResultSet order = club.select(
        QStringLiteral("SELECT splittran_ptr FROM ChkTrans WHERE acct_no = ? ORDER BY ") + QLatin1String(RegisterOrder),
        {acctNo});
    // Worked out while the row is still stored, because the search finds the key itself and takes
    // its neighbour. In the order 12, 15, 19, deleting 15 gives 19, and deleting 19 leaves 0.
    qint32 successor = 0;
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order.rows[i][0].toLongLong() == key && i + 1 < order.size())
            successor = qint32(order.rows[i + 1][0].toLongLong());
    club.execute(QStringLiteral("DELETE FROM ChkTrans WHERE splittran_ptr = ?"), {key});
    // Runs after the row is gone and before the commit, so the new balances are stored together
    // with the deletion or not at all.
    gUpdateChkRegBalances(club, acctNo, 0);
    tx.commit();
    return successor;
}

bool IsStoredCleared(db::Database &club, qint32 key)
{
    return readRow(club, key).status == QLatin1String("C");
}

// Loads the stored splits into a fresh array, which plays the part that `previous` has in
// SplitViewMirrorQuestion.
QString DeleteMirrorQuestion(db::Database &club, qint32 acctNo, qint32 key)
{
    GridArray stored;
    gNewChkSplitArray(stored);
    gLoadChkSplitArray(club, stored, acctNo, key);
    return ClearedMirrorDeleteQuestion(ClearedMirrorAccounts(club, key, stored));
}

SplitViewRow ReadSplitViewRow(db::Database &club, qint32 acctNo, qint32 key)
{
    SplitViewRow shown;
    // Opened before the first read so that amounts, splits and image describe one state. An image
    // newer than the splits would let SaveSplitView overwrite a change the user never saw.
    db::ReadTransaction read(club);
    const RowFacts row = readRow(club, key);
    if (!row.found)
        return shown;
    shown.found = true;
    shown.debit = positivePart(row.debit);
    shown.credit = positivePart(row.credit);
    gNewChkSplitArray(shown.splits);
    gLoadChkSplitArray(club, shown.splits, acctNo, key);
    shown.image = ReadChkTransImage(club, acctNo, key);
    return shown;
}

namespace {

bool saveSplitView(db::Database &club, qint32 acctNo, qint32 key, const GridArray &previous, const GridArray &working,
                   const db::RowImage &loaded)
{
    if (IsTransferChild(club, acctNo, key))
        return false;
    db::Transaction tx(club);
    loaded.check(club);
    const RowFacts row = readRow(club, key);
    if (!row.found)
        return false;
    if (SameSplits(previous, working))
        return true; // nothing changed: the splits and their mirrors stand
    const Money debit = positivePart(row.debit);
    const Money credit = positivePart(row.credit);
    // The splits go in first because the count returned here is needed by gBalanceChkSplits, which
    // runs last, once splits and mirrors are in place.
    const int count = gSaveChkSplitArray(club, key, working, acctNo);
    // `previous` tells which mirrors exist and `working` which are wanted. A row without a valid
    // date passes today's date on for its mirrors.
    gReplaceChkTransfers(club, key, previous, working, row.date.isValid() ? row.date : QDate::currentDate(), row.payee,
                         acctNo, debit, credit);
    gBalanceChkSplits(club, key, acctNo, count, debit, credit);
    tx.commit();
    return true;
}

} // namespace

bool SaveSplitView(db::Database &club, qint32 acctNo, qint32 key, const GridArray &previous, const GridArray &working,
                   const db::RowImage &loaded)
{
    return StoreNamingSplits(club, working,
                             [&] { return saveSplitView(club, acctNo, key, previous, working, loaded); });
}

QString SplitViewMirrorQuestion(db::Database &club, qint32 key, const GridArray &previous, const GridArray &working)
{
    // The same comparison as in saveSplitView: equal arrays store nothing, so there is nothing to
    // ask. Otherwise the old splits are examined, because the existing mirrors belong to them and
    // not to the working array.
    if (SameSplits(previous, working))
        return {};
    return ClearedMirrorQuestion(ClearedMirrorAccounts(club, key, previous));
}

} // namespace zt::checkbook
