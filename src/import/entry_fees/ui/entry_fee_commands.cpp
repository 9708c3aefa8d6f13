#include "core/session_state.h"
#include "import/driver/import_driver.h"
#include "import/entry_fees/ui/entry_fee_windows.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "shell/ui/menu_commands.h"

namespace zt {

namespace {

// The fee questions and the posting window, one after the other, for the
// team the driver's team choice gave; the questions closed without their
// work end the import. True when the posting window was reached.
bool runEntryFeeSteps(QWidget *owner, const QStringList &lines, const QString &fileType, const QString &maker,
                      const QString &teamAbbr)
{
    FeeQuestionsDialog questions(lines, fileType, maker, owner);
    ui::runModal(questions);
    if (!questions.Accept)
        return false;
    EntryFeeOptions options = questions.options;
    options.fileType = fileType;
    options.maker = maker;
    options.teamAbbr = teamAbbr;
    EntryFeePostingWindow posting(lines, options, owner);
    ui::runModal(posting);
    return true;
}

} // namespace

void RegisterEntryFeeCommands()
{
    commandRegistry().setHandler(CommandId::ImportEntryFees, [](const CommandContext &c) {
        const auto handOn = [&c](const QStringList &lines, const QString &fileType, const QString &maker,
                                 const QString &teamAbbr) {
            return runEntryFeeSteps(c.owner(), lines, fileType, maker, teamAbbr);
        };
        bool done = false;
        if (gSport == 0)
            done = OpenSwimEntryFeeFile(c.owner(), handOn);
        else if (gSport == 2)
            done = OpenTrackEntryFeeFile(c.owner(), handOn);
        else
            return;
        if (!done && importDriverState().ImportFile.isEmpty())
            ui::msgBox(QStringLiteral("A valid entry fee import file was not selected."));
    });
}

} // namespace zt
