#pragma once
// The windows of account transactions that the account browser opens: the
// entry dialog, the balances editor, Speed Add, the global changes and the
// global deletion. They live in the transactions library, which sits above
// this one and installs them at start-up (RegisterTransactionDialogs), so
// the browser reaches them without linking them. A door that nobody
// installed leaves its command off.
#include "accounts/account_balances.h"

#include <QChar>
#include <QString>

#include <functional>

class QWidget;

namespace zt {

struct TransactionDoors
{
    // Adds transactions to `familyNo` (forEdit false, tranPtr 0) or edits
    // `tranPtr`; `balances` are the account's five current balances.
    std::function<void(QWidget *parent, qint32 familyNo, bool forEdit, const QString &title, qint32 tranPtr,
                       const CategoryBalances &balances)>
        transactionEntry;
    // The balances editor in mode 'C' or 'H'; true when the user saved.
    std::function<bool(QWidget *parent, qint32 familyNo, QChar formType, const QString &headerTitle)>
        previousBalances;
    std::function<void(QWidget *parent)> speedAdd;
    std::function<void(QWidget *parent)> globalChanges;
    std::function<void(QWidget *parent)> globalTranDelete;
    // The billing window (installed by the billing windows' library), opened
    // with the browser's current account.
    std::function<void(QWidget *parent, qint32 familyNo)> quickBill;
};

// The installed doors (all empty until the transactions library installs them).
inline TransactionDoors gTransactionDoors;

} // namespace zt
