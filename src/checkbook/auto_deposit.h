#pragma once
// The automatic deposit of member payments: the credits of the account
// transactions (open and closed out) entered in a date range, summed per
// invoice category, posted as one deposit with one split per category.
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>
#include <QString>

#include <array>

namespace zt::checkbook {

// Sums 1..5 per invoice category row, [0] unused, [6] their total.
using DepositSums = std::array<Money, 7>;

// The latest entry date of the open account transactions, today when none.
// Filter and default use the same field, entered_date.
QDate DefaultDepositDate(db::Database &club);

// The credits of Transaction and History rows entered from..to (whole days; a stored entry time plays no part),
// of every facility or, when facility is not blank, of the accounts of that
// facility, per invoice category row.
DepositSums SumDeposits(db::Database &club, const QDate &from, const QDate &to, const QString &facility);

// The income category (key) offered by default for an invoice category's
// description: one of the same description (case-blind), else one whose
// description contains it; the last in description order wins; 0 for none.
qint32 DefaultIncomeCategory(const QString &invoiceDesc);

// The refusal for posting these sums with these category keys (index 1..5),
// or an empty text when they can be posted.
QString DepositRefusal(const DepositSums &sums, const std::array<qint32, 6> &catPtrs);

// Posts the deposit ("Automatic Deposit", dated `date`, today when invalid)
// with its splits and the account's balances in one transaction; gives its key.
// A category deleted meanwhile posts nothing and throws SplitReferenceGone
// (gone_references.h) with its key and an empty shown text.
qint32 PostAutoDeposit(db::Database &club, qint32 acctNo, const QDate &date, const DepositSums &sums,
                       const std::array<qint32, 6> &catPtrs);

} // namespace zt::checkbook
