/*
 * Registers openers for the checkbook's windows and the handler of the main menu's Checkbook
 * command. RegisterCheckbookCommands is the entry point: it hands the window catalog its keys and
 * openers, then sets the handler. The openers run later and get no account from their caller, so
 * those that need one use firstAccount. They return null when there is no open club, and those
 * based on an account also when none is found.
 */
#include "checkbook/ui/checkbook_commands.h"

#include "checkbook/ui/account_dialogs.h"
#include "checkbook/ui/auto_deposit_dialog.h"
#include "checkbook/ui/memorized_dialog.h"
#include "checkbook/ui/memorized_editor.h"
#include "checkbook/ui/reconcile_dialogs.h"
#include "checkbook/ui/register_window.h"
#include "checkbook/ui/trans_editor.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace zt {

namespace {

// The first checkbook account of the open club by name, 0 when it has none
// or it could not be read (reported in the error box).
qint32 firstAccount()
{
    if (!gDataDB)
        return 0;
    ErrorGuard guard(QStringLiteral("frmChkAccount.GetAccts"));
    // acct_no breaks ties between equal names, so the pick is the same from one call to the next.
    // A failed read falls back to 0, which callers cannot tell from a club with no accounts.
    return guard
        .value<qint32>([] {
            return gDataDB->scalar(QStringLiteral("SELECT acct_no FROM ChkAccount ORDER BY acct_name, acct_no LIMIT 1"))
                .toInt();
        })
        .value_or(0);
}

// The openers capture nothing and look up gDataDB when they run, so registration can happen before
// a club is open. A nonzero firstAccount also shows that gDataDB was set, which is why the openers
// that call it dereference gDataDB without a test of their own.
void registerCheckbookWindows()
{
    registerWindow({.key = QStringLiteral("frmChkAccount"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        // 0 lets the list stand on its first account. openedIfLoaded is used
                        // because the constructor reads the list and that reading can fail.
                        return gDataDB ? openedIfLoaded(new frmChkAccount(*gDataDB, 0, &frame)) : nullptr;
                    },
                    .list = QStringLiteral("TDBGridAcct"),
                    .listEnterOpens = true});
    registerWindow(
        {QStringLiteral("frmChkAccountAddEdit.add"),
         [](frmMDI &frame) -> QWidget * { return gDataDB ? new frmChkAccountAddEdit(*gDataDB, 0, &frame) : nullptr; },
         {}});
    registerWindow({.key = QStringLiteral("frmChkRegister"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        if (!acct)
                            return nullptr;
                        return OpenCheckbookRegister(frame, acct);
                    },
                    .list = QStringLiteral("TDBGridChk")});
    registerWindow({QStringLiteral("frmChkRegisterAddEdit.add"),
                    [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        // The type letter is fixed here and not read from the account, so the
                        // editor is given B even if the first account is of another type.
                        return acct ? openedIfLoaded(
                                   new frmChkRegisterAddEdit(*gDataDB, acct, QStringLiteral("B"), 0, {}, &frame))
                                    : nullptr;
                    },
                    {}});
    // A liability account's editors name the two amounts otherwise.
    registerWindow({QStringLiteral("frmChkRegisterAddEdit.liability"),
                    [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        return acct ? openedIfLoaded(
                                   new frmChkRegisterAddEdit(*gDataDB, acct, QStringLiteral("L"), 0, {}, &frame))
                                    : nullptr;
                    },
                    {}});
    registerWindow({.key = QStringLiteral("frmChkMemList"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        // true opens the list for picking: it shows the double-click hint, and
                        // Enter or a double click chooses a template instead of editing it.
                        return acct ? openedIfLoaded(new frmChkMemList(*gDataDB, acct, true, &frame)) : nullptr;
                    },
                    .list = QStringLiteral("TDBGridChk"),
                    .listEnterOpens = true});
    registerWindow({QStringLiteral("frmChkMemListAddEdit.add"),
                    [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        // The 0 opens the editor on a new template, as the list's own Add does.
                        return acct
                            ? openedIfLoaded(new frmChkMemListAddEdit(*gDataDB, acct, QStringLiteral("B"), 0, &frame))
                            : nullptr;
                    },
                    {}});
    registerWindow({QStringLiteral("frmChkMemListAddEdit.liability"),
                    [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        return acct
                            ? openedIfLoaded(new frmChkMemListAddEdit(*gDataDB, acct, QStringLiteral("L"), 0, &frame))
                            : nullptr;
                    },
                    {}});
    registerWindow({QStringLiteral("frmChkReconcile"),
                    [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        return acct ? openedIfLoaded(new frmChkReconcile(*gDataDB, acct, &frame)) : nullptr;
                    },
                    {QStringLiteral("SSDateTrans_0"), QStringLiteral("txtBal_0"), QStringLiteral("cmdSave_0"),
                     QStringLiteral("cmdSave_1"), QStringLiteral("cmdSave_2")}});
    registerWindow({.key = QStringLiteral("frmChkReconcileList"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        if (!acct)
                            return nullptr;
                        // The list edits the caller's array in place; it outlives the window here.
                        static GridArray rec;
                        checkbook::ReconcileImage image;
                        ErrorGuard guard(QStringLiteral("frmChkReconcile.SaveBalances"));
                        // The array is built before the window exists, so a failed read returns
                        // null without touching rec, which keeps what it held.
                        const std::optional<GridArray> read = guard.value<GridArray>([&] {
                            return checkbook::BuildReconcileArray(*gDataDB, acct, QDate::currentDate(), &image);
                        });
                        if (!read)
                            return nullptr;
                        rec = *read;
                        // Both amounts are default Money values, and the date is today's, as it
                        // was for building the array.
                        return new frmChkReconcileList(*gDataDB, rec, image, Money(), Money(), acct,
                                                       QDate::currentDate(), &frame);
                    },
                    .list = QStringLiteral("TDBGridRec")});
    registerWindow({QStringLiteral("frmChkDailyDeposit"),
                    [](frmMDI &frame) -> QWidget * {
                        const qint32 acct = firstAccount();
                        return acct ? openedIfLoaded(new frmChkDailyDeposit(*gDataDB, acct, &frame)) : nullptr;
                    },
                    {}});
}

} // namespace

void RegisterCheckbookCommands()
{
    registerCheckbookWindows();
    // The handler works on the window the command came with; without one the command does nothing.
    commandRegistry().setHandler(CommandId::Checkbook, [](const CommandContext &c) {
        if (c.window)
            ShowCheckbookRegister(*c.window);
    });
}

} // namespace zt
