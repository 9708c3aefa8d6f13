#pragma once
// Posting the entry fees: every fee row with a known account becomes one
// charge on that account, added to the account's balance of the chosen
// invoice category. The whole posting is one database transaction: all of
// it lands, or nothing does.
#include "import/entry_fees/fee_list.h"
#include "platform/db/database.h"

#include <QDate>

#include <functional>

namespace zt {

struct FeePosting
{
    QString code;        // the invoice category's code letter
    QDate postingDate;   // the charges' posting date
    QString description; // the meet, before " for <first name>"
};

struct FeePostingResult
{
    int posted = 0;  // charges committed
    int skipped = 0; // rows without an account, or whose account no longer exists
};

// Whether a row carries the no-account mark "?" (the question before posting).
bool HasRowsWithoutAccount(const FeeList &list);

// "<description> for <First>", the description cut so that the whole is at
// most 50 characters and the name stays whole.
QString EntryFeeDescription(const QString &description, const QString &impFirst);

// Posts the list. A code that is no longer one of the club's invoice
// categories is refused before anything is written, and again by the
// club inside the posting's transaction (DbError of number
// dberr::ReferenceGone); any database failure rolls the whole posting back
// and is thrown. `onRow`, when given, is told how many
// rows have been gone through, after each row.
FeePostingResult PostEntryFees(db::Database &club, const FeeList &list, const FeePosting &posting, const QDate &today,
                               const std::function<void(qsizetype rowsDone)> &onRow = {});

// "<posted> charges posted and <skipped> Skipped."
QString PostedChargesMessage(const FeePostingResult &result);

} // namespace zt
