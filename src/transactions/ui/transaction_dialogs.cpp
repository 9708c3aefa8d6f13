/*
 * Opens the transaction windows and connects them to the program's commands and its window
 * registry. The Show functions run a dialog modally on the stack, after filling its inputs and
 * loading it where it has them. The command handlers call these with the account and owner of
 * their context, then report which kind of data changed. The registered window openers work
 * differently: they create the dialog on the heap with the main frame as parent and return it, or
 * return nullptr when there is nothing to open. RegisterTransactionDialogs sets up both and has to
 * run before the commands can be used.
 */
#include "transactions/ui/transaction_dialogs.h"

#include "accounts/account_balances.h"
#include "accounts/account_query.h"

#include "core/connections.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/ui/modal.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"
#include "transactions/transaction_store.h"
#include "transactions/ui/balances_dialog.h"
#include "transactions/ui/description_dialogs.h"
#include "transactions/ui/entry_dialog.h"
#include "transactions/ui/global_change_dialog.h"
#include "transactions/ui/global_delete_dialog.h"
#include "transactions/ui/speed_add_dialog.h"
#include "transactions/ui/split_dialog.h"

#include <QDialog>

namespace zt {

// The inputs are assigned before load(), which prepares the window from them. A tranPtr of 0 goes
// with forEdit false, as the command handler passes them, and means that no existing transaction
// is being edited.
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
    ui::runModal(dialog);
}

bool ShowPreviousBalances(QWidget *parent, qint32 familyNo, QChar formType, const QString &headerTitle)
{
    frmFamPrevBal dialog(parent);
    dialog.FamilyNo = familyNo;
    dialog.FormType = formType;
    dialog.HeaderTitle = headerTitle;
    dialog.load();
    ui::runModal(dialog);
    // Accept is read after the modal run, while the dialog still exists; the caller reports
    // changed balances only when it is true.
    return dialog.Accept;
}

bool ShowSpeedAdd(QWidget *parent)
{
    frmFamSpeedAdd dialog(parent);
    // An abandoned load means the window is not shown at all. True therefore says that the window
    // was open, not that anything was posted.
    if (!dialog.load())
        return false;
    ui::runModal(dialog);
    return true;
}

// Gives no result, so the caller cannot tell whether anything was changed.
void ShowGlobalChanges(QWidget *parent)
{
    frmFamGlobal dialog(parent);
    ui::runModal(dialog);
}

bool ShowGlobalTranDelete(QWidget *parent)
{
    frmFamGlobalTranDelete dialog(parent);
    // As in ShowSpeedAdd, false means that the window did not open, and true does not promise that
    // anything was deleted.
    if (!dialog.load())
        return false;
    ui::runModal(dialog);
    return true;
}

void ShowTranDescriptions(QWidget *parent)
{
    frmFamilySetupTranDesc dialog(parent);
    ui::runModal(dialog);
}

namespace {

// The first account of the open club, made current as the browser does; 0
// when the club has none.
qint32 firstAccount()
{
    if (!gDataDB)
        return 0;
    const QVariant family = gDataDB->scalar(QStringLiteral("SELECT family_no FROM Family ORDER BY family_no LIMIT 1"));
    // The global current account changes as a side effect, and a null result turns into 0 there as
    // well. The openers below take 0 as a reason to open nothing.
    gCurAccount = family.toInt();
    return gCurAccount;
}

void registerTransactionWindows()
{
    // Registers the entry window under one key, for a new transaction or for an existing one. The
    // opener copies forEdit because it runs long after this call has returned.
    const auto entry = [](const QString &key, bool forEdit) {
        registerWindow({key,
                        [forEdit](frmMDI &frame) -> QWidget * {
                            const qint32 family = firstAccount();
                            if (!family)
                                return nullptr;
                            auto *d = new frmFamAddEditTran(&frame);
                            d->FamilyNo = family;
                            d->ForEdit = forEdit;
                            d->TitleForForm = QStringLiteral("Account title");
                            if (forEdit) {
                                // Editing needs an existing transaction, so the account's lowest
                                // invtran_ptr is taken. The table name is quoted because
                                // TRANSACTION is an SQL keyword.
                                d->TranPtr =
                                    gDataDB
                                        ->scalar(QStringLiteral("SELECT invtran_ptr FROM \"Transaction\" "
                                                                "WHERE family_no = ? ORDER BY invtran_ptr LIMIT 1"),
                                                 {family})
                                        .toInt();
                                if (!d->TranPtr) {
                                    // The dialog already belongs to the frame; without the delete,
                                    // the unused window would stay in memory as long as the frame
                                    // does.
                                    delete d;
                                    return nullptr;
                                }
                            }
                            d->load();
                            return d;
                        },
                        {},
                        /*escCloses=*/false}); // the keys mean nothing there
    };
    entry(QStringLiteral("frmFamAddEditTran.add"), false);
    entry(QStringLiteral("frmFamAddEditTran.edit"), true);
    // The balances as the transactions open them, and as the history does,
    // with the starting balances instead.
    const auto balances = [](const QString &key, QChar formType) {
        // The form type is the only difference between the two registrations: C for the balances,
        // H for the starting balances. They are the same letters that the command handlers pass.
        registerWindow({key,
                        [formType](frmMDI &frame) -> QWidget * {
                            const qint32 family = firstAccount();
                            if (!family)
                                return nullptr;
                            auto *d = new frmFamPrevBal(&frame);
                            d->FamilyNo = family;
                            d->FormType = formType;
                            d->HeaderTitle = QStringLiteral("Account title");
                            d->load();
                            return d;
                        },
                        {}});
    };
    balances(QStringLiteral("frmFamPrevBal"), QLatin1Char('C'));
    balances(QStringLiteral("frmFamPrevBal.history"), QLatin1Char('H'));
    registerWindow({QStringLiteral("frmFamSpeedAdd"),
                    [](frmMDI &frame) -> QWidget * {
                        auto *d = new frmFamSpeedAdd(&frame);
                        // load() may be abandoned, and the dialog, already a child of the frame,
                        // is then deleted before nullptr is returned.
                        if (!d->load()) {
                            delete d;
                            return nullptr;
                        }
                        return d;
                    },
                    {}});
    registerWindow(
        {QStringLiteral("frmFamGlobal"), [](frmMDI &frame) -> QWidget * { return new frmFamGlobal(&frame); }, {}});
    registerWindow({.key = QStringLiteral("frmFamGlobalTranDelete"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        auto *d = new frmFamGlobalTranDelete(&frame);
                        if (!d->load()) {
                            delete d;
                            return nullptr;
                        }
                        return d;
                    },
                    .list = QStringLiteral("TDBGridTran")});
    registerWindow({.key = QStringLiteral("frmFamilySetupTranDesc"),
                    .open = [](frmMDI &frame) -> QWidget * { return new frmFamilySetupTranDesc(&frame); },
                    .list = QStringLiteral("TDBGridDesc")});
    registerWindow(
        {QStringLiteral("frmFamilySetupTranDescEdit"),
         [](frmMDI &frame) -> QWidget * { return new frmFamilySetupTranDescEdit(true, QStringLiteral(" "), &frame); },
         {}});
    // The split editor in both of its forms: over invoice subcategories and
    // over checkbook categories (one column more).
    for (const char *form : {"I", "C"}) {
        const QString type = QString::fromLatin1(form);
        registerWindow({type == QLatin1String("I") ? QStringLiteral("frmFamTranSplit.invoice")
                                                   : QStringLiteral("frmFamTranSplit.checkbook"),
                        [type](frmMDI &frame) -> QWidget * {
                            // The dialog keeps only a pointer to the rows, so they must outlive
                            // this opener, hence static. Both forms share the one array, and it is
                            // cleared at each opening.
                            static GridArray splitRows;
                            ClearSplitRows(splitRows);
                            // Row 1 gets its amount in column 3, equal to the debit set below:
                            // 12,500,000 cents are 125,000.00.
                            splitRows.setValue(1, 3, QStringLiteral("125,000.00"));
                            auto *d = new frmFamTranSplit(&frame);
                            d->DebitAmount = Money::fromCents(12500000);
                            d->InvSub = &splitRows;
                            d->FormType = type;
                            d->load();
                            return d;
                        },
                        {}}); // Enter moves through the grid
    }
}

} // namespace

// Registers the windows first, then one handler for each command. The handlers run the dialogs
// modally, so the change is reported only after the window has closed.
void RegisterTransactionDialogs()
{
    registerTransactionWindows();
    CommandRegistry &registry = commandRegistry();
    using Kind = DataChange::Kind;
    registry.setHandler(CommandId::TransactionEntry, [](const CommandContext &c) {
        if (!gDataDB || c.account == 0)
            return;
        // The balances panel shows the account's balances as its rows give
        // them now; the save stores them with the row it writes.
        const CategoryBalances balances = ReadAccountBalances(*gDataDB, c.account).balances;
        // A context with a transaction opens it for editing; with 0 the window opens for a new
        // one.
        ShowTransactionEntry(c.owner(), c.account, c.transaction != 0, AccountTitle(*gDataDB, c.account), c.transaction,
                             balances);
        // The dialog stored the transactions with their balances.
        commandRegistry().reportDataChanged({Kind::Transactions, c.account});
    });
    // Makes the handler for one form type, so that both balance commands share the same checks.
    // The inner lambda holds its own copy of formType, as it outlives this function. Nothing is
    // reported when the window was left without accepting.
    const auto balancesEditor = [](QChar formType) {
        return [formType](const CommandContext &c) {
            if (!gDataDB || c.account == 0)
                return;
            if (ShowPreviousBalances(c.owner(), c.account, formType, BalancesHeading(*gDataDB, c.account)))
                commandRegistry().reportDataChanged({Kind::Balances, c.account});
        };
    };
    registry.setHandler(CommandId::PreviousBalances, balancesEditor(QLatin1Char('C')));
    registry.setHandler(CommandId::StartingBalances, balancesEditor(QLatin1Char('H')));
    registry.setHandler(CommandId::SpeedAdd, [](const CommandContext &c) {
        // A window that did not open posted nothing: the lists are not read again.
        if (ShowSpeedAdd(c.owner()))
            commandRegistry().reportDataChanged({Kind::Transactions, 0});
    });
    registry.setHandler(CommandId::GlobalDeleteTransactions, [](const CommandContext &c) {
        if (ShowGlobalTranDelete(c.owner()))
            commandRegistry().reportDataChanged({Kind::Transactions, 0});
    });
    // ShowGlobalChanges returns nothing, so the account fields are reported as changed each time
    // the window closes, even if the user altered nothing.
    registry.setHandler(CommandId::GlobalAccountsAthletes, [](const CommandContext &c) {
        ShowGlobalChanges(c.owner());
        commandRegistry().reportDataChanged({Kind::AccountFields, 0});
    });
}

} // namespace zt
