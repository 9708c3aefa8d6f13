#pragma once
// Deleting an athlete, an account with everything it owns, and one account
// transaction with its split rows. The Remove... functions do the database
// work, each in one transaction; the DeleteOne... functions ask the user
// first (Yes/No through the prompter), set the current-record global, and
// report a failure through the error reporter. The account browser moves
// its lists afterwards.
#include <QString>

namespace zt::db {
class Database;
}

namespace zt {

// The questions, exactly as shown.
QString DeleteAthleteQuestion(const QString &lastName, const QString &firstName, const QString &initial);
QString DeleteFamilyQuestion(const QString &primaryLastName, const QString &primaryFirstName1);
QString DeleteTransactionQuestion();

// The refusals of athlete and account deletion in multi-user mode.
QString DeleteAthletesRefusedMessage(); // "Must be Admin User in Single-User Mode  to Delete Athletes."
QString DeleteAccountsRefusedMessage(); // "Must be Admin User in Single-User Mode  to Delete Accounts."

// Whether athletes (accounts when `accounts`) may be deleted now: only in
// single-user mode (gSingleUser). Otherwise shows the refusal and gives false.
bool DeletionAllowedInThisMode(bool accounts);

// Deletes the athlete `athNo`; a missing row is no error. Throws DbError.
void RemoveAthleteRows(db::Database &dataDb, qint32 athNo);
// Deletes the account `familyNo` and, in the same transaction, its
// athletes, open transactions, history rows, audit rows and the split rows
// of its open and closed-out transactions. Throws DbError (nothing deleted then).
void RemoveFamilyRows(db::Database &dataDb, qint32 familyNo);
// Deletes the open transaction `invtranPtr` and its split rows and stores
// its account's balances recomputed without it, all in one transaction;
// false when no open transaction has that key (closed out or deleted
// meanwhile: its split rows are left alone). Throws DbError (nothing
// deleted then).
bool RemoveTransactionRows(db::Database &dataDb, qint32 invtranPtr);

// The same three through the error reporter under the browser's context
// texts ("frmFamily.RemoveOneAthletesRecords", ...): retry repeats the whole
// deletion; any other answer gives up. True when the rows are gone.
bool RemoveOneAthletesRecords(db::Database &dataDb, qint32 athNo);
bool RemoveOneFamiliesRecords(db::Database &dataDb, qint32 familyNo);
// The transaction's deletion runs under "frmFamily.DeleteOneTransaction";
// `abandoned` (when given) tells whether the user abandoned it.
bool RemoveOneTransactionRecords(db::Database &dataDb, qint32 invtranPtr, bool *abandoned = nullptr);

// Ask, then delete. Each sets its current-record global (gCurAthlete,
// gCurAccount, gCurTransaction) to the key once the user has said Yes, and
// gives true when the rows were deleted; No changes nothing.
bool DeleteOneAthlete(db::Database &dataDb, qint32 athNo, const QString &lastName, const QString &firstName,
                      const QString &initial);
bool DeleteOneFamily(db::Database &dataDb, qint32 familyNo, const QString &primaryLastName,
                     const QString &primaryFirstName1);
// `abandoned` (when given) is set when the user abandoned the deletion in the
// error box: the account browser then closes.
bool DeleteOneTransaction(db::Database &dataDb, qint32 invtranPtr, bool *abandoned = nullptr);

} // namespace zt
