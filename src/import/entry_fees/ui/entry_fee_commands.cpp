#include "import/entry_fees/ui/entry_fee_windows.h"
#include "interchange/read/import_tables.h"
#include "interchange/read/ui/file_report_screen.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "shell/menu_commands.h"

namespace zt {

namespace {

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
        TeamSelectionDialog team(lines(), fileType, this);
        ui::runModal(team);
        if (!team.Accept)
            return;
        FeeQuestionsDialog questions(lines(), fileType, maker, this);
        ui::runModal(questions);
        if (!questions.Accept)
            return;
        EntryFeeOptions options = questions.options;
        options.fileType = fileType;
        options.maker = maker;
        options.teamAbbr = team.TeamAbbr;
        EntryFeePostingWindow posting(lines(), options, this);
        ui::runModal(posting);
    }
};

} // namespace

void RegisterEntryFeeCommands()
{
    commandRegistry().setHandler(CommandId::ImportEntryFees, [](const CommandContext &c) {
        EntryFeeImportScreen screen(c.owner());
        ui::runModal(screen);
    });
}

} // namespace zt
