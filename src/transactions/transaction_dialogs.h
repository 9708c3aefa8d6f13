#pragma once
// The doors into the transaction dialogs, for the account browser: one call
// per dialog that sets its inputs, shows it modally and gives its result.
#include "platform/db/money.h"

#include <QString>

#include <array>
#include <functional>

class QDialog;
class QWidget;

namespace zt {

// Shows a modal dialog and returns its result. Empty: QDialog::exec(). Tests
// install a function that fills the dialog's controls and presses its buttons.
inline std::function<int(QDialog &)> gRunTransDialog;
int runTransDialog(QDialog &dialog);

// Adds transactions to the account `familyNo` (forEdit false, tranPtr 0) or
// edits the transaction `tranPtr`; `balances` are the account's five current
// balances for the dialog's panel. The browser reloads its lists afterwards.
void ShowTransactionEntry(QWidget *parent, qint32 familyNo, bool forEdit, const QString &title, qint32 tranPtr,
                          const std::array<Money, 5> &balances);

// The balances editor of the account in mode 'C' (previous balances) or 'H'
// (day-one balances); true when the user saved (the browser then recomputes
// the account's balances).
bool ShowPreviousBalances(QWidget *parent, qint32 familyNo, QChar formType, const QString &headerTitle);

// Speed Add over the club's accounts; the browser reloads afterwards.
void ShowSpeedAdd(QWidget *parent);

// The global activation and escrow changes.
void ShowGlobalChanges(QWidget *parent);

// The global deletion of transactions.
void ShowGlobalTranDelete(QWidget *parent);

// The canned description list.
void ShowTranDescriptions(QWidget *parent);

// Installs the dialogs above as the account browser's doors
// (gTransactionDoors), so that its transaction commands open them.
void RegisterTransactionDialogs();

} // namespace zt
