#include "core/globals.h"
#include "import/accounts/ui/import_driver.h"
#include "import/entry_fees/ui/entry_fee_windows.h"
#include "interchange/read/import_tables.h"
#include "interchange/read/ui/file_report_screen.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "shell/menu_commands.h"

namespace zt {

namespace {

// The team choice, the fee questions and the posting window, one after
// another; any of them closed without its work ends the import. True when
// the posting window was reached.
bool runEntryFeeSteps(QWidget *owner, const QStringList &lines, const QString &fileType, const QString &maker)
{
    TeamSelectionDialog team(lines, fileType, owner);
    ui::runModal(team);
    if (!team.Accept)
        return false;
    FeeQuestionsDialog questions(lines, fileType, maker, owner);
    ui::runModal(questions);
    if (!questions.Accept)
        return false;
    EntryFeeOptions options = questions.options;
    options.fileType = fileType;
    options.maker = maker;
    options.teamAbbr = team.TeamAbbr;
    EntryFeePostingWindow posting(lines, options, owner);
    ui::runModal(posting);
    return true;
}

// The file report screen in its import mode: it chooses, reads and checks
// the meet file; OK hands the file to the team choice, the fee questions
// and the posting window, one after another, and any of them closed
// without its work ends the import.
class EntryFeeImportScreen : public FileReportScreen
{
public:
    explicit EntryFeeImportScreen(QWidget *parent) : FileReportScreen(parent)
    {
        forReports = false;
        forEntryFees = true;
    }

protected:
    void okPressed() override
    {
        if (filePath().isEmpty())
            return;
        runImport();
        CloseImportTables();
        accept();
    }

private:
    void runImport()
    {
        const QString fileType = extension().mid(1);
        QString refusal;
        const QString maker = EntryFeeFileMaker(lines(), extension(), refusal);
        if (maker.isEmpty()) {
            ui::msgBox(refusal);
            return;
        }
        runEntryFeeSteps(this, lines(), fileType, maker);
    }
};

} // namespace

void RegisterEntryFeeCommands()
{
    commandRegistry().setHandler(CommandId::ImportEntryFees, [](const CommandContext &c) {
        if (gSport == 0) {
            EntryFeeImportScreen screen(c.owner());
            ui::runModal(screen);
        } else if (gSport == 2) {
            const bool done = OpenTrackEntryFeeFile(c.owner(), [&c](const QStringList &lines, const QString &maker) {
                runEntryFeeSteps(c.owner(), lines, QStringLiteral("TDX"), maker);
                return true;
            });
            if (!done && importDriverState().ImportFile.isEmpty())
                ui::msgBox(QStringLiteral("A valid entry fee import file was not selected."));
        }
    });
}

} // namespace zt
