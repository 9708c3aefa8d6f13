/*
 * Opens the transaction dialogs by two routes. The Show functions build a dialog on the stack, set
 * its public inputs, load it where that is needed and run it modally through runTransDialog, so it
 * is gone when they return. The factories given to registerWindow build dialogs on the heap, with
 * inputs read from the open database or fixed here, and hand the pointer to their caller.
 * RegisterTransactionDialogs puts both in place.
 */
#include "transactions/transaction_dialogs.h"

#include "accounts/transaction_doors.h"

#include "transactions/balances_dialog.h"
#include "transactions/description_dialogs.h"
#include "transactions/entry_dialog.h"
#include "transactions/global_change_dialog.h"
#include "transactions/global_delete_dialog.h"
#include "transactions/speed_add_dialog.h"
#include "transactions/split_dialog.h"
#include "transactions/transaction_store.h"
#include "platform/db/database.h"
#include "shell/connection.h"
#include "core/globals.h"
#include "shell/main_window.h"
#include "shell/window_catalog.h"

#include <QDialog>

namespace zt {

// The hook is looked up at each call, so a function installed at run time takes effect with the
// next dialog. Its return value is passed on as if it came from exec().
int runTransDialog(QDialog &dialog)
{
    if (gRunTransDialog)
        return gRunTransDialog(dialog);
    return dialog.exec();
}

// load() takes no arguments, so the inputs have to be in the members before it runs. The dialog's
// result is dropped: the caller is not told whether anything was stored.
void ShowTransactionEntry(QWidget *parent, qint32 familyNo, bool forEdit, const QString &title, qint32 tranPtr,
                          const std::array<Money, 5> &balances)
{
    frmFamAddEditTran dialog(parent);
    dialog.FamilyNo = familyNo;
    dialog.ForEdit = forEdit;
    dialog.TitleForForm = title;
    dialog.TranPtr = tranPtr;
    dialog.AcctBalances = balances;
    dialog.load();
    runTransDialog(dialog);
}

// The answer is the dialog's Accept flag, not the code runTransDialog returns. cmdSave_Click sets
// the flag to true only after the balances were written.
bool ShowPreviousBalances(QWidget *parent, qint32 familyNo, QChar formType, const QString &headerTitle)
{
    frmFamPrevBal dialog(parent);
    dialog.FamilyNo = familyNo;
    dialog.FormType = formType;
    dialog.HeaderTitle = headerTitle;
    dialog.load();
    runTransDialog(dialog);
    return dialog.Accept;
}

// load() can refuse; the dialog is then not shown, and the caller is not told.
void ShowSpeedAdd(QWidget *parent)
{
    frmFamSpeedAdd dialog(parent);
    if (dialog.load())
        runTransDialog(dialog);
}

void ShowGlobalChanges(QWidget *parent)
{
    frmFamGlobal dialog(parent);
    runTransDialog(dialog);
}

void ShowGlobalTranDelete(QWidget *parent)
{
    frmFamGlobalTranDelete dialog(parent);
    if (dialog.load())
        runTransDialog(dialog);
}

void ShowTranDescriptions(QWidget *parent)
{
    frmFamilySetupTranDesc dialog(parent);
    runTransDialog(dialog);
}

namespace {

// The first account of the open club, made current as the browser does; 0
// when the club has none.
qint32 firstAccount()
{
    // Without an open database the answer is also 0, but gCurAccount keeps its value.
    if (!gDataDB)
        return 0;
    const QVariant family = gDataDB->scalar(QStringLiteral("SELECT family_no FROM Family ORDER BY family_no LIMIT 1"));
    gCurAccount = family.toInt();
    return gCurAccount;
}

void registerTransactionWindows()
{
    // One factory body serves the add and the edit window. forEdit is captured by value because
    // the factory can run after this function has returned.
    const auto entry = [](const QString &key, bool forEdit) {
        registerWindow({key, [forEdit](frmMDI &frame) -> QWidget * {
                            const qint32 family = firstAccount();
                            if (!family)
                                return nullptr;
                            auto *d = new frmFamAddEditTran(&frame);
                            d->FamilyNo = family;
                            d->ForEdit = forEdit;
                            d->TitleForForm = QStringLiteral("Account title");
                            if (forEdit) {
                                // gDataDB needs no test here: firstAccount() gives a non-zero
                                // account only when a database is open.
                                d->TranPtr = gDataDB->scalar(QStringLiteral("SELECT invtran_ptr FROM \"Transaction\" "
                                                                            "WHERE family_no = ? ORDER BY invtran_ptr LIMIT 1"),
                                                             {family}).toInt();
                                if (!d->TranPtr) {
                                    // The dialog already has the frame as its parent, so without
                                    // the delete an unused one would live on until the frame is
                                    // destroyed.
                                    delete d;
                                    return nullptr;
                                }
                            }
                            d->load();
                            return d;
                        }, {}, /*escCloses=*/false, /*enterPressesOk=*/false}); // the keys mean nothing there
    };
    entry(QStringLiteral("frmFamAddEditTran.add"), false);
    entry(QStringLiteral("frmFamAddEditTran.edit"), true);
    registerWindow({QStringLiteral("frmFamPrevBal"), [](frmMDI &frame) -> QWidget * {
                        const qint32 family = firstAccount();
                        if (!family)
                            return nullptr;
                        auto *d = new frmFamPrevBal(&frame);
                        d->FamilyNo = family;
                        // 'C' shows the current balances under the previous ones; 'H' would hide
                        // them.
                        d->FormType = QLatin1Char('C');
                        d->HeaderTitle = QStringLiteral("Account title");
                        d->load();
                        return d;
                    }, {}});
    registerWindow({QStringLiteral("frmFamSpeedAdd"), [](frmMDI &frame) -> QWidget * {
                        auto *d = new frmFamSpeedAdd(&frame);
                        if (!d->load()) {
                            delete d;
                            return nullptr;
                        }
                        return d;
                    }, {}});
    registerWindow({QStringLiteral("frmFamGlobal"), [](frmMDI &frame) -> QWidget * { return new frmFamGlobal(&frame); }, {}});
    registerWindow({QStringLiteral("frmFamGlobalTranDelete"), [](frmMDI &frame) -> QWidget * {
                        auto *d = new frmFamGlobalTranDelete(&frame);
                        if (!d->load()) {
                            delete d;
                            return nullptr;
                        }
                        return d;
                    }, {}});
    registerWindow({QStringLiteral("frmFamilySetupTranDesc"),
                    [](frmMDI &frame) -> QWidget * { return new frmFamilySetupTranDesc(&frame); }, {}});
    registerWindow({QStringLiteral("frmFamilySetupTranDescEdit"), [](frmMDI &frame) -> QWidget * {
                        return new frmFamilySetupTranDescEdit(true, QStringLiteral(" "), &frame);
                    }, {}});
    registerWindow({QStringLiteral("frmFamTranSplit"), [](frmMDI &frame) -> QWidget * {
                        // The dialog holds a pointer to this array after the factory has returned,
                        // so the array is static. Clearing it at each opening keeps rows of an
                        // earlier one from carrying over.
                        static GridArray splitRows;
                        ClearSplitRows(splitRows);
                        auto *d = new frmFamTranSplit(&frame);
                        // 5000 cents give the split a debit of 50.00 to divide.
                        d->DebitAmount = Money::fromCents(5000);
                        d->InvSub = &splitRows;
                        d->FormType = QStringLiteral("I");
                        d->load();
                        return d;
                    }, {}, true, /*enterPressesOk=*/false}); // Enter moves through the grid
}

} // namespace

void RegisterTransactionDialogs()
{
    registerTransactionWindows();
    gTransactionDoors.transactionEntry = ShowTransactionEntry;
    gTransactionDoors.previousBalances = ShowPreviousBalances;
    gTransactionDoors.speedAdd = ShowSpeedAdd;
    gTransactionDoors.globalChanges = ShowGlobalChanges;
    gTransactionDoors.globalTranDelete = ShowGlobalTranDelete;
}

} // namespace zt
