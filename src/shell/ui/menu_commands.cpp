/*
 * Keeps one handler slot per command and runs commands through a single function that turns every
 * outcome into a CommandResult. Handlers are installed in the one shared registry, which signals
 * each change so that windows can refresh their items.
 */
#include "shell/ui/menu_commands.h"

#include "core/error_guard.h"
#include "platform/prompt/prompter.h"
#include "shell/ui/main_window.h"

namespace zt {

void CommandRegistry::setHandler(CommandId command, CommandHandler handler)
{
    m_handlers[size_t(command)] = std::move(handler);
    emit handlersChanged();
}

void CommandRegistry::clearHandler(CommandId command)
{
    m_handlers[size_t(command)] = nullptr;
    emit handlersChanged();
}

bool CommandRegistry::hasHandler(CommandId command) const
{
    return bool(m_handlers[size_t(command)]);
}

// The pointer leads into the registry's own slot, so a later setHandler or clearHandler for the
// same command changes what it points to.
const CommandHandler *CommandRegistry::handler(CommandId command) const
{
    const CommandHandler &h = m_handlers[size_t(command)];
    return h ? &h : nullptr;
}

void CommandRegistry::reportDataChanged(const DataChange &change)
{
    emit dataChanged(change);
}

QWidget *CommandContext::owner() const
{
    return parent ? parent : static_cast<QWidget *>(window);
}

CommandRegistry &commandRegistry()
{
    static CommandRegistry registry;
    return registry;
}

CommandResult runCommand(CommandId command, const CommandContext &context)
{
    // Asked before the handler is looked up: a command that is both forbidden and without a
    // handler shows the refusal and gives Refused, not NotAvailable.
    if (const auto refusal = checkAccess(command)) {
        ui::msgBox(*refusal);
        return CommandResult::Refused;
    }
    const CommandHandler *handler = commandRegistry().handler(command);
    if (!handler)
        return CommandResult::NotAvailable;
    // Copy: the handler may replace itself in the registry while it runs.
    const CommandHandler run = *handler;
    if (!RunHandler(QStringLiteral("frmMDI.") + commandName(command), [&] { run(context); }))
        return CommandResult::Failed;
    return CommandResult::Ran;
}

} // namespace zt
