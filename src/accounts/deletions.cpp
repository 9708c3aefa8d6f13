/*
 * Deletes athletes, accounts and account transactions from the data database in three layers. A
 * DeleteOne function asks the user, sets the current-record global and calls its RemoveOne
 * counterpart, which runs the matching Rows function under an ErrorGuard. The Rows function opens
 * its own database transaction and commits at its end, so an exception on the way leaves the
 * tables as they were. None of these functions consults DeletionAllowedInThisMode, so a caller
 * bound by the single-user rule has to call it first.
 */
#include "accounts/deletions.h"

#include "accounts/account_balances.h"
#include "core/error_guard.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"

namespace zt {

namespace {

bool askYesNo(const QString &text, const QString &title)
{
    return ui::msgBox(text, ui::Buttons::YesNo, ui::Icon::None, title) == ui::Button::Yes;
}

// Runs a deletion under the error reporter: a retry repeats it whole (the
// transaction left nothing behind), any other answer gives up.
bool guarded(const QString &context, const std::function<void()> &work, bool *abandoned = nullptr)
{
    ErrorGuard guard(context);
    const bool done = guard.step(work) == ErrorGuard::Outcome::Done;
    // Written whether the step succeeded or not, so a value left from an earlier call does not
    // survive.
    if (abandoned)
        *abandoned = guard.abandoned();
    return done;
}

} // namespace

QString DeleteAthleteQuestion(const QString &lastName, const QString &firstName, const QString &initial)
{
    // The last name is trimmed, the other parts go in as given: "SMITH ", "Ann" and "B" end the
    // question with "SMITH, Ann B?", and an empty initial ends it with "Ann ?".
    return QStringLiteral("Warning: This action will remove the selected athlete.\r\rDo you still want to remove: ")
        + lastName.trimmed() + QStringLiteral(", ") + firstName + QLatin1Char(' ') + initial + QLatin1Char('?');
}

QString DeleteFamilyQuestion(const QString &primaryLastName, const QString &primaryFirstName1)
{
    return QStringLiteral("Warning: This action will remove the selected account.\r\rDo you still want to remove: ")
        + primaryLastName.trimmed() + QStringLiteral(", ") + primaryFirstName1
        + QStringLiteral(" and all athletes and transactions related to this account ?");
}

QString DeleteTransactionQuestion()
{
    return QStringLiteral(
        "Warning: This action will delete the selected transaction.\r\rDo you still want to delete it ?");
}

QString DeleteAthletesRefusedMessage()
{
    return QStringLiteral("Must be Admin User in Single-User Mode  to Delete Athletes.");
}

QString DeleteAccountsRefusedMessage()
{
    return QStringLiteral("Must be Admin User in Single-User Mode  to Delete Accounts.");
}

bool DeletionAllowedInThisMode(bool accounts)
{
    if (gSingleUser)
        return true;
    ui::msgBox(accounts ? DeleteAccountsRefusedMessage() : DeleteAthletesRefusedMessage());
    return false;
}

void RemoveAthleteRows(db::Database &dataDb, qint32 athNo)
{
    db::Transaction tx(dataDb);
    dataDb.execute(QStringLiteral("DELETE FROM \"AthleteZT\" WHERE ath_no = ?"), {athNo});
    tx.commit();
}

void RemoveFamilyRows(db::Database &dataDb, qint32 familyNo)
{
    // Closed-out transactions keep their key in History, so the split rows are looked up through
    // both tables; the account number is bound once for each placeholder.
    db::Transaction tx(dataDb);
    // The split rows first, while their transactions still name the account.
    dataDb.execute(QStringLiteral("DELETE FROM \"InvoiceSplitTran\" WHERE invtran_ptr IN "
                                  "(SELECT invtran_ptr FROM \"Transaction\" WHERE family_no = ? "
                                  "UNION SELECT invtran_ptr FROM \"History\" WHERE family_no = ?)"),
                   {familyNo, familyNo});
    // A table name cannot be a bound parameter, so it is quoted into the text; Transaction is also
    // an SQL keyword and needs the quotes. Family goes last, after the rows that carry its number.
    for (const char *table : {"AthleteZT", "Transaction", "History", "TranEdit", "Family"})
        dataDb.execute(
            QStringLiteral("DELETE FROM %1 WHERE family_no = ?").arg(db::quoteIdent(QString::fromLatin1(table))),
            {familyNo});
    tx.commit();
}

bool RemoveTransactionRows(db::Database &dataDb, qint32 invtranPtr)
{
    db::Transaction tx(dataDb);
    // Read before the delete, because the row that names the account is gone afterwards. If no
    // open row has the key, the value goes unused: the recompute runs only after a removal.
    const QVariant account =
        dataDb.scalar(QStringLiteral("SELECT family_no FROM \"Transaction\" WHERE invtran_ptr = ?"), {invtranPtr});
    // A transaction closed out meanwhile is in History with the same key, and
    // its split rows are its own: they go only with a row removed here.
    const bool removed =
        dataDb.execute(QStringLiteral("DELETE FROM \"Transaction\" WHERE invtran_ptr = ?"), {invtranPtr}) > 0;
    if (removed) {
        dataDb.execute(QStringLiteral("DELETE FROM \"InvoiceSplitTran\" WHERE invtran_ptr = ?"), {invtranPtr});
        // The account's balances without the row, stored with its deletion.
        RecomputeAccountBalances(dataDb, qint32(account.toLongLong()));
    }
    tx.commit();
    return removed;
}

bool RemoveOneAthletesRecords(db::Database &dataDb, qint32 athNo)
{
    // The transaction is opened inside RemoveAthleteRows, so a retry starts a new one instead of
    // going on in the failed one.
    return guarded(QStringLiteral("frmFamily.RemoveOneAthletesRecords"), [&] { RemoveAthleteRows(dataDb, athNo); });
}

bool RemoveOneFamiliesRecords(db::Database &dataDb, qint32 familyNo)
{
    return guarded(QStringLiteral("frmFamily.RemoveOneFamiliesRecords"), [&] { RemoveFamilyRows(dataDb, familyNo); });
}

bool RemoveOneTransactionRecords(db::Database &dataDb, qint32 invtranPtr, bool *abandoned)
{
    // The lambda drops the bool of RemoveTransactionRows, so true here means that the work ended
    // without an error, also when the key was no longer among the open transactions.
    return guarded(
        QStringLiteral("frmFamily.DeleteOneTransaction"), [&] { RemoveTransactionRows(dataDb, invtranPtr); },
        abandoned);
}

bool DeleteOneAthlete(db::Database &dataDb, qint32 athNo, const QString &lastName, const QString &firstName,
                      const QString &initial)
{
    if (!askYesNo(DeleteAthleteQuestion(lastName, firstName, initial), QStringLiteral("Remove Athlete")))
        return false;
    // Set before the deletion runs, so it holds this key even when the deletion then fails.
    gCurAthlete = athNo;
    return RemoveOneAthletesRecords(dataDb, athNo);
}

bool DeleteOneFamily(db::Database &dataDb, qint32 familyNo, const QString &primaryLastName,
                     const QString &primaryFirstName1)
{
    if (!askYesNo(DeleteFamilyQuestion(primaryLastName, primaryFirstName1), QStringLiteral("Remove Account")))
        return false;
    gCurAccount = familyNo;
    return RemoveOneFamiliesRecords(dataDb, familyNo);
}

bool DeleteOneTransaction(db::Database &dataDb, qint32 invtranPtr, bool *abandoned)
{
    // Cleared before the question, so that a No does not leave the caller with an old true, which
    // would read as an abandoned deletion.
    if (abandoned)
        *abandoned = false;
    if (!askYesNo(DeleteTransactionQuestion(), QStringLiteral("Delete Transaction")))
        return false;
    gCurTransaction = invtranPtr;
    return RemoveOneTransactionRecords(dataDb, invtranPtr, abandoned);
}

} // namespace zt
