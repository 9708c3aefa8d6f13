#pragma once
// The transaction dialogs: one call per dialog that sets its inputs, shows
// it modally (ui::runModal) and gives its result; and the account browser's
// transaction commands, which run them.
#include "platform/db/money.h"

#include <QString>

#include <array>

class QWidget;

namespace zt {

// Adds transactions to the account `familyNo` (forEdit false, tranPtr 0) or
// edits the transaction `tranPtr`; `balances` are the account's five current
// balances for the dialog's panel. The browser reloads its lists afterwards.
void ShowTransactionEntry(QWidget *parent, qint32 familyNo, bool forEdit, const QString &title, qint32 tranPtr,
                          const std::array<Money, 5> &balances);

// The balances editor of the account in mode 'C' (previous balances) or 'H'
// (day-one balances); true when the user saved (the browser then recomputes
// the account's balances).
bool ShowPreviousBalances(QWidget *parent, qint32 familyNo, QChar formType, const QString &headerTitle);

// Speed Add over the club's accounts; the browser reloads afterwards. False
// when it did not open (its opening read was kept out, and reported).
bool ShowSpeedAdd(QWidget *parent);

// The global activation and escrow changes.
void ShowGlobalChanges(QWidget *parent);

// The global deletion of transactions. False when it did not open (its
// opening read was kept out, and reported).
bool ShowGlobalTranDelete(QWidget *parent);

// The canned description list.
void ShowTranDescriptions(QWidget *parent);

// Installs the handlers of the account browser's transaction commands
// (TransactionEntry, PreviousBalances, StartingBalances, SpeedAdd,
// GlobalDeleteTransactions, GlobalAccountsAthletes), which open the dialogs
// above over the context's parent and report what changed, and adds the
// dialogs to the window catalog.
void RegisterTransactionDialogs();

} // namespace zt
