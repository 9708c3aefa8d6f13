/*
 * Connects the set-up lists to the main window by two routes. Menu command ids get handlers that
 * call a Show function, and string keys get openers that build a window when they are called.
 * RegisterSetupListCommands fills in both, so one call to it makes the lists reachable either way.
 * Nothing is opened or read from the database during registration itself.
 */
#include "setup_lists/ui/setup_commands.h"

#include "core/connections.h"
#include "platform/array/grid_array.h"
#include "platform/db/database.h"
#include "setup_lists/ui/age_groups_form.h"
#include "setup_lists/ui/category_forms.h"
#include "setup_lists/ui/favorites_form.h"
#include "setup_lists/ui/group_code_forms.h"
#include "setup_lists/ui/groups_select.h"
#include "setup_lists/ui/invoice_messages_form.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

namespace zt {

namespace {

void registerSetupListWindows()
{
    // One window class serves three category lists, told apart by the type letter. The opener
    // captures catType by value because it is kept after this function returns, when a reference
    // to the parameter would dangle.
    const auto listWindow = [](const QString &key, const QString &catType) {
        registerWindow({.key = key,
                        .open = [catType](frmMDI &) -> QWidget * { return openedIfLoaded(new frmInvSubCat(catType)); },
                        .list = QStringLiteral("TDBGridInvSubCodes")});
    };
    listWindow(QStringLiteral("frmInvSubCat.invoice"), QStringLiteral("I"));
    listWindow(QStringLiteral("frmInvSubCat.checkbook"), QStringLiteral("C"));
    listWindow(QStringLiteral("frmInvSubCat.checkbookSub"), QStringLiteral("S"));
    registerWindow(
        {QStringLiteral("frmInvSubCatAddEdit.add"),
         [](frmMDI &) -> QWidget * { return new frmInvSubCatAddEdit(QStringLiteral("I"), 0, {}, {}, false); },
         {}});
    // The row number and both texts are fixed here, so this opener reads no category from the
    // database before it builds the dialog.
    registerWindow({QStringLiteral("frmInvSubCatAddEdit.editExpense"),
                    [](frmMDI &) -> QWidget * {
                        return new frmInvSubCatAddEdit(QStringLiteral("C"), 1, QStringLiteral("Pool rental"),
                                                       QStringLiteral("Rental"), true);
                    },
                    {}});
    registerWindow({.key = QStringLiteral("frmCodes"),
                    .open = [](frmMDI &) -> QWidget * { return openedIfLoaded(new frmCodes); },
                    .list = QStringLiteral("TDBGCodes")});
    registerWindow(
        {QStringLiteral("frmCodMt.add"), [](frmMDI &) -> QWidget * { return new frmCodMt(false, {}, {}); }, {}});
    registerWindow({.key = QStringLiteral("frmFav"),
                    .open = [](frmMDI &) -> QWidget * { return openedIfLoaded(new frmFav); },
                    .list = QStringLiteral("TDBGFav")});
    // This key and the next open the same class with the same list name. Only the constructor flag
    // differs, and it selects the invoice messages here and the e-mail messages below.
    registerWindow({.key = QStringLiteral("frmInvMessage.print"),
                    .open = [](frmMDI &) -> QWidget * { return openedIfLoaded(new frmInvMessage(false)); },
                    .list = QStringLiteral("TDBGridMsg")});
    registerWindow({.key = QStringLiteral("frmInvMessage.email"),
                    .open = [](frmMDI &) -> QWidget * { return openedIfLoaded(new frmInvMessage(true)); },
                    .list = QStringLiteral("TDBGridMsg")});
    // Enter works in the grid of ages (it ends a cell's edit), so it presses no button.
    registerWindow({QStringLiteral("frmAgeGroups"),
                    [](frmMDI &frame) -> QWidget * { return openedIfLoaded(new frmAgeGroups(&frame)); },
                    {},
                    true});
    // Unlike the windows above, the picker does not get its rows by itself here: the opener reads
    // the group codes and hands them over before returning it.
    registerWindow({.key = QStringLiteral("frmZTGroupsSelect"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        // Without a database connection there is nothing to select from, so the
                        // opener returns no window, and callers must accept a null result.
                        if (!gDataDB)
                            return nullptr;
                        const db::ResultSet codes = gDataDB->select(
                            QStringLiteral("SELECT \"ABBR\", \"DESC\" FROM \"GroupCodes\" WHERE \"TYPE\" = 0 "
                                           "ORDER BY \"ABBR\""));
                        // Grid rows count from 1 and result rows from 0, hence the i + 1 below:
                        // with three codes, result rows 0 to 2 fill grid rows 1 to 3. Columns 0 to
                        // 2 hold a flag, the abbreviation and the description.
                        GridArray rows(1, int(codes.rows.size()), 0, 2);
                        for (int i = 0; i < int(codes.rows.size()); ++i) {
                            // The flag is true for the first code only, so with codes A, B and C
                            // just A starts out marked.
                            rows.setValue(i + 1, 0, i == 0);
                            rows.setValue(i + 1, 1, codes.rows[i].at(0));
                            rows.setValue(i + 1, 2, codes.rows[i].at(1));
                        }
                        auto *picker = new frmZTGroupsSelect(&frame);
                        // The type must match the TYPE = 0 filter of the query above, since the
                        // rows passed next are of that type alone.
                        picker->setGrpType(0);
                        picker->setGrpArray(rows);
                        return picker;
                    },
                    .list = QStringLiteral("TDBGridGrp")});
}

} // namespace

void RegisterSetupListCommands()
{
    CommandRegistry &registry = commandRegistry();
    // The handlers make no access check and ignore their context; who may run them is settled by
    // checkAccess and its table.
    registry.setHandler(CommandId::GroupsAndSubgroups, [](const CommandContext &) { ShowGroupCodes(); });
    registry.setHandler(CommandId::InvoiceSubcategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("I")); });
    registry.setHandler(CommandId::CheckbookCategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("C")); });
    registry.setHandler(CommandId::CheckbookSubcategories,
                        [](const CommandContext &) { ShowCategoryList(QStringLiteral("S")); });
    registry.setHandler(CommandId::FavoriteFilters, [](const CommandContext &) { ShowFavorites(); });
    registry.setHandler(CommandId::InvoiceMessages, [](const CommandContext &) { ShowInvoiceMessages(false); });
    registry.setHandler(CommandId::InvoiceEmailMessages, [](const CommandContext &) { ShowInvoiceMessages(true); });
    registerSetupListWindows();
}

} // namespace zt
