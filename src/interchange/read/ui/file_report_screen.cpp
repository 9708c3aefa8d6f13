/*
 * Takes one interchange file from choice to printed report. The first showing queues activate,
 * which runs OpenDXFile: it picks the file, unpacks a zip if needed, reads the lines into m_lines
 * and m_ctx, opens the tables, and shows the header. DX2 and SDIF files are also certified there.
 * An accepted file waits in those members until okPressed hands them to runReport. m_path tells
 * whether a file was taken, and m_running marks a report in progress, which changes what OK and
 * Cancel do.
 */
#include "interchange/read/ui/file_report_screen.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/event_words.h"
#include "core/settings.h"
#include "interchange/read/file_reports.h"
#include "interchange/read/header_display.h"
#include "interchange/read/import_tables.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "interchange/read/ui/file_header_dialog.h"
#include "languages/translation_db.h"
#include "languages/vocabulary.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QStatusBar>
#include <QTimer>

namespace zt {

namespace {

const QString kReportTitle = QStringLiteral("Export/Import File Reports");

// A word of the current report language, the English one when the row lacks it.
QString reportWord(const QString &column)
{
    const QString word = lang::gWordsRS.value(column).toString();
    if (!word.isEmpty())
        return word;
    // Reached when the row has no such column or an empty value. Column names match in any case
    // here, and the table below is keyed in lower case, so "l_Relay" can still end as "Relay". A
    // name found nowhere gives an empty string.
    for (const lang::VocabularyColumn &c : lang::vocabularyColumns(lang::Vocabulary::Words))
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.english);
    // The event words the word table does not carry yet, in English.
    // clang-format off
    static const QHash<QString, QString> events = {
        {"l_free", "Freestyle"}, {"l_back", "Backstroke"}, {"l_breast", "Breaststroke"}, {"l_fly", "Butterfly"},
        {"l_im", "IM"}, {"l_medley", "Medley"}, {"l_dives", "Dives"}, {"l_meter", "Meter"},
        {"l_platform", "Platform"}, {"l_relay", "Relay"},
    };
    // clang-format on
    return events.value(column.toLower());
}

} // namespace

ReportWords CurrentReportWords()
{
    // The distance and stroke functions look their words up when they are called, but the relay
    // word is read once, here. Build a new ReportWords after a change of report language.
    return {[](int distance) { return DistanceWord(distance, reportWord); },
            [](int stroke, const QString &kind) { return StrokeWord(stroke, kind, reportWord); },
            reportWord(QStringLiteral("l_Relay"))};
}

FileReportPrinter LayoutFileReportPrinter()
{
    FileReportPrinter p;
    p.layoutExists = [](const QString &layout) { return QFileInfo::exists(reports::ReportLayoutPath(layout)); };
    p.run = [](const QString &layout, const QString &title, const QString &code, const QString &path) {
        QString teamLine;
        reports::gSetReportParameters(title, code, teamLine, QString(), path, QString(), false, false, 0, false, false);
        reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout), .title = title});
    };
    return p;
}

namespace {

QString favouriteImportFolder()
{
    // The folder is only a convenience: with no system database, or when reading it throws, the
    // file box simply gets an empty start folder.
    try {
        return gSysDB ? GetFavoriteDirectory(*gSysDB, 0) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

FileReportScreen::FileReportScreen(QWidget *parent) : ImportProgressScreen(parent)
{
    InstallWindowKeys(this, [this] { cancelPressed(); });
}

FileReportScreen::~FileReportScreen()
{
    // Runs on every way out, including the paths of OpenDXFile that return after OpenTables
    // without closing anything.
    CloseImportTables();
}

void FileReportScreen::showEvent(QShowEvent *event)
{
    ImportProgressScreen::showEvent(event);
    // The zero timer lets this show event finish before the file box opens. A second show event
    // could queue another call before the flag is set, so activate tests m_activated again.
    if (!m_activated)
        QTimer::singleShot(0, this, [this] { activate(); });
}

void FileReportScreen::activate()
{
    if (m_activated)
        return;
    m_activated = true;
    setForReports(forReports);
    if (OpenDXFile())
        return;
    // An empty path means that nothing was chosen, or that reading or opening the tables failed.
    // After a declined header or a refused certification the path is still set, so the screen
    // closes without this message.
    if (m_path.isEmpty())
        ui::msgBox(QStringLiteral("No valid import file selected."));
    reject();
}

bool FileReportScreen::OpenDXFile()
{
    const QString start = favouriteImportFolder();
    const QString title = forReports ? kReportTitle : QStringLiteral("Import Entry Fees");
    const QString filter = forReports
        ? QStringLiteral("Export/Import Report files (*.ob3 *.zip *.dx2);;SDIF files (*.sd3)")
        : QStringLiteral("Entry Fee files (*.zip *.ob3 *.dx2);;Zipped Files (*.zip);;"
                         "OB3  (*.ob3);;DX2  (*.dx2)");
    // Only the stripped carriage return case goes round again; every other outcome returns.
    for (;;) {
        m_path.clear();
        const std::optional<QString> chosen = ui::openFileBox(title, filter, start);
        if (!chosen || chosen->isEmpty())
            return false;
        QString path = *chosen;
        if (path.toUpper().endsWith(QLatin1String("ZIP"))) {
            const QString refusal = backupArchiveRefusal(path);
            if (!refusal.isEmpty()) {
                ui::msgBox(refusal);
                return false;
            }
            // From here path is the unpacked member, while *chosen remains the zip. The header
            // therefore shows the zip's name, but the extension and the reading follow the member.
            path = GetDXFileFromZIP(path);
            if (path.isEmpty())
                return false;
        }
        m_path = path;
        setFileLine(m_path);
        // The later tests compare upper case with the dot, so "entries.dx2" must become ".DX2".
        m_extension = m_path.right(4).toUpper();
        // Lets the file line be painted before the reading starts, while holding back clicks and
        // keys that could re-enter the screen.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        // A fresh context keeps the counts of an earlier file out of this one. It also drops the
        // callbacks, so both must be set again before reading starts.
        m_ctx = InterchangeContext();
        m_ctx.isKnownLsc = [](const QString &code) { return importTables().isKnownLsc(code); };
        m_ctx.onMeetLoaded = [this](const QString &meet, const QDate &date) { showMeet(meet, date); };
        if (!ReadInterchangeFile(m_ctx, m_path, m_lines, m_extension, forReports)) {
            m_path.clear();
            return false;
        }
        if (!OpenTables()) {
            ui::msgBox(QStringLiteral("Error opening tables"));
            m_path.clear();
            return false;
        }
        const QString chosenName = QFileInfo(*chosen).fileName();
        if (m_extension == QLatin1String(".OB3")) {
            showOb3FileInfo(chosenName);
            status(QStringLiteral(" Import File Checked - Click OK to ")
                   + (forReports ? QStringLiteral("Print") : QStringLiteral("Import")));
            return true;
        }
        if (m_extension != QLatin1String(".DX2") && m_extension != QLatin1String(".SD3"))
            return true;
        if (!showDxFileHeader(chosenName))
            return false;
        // A first line of 250 characters passes and one of 251 is refused. The continue then
        // offers the file box again instead of closing the screen.
        if (!m_lines.isEmpty() && m_lines[0].size() > 250) {
            ui::msgBox(QStringLiteral("This file has had the carriage returns stripped, probably in e-mail "
                                      "transmission.\nThe file needs to be created again and zipped so that it "
                                      "will be preserved intact."));
            continue;
        }
        // The SD3 rule reads the name of the file the screen shows: a zip's
        // member, not the zip.
        const QString shownName = QFileInfo(m_path).fileName();
        // The screen passes itself as the observer, so the counts appear as they are found.
        // SDIFCheck shows its own refusal, which is why nothing more is reported below.
        if (runPass([&](const Progress &p) { return SDIFCheck(m_ctx, m_lines, forReports, shownName, this, p); }))
            return true;
        CloseImportLookupTables();
        return false;
    }
}

QString FileReportScreen::GetDXFileFromZIP(const QString &zipPath)
{
    // Kept in a member because the path returned from here is used after this method ends, by the
    // reading and again by the report. Unpacking another zip replaces it.
    m_zip = std::make_unique<InterchangeZipFolder>();
    bool hasOb3 = false;
    QStringList files;
    {
        // The inner block ends the progress display before the message box opens.
        ui::ProgressDisplay unzipping(this, windowTitle(), QStringLiteral("Unzipping..."));
        files = m_zip->unpack(zipPath, forReports, &hasOb3, false, unzipping.progress());
    }
    if (files.isEmpty())
        return {};
    ui::msgBox(m_zip->pickMessage(forReports, hasOb3));
    const QString filter = forReports ? QStringLiteral("Reportable files (*.ob3 *.dx2);;SDIF files (*.sd3)")
        : hasOb3                      ? QStringLiteral("Result/Roster files (*.ob3)")
                                      : QStringLiteral("Dexline files (*.dx2);;SDIF files (*.sd3)");
    const std::optional<QString> chosen = ui::openFileBox(forReports ? kReportTitle : QString(), filter, m_zip->path());
    if (!chosen)
        return {};
    // The file box can return a name outside its filter, so the ending is tested again. Anything
    // else, such as "notes.txt", counts as no choice, just like a cancel.
    const QString upper = chosen->right(3).toUpper();
    if (upper == QLatin1String("DX2") || upper == QLatin1String("OB3") || upper == QLatin1String("SD3"))
        return *chosen;
    return {};
}

bool FileReportScreen::showDxFileHeader(const QString &chosenName)
{
    const HeaderDisplay h = DxHeaderDisplay(m_lines, m_extension, chosenName);
    FileHeaderDialog dialog(this);
    dialog.FileType = h.fileType;
    dialog.DXFileName = h.fileName;
    dialog.DXPurpose = h.purpose;
    dialog.Maker = h.maker;
    dialog.CreateDate = h.createDate;
    dialog.MeetName = h.meetName;
    // The fields must be filled before this call, since the dialog copies them into its labels
    // when it is shown.
    ui::runModal(dialog);
    return dialog.DXFileok;
}

void FileReportScreen::showOb3FileInfo(const QString &chosenName)
{
    setWindowTitle(QStringLiteral("Ombrel Data Interchange File Information"));
    const QStringList info = Ob3HeaderLines(m_lines, chosenName);
    setFileLine(QStringLiteral("File selected : ") + chosenName);
    // The four lines: purpose, producer, creation date, meet.
    for (int i = 0; i < info.size() && i < 4; ++i)
        setInfo(i, info[i]);
}

void FileReportScreen::okPressed()
{
    // A second OK during a running report is ignored, as is one with no file taken.
    if (m_path.isEmpty() || m_running)
        return;
    if (!forReports) {
        status(QStringLiteral(" Importing File... "));
        return;
    }
    status(QStringLiteral(" Building Report... "));
    // Draws the status text at once, as the report starts before control returns to the event
    // loop.
    statusBar()->repaint();
    if (!runReport())
        ShowImportError(QStringLiteral("Error creating report."));
}

bool FileReportScreen::runReport()
{
    if (!reports::gRptDB)
        return false;
    // Set before any work, so that Cancel asks instead of closing the screen under the report.
    // Exceptions are caught below, so the flag is cleared on failure too.
    m_running = true;
    // Without this, a cancel requested during an earlier report could stop the new one.
    clearCancel();
    bool ok = false;
    try {
        FileReportRows rows(*reports::gRptDB, m_ctx, CurrentReportWords());
        ok = runPass([&](const Progress &p) {
            // DX2 and SD3 files share the second branch; only OB3 has its own report.
            return m_extension == QLatin1String(".OB3")
                ? OB3Report(m_ctx, rows, m_path, m_lines, LayoutFileReportPrinter(), this, p)
                : SDIFReport(m_ctx, rows, m_path, m_lines, LayoutFileReportPrinter(), this, p);
        });
    } catch (const std::exception &) {
        ok = false;
    }
    m_running = false;
    return ok;
}

void FileReportScreen::cancelPressed()
{
    if (!m_running) {
        CloseImportLookupTables();
        reject();
        return;
    }
    // Yes only requests the stop. The window stays open and the report ends through its own pass,
    // so m_ctx and m_lines remain valid while it is using them.
    if (ui::msgBox(QStringLiteral("Do you want to stop importing this file?"), ui::Buttons::YesNo, ui::Icon::Question,
                   QStringLiteral("Zentally"))
        == ui::Button::Yes)
        requestCancel();
}

void ShowFileReportScreen(QWidget *parent)
{
    FileReportScreen screen(parent);
    // Must be set before the screen is shown, because activate passes it on and OpenDXFile chooses
    // its titles and filters by it.
    screen.forReports = true;
    ui::runModal(screen);
}

} // namespace zt
