#pragma once
// Memorized transactions (templates of a check or deposit): payee, one
// amount, a note and 15 positional splits inline. Saving one posts nothing.
#include "checkbook/split_array.h"
#include "platform/db/database.h"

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

} // namespace zt::checkbook
