#pragma once
// The main window's commands: a registry where each subsystem plugs in the
// handler of its commands, and runCommand, the one door through which a menu
// item, a shortcut or another window's button runs a command. runCommand asks
// the access rules first, so a refused command is refused on every road.
#include "shell/access_rules.h"

#include <QObject>

#include <array>
#include <functional>

namespace zt {

class frmMDI;

// What a handler gets: the main window (may be null when no main window is
// shown, as in headless callers) and, for item arrays such as the recent
// databases, the item's index.
struct CommandContext
{
    frmMDI *window = nullptr;
    int index = -1;
};

using CommandHandler = std::function<void(const CommandContext &)>;

// The handlers of the commands. A command without a handler is not built
// yet: its menu item stays visible and disabled.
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

signals:
    // A handler was installed or removed; windows refresh their items.
    void handlersChanged();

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
