/*
 * Connects the accounts and athletes command to the import driver. The handler picks the swimming
 * or track road by gSport, and the driver leads the user through the file and the team. The
 * hand-on given to the driver then fills and runs the import dialog, and its answer travels back
 * to the handler as a bool.
 */
#include "import/accounts/ui/import_account_commands.h"

#include "core/session_state.h"
#include "import/accounts/ui/import_accounts_dialog.h"
#include "import/driver/import_driver.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "shell/ui/menu_commands.h"

namespace zt {

namespace {

bool runImportDialog(QWidget *owner, const QStringList &lines, const QString &maker, const QString &teamAbbr)
{
    ImportAccountsDialog dialog(owner);
    dialog.ListArray = lines;
    dialog.Maker = maker;
    dialog.TeamAbbr = teamAbbr;
    ui::runModal(dialog);
    // True however the dialog was closed, so a cancelled dialog also counts as a finished import.
    return true;
}

bool openAccountFile(QWidget *owner, bool track)
{
    return RunImportDriver(owner, track, ImportMode::AccountsAthletes,
                           [owner](const QStringList &lines, const QString &, const QString &maker,
                                   const QString &teamAbbr) { return runImportDialog(owner, lines, maker, teamAbbr); });
}

} // namespace

bool OpenSwimDXFile(QWidget *owner)
{
    return openAccountFile(owner, false);
}

bool OpenTrackDXFile(QWidget *owner)
{
    return openAccountFile(owner, true);
}

void RegisterImportAccountCommands()
{
    commandRegistry().setHandler(CommandId::ImportAccounts, [](const CommandContext &c) {
        bool done = false;
        if (gSport == 0)
            done = OpenSwimDXFile(c.owner());
        else if (gSport == 2)
            done = OpenTrackDXFile(c.owner());
        else
            return;
        // done is also false when the user declines the header of a readable file. ImportFile
        // still holds that path then, and no message follows.
        if (!done && importDriverState().ImportFile.isEmpty())
            ui::msgBox(QStringLiteral("A valid account/athlete file was not selected."));
        commandRegistry().reportDataChanged({DataChange::Kind::AccountFields});
    });
}

} // namespace zt
