#pragma once
// The check of an account number typed into the fee list: the digits are
// kept, 0 clears the account to "?", an unknown number or an account
// without athletes is refused, and an account none of whose athletes has
// the row's name and sex is taken only when the user agrees.
#include "import/entry_fees/fee_list.h"
#include "platform/db/database.h"

namespace zt {

struct FeeAccountCheck
{
    enum class Outcome {
        Cleared,
        Accepted,
        Refused,
        AskFirst
    };
    Outcome outcome = Outcome::Refused;
    QString accountText; // "?" (Cleared) or the number without leading zeros
    QString message;     // the refusal, or the question to ask
};

FeeAccountCheck CheckFeeAccount(db::Database &club, const QString &typed, const FeeRow &row);

} // namespace zt
