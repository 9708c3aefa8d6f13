#pragma once
// Memorized transactions (templates of a check or deposit): payee, one
// amount, a note and 15 positional splits inline. Saving one posts nothing.
#include "checkbook/split_array.h"
#include "platform/db/database.h"

#include <optional>
#include <vector>

namespace zt::checkbook {

struct MemorizedInput
{
    qint32 memPtr = 0; // 0 adds
    qint32 acctNo = 0;
    QString payee, note;
    QString paymentText, depositText; // stored when above 0, else 0
    GridArray splits;
};

// Adds or rewrites the template (payee and note trimmed, all 15 slots from
// the array's rows 1..15); gives its mem_ptr.
qint32 SaveMemorized(db::Database &club, const MemorizedInput &in);

// One line of an account's template list: its first category and
// subcategory, and its amounts (none where the column is empty).
struct MemorizedListRow
{
    qint32 memPtr = 0;
    QString payee, note;
    qint32 catPtr = 0, subPtr = 0;
    std::optional<Money> payment, deposit;
};
// The account's templates by payee, then by mem_ptr.
std::vector<MemorizedListRow> ListMemorized(db::Database &club, qint32 acctNo);
// The template's payment and deposit; none when the row is gone.
struct MemorizedAmounts
{
    Money payment, deposit;
};
std::optional<MemorizedAmounts> ReadMemorizedAmounts(db::Database &club, qint32 memPtr);
void DeleteMemorized(db::Database &club, qint32 memPtr);
// Rewrites only the template's 15 inline split slots.
void SaveMemorizedSplits(db::Database &club, qint32 memPtr, const MemorizedSplits &mem);

} // namespace zt::checkbook
