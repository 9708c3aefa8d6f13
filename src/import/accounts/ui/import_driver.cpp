/*
 * Takes an import from the choice of a file to the window that does the work. The public functions
 * differ only in the Road they hand to runDriver, which picks the file, unpacks a zip, reads and
 * checks the lines and has the header confirmed. Entry fees then go to the caller's function,
 * while accounts go on to the team choice and the import dialog. The path, extension and producer
 * are kept in importDriverState, and the menu handler reads the path afterwards to decide on its
 * message.
 */
#include "import/accounts/ui/import_driver.h"

#include "core/globals.h"
#include "core/settings.h"
#include "import/accounts/import_acceptance.h"
#include "import/accounts/import_header.h"
#include "import/accounts/ui/import_accounts_dialog.h"
#include "interchange/read/import_tables.h"
#include "interchange/read/interchange_zip.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/ui/file_header_dialog.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "shell/menu_commands.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

namespace {

// What sets one import apart from another. entryFees is called in EntryFees mode only; the
// accounts roads leave it empty, and calling an empty std::function throws.
struct Road
{
    bool track;
    QString extension; // ".OB3" or ".TDX"
    ImportMode mode = ImportMode::AccountsAthletes;
    TrackEntryFeeHandOn entryFees; // what takes an entry-fee file once its header is confirmed

    QString title() const
    {
        return mode == ImportMode::EntryFees ? QStringLiteral("Import Entry Fees")
                                             : QStringLiteral("Import Accounts/Athletes");
    }
};

// The teams of a roster: code and name of each C1 line.
QList<std::pair<QString, QString>> rosterTeams(const QStringList &lines, bool track)
{
    QList<std::pair<QString, QString>> teams;
    for (const QString &l : lines) {
        if (!l.startsWith(QLatin1String("C1")))
            continue;
        // Positions count from 0, and mid gives an empty string beyond the end of a line, so a
        // short line yields a short name and no failure. For track, "C1ABCDName" gives code "ABCD"
        // and name "Name", the part from position 101 being empty. For swimming the code is one
        // character longer, so "C1ABCDEName" gives "ABCDE" and "Name".
        if (track)
            teams.append({l.mid(2, 4), (l.mid(6, 25) + l.mid(101, 5)).trimmed()});
        else
            teams.append({l.mid(2, 5), l.mid(7, 30).trimmed()});
    }
    return teams;
}

// The team whose athletes are imported; empty when the user chose none.
QString chooseTeam(QWidget *owner, const QStringList &lines, bool track)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmImpSelectTeam"));
    dialog.setWindowTitle(QStringLiteral("Select Team"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QStringLiteral("&Team to import:"), &dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstTeams"));
    label->setBuddy(list);
    layout->addWidget(label);
    layout->addWidget(list);
    for (const auto &[code, name] : rosterTeams(lines, track)) {
        auto *item = new QListWidgetItem(code.trimmed() + QStringLiteral("  ") + name, list);
        // The row shows the trimmed code, but the code is kept here with its padding, as cut from
        // the line, and that form is returned.
        item->setData(Qt::UserRole, code);
    }
    // This row carries no user data, so choosing it returns an empty string, which the caller
    // treats like Cancel.
    if (list->count() == 0)
        new QListWidgetItem(QStringLiteral("No teams in File"), list);
    // A row is current from the start, so OK works without a click in the list.
    list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a row, for instance by a double click, does the same as OK.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    if (ui::runModal(dialog) != QDialog::Accepted || !list->currentItem())
        return {};
    return list->currentItem()->data(Qt::UserRole).toString();
}

// Unpacks a chosen zip into a private folder and lets the user pick one of
// its roster files; empty when nothing usable was picked.
QString fileFromZip(InterchangeZipFolder &folder, const QString &zipPath, bool track, const QString &title)
{
    bool hasOb3 = false;
    // unpack also sets hasOb3, which the message below needs to word its advice.
    const QStringList files = folder.unpack(zipPath, false, &hasOb3, track);
    if (files.isEmpty())
        return {};
    ui::msgBox(folder.pickMessage(false, hasOb3, track));
    ui::FileRequest request;
    request.title = title;
    request.start = folder.path();
    request.filter = track
        ? QStringLiteral("Entry Fee/Roster files (*.tdx)")
        : QStringLiteral("Entry Fee/Roster files (*.ob3);;Dexline files (*.dx2);;SDIF files (*.sd3)");
    const std::optional<QString> chosen = ui::prompter().file(request);
    if (!chosen || chosen->isEmpty())
        return {};
    // The filter does not bind the user to a kind, so the ending is checked again, without regard
    // to case: "roster.Ob3" gives "OB3" and passes on the swimming road only.
    const QString end = chosen->right(3).toUpper();
    const bool fits = track
        ? end == QLatin1String("TDX")
        : (end == QLatin1String("DX2") || end == QLatin1String("OB3") || end == QLatin1String("SD3"));
    return fits ? *chosen : QString();
}

// Returns true when the import reached its end and false when it stopped on the way. Steps that
// show the file is of no use clear state.ImportFile; declining the header or the team leaves it
// set.
bool runDriver(QWidget *owner, const Road &road)
{
    ImportDriverState &state = importDriverState();
    // Without a system database there is no stored folder, and the dialog starts in gDBFolder, as
    // it does when the stored folder is empty.
    const QString favorite = gSysDB ? GetFavoriteDirectory(*gSysDB, kImportDir) : QString();
    ui::FileRequest request;
    request.title = road.title();
    request.start = favorite.isEmpty() ? gDBFolder : favorite;
    if (road.mode == ImportMode::EntryFees)
        request.filter = QStringLiteral("Entry Fee files (*.zip *.tdx *.dx2);;Zipped Files (*.zip);;TDX  (*.tdx)");
    else
        request.filter = road.track
            ? QStringLiteral("Account/Athlete files (*.zip *.tdx);;Zipped Files (*.zip);;TDX  (*.tdx)")
            : QStringLiteral("Account/Athlete files (*.zip *.ob3);;Zipped Files (*.zip);;OB3  (*.ob3)");
    const std::optional<QString> chosen = ui::prompter().file(request);
    // No value leaves the state of the previous import untouched, while an empty path clears it.
    // The menu handler sees the difference, since it shows its message only when ImportFile is
    // empty.
    if (!chosen)
        return false;
    if (chosen->isEmpty()) {
        state.ImportFile.clear();
        return false;
    }

    // A zip's members live in a private folder that goes with this import.
    InterchangeZipFolder zipFolder;
    // zipFolder is declared outside this branch because ImportFile may point into it and is read
    // further down.
    if (chosen->right(3).compare(QLatin1String("ZIP"), Qt::CaseInsensitive) == 0) {
        // Asked before unpacking, so a refused archive is never extracted.
        const QString refusal = importBackupRefusal(*chosen, road.track, road.mode);
        if (!refusal.isEmpty()) {
            ui::msgBox(refusal);
            return false;
        }
        state.ImportFile = fileFromZip(zipFolder, *chosen, road.track, road.title());
        if (state.ImportFile.isEmpty())
            return false;
    } else {
        state.ImportFile = *chosen;
    }
    // Taken from the file to be read, not from the one chosen: for a zip with "team.ob3" picked in
    // it this is ".OB3" and not ".ZIP".
    state.ImportExt = state.ImportFile.right(4).toUpper();

    InterchangeContext ctx;
    QStringList lines;
    const bool read = road.track ? ReadTdxFile(ctx, state.ImportFile, lines, state.ImportExt, false)
                                 : ReadInterchangeFile(ctx, state.ImportFile, lines, state.ImportExt, false);
    if (!read) {
        // An empty path tells the menu handler that no valid file was had.
        state.ImportFile.clear();
        return false;
    }
    if (!OpenTables()) {
        ui::msgBox(QStringLiteral("Error opening tables"));
        state.ImportFile.clear();
        return false;
    }

    const ImportAcceptance acceptance = AcceptImportFile(road.mode, road.track, state.ImportExt, lines);
    if (acceptance.outcome != ImportAcceptance::Accepted) {
        if (!acceptance.message.isEmpty())
            ui::msgBox(acceptance.message);
        // Ends counts as a finished import although nothing was stored, so the menu handler adds
        // no second message to the one just shown. Other refusals return false.
        return acceptance.outcome == ImportAcceptance::Ends;
    }
    state.ImportMaker = acceptance.maker;

    // Gets the path the user chose, which for a zip is the archive and not the member that was
    // read.
    const HeaderDisplay header = RosterHeaderDisplay(lines, road.track, *chosen);
    FileHeaderDialog headerDialog(owner);
    headerDialog.FileType = header.fileType;
    headerDialog.DXFileName = header.fileName;
    headerDialog.DXPurpose = header.purpose;
    headerDialog.Maker = header.maker;
    headerDialog.CreateDate = header.createDate;
    headerDialog.MeetName = header.meetName;
    ui::runModal(headerDialog);
    if (!headerDialog.DXFileok)
        return false;

    // Entry fees leave here, before the team choice, and the function's own answer becomes the
    // result.
    if (road.mode == ImportMode::EntryFees)
        return road.entryFees(lines, state.ImportMaker);

    const QString team = chooseTeam(owner, lines, road.track);
    // Empty after Cancel and also when the file has no C1 line.
    if (team.isEmpty())
        return false;

    ImportAccountsDialog dialog(owner);
    dialog.ListArray = lines;
    dialog.Maker = state.ImportMaker;
    dialog.TeamAbbr = team;
    ui::runModal(dialog);
    // The answer of the dialog is not looked at: closing it by Cancel gives true as well.
    return true;
}

} // namespace

// The state is created on the first call and shared by all later ones, so it does not depend on
// the order in which static objects of the program are set up.
ImportDriverState &importDriverState()
{
    static ImportDriverState state;
    return state;
}

void resetImportDriverState()
{
    // Assigns over the one object, so references taken earlier stay valid and see the empty
    // values.
    importDriverState() = ImportDriverState{};
}

bool OpenSwimDXFile(QWidget *owner)
{
    return runDriver(owner, Road{false, QStringLiteral(".OB3"), ImportMode::AccountsAthletes, {}});
}

bool OpenTrackDXFile(QWidget *owner)
{
    return runDriver(owner, Road{true, QStringLiteral(".TDX"), ImportMode::AccountsAthletes, {}});
}

bool OpenTrackEntryFeeFile(QWidget *owner, const TrackEntryFeeHandOn &handOn)
{
    return runDriver(owner, Road{true, QStringLiteral(".TDX"), ImportMode::EntryFees, handOn});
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
        // A declined header or team also gives false, but leaves the path set, and the user needs
        // no message about a choice of their own.
        if (!done && importDriverState().ImportFile.isEmpty())
            ui::msgBox(QStringLiteral("A valid account/athlete file was not selected."));
        // Sent after a swimming or track run whatever its result, because done does not tell
        // whether anything was stored. Other sports have returned above.
        commandRegistry().reportDataChanged({DataChange::Kind::AccountFields});
    });
}

} // namespace zt
