#include "setup_lists/setup_commands.h"

#include "setup_lists/category_forms.h"
#include "setup_lists/group_code_forms.h"
#include "shell/menu_commands.h"

namespace zt {

void RegisterSetupListCommands()
{
    CommandRegistry &registry = commandRegistry();
    registry.setHandler(CommandId::GroupsAndSubgroups, [](const CommandContext &) { ShowGroupCodes(); });
    registry.setHandler(CommandId::InvoiceSubcategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("I")); });
    registry.setHandler(CommandId::CheckbookCategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("C")); });
    registry.setHandler(CommandId::CheckbookSubcategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("S")); });
}

} // namespace zt
