/*
 * Turns an editor's texts into a stored checkbook transaction. The question functions write
 * nothing; they supply the text to confirm when a save touches a cleared row. SaveTrans then
 * writes within one database transaction: the account's beginning balance where a cleared change
 * is to be applied, the row, its splits, the transfers, the remainder and the running balances.
 * Questions, comparison and save convert amounts with the same helper, so they judge the values
 * that will be stored.
 */
#include "checkbook/trans_save.h"

#include "checkbook/gone_references.h"

#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "checkbook/transfers.h"
#include "core/money_text.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/val.h"

#include <cmath>

namespace zt::checkbook {

// The range is tested on the double, before the cast, and the negated comparison also turns a NaN
// into 0. Rounding comes first: 0.4 gives 0, meaning no number, and 101.5 gives 102.
qint32 CheckNumberFromText(const QString &text)
{
    const double v = std::round(Val(text));
    if (!(v > 0) || v > double(INT32_MAX))
        return 0;
    return qint32(v);
}

// Unreadable text and negative amounts both become zero, so callers get a value of zero or more
// and no conversion error.
Money StoredAmount(const QString &text)
{
    Money m;
    try {
        m = AmountFromText(text);
    } catch (const std::exception &) {
        return Money();
    }
    return positivePart(m);
}

// 0 stands for no number, which many rows may share. Excluding `key` keeps an edited row from
// matching itself.
bool IsDuplicateCheckNumber(db::Database &club, qint32 acctNo, qint32 number, qint32 key)
{
    if (number <= 0)
        return false;
    return club
        .scalar(QStringLiteral("SELECT 1 FROM ChkTrans WHERE acct_no = ? AND check_number = ? AND "
                               "splittran_ptr <> ?"),
                {acctNo, number, key})
        .isValid();
}

namespace {

const QString kCleared = QStringLiteral("C");

// The sentence searched for must match the template letter for letter; otherwise nothing is
// replaced and each question shows the same line.
QString questionWith(const QString &line)
{
    return QStringLiteral("Warning!\r\rYou have marked a check/deposit as cleared.\r"
                          "This changes the beginning balance on the next bank reconciliation.\r\r"
                          "Proceed with changes (Y/N) ?")
        .replace(QStringLiteral("You have marked a check/deposit as cleared."), line);
}

// Key 0 is a new row, which saveTrans inserts with a blank status, so it does not count as cleared
// whatever the editor holds.
bool oldCleared(const TransInput &in)
{
    return in.key != 0 && in.oldStatus == kCleared;
}
bool newCleared(const TransInput &in)
{
    return in.key != 0 && in.status == kCleared;
}

} // namespace

QString ClearedChangedQuestion()
{
    return questionWith(QStringLiteral("Cleared check/deposit has been changed."));
}

// Puts the editor's values through the same defaults and trimming as the save, so that a blank
// status or outer spaces are not a difference. Splits are compared with in.previous, not with the
// stored rows. True for a new row and for one no longer stored.
bool ChangesStoredRow(db::Database &club, const TransInput &in)
{
    if (in.key == 0)
        return true;
    const db::ResultSet stored =
        club.select(QStringLiteral("SELECT check_date, check_number, check_desc, check_note, debit_amount, "
                                   "credit_amount, check_stat FROM ChkTrans WHERE splittran_ptr = ?"),
                    {in.key});
    if (stored.isEmpty())
        return true;
    const QVariantList &row = stored.rows[0];
    const QDate date = in.date.isValid() ? in.date : QDate::currentDate();
    const QString status = in.status.isEmpty() ? QStringLiteral(" ") : in.status;
    const QString storedStatus = row[6].toString().isEmpty() ? QStringLiteral(" ") : row[6].toString();
    const bool same = db::dateFromText(row[0].toString()) == date
        && row[1].toLongLong() == CheckNumberFromText(in.checkNumberText) && row[2].toString() == in.payee.trimmed()
        && row[3].toString() == in.note.trimmed() && Money::fromRaw(row[4].toLongLong()) == StoredAmount(in.paymentText)
        && Money::fromRaw(row[5].toLongLong()) == StoredAmount(in.depositText) && storedStatus == status
        && SameSplits(in.previous, in.splits);
    return !same;
}

// Asks only when the save would remake the transfers, which saveTrans does not do for an unchanged
// row.
QString ClearedMirrorQuestion(db::Database &club, const TransInput &in)
{
    if (in.key == 0 || !ChangesStoredRow(club, in))
        return {};
    return ClearedMirrorQuestion(ClearedMirrorAccounts(club, in.key, in.previous));
}

QString ClearedQuestion(const TransInput &in)
{
    const Money pay = StoredAmount(in.paymentText);
    const Money dep = StoredAmount(in.depositText);
    if (!oldCleared(in) && newCleared(in))
        return questionWith(QStringLiteral("You have marked a check/deposit as cleared."));
    // A row that stays cleared raises the question only through its amounts; a new payee or date
    // alone does not.
    if (oldCleared(in) && (!newCleared(in) || pay != in.oldPayment || dep != in.oldDeposit))
        return ClearedChangedQuestion();
    return {};
}

// Nets are deposit less payment. A cleared payment of 40.00 raised to 55.00 gives -55.00 -
// (-40.00) = -15.00; taking its mark off instead gives +40.00; newly clearing a 55.00 payment
// gives -55.00.
Money ClearedBaseChange(const TransInput &in)
{
    const Money pay = StoredAmount(in.paymentText);
    const Money dep = StoredAmount(in.depositText);
    const Money oldNet = in.oldDeposit - in.oldPayment;
    if (!oldCleared(in) && newCleared(in))
        return dep - pay;
    if (oldCleared(in))
        return newCleared(in) ? (dep - pay) - oldNet : -oldNet;
    return Money();
}

db::RowImage ReadChkTransImage(db::Database &club, qint32 acctNo, qint32 key)
{
    db::RowImage image;
    image.take(club,
               QStringLiteral("SELECT check_date, check_number, check_desc, check_note, debit_amount, credit_amount, "
                              "check_stat FROM ChkTrans WHERE splittran_ptr = ?"),
               {key});
    // Rowid settles ties in the order, so that unchanged splits read back in the same sequence.
    image.take(club,
               QStringLiteral("SELECT split_order, cat_ptr, sub_ptr, split_amount FROM ChkSplitTran "
                              "WHERE acct_no = ? AND splittran_ptr = ? ORDER BY split_order, rowid"),
               {acctNo, key});
    return image;
}

namespace {

qint32 saveTrans(db::Database &club, const TransInput &in, bool applyClearedChange)
{
    db::Transaction tx(club);
    // A row or split of an account that no longer exists would be reachable from nowhere.
    if (!club.scalar(QStringLiteral("SELECT 1 FROM ChkAccount WHERE acct_no = ?"), {in.acctNo}).isValid())
        throw AccountNotFound();
    if (in.key != 0)
        in.loaded.check(club);
    // Must be settled before the UPDATE below: afterwards the row would match the editor's fields,
    // and a changed payee or amount would leave the transfers as they were.
    const bool changes = ChangesStoredRow(club, in);
    const Money pay = StoredAmount(in.paymentText);
    const Money dep = StoredAmount(in.depositText);
    if (applyClearedChange && !ClearedQuestion(in).isEmpty())
        club.execute(
            QStringLiteral("UPDATE ChkAccount SET begin_balance = COALESCE(begin_balance,0) + ? WHERE acct_no = ?"),
            {QVariant::fromValue(ClearedBaseChange(in)), in.acctNo});
    const QDate date = in.date.isValid() ? in.date : QDate::currentDate();
    const qint32 number = CheckNumberFromText(in.checkNumberText);
    const QVariantList values{
        date, number, in.payee.trimmed(), in.note.trimmed(), QVariant::fromValue(pay), QVariant::fromValue(dep)};
    // `in.key` stays 0 for a new row and tells insert from edit to the end; `key` becomes the
    // row's real key, which the splits and transfers need.
    qint32 key = in.key;
    if (key != 0) {
        club.execute(QStringLiteral("UPDATE ChkTrans SET check_date = ?, check_number = ?, check_desc = ?, "
                                    "check_note = ?, debit_amount = ?, credit_amount = ?, check_stat = ? "
                                    "WHERE splittran_ptr = ?"),
                     values + QVariantList{in.status.isEmpty() ? QStringLiteral(" ") : in.status, key});
    } else {
        club.execute(QStringLiteral("INSERT INTO ChkTrans (check_date, check_number, check_desc, check_note, "
                                    "debit_amount, credit_amount, acct_no, check_stat) VALUES (?,?,?,?,?,?,?,' ')"),
                     values + QVariantList{in.acctNo});
        key = qint32(club.lastInsertRowId());
    }
    const int count = gSaveChkSplitArray(club, key, in.splits, in.acctNo);
    // The transfer mirrors are derived from the row: a save that changes it
    // makes them anew; one that changes nothing leaves them as they stand.
    if (in.key == 0)
        gCreateChkTransfers(club, key, in.splits, date, in.payee.trimmed(), in.acctNo, pay, dep);
    else if (changes)
        gReplaceChkTransfers(club, key, in.previous, in.splits, date, in.payee.trimmed(), in.acctNo, pay, dep);
    // Runs after the splits are stored because it adds up the stored rows, and takes their count
    // to number the remainder.
    gBalanceChkSplits(club, key, in.acctNo, count, pay, dep);
    // An edit can move the row anywhere in the order (and change what the
    // rows after it hold), so it recomputes the account from its start.
    gUpdateChkRegBalances(club, in.acctNo, in.key != 0 ? 0 : key);
    tx.commit();
    return key;
}

} // namespace

qint32 SaveTrans(db::Database &club, const TransInput &in, bool applyClearedChange)
{
    // A category, subcategory or transfer account deleted at another
    // workstation while the editor was open is refused by the club as the
    // splits are written, and nothing is kept.
    return StoreNamingSplits(club, in.splits, [&] { return saveTrans(club, in, applyClearedChange); });
}

} // namespace zt::checkbook
