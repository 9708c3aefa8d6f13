#pragma once
// The checkbook transaction list: the register's account over a date range,
// one row per transaction (or, with chosen categories, one per chosen split)
// with its category text and the amount placed as a debit or a credit, for
// the work table rChkTransaction.
#include "checkbook/reports/report_choice.h"
#include "platform/db/money.h"

#include <vector>

namespace zt::db {
class Database;
}

namespace zt::checkbook {

struct TransListRow
{
    QDate checkDate;
    QString checkNumber; // digits, or one blank for none
    QString payee;
    QString note;
    QString catName;
    QString status; // one character
    Money debit;
    Money credit;
    QString sortField;
    bool operator==(const TransListRow &) const = default;
};

// The debit and credit of a category split: by the category's type letter
// (" " counts as "X" on a check and "I" on a deposit), the amount to the
// debit of a check and the credit of a deposit; any other letter gives 0, 0.
std::pair<Money, Money> PlaceCategorySplit(const QString &typeLetter, bool check, Money splitAmount);
// The debit and credit of a transfer split by the direction and the sign.
std::pair<Money, Money> PlaceTransferSplit(bool check, Money splitAmount);

// The rows of the register's account (choice.acctNo) from choice.from to
// choice.to in the chosen order. Under "All Categories" every transaction
// gives exactly one row: "Split" when it has several split rows, its one
// category's text and placed amount, or an empty category text with its own
// debit and credit when it has no category.
std::vector<TransListRow> BuildTransactionList(db::Database &club, const ChkReportChoice &choice);

// Empties rChkTransaction of the report work database and writes the rows,
// in one transaction.
void WriteTransactionRows(db::Database &work, const std::vector<TransListRow> &rows);

} // namespace zt::checkbook
