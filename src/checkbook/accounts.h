#pragma once
// Checkbook accounts: creating one with its "Opening Balance" register row,
// renaming one, deleting one with everything that belongs to it, and the
// plain report of the account list. Each runs in one database transaction.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>

namespace zt::checkbook {

// The type letters and their words: "B" Bank, "A" Asset, "L" Liability.
QString accountTypeWord(const QString &letter);

// Adds an account of type "B", "A" or "L" with its opening figures and its
// "Opening Balance" row (cleared for a bank account, a credit for a positive
// amount and a debit for a negative one). Gives the new acct_no.
qint32 CreateAccount(db::Database &club, const QString &name, const QString &type, const QDate &date, Money amount);
// Changes only the account's name, and only when it differs from `loaded`
// (the name the editor showed): a name another workstation saved meanwhile
// stands unless this one was changed too. False when there was a name to
// write and the account is gone.
bool RenameAccount(db::Database &club, qint32 acctNo, const QString &loaded, const QString &name);
// Whether the account still has its row.
bool AccountExists(db::Database &club, qint32 acctNo);
// Whether the check or deposit `key` is still the account's.
bool TransExists(db::Database &club, qint32 acctNo, qint32 key);
// The account's type letter; empty when the account is gone.
QString AccountTypeLetter(db::Database &club, qint32 acctNo);

// Deletes the account with its register rows, splits and memorized
// transactions. Memorized splits of other accounts that transfer to it are
// emptied; other accounts' splits that name it (their transfers to it, and
// the mirrors of its transfers) become part of one uncategorised remainder,
// so that every transaction's splits still add up to its amount.
void DeleteAccount(db::Database &club, qint32 acctNo);

// The lines of the account list report, rows 1..n of (text, bold).
GridArray AccountReportLines(db::Database &club);

} // namespace zt::checkbook
