#pragma once
// Saving a check or deposit from the transaction editor: the checks before
// anything is written (payee, duplicate number, the cleared-item question)
// and the save itself, which writes the register row, its splits, its
// transfer mirrors, the remainder split, the cleared-item change of the
// reconciliation base and the balances in one database transaction.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/row_image.h"

#include <QDate>
#include <QString>

#include <stdexcept>

namespace zt::checkbook {

struct TransInput
{
    qint32 acctNo = 0;
    qint32 key = 0; // 0 for a new row
    QDate date;     // today when invalid
    QString checkNumberText;
    QString payee;
    QString note;
    QString paymentText;
    QString depositText;
    QString status = QStringLiteral(" "); // what an edit stores; a new row starts " "
    GridArray splits;                     // the working split array
    GridArray previous;                   // an edit's splits as loaded
    // An edit's figures as loaded, for the cleared-item rule.
    QString oldStatus;
    Money oldPayment;
    Money oldDeposit;
    // What an edit loaded (ReadChkTransImage): the save writes nothing, and
    // throws db::RowChangedError, when another workstation has changed the
    // row or its splits since.
    db::RowImage loaded;
};

// The stored register row and its splits as an edit loads them. Throws DbError.
db::RowImage ReadChkTransImage(db::Database &club, qint32 acctNo, qint32 key);

// The check number the editor's text stands for: its leading number rounded
// to a whole number, 0 when it begins with none.
qint32 CheckNumberFromText(const QString &text);
// The payment or deposit to store: the text's amount when above 0, else 0.
Money StoredAmount(const QString &text);

// True when another row of the account already has this check number (>0).
bool IsDuplicateCheckNumber(db::Database &club, qint32 acctNo, qint32 number, qint32 key);

// The question the cleared-item rule asks, or an empty text when the save
// changes nothing cleared. The change of begin_balance a Yes brings is
// ClearedBaseChange's.
QString ClearedQuestion(const TransInput &in);
Money ClearedBaseChange(const TransInput &in);

// The question a change of a cleared row asks ("Cleared check/deposit has
// been changed."), with Yes and No.
QString ClearedChangedQuestion();

// Whether saving an edit changes the stored row or its splits (a save of a
// new row always does). Only a save that changes something makes the
// transfer mirrors anew. Throws DbError.
bool ChangesStoredRow(db::Database &club, const TransInput &in);

// The question asked before a save that replaces or removes a transfer
// mirror that the other account's reconciliation has cleared, naming that
// account (ClearedMirrorQuestion of transfers.h), or an empty text when the
// save replaces none. No keeps the row as it is stored. Throws DbError.
QString ClearedMirrorQuestion(db::Database &club, const TransInput &in);

// What SaveTrans throws when the account has been deleted meanwhile:
// nothing is written. Its text is the message the user sees.
class AccountNotFound : public std::runtime_error
{
public:
    AccountNotFound() : std::runtime_error("Account not found") { }
};

// Writes everything in one transaction and gives the row's key. The change
// of the reconciliation base is applied only when applyClearedChange (the
// user answered Yes to ClearedQuestion). Sets gLastCheckNumber by the caller.
// Throws AccountNotFound when the account is gone, and SplitReferenceGone
// (gone_references.h; TransferAccountGone for a transfer account) when a
// split newly names a category, subcategory or account the club no longer
// holds; nothing is written then.
qint32 SaveTrans(db::Database &club, const TransInput &in, bool applyClearedChange);

} // namespace zt::checkbook
