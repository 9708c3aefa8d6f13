#include "transactions/transaction_dialogs.h"

#include "accounts/transaction_doors.h"

#include "transactions/balances_dialog.h"
#include "transactions/description_dialogs.h"
#include "transactions/entry_dialog.h"
#include "transactions/global_change_dialog.h"
#include "transactions/global_delete_dialog.h"
#include "transactions/speed_add_dialog.h"

#include <QDialog>

namespace zt {

int runTransDialog(QDialog &dialog)
{
    if (gRunTransDialog)
        return gRunTransDialog(dialog);
    return dialog.exec();
}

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

void RegisterTransactionDialogs()
{
    gTransactionDoors.transactionEntry = ShowTransactionEntry;
    gTransactionDoors.previousBalances = ShowPreviousBalances;
    gTransactionDoors.speedAdd = ShowSpeedAdd;
    gTransactionDoors.globalChanges = ShowGlobalChanges;
    gTransactionDoors.globalTranDelete = ShowGlobalTranDelete;
}

} // namespace zt
