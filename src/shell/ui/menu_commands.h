#pragma once
// The program's commands: a registry where each subsystem plugs in the
// handlers of its commands, and runCommand, the one door through which a
// main-menu item, a shortcut, a work window's button or another window's
// call runs a command. runCommand asks the access rules first, so a refused
// command is refused on every road.
//
// A subsystem installs its handlers from one wiring function, e.g.
//
//     void RegisterBillingCommands()
//     {
//         commandRegistry().setHandler(CommandId::QuickBill, [](const CommandContext &c) {
//             ... open the window over c.owner() ...
//             commandRegistry().reportDataChanged({DataChange::Kind::Transactions});
//         });
//     }
//
// A window that offers a command enables it while hasHandler() is true
// (listening to handlersChanged), runs it with runCommand and its context,
// and listens to dataChanged to show what a handler changed.
#include "shell/access_rules.h"

#include <QObject>

#include <array>
#include <functional>

class QWidget;

namespace zt {

class frmMDI;

// What a handler gets.
struct CommandContext
{
    // The main window (null when no main window is shown, as in headless callers).
    frmMDI *window = nullptr;
    // For item arrays such as the recent databases, the item's index.
    int index = -1;
    // The work window the command was run from (the account browser, ...);
    // null for the main menu.
    QWidget *parent = nullptr;
    // The caller's current account (family_no), athlete (ath_no) and
    // transaction; 0 for none.
    qint32 account = 0;
    qint32 athlete = 0;
    qint32 transaction = 0;

    // The window that owns what the handler opens: the parent, else the
    // main window (may be null).
    QWidget *owner() const;
};

using CommandHandler = std::function<void(const CommandContext &)>;

// What a handler changed in the club database, so that the windows showing
// it read it again.
struct DataChange
{
    enum class Kind {
        Transactions,  // transactions were added, changed or deleted (and so the balances)
        Balances,      // an account's previous or starting balances
        AccountFields, // fields of accounts or athletes; no row was added or removed
    };
    Kind kind = Kind::Transactions;
    // The account whose data changed; 0 when any number of accounts may have.
    qint32 account = 0;
};

// The handlers of the commands. A command without a handler is not built
// yet: its menu item or button stays visible and disabled.
class CommandRegistry : public QObject
{
    Q_OBJECT
public:
    // Installs (or replaces) the handler of `command`.
    void setHandler(CommandId command, CommandHandler handler);
    // Removes the handler of `command`.
    void clearHandler(CommandId command);
    bool hasHandler(CommandId command) const;
    // The handler, or nullptr when none is installed.
    const CommandHandler *handler(CommandId command) const;

    // Called by a handler after it changed data: emits dataChanged.
    void reportDataChanged(const DataChange &change);

signals:
    // A handler was installed or removed; windows refresh their items.
    void handlersChanged();
    // A handler changed data; windows that show it reload.
    void dataChanged(const zt::DataChange &change);

private:
    std::array<CommandHandler, kCommandCount> m_handlers;
};

// The program's one registry.
CommandRegistry &commandRegistry();

enum class CommandResult {
    Ran,          // the handler ran
    Refused,      // the access rules refused it; the refusal was shown
    NotAvailable, // no handler is installed; nothing happened
    Failed,       // the handler threw; the error was reported
};

// Runs `command`: asks checkAccess first and shows its refusal (an OK box)
// without doing anything else; otherwise calls the installed handler.
// An exception escaping the handler is reported, never passed on.
CommandResult runCommand(CommandId command, const CommandContext &context = {});

} // namespace zt
