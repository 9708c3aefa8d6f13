/*
 * Leads an import from the file dialog to the caller's hand-on, for accounts and entry fees and
 * for swimming and track alike. takeFile picks, reads and checks the file, lets the user confirm
 * its header and may start over with another file. runDriver then has a team chosen and passes the
 * lines, kind, producer and team to the hand-on, whose answer is the result. The path, extension
 * and producer go through importDriverState, which callers can read after the run.
 */
#include "import/driver/import_driver.h"

#include "core/connections.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "import/accounts/import_acceptance.h"
#include "import/accounts/import_header.h"
#include "import/driver/team_selection_dialog.h"
#include "interchange/read/import_tables.h"
#include "interchange/read/interchange_zip.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/sdif_check.h"
#include "interchange/read/ui/file_header_dialog.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "platform/ui/wait_cursor.h"

#include <QFileInfo>

namespace zt {

namespace {

// Filled by position in RunImportDriver, so the order of the three fields must match the call
// there.
struct Road
{
    bool track;
    ImportMode mode = ImportMode::AccountsAthletes;
    ImportHandOn handOn; // what takes the file once its team is chosen

    bool fees() const { return mode == ImportMode::EntryFees; }
    QString title() const
    {
        return fees() ? QStringLiteral("Import Entry Fees") : QStringLiteral("Import Accounts/Athletes");
    }
    QString filter() const
    {
        if (fees())
            return track ? QStringLiteral("Entry Fee files (*.zip *.tdx *.dx2);;Zipped Files (*.zip);;TDX  (*.tdx)")
                         : QStringLiteral("Entry Fee files (*.zip *.ob3 *.dx2);;Zipped Files (*.zip);;"
                                          "OB3  (*.ob3);;DX2  (*.dx2)");
        return track ? QStringLiteral("Account/Athlete files (*.zip *.tdx);;Zipped Files (*.zip);;TDX  (*.tdx)")
                     : QStringLiteral("Account/Athlete files (*.zip *.ob3);;Zipped Files (*.zip);;OB3  (*.ob3)");
    }
};

// Unpacks a chosen zip into a private folder and lets the user pick one of
// its interchange files; empty when nothing usable was picked.
QString fileFromZip(QWidget *owner, InterchangeZipFolder &folder, const QString &zipPath, bool track,
                    const QString &title)
{
    bool hasOb3 = false;
    QStringList files;
    {
        // The inner block ends the progress display before the message and the file dialog below
        // appear.
        ui::ProgressDisplay unzipping(owner, title, QStringLiteral("Unzipping..."));
        files = folder.unpack(zipPath, false, &hasOb3, track, unzipping.progress());
    }
    if (files.isEmpty())
        return {};
    ui::msgBox(folder.pickMessage(false, hasOb3, track));
    ui::FileRequest request;
    request.title = title;
    request.start = folder.path();
    // The order of the swimming filters follows hasOb3: OB3 leads when the zip holds such a file,
    // otherwise DX2 does. All three kinds stay on offer either way.
    request.filter = track ? QStringLiteral("Entry Fee/Roster files (*.tdx)")
        : hasOb3           ? QStringLiteral("Entry Fee/Roster files (*.ob3);;Dexline files (*.dx2);;SDIF files (*.sd3)")
                 : QStringLiteral("Dexline files (*.dx2);;SDIF files (*.sd3);;Entry Fee/Roster files (*.ob3)");
    const std::optional<QString> chosen = ui::prompter().file(request);
    if (!chosen || chosen->isEmpty())
        return {};
    // A file dialog can return a path outside its filter, so the ending is compared once more, in
    // upper case. On the track road "meet.tdx" passes and "meet.ob3" gives an empty string.
    const QString end = chosen->right(3).toUpper();
    const bool fits = track
        ? end == QLatin1String("TDX")
        : (end == QLatin1String("DX2") || end == QLatin1String("OB3") || end == QLatin1String("SD3"));
    return fits ? *chosen : QString();
}

// The header dialog for the file; true when the user confirmed it.
bool confirmHeader(QWidget *owner, const QStringList &lines, const Road &road, const QString &extension,
                   const QString &chosen)
{
    // A DX2 file has its header read by a function of its own; all other kinds go through the
    // roster one. chosen is the path picked first, so a zip shows up under its own path and not
    // that of its member.
    const HeaderDisplay header = extension == QLatin1String(".DX2") ? DxHeaderDisplay(lines, extension, chosen)
                                                                    : RosterHeaderDisplay(lines, road.track, chosen);
    FileHeaderDialog dialog(owner);
    dialog.FileType = header.fileType;
    dialog.DXFileName = header.fileName;
    dialog.DXPurpose = header.purpose;
    dialog.Maker = header.maker;
    dialog.CreateDate = header.createDate;
    dialog.MeetName = header.meetName;
    ui::runModal(dialog);
    return dialog.DXFileok;
}

// Picks, reads and checks the file, refuses what this import does not
// take and shows the header; a meet file whose line ends were lost sends
// the user back to the file dialog. True with the file's lines when the
// import may go on to the team choice.
bool takeFile(QWidget *owner, const Road &road, QStringList &lines, bool &ended)
{
    // ended is written only where AcceptImportFile does not accept the file, so the caller must
    // set it to false beforehand. It has a meaning only when this returns false.
    ImportDriverState &state = importDriverState();
    const QString favorite = gSysDB ? GetFavoriteDirectory(*gSysDB, kImportDir) : QString();
    // Only a file that lost its line ends goes round again; every other way through the body
    // returns.
    for (;;) {
        ui::FileRequest request;
        request.title = road.title();
        request.start = favorite.isEmpty() ? gDBFolder : favorite;
        request.filter = road.filter();
        const std::optional<QString> chosen = ui::prompter().file(request);
        // No value leaves the previous import's path in the state, whereas an empty path clears
        // it. A caller that tests ImportFile can tell the two apart.
        if (!chosen)
            return false;
        if (chosen->isEmpty()) {
            state.ImportFile.clear();
            return false;
        }

        // A zip's members live in a private folder that goes with this import.
        InterchangeZipFolder zipFolder;
        // The folder lives for one pass of the loop, which is long enough: the file is read within
        // the pass, and later steps work on lines and no longer on the file.
        if (chosen->right(3).compare(QLatin1String("ZIP"), Qt::CaseInsensitive) == 0) {
            const QString refusal = importBackupRefusal(*chosen, road.track, road.mode);
            if (!refusal.isEmpty()) {
                ui::msgBox(refusal);
                return false;
            }
            state.ImportFile = fileFromZip(owner, zipFolder, *chosen, road.track, road.title());
            if (state.ImportFile.isEmpty())
                return false;
        } else {
            state.ImportFile = *chosen;
        }
        // Four characters, so the dot is included: "meet.Dx2" gives ".DX2". The comparisons below
        // rely on the dot and the upper case, and runDriver cuts the dot off for the team choice.
        state.ImportExt = state.ImportFile.right(4).toUpper();

        InterchangeContext ctx;
        // The lambda asks importTables() at each call and not now, so a call made after OpenTables
        // sees the tables as they are then.
        ctx.isKnownLsc = [](const QString &code) { return importTables().isKnownLsc(code); };
        bool read = false;
        {
            // The block ends the wait cursor before a message or dialog can appear; the check
            // further down does the same.
            ui::WaitCursor wait;
            read = road.track ? ReadTdxFile(ctx, state.ImportFile, lines, state.ImportExt, false)
                              : ReadInterchangeFile(ctx, state.ImportFile, lines, state.ImportExt, false);
        }
        if (!read) {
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
            // Ends means that the message just shown closes the matter: runDriver then returns
            // true without asking for a team. A plain refusal leaves it false.
            ended = acceptance.outcome == ImportAcceptance::Ends;
            return false;
        }
        state.ImportMaker = acceptance.maker;

        // Declining keeps ImportFile set, which sets this case apart from an unreadable file,
        // where the path is cleared.
        if (!confirmHeader(owner, lines, road, state.ImportExt, *chosen))
            return false;
        // No line of any kind comes near 250 characters: a first line that
        // long is the whole file, its line ends lost (LF alone ends no line).
        if (!lines.isEmpty() && lines.first().size() > 250) {
            // A first line of exactly 250 characters still passes; from 251 on the file is turned
            // down.
            ui::msgBox(QStringLiteral("This file has had the carriage returns stripped, probably in e-mail "
                                      "transmission.\rThe file needs to be created again and zipped so that it "
                                      "will be preserved intact."));
            // Back to the file dialog, with the same starting folder and filter. An unpacked zip's
            // folder goes with this pass.
            continue;
        }
        // Only DX2 files need the check below. The others, an SD3 file from a zip included if it
        // was accepted, are finished here.
        if (state.ImportExt != QLatin1String(".DX2"))
            return true;

        bool certified = false;
        {
            ui::WaitCursor wait;
            certified = SDIFCheck(ctx, lines, false);
        }
        if (!certified) {
            // The run ends here, so the lookup tables are closed; on success they are left as they
            // are for the steps that follow.
            CloseImportLookupTables();
            return false;
        }
        return true;
    }
}

// False from takeFile does not always mean a failed import, so ended is returned in its place:
// true if the file's kind closed the matter with a message.
bool runDriver(QWidget *owner, const Road &road)
{
    QStringList lines;
    bool ended = false;
    if (!takeFile(owner, road, lines, ended))
        return ended;

    // The file kind the team choice and the entry-fee windows read.
    const QString fileType = importDriverState().ImportExt.mid(1);
    TeamSelectionDialog team(lines, fileType, owner);
    ui::runModal(team);
    // The dialog's own flag decides, not the result of runModal, so a window closed without a
    // choice stops the import here.
    if (!team.Accept)
        return false;

    return road.handOn(lines, fileType, importDriverState().ImportMaker, team.TeamAbbr);
}

} // namespace

// One object for the whole program, created on first use. The state outlives a run, so a caller
// can look at ImportFile after the driver has returned.
ImportDriverState &importDriverState()
{
    static ImportDriverState state;
    return state;
}

void resetImportDriverState()
{
    // Replaces the contents and not the object, so a reference obtained earlier goes on working.
    importDriverState() = ImportDriverState{};
}

// The Road holds its own copy of handOn for the length of the call. The hand-on runs only after
// file, header and team are settled, and at most once.
bool RunImportDriver(QWidget *owner, bool track, ImportMode mode, const ImportHandOn &handOn)
{
    return runDriver(owner, Road{track, mode, handOn});
}

// Swimming and track entry fees differ in the track flag alone, which selects the reader, the
// filters and the endings that are let through.
bool OpenSwimEntryFeeFile(QWidget *owner, const ImportHandOn &handOn)
{
    return RunImportDriver(owner, false, ImportMode::EntryFees, handOn);
}

bool OpenTrackEntryFeeFile(QWidget *owner, const ImportHandOn &handOn)
{
    return RunImportDriver(owner, true, ImportMode::EntryFees, handOn);
}

} // namespace zt
