/*
 * Ties the menu commands for the setup lists to the functions that open their windows.
 * RegisterSetupListCommands must run before those commands can be handled; the handlers ignore the
 * command context and capture nothing.
 */
#include "setup_lists/setup_commands.h"

#include "setup_lists/category_forms.h"
#include "setup_lists/favorites_form.h"
#include "setup_lists/group_code_forms.h"
#include "setup_lists/invoice_messages_form.h"
#include "shell/menu_commands.h"

namespace zt {

void RegisterSetupListCommands()
{
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::GroupsAndSubgroups, [](const CommandContext &) { ShowGroupCodes(); });
    // Three commands share one category window and differ only in the letter passed on.
    registry.setHandler(CommandId::InvoiceSubcategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("I")); });
    registry.setHandler(CommandId::CheckbookCategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("C")); });
    registry.setHandler(CommandId::CheckbookSubcategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("S")); });
    registry.setHandler(CommandId::FavoriteFilters, [](const CommandContext &) { ShowFavorites(); });
    // Both message commands open through one function, which the flag sends to the paper or the
    // e-mail messages.
    registry.setHandler(CommandId::InvoiceMessages, [](const CommandContext &) { ShowInvoiceMessages(false); });
    registry.setHandler(CommandId::InvoiceEmailMessages, [](const CommandContext &) { ShowInvoiceMessages(true); });
}

} // namespace zt
