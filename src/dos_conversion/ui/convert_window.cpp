/*
 * Drives a DOS conversion from the choice of source to the opening of the resulting club. A search
 * fills the list of folders; the Convert button or the backup menu item then builds a request,
 * LoadControls lists its tables, and ConvertDatabase runs it and closes the window whatever the
 * result. LoadControls must come before ConvertDatabase, which takes the tables to convert from
 * that list. m_running keeps a second run from starting, and m_result carries the outcome to
 * finishSuccessfully or reportFailure. The globals gDBOpen, gDataDB and gDBPath tie the window to
 * the club open in the main window.
 */
#include "convert_window.h"

#include "core/connections.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "dos_conversion/dos_folders.h"
#include "dos_conversion/staging.h"
#include "dos_conversion/ui/convert_restore_dialog.h"
#include "dos_conversion/ui/new_database_name.h"
#include "platform/db/beside_files.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "schema/reference_lists.h"
#include "settings/system_prefs.h"
#include "settings/ui/system_prefs_dialog.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/help_about.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zt {

// Returns a reference to a function-local static, so callers assign through it and a later window
// in the same program run starts from the folder chosen last.
QString &ConvSearchPath()
{
    static QString path;
    return path;
}

frmZTConvert::frmZTConvert(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZTConvert"));
    setWindowTitle(QStringLiteral("Convert DOS Zentally into Windows Zentally"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_dataFolder = DefaultDatabaseFolder();

    auto *menus = new QMenuBar(this);
    QMenu *file = menus->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Search for DOS Zentally"), this, [this] { mnuSearch_Click(); })
        ->setObjectName(QStringLiteral("mnuSearch"));
    file->addAction(QStringLiteral("Convert &DOS Zentally Backup"), this, [this] { mnuConvertDOS_Click(); })
        ->setObjectName(QStringLiteral("mnuConvertDOS"));
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), this,
                    [this] {
                        // Close does nothing during a run, since ConvertDatabase is still on the
                        // stack and using this window's widgets.
                        if (!m_running)
                            reject();
                    })
        ->setObjectName(QStringLiteral("mnuExit"));
    QAction *help = menus->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help, &QAction::triggered, this, [this] { ShowHelpFile(this); });

    auto *dbsLabel = new QLabel(QStringLiteral("DOS Zentally Databases available to convert."), this);
    dbsLabel->setObjectName(QStringLiteral("lblConvert_0"));
    m_dbs = new QListWidget(this);
    m_dbs->setObjectName(QStringLiteral("lstDBs"));
    dbsLabel->setBuddy(m_dbs);
    connect(m_dbs, &QListWidget::itemDoubleClicked, this, [this] { cmdOpenNew_Click(); });

    m_tablesLabel = new QLabel(QStringLiteral("Tables to Convert"), this);
    m_tablesLabel->setObjectName(QStringLiteral("lblConvert_1"));
    m_tables = new QListWidget(this);
    m_tables->setObjectName(QStringLiteral("lstTables_0"));
    m_tables->setFlow(QListView::TopToBottom);
    m_tables->setWrapping(true);
    m_tables->setResizeMode(QListView::Adjust);
    m_tables->setGridSize(QSize(fontMetrics().averageCharWidth() * 16, fontMetrics().height() + 6));
    // The list shows progress and is not meant for input, so it stays out of the tab order.
    m_tables->setFocusPolicy(Qt::NoFocus);
    m_tables->setMinimumHeight((fontMetrics().height() + 6) * 6 + 8);
    m_tablesLabel->hide();
    m_tables->hide();

    m_checkbookOnly = new QCheckBox(QStringLiteral("Convert Checkbook data only"), this);
    m_checkbookOnly->setObjectName(QStringLiteral("chkConvertChkBookOnly"));
    // A checkbook-only run from the list writes into the open club, so the choice is offered only
    // when one is open as the window is built.
    m_checkbookOnly->setEnabled(gDBOpen && gDataDB);

    m_convert = new QPushButton(QStringLiteral("Convert Selected Database"), this);
    m_convert->setObjectName(QStringLiteral("cmdOpenNew"));
    connect(m_convert, &QPushButton::clicked, this, [this] { cmdOpenNew_Click(); });
    m_cancel = new QPushButton(QStringLiteral("Cancel Conversion"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelAsked = true; });
    // (the progress display of a run takes the same click as its Cancel)

    m_totalLabel = new QLabel(QStringLiteral("Total Conversion Progress"), this);
    m_totalLabel->setObjectName(QStringLiteral("lblTotal"));
    m_total = new QProgressBar(this);
    m_total->setObjectName(QStringLiteral("SSPProgressT"));
    m_total->setRange(0, 100);
    m_totalLabel->hide();
    m_total->hide();

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_panel1 = new QLabel(this);
    m_panel1->setObjectName(QStringLiteral("StatusBar1_1"));
    m_panel2 = new QLabel(this);
    m_panel2->setObjectName(QStringLiteral("StatusBar1_2"));
    status->addWidget(m_panel1, 1);
    status->addPermanentWidget(m_panel2);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_checkbookOnly);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_convert);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(dbsLabel);
    layout->addWidget(m_dbs, 1);
    layout->addWidget(m_tablesLabel);
    layout->addWidget(m_tables);
    layout->addLayout(buttons);
    layout->addWidget(m_totalLabel);
    layout->addWidget(m_total);
    layout->addWidget(status);
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 28);

    // During a run the window keys ask the display to cancel and leave the window open; the run
    // then ends through ConvertDatabase as usual. m_display is set only while the display exists,
    // hence the test for null.
    InstallWindowKeys(this, [this] {
        if (m_running) {
            m_cancelAsked = true;
            if (m_display)
                m_display->cancel();
        } else
            reject();
    });
    // Makes the default database folder up front; a folder given later through setDataFolder is
    // not created here.
    QDir().mkpath(m_dataFolder);
    ui::setEnterButton(*this);
}

// Defined here because the header only forward-declares WorkFolder, and destroying the unique_ptr
// needs the complete type.
frmZTConvert::~frmZTConvert() = default;

// Replaces the list with the folders found below the search path. With no path set it starts at
// "ztdata" in the home folder if that exists, otherwise at "zentally" there; this default is not
// stored in ConvSearchPath().
void frmZTConvert::SearchDosFolders()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_dbs->clear();
    QString start = ConvSearchPath();
    if (start.isEmpty()) {
        const QDir home = QDir::home();
        start = home.exists(QStringLiteral("ztdata")) ? home.filePath(QStringLiteral("ztdata"))
                                                      : home.filePath(QStringLiteral("zentally"));
    }
    const QStringList found = dos::FindDosFolders(start, QStringLiteral("FAMILY.DBF"), [this](const QString &folder) {
        m_panel2->setText(QDir::toNativeSeparators(folder));
    });
    m_dbs->addItems(found);
    // The first hit is preselected so that Convert can be used at once; an empty result leaves no
    // current row.
    if (m_dbs->count() > 0)
        m_dbs->setCurrentRow(0);
    m_panel2->clear();
    QApplication::restoreOverrideCursor();
}

void frmZTConvert::mnuSearch_Click()
{
    const std::optional<QString> folder = ui::folderBox(
        QStringLiteral("Set Path for DOS ZT Search"), ConvSearchPath().isEmpty() ? QDir::homePath() : ConvSearchPath());
    // Cancelling the box stores an empty path. The list then keeps its earlier contents, and a
    // later search starts from the default folder again.
    ConvSearchPath() = folder.value_or(QString());
    m_panel1->setText(QStringLiteral("Current Path: ") + QDir::toNativeSeparators(ConvSearchPath()));
    m_panel2->clear();
    if (!ConvSearchPath().isEmpty())
        SearchDosFolders();
}

// Checks everything that can stop the run before the window changes: a run in progress, an empty
// list, the checkbook warning, the selection and the name. Only then does it load the tables and
// convert.
void frmZTConvert::cmdOpenNew_Click()
{
    // A double-click on the list also leads here, so hiding the Convert button is not enough to
    // keep out a second run.
    if (m_running)
        return;
    if (m_dbs->count() == 0) {
        ui::msgBox(QStringLiteral("You must search for DOS Zentally first."));
        return;
    }
    // The open club is tested again because the globals may have changed since the box was enabled
    // in the constructor.
    const bool checkbookOnly = m_checkbookOnly->isChecked() && gDBOpen && gDataDB;
    if (checkbookOnly
        && ui::msgBox(
               QStringLiteral("You have selected to only convert the Checkbook portion of the DOS ZT database "
                              "selected.\r\rThe Checkbook data in the currently opened database will be REPLACED by "
                              "the DOS ZT Checkbook data !\r\rIs this what you want to do ?"),
               ui::Buttons::YesNo)
            != ui::Button::Yes)
        return;
    QListWidgetItem *chosen = m_dbs->currentItem();
    // A list can have a current item that is not selected, so both are tested.
    if (!chosen || !chosen->isSelected()) {
        ui::msgBox(QStringLiteral("Please select a Database to convert."));
        return;
    }
    dos::ConversionRequest request;
    request.sourceFolder = QDir::fromNativeSeparators(chosen->text());
    // The last part of the folder path becomes the suggested name: for /home/data/HAWKS the prompt
    // offers HAWKS.
    const QString name = QFileInfo(request.sourceFolder).fileName();
    request.checkbookOnly = checkbookOnly;
    if (checkbookOnly) {
        // Exactly one target is set here: the open club for a checkbook run, or a new path
        // otherwise. The pointer is borrowed from gDataDB, so that club must stay open until the
        // run has ended.
        request.openClub = gDataDB.get();
    } else {
        request.newDatabasePath = AskNewDatabasePath(name, m_dataFolder);
        // An empty path also comes back when the user cancels the prompt; returning here leaves
        // the caption and the table list untouched.
        if (request.newDatabasePath.isEmpty()) {
            ui::msgBox(QStringLiteral("Problem opening DOS ZT database."));
            return;
        }
    }
    showNewDatabaseCaption(checkbookOnly ? gDBPath : request.newDatabasePath);
    LoadControls(request.sourceFolder, checkbookOnly);
    ConvertDatabase(name, request);
}

void frmZTConvert::mnuConvertDOS_Click()
{
    if (m_running)
        return;
    // The unpacked files are the source of the conversion, so their folder is a member that
    // outlives the dialog; ConvertDatabase drops it after the run. A cancelled dialog leaves it
    // until the next call or the end of the window.
    m_unzipped = std::make_unique<WorkFolder>(QStringLiteral("WINZTTEMP"));
    QString newPath;
    {
        frmZTConvertRestore form(m_unzipped->path(), m_dataFolder, this);
        if (!form.Prepare())
            return;
        ui::runModal(form);
        // The dialog closes with accept() even when nothing was unpacked, so this flag decides,
        // not the return value of runModal.
        if (!form.FileRestored())
            return;
        // Copied out because the dialog is destroyed at the end of this block, before the
        // conversion starts.
        newPath = form.newDatabasePath();
    }
    m_convert->hide();
    showNewDatabaseCaption(newPath);
    dos::ConversionRequest request;
    request.sourceFolder = m_unzipped->path();
    // A backup always makes a new database; the check box chooses which of its tables are converted.
    request.newDatabasePath = newPath;
    LoadControls(request.sourceFolder, m_checkbookOnly->isChecked());
    // With the box ticked only the checkbook goes into the new database.
    request.checkbookOnly = m_checkbookOnly->isChecked();
    ConvertDatabase(QString(), request);
}

void frmZTConvert::showNewDatabaseCaption(const QString &path)
{
    setWindowTitle(QStringLiteral("New Database:") + QFileInfo(path).fileName());
}

// Fills the table list that ConvertDatabase later reads as the tables to convert, so the flag
// passed here must match the request's checkbookOnly.
void frmZTConvert::LoadControls(const QString &folder, bool checkbookOnly)
{
    ShowConversionProgress(QDir::toNativeSeparators(folder), false, QString());
    m_totalLabel->show();
    m_total->show();
    m_tablesLabel->show();
    m_tables->show();
    m_tables->clear();
    for (const QString &t : dos::DosTablesIn(folder, checkbookOnly)) {
        auto *item = new QListWidgetItem(t, m_tables);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A check mark means "table done" and is set by MarkTableInList. It does not select
        // tables: ConvertDatabase takes every row, checked or not.
        item->setCheckState(Qt::Unchecked);
    }
    // Lets the new widgets paint while keeping clicks and keys out. m_running is still false here,
    // so a click handled now could start another run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// An empty status shows "Processing" in the first panel and leaves the second as it was, ignoring
// detail and wait. Otherwise detail goes to the first panel and status to the second.
void frmZTConvert::ShowConversionProgress(const QString &status, bool wait, const QString &detail)
{
    if (status.isEmpty()) {
        m_panel1->setText(QStringLiteral("Processing"));
    } else {
        m_panel1->setText(detail);
        m_panel2->setText(wait ? status + QStringLiteral("  Please wait...") : status);
    }
    // repaint() draws at once, without waiting for the event loop.
    m_panel1->repaint();
    m_panel2->repaint();
}

// Sets the mark of the first row whose name matches, ignoring case; an unknown name changes
// nothing. An empty name clears the marks of all rows.
void frmZTConvert::MarkTableInList(const QString &table, bool done)
{
    for (int i = 0; i < m_tables->count(); ++i) {
        QListWidgetItem *item = m_tables->item(i);
        if (table.isEmpty())
            item->setCheckState(Qt::Unchecked);
        else if (item->text().compare(table, Qt::CaseInsensitive) == 0) {
            item->setCheckState(done ? Qt::Checked : Qt::Unchecked);
            break;
        }
    }
    m_tables->viewport()->repaint();
}

// Takes the request by value because it completes it: tables, staging folder, the new club's
// preparation and the mode reference. The call returns only after the run has ended, its result
// has been shown and accept() has been called.
void frmZTConvert::ConvertDatabase(const QString &name, dos::ConversionRequest request)
{
    if (request.tables.isEmpty())
        for (int i = 0; i < m_tables->count(); ++i)
            request.tables << m_tables->item(i)->text();
    // A local object, so the staging folder lasts through the run and the closing messages.
    WorkFolder staging(QStringLiteral("ZTTemp"));
    request.stagingFolder = staging.path();
    request.prepareNewClub = [](db::Database &club) { settings::EnsureSystemOptionsRow(club); };
    // An empty path means the run goes into the open club, where no new file needs a mode.
    if (!request.newDatabasePath.isEmpty())
        request.modeReference = db::modeReferenceFor(request.newDatabasePath, gDBPath, QStringLiteral("*.zdb"));

    // Set before the controls change and before the run starts, so that the menu items, the window
    // keys and a double-click already see a run in progress.
    m_running = true;
    m_cancelAsked = false;
    m_convert->hide();
    m_cancel->show();
    m_cancel->setFocus();
    m_checkbookOnly->setEnabled(false);
    m_dbs->setEnabled(false);
    if (QWidget *w = parentWidget())
        if (auto *main = qobject_cast<frmMDI *>(w->window()))
            main->EnableFileMenu(false);

    // The status line's two panels, the total bar and Cancel show the run.
    ui::ProgressPanel panel;
    panel.stage = m_panel2;
    panel.detail = m_panel1;
    panel.bar = m_total;
    panel.cancel = m_cancel;
    dos::ConversionObserver o;
    o.markTable = [this](const QString &t, bool done) { MarkTableInList(t, done); };
    o.importFailed = [](const QString &, const QString &message, bool vital) {
        // A vital failure gives a second message after the table's own; other failures show only
        // the first.
        ui::msgBox(message);
        if (vital)
            ui::msgBox(QStringLiteral("Conversion will now be terminated."));
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ui::ProgressDisplay display(panel);
        // The pointer refers to an object local to this block, so it is cleared before the block
        // ends.
        m_display = &display;
        o.progress = display.progress();
        m_result = dos::ConvertDatabase(request, o);
        m_display = nullptr;
    }
    // Restored before the result is reported, so the closing messages do not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    m_running = false;
    m_cancel->hide();
    m_totalLabel->hide();
    m_total->hide();
    if (QWidget *w = parentWidget())
        if (auto *main = qobject_cast<frmMDI *>(w->window()))
            main->EnableFileMenu(!gDBPath.isEmpty());

    if (m_result.ok)
        finishSuccessfully(name, request);
    else
        reportFailure();
    // The unpacked backup is no longer needed on either outcome. A run from the list may have
    // none, and reset() then does nothing.
    m_unzipped.reset();
    accept();
}

// Puts the outcome in the status line and then shows at most one message. A cancelled run gets no
// step or error text, even if the result holds some.
void frmZTConvert::reportFailure()
{
    ShowConversionProgress(m_result.cancelled ? QStringLiteral("User Canceled Conversion")
                                              : QStringLiteral("Conversion failed"),
                           false, QString());
    // A table that could not be imported has had its own message, which says
    // that the conversion cannot be completed.
    if (!m_result.failedTables.isEmpty())
        return;
    QString text = m_result.cancelled ? QStringLiteral("The conversion was cancelled.")
                                      : QStringLiteral("The conversion could not be completed.");
    if (!m_result.failedStep.isEmpty() && !m_result.cancelled)
        text += QStringLiteral("\n\nIt failed at %1:\n%2").arg(m_result.failedStep, m_result.message.trimmed());
    text += QStringLiteral("\n\nNothing was changed: no new database was made, and the database that was open "
                           "is as it was.");
    ui::msgBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
}

// Shows the notes, makes the converted club the current one, and opens it before the success
// message and the preferences. It runs before accept(), so this window still exists.
void frmZTConvert::finishSuccessfully(const QString &name, const dos::ConversionRequest &request)
{
    ShowConversionProgress(QStringLiteral("Done"), false, name + QStringLiteral(" successfully converted"));
    if (!m_result.notes.isEmpty())
        ui::msgBox(QStringLiteral("Some of the DOS data was converted otherwise than it stood:\n\n")
                       + m_result.notes.join(QLatin1Char('\n')),
                   ui::Buttons::Ok, ui::Icon::Information);
    if (!request.checkbookOnly && m_result.usaFlag == QLatin1String("T") && gSysDB) {
        try {
            ChangeLSCFile(*gSysDB, programFolder(), 0);
        } catch (const DbError &) {
            // The club converted all the same; the LSC list stays as it was.
        }
    }
    // Open the converted club; a run into the open club reopens it. A new
    // club gets its user file, with open slots, as any new club does.
    if (request.newDatabasePath.isEmpty()) {
        CloseCurrentDB();
    } else {
        // Must be set before the user file is handled, as that file's path is derived from it.
        gDBPath = request.newDatabasePath;
        const QString users = PasswordFilePath(gDBPath);
        // The user file takes over the database file's mode only when the call reports success.
        if (CreateDefaultPassWordFile(users))
            db::giveModeOfPath(users, gDBPath);
    }
    const bool opened = OpenLocalDB();
    frmMDI *main = mainWindow();
    if (main) {
        // If opening fails, the sport menus are switched off and settings and preferences are
        // skipped. The File menu depends only on gDBPath, so it can still be enabled.
        main->EnableMenusForSport(opened);
        main->EnableFileMenu(!gDBPath.isEmpty());
    }
    // The settings loader is an optional hook, so it is tested before the call. It runs ahead of
    // the preferences window.
    if (opened && startupDeps().loadDatabaseSettings)
        startupDeps().loadDatabaseSettings();
    ui::msgBox(request.checkbookOnly ? QStringLiteral(
                   "Zentally has successfully converted the Checkbook portion of your DOS ZT database.")
                                     : QStringLiteral("Zentally has successfully converted your DOS ZT database."));
    if (opened)
        ShowSystemPreferences(main ? static_cast<QWidget *>(main) : this);
}

} // namespace zt
