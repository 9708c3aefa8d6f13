/*
 * Takes a backup archive from the file box to a restored database. Prepare or PrepareFor must
 * succeed first: they set the archive path, the work folder, the member name and the proposed
 * database name that the later steps rely on. While the window is open, the option buttons, the
 * name field and the folder box adjust m_dbName and m_chosenFolder. onOk checks these and calls
 * RestoreZTDatabase, which closes the open database, puts everything into one RestorePlan for
 * backup::RestoreDatabase and turns the outcome into messages. Only a finished restore can change
 * gDBPath.
 */
#include "backup/windows/restore_window.h"

#include "backup/backup_header.h"
#include "backup/backup_run.h"
#include "backup/windows/status_bars.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "platform/db/beside_files.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/wait_cursor.h"
#include "platform/zip/zip_archive.h"
#include "platform/zip/zip_names.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"
#include "shell/ui/open_database.h"
#include "shell/ui/window_keys.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

namespace {

// For labels and messages; the paths that go into the restore plan are passed on unconverted.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The open database's file as the restore names it.
QString openDatabaseFile()
{
    return gDBPath;
}

} // namespace

frmRestore::frmRestore(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restore a Zentally database"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The number is both the slot in m_label and the end of the object name: label(9) fills
    // m_label[9] and is called LblBackup_9. The calls below fill all 13 slots, so later code can
    // use each of them without a null check. The label gets its parent when the layout takes it.
    auto label = [this](int i, const QString &text = {}) {
        m_label[i] = new QLabel(text);
        m_label[i]->setObjectName(QStringLiteral("LblBackup_%1").arg(i));
        return m_label[i];
    };

    m_info = new QGroupBox(QStringLiteral("Backup Information"));
    m_info->setObjectName(QStringLiteral("SSFInfo"));
    auto *info = new QGridLayout(m_info);
    info->addWidget(label(8, QStringLiteral("Backup File Name")), 0, 0);
    info->addWidget(label(9), 0, 1);
    info->addWidget(label(7, QStringLiteral("Backed up Database Name")), 1, 0);
    info->addWidget(label(4), 1, 1);
    info->addWidget(label(0, QStringLiteral("Backup was Created:")), 2, 0);
    info->addWidget(label(2), 2, 1);
    info->addWidget(label(1, QStringLiteral("Total Backup Files Size:")), 3, 0);
    info->addWidget(label(3), 3, 1);
    info->addWidget(label(6, QStringLiteral("Backup Comments:")), 4, 0, Qt::AlignTop);
    info->addWidget(label(5), 4, 1);
    m_label[5]->setWordWrap(true);
    // Keeps room for three lines, so that a short or empty comment does not collapse the row.
    m_label[5]->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_label[5]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label[0]->setWordWrap(true);
    info->setColumnStretch(1, 1);
    for (int i : {2, 3, 4, 9})
        m_label[i]->setStyleSheet(QStringLiteral("color: darkblue"));

    auto *options = new QGroupBox(QStringLiteral("Restore Options"));
    options->setObjectName(QStringLiteral("ssfRestore"));
    auto *opt = new QGridLayout(options);
    const QString captions[3] = {QStringLiteral("Re&place currently opened database"),
                                 QStringLiteral("&Unzip and copy to the current database location"),
                                 QStringLiteral("Unzip and copy to a &selected folder")};
    // Option i shows its path in label pathLabels[i]. The button sits in row 2i and the path in
    // row 2i + 1, so option 2 uses rows 4 and 5 and the folder button follows in row 6.
    const int pathLabels[3] = {11, 10, 12};
    for (int i = 0; i < 3; ++i) {
        m_option[i] = new QRadioButton(captions[i]);
        m_option[i]->setObjectName(QStringLiteral("optRestore_%1").arg(i));
        opt->addWidget(m_option[i], i * 2, 0, 1, 2);
        opt->addWidget(label(pathLabels[i]), i * 2 + 1, 0, 1, 2);
        m_label[pathLabels[i]]->setIndent(24);
        m_label[pathLabels[i]]->setStyleSheet(QStringLiteral("color: darkblue"));
        // The clicked signal comes from the user only, not from setChecked. Code that checks an
        // option itself must therefore call optionClicked as well, as the end of this constructor
        // does.
        connect(m_option[i], &QRadioButton::clicked, this, [this, i] {
            RunHandler(QStringLiteral("frmRestore.optRestore_Click"), [this, i] { optionClicked(i); });
        });
    }
    m_newFolder = new QPushButton(QStringLiteral("C&hange Folder"));
    m_newFolder->setObjectName(QStringLiteral("cmdNewFolder"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the folder box
    // when the button has the focus.
    m_newFolder->setAutoDefault(false);
    connect(m_newFolder, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmRestore.cmdNewFolder_Click"), [this] { chooseFolder(); }); });
    opt->addWidget(m_newFolder, 6, 0, Qt::AlignLeft);
    m_makeCurrent = new QCheckBox(QStringLiteral("&Open database after restore"));
    m_makeCurrent->setObjectName(QStringLiteral("chkMakeCurrent"));
    m_makeCurrent->setChecked(true);
    opt->addWidget(m_makeCurrent, 7, 0, 1, 2);
    m_rename = new QCheckBox(QStringLiteral("&Rename database to:"));
    m_rename->setObjectName(QStringLiteral("chkRename"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtDBName"));
    m_name->setEnabled(false);
    opt->addWidget(m_rename, 8, 0);
    opt->addWidget(m_name, 8, 1);
    opt->setColumnStretch(1, 1);
    connect(m_rename, &QCheckBox::toggled, this, [this](bool on) {
        m_name->setEnabled(on);
        if (on) {
            m_name->setFocus();
            m_name->selectAll();
        }
    });
    // Fires when the field loses the focus or Enter is pressed, not at each keystroke, so a
    // half-typed name is not refused.
    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { RunHandler(QStringLiteral("frmRestore.txtDBName_LostFocus"), [this] { nameEdited(); }); });

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdDoBackup_0"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("cmdDoBackup_1"));
    cancel->setAutoDefault(false);
    // Not wrapped in RunHandler here, because onOk does that itself and has to act after the
    // handler has ended.
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_bottom = new QLabel(QStringLiteral("It is highly recommended that you do a backup of your current database "
                                         "before restoring this backup over it."));
    m_bottom->setObjectName(QStringLiteral("pnlBottext"));
    m_bottom->setWordWrap(true);
    m_bottom->setStyleSheet(QStringLiteral("color: darkred"));
    m_extracting = new QLabel(QStringLiteral("Extracting database to temporary directory"));
    m_extracting->setObjectName(QStringLiteral("sspInfo"));
    m_extracting->hide();
    m_bars = new ZipStatusBars;
    m_bars->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_info);
    main->addWidget(options);
    main->addLayout(buttons);
    main->addWidget(m_bottom);
    main->addWidget(m_extracting);
    main->addWidget(m_bars);
    setMinimumWidth(fontMetrics().averageCharWidth() * 80);

    setTabOrder(m_name, ok);
    setTabOrder(ok, cancel);
    InstallWindowKeys(this, [this] { reject(); }, {true, HelpKey::Contents});

    // Sets the starting state of the dependent controls through the same path as a click.
    m_option[0]->setChecked(true);
    optionClicked(0);
    // Without an open database there is nothing to replace and no current location, so only the
    // chosen folder remains. The window is not visible yet, so optionClicked(2) does not open the
    // folder box; the user does that with the Change Folder button.
    if (!gDBOpen) {
        m_option[0]->setEnabled(false);
        m_option[1]->setEnabled(false);
        m_option[2]->setChecked(true);
        optionClicked(2);
    }
    ui::setEnterButton(*this);
}

// Defined here because the header only declares WorkFolder, and the unique_ptr needs the complete
// type to delete it.
frmRestore::~frmRestore() = default;

// A cancelled file box and a refused file name both arrive as an empty path, which PrepareFor
// answers with false.
bool frmRestore::Prepare()
{
    return PrepareFor(GetBackupFileName());
}

// After an empty path m_work is not created, and RestoreZTDatabase uses it without a check, so the
// restore may run only after this has returned true.
bool frmRestore::PrepareFor(const QString &archivePath)
{
    m_archive = archivePath;
    if (m_archive.isEmpty())
        return false;
    // The extraction folder: private, made fresh for this opening.
    m_work = std::make_unique<WorkFolder>(QStringLiteral("ZTTemp"));
    return GetZipComments();
}

QString frmRestore::GetBackupFileName()
{
    QString start;
    if (gSysDB)
        start = GetFavoriteDirectory(*gSysDB, kBackupDir);
    // The remembered backup folder comes first, then the default database folder if it exists, and
    // last the folder of gDBFolder.
    if (start.isEmpty())
        start = QFileInfo(DefaultDatabaseFolder()).isDir() ? DefaultDatabaseFolder() : gDBFolder;
    const auto chosen = ui::openFileBox(
        QStringLiteral("Restore a Database"),
        QStringLiteral("Zentally Backup files (ZT-BkUp*.zip ZT-Archive*.zip);;Backup files (ZT-BkUp*.zip);;"
                       "Archived files (ZT-Archive*.zip)"),
        start);
    if (!chosen || chosen->isEmpty())
        return {};
    // Compared in upper case, so "club.zip" and "club.Zip" both pass.
    if (!chosen->toUpper().endsWith(QStringLiteral("ZIP"))) {
        ui::msgBox(QStringLiteral("Not a valid filename: ") + native(*chosen).toUpper());
        return {};
    }
    return *chosen;
}

// Fills the information labels and proposes the database name. Each refusal shows its own message
// and returns before m_member and the names are set, though some labels may be filled by then.
bool frmRestore::GetZipComments()
{
    const QFileInfo file(m_archive);
    // The label has limited room, so the full path goes into the tooltip.
    m_label[9]->setText(backup::ShortenedPath(native(m_archive), 60));
    m_label[9]->setToolTip(native(m_archive));

    zip::Reader reader(m_archive);
    if (!reader.isOpen()) {
        ui::msgBox(QStringLiteral("This is not a Zentally backup.") + QStringLiteral("\r\r") + reader.message());
        return false;
    }
    // The header is stored in the archive's comment, so a readable zip without a valid one is
    // refused here before its members are looked at.
    const backup::BackupHeader header = backup::ReadBackupHeader(reader.comment());
    if (!header.valid) {
        ui::msgBox(QStringLiteral("This is not a Zentally backup."));
        return false;
    }
    m_label[5]->setText(header.comment.trimmed());
    m_label[11]->setText(native(openDatabaseFile()));
    m_label[10]->setText(backup::ShortenedPath(native(gDBFolder), 80));

    // The first member that is not a folder and ends in ZDB, in any case, is taken as the
    // database; later ones are ignored.
    const zip::Member *member = nullptr;
    for (const zip::Member &m : reader.members())
        if (!m.isFolder() && m.name.toUpper().endsWith(QStringLiteral("ZDB"))) {
            member = &m;
            break;
        }
    // The member name becomes a file name: only a safe base name will do.
    const auto safe = member ? zip::SafeBaseName(member->name) : std::nullopt;
    if (!member || !safe) {
        ui::msgBox(QStringLiteral("Not a valid Zentally backup."));
        return false;
    }
    // The name is kept exactly as the archive spells it, because the plan uses it to find the
    // member again. The name proposed for the new file comes from the checked base name instead.
    m_member = member->name;
    m_label[3]->setText(backup::MegabytesText(member->size, QLocale().decimalPoint().at(0)));
    m_label[4]->setText(m_member);
    m_baseName = backup::MemberBaseName(*safe);
    // Setting the text from code does not emit editingFinished, so m_dbName has to be set
    // separately.
    m_name->setText(m_baseName);
    m_dbName = m_baseName;

    // The date shown is the modification time of the archive file, not a value from the header, so
    // it changes if the file is written again.
    const QDateTime made = file.lastModified();
    QString created = QLocale().toString(made.date(), QLocale::LongFormat) + QStringLiteral(" at ")
        + QLocale().toString(made.time(), QLocale::LongFormat);
    // A header without a version leaves the plain caption and the date alone. With version "5.2"
    // the line ends in " by Version 5.2" and the caption names the organisation.
    if (!header.version.isEmpty()) {
        m_label[0]->setText(QStringLiteral("Backup was Created by ") + header.organisation);
        created += QStringLiteral(" by Version ") + header.version;
    }
    m_label[2]->setText(created);
    return true;
}

// Replacing the open database is the answer when neither of the other two buttons is checked.
backup::RestoreOption frmRestore::option() const
{
    if (m_option[1]->isChecked())
        return backup::RestoreOption::OpenFolder;
    if (m_option[2]->isChecked())
        return backup::RestoreOption::ChosenFolder;
    return backup::RestoreOption::ReplaceOpen;
}

// Replacing the open database fixes both the name and what is opened afterwards, so those controls
// are disabled and the open box is ticked.
void frmRestore::optionClicked(int index)
{
    m_makeCurrent->setEnabled(index != 0);
    m_rename->setEnabled(index != 0);
    // Depends on the rename box too, so its tick is respected when the user moves away from option
    // 0 and back.
    m_name->setEnabled(index != 0 && m_rename->isChecked());
    m_newFolder->setVisible(index == 2);
    if (index == 0)
        m_makeCurrent->setChecked(true);
    // Compares without regard to case, as Windows treats such paths as the same file. This is a
    // notice only: the option stays selected and the user may still rename.
    if (index == 1 && !m_dbName.isEmpty()
        && backup::RestoreTargetPath(backup::RestoreOption::OpenFolder, gDBPath, {}, m_dbName)
                .compare(gDBPath, Qt::CaseInsensitive)
            == 0)
        ui::msgBox(
            QStringLiteral("The zipped database name is the same as the currently opened database.\r"
                           "If you do not rename the database, this will be the same as picking the first option"));
    // Each click on this option in the open window asks for the folder; the constructor's call
    // must not.
    if (index == 2 && isVisible())
        chooseFolder();
}

// Starts at the remembered restore folder, then at the last choice, then at the default folder.
// Cancelling the box clears an earlier choice as well, and onOk then asks for a folder.
void frmRestore::chooseFolder()
{
    QString start;
    if (gSysDB)
        start = GetFavoriteDirectory(*gSysDB, kRestoreDir);
    if (start.isEmpty())
        start = m_chosenFolder.isEmpty() ? DefaultDatabaseFolder() : m_chosenFolder;
    const auto chosen = ui::folderBox(QStringLiteral("Restore backup to selected directory"), start);
    m_chosenFolder = chosen ? *chosen : QString();
    m_label[12]->setText(native(m_chosenFolder));
}

// A refused name goes back to the one from the archive, not to the last accepted edit.
void frmRestore::nameEdited()
{
    m_dbName = m_name->text();
    if (!CheckDatabaseName(m_dbName, 50)) {
        m_dbName = m_baseName;
        m_name->setText(m_baseName);
    }
}

// A refused entry returns with done still false, so the window stays open for a correction. All
// checks come before RestoreZTDatabase, so a refusal leaves the open database untouched.
void frmRestore::onOk()
{
    bool done = false;
    RunHandler(QStringLiteral("frmRestore.cmdDoBackup_Click"), [&] {
        if (option() == backup::RestoreOption::ChosenFolder && m_chosenFolder.isEmpty()) {
            ui::msgBox(QStringLiteral("Please select a directory to restore to."));
            return;
        }
        // The name becomes a file name: it is checked like any new database name.
        m_dbName = m_name->text();
        if (option() != backup::RestoreOption::ReplaceOpen && !CheckDatabaseName(m_dbName, 50)) {
            m_name->setText(m_baseName);
            m_dbName = m_baseName;
            return;
        }
        // A folder deleted since it was chosen is refused here too, because QFileInfo reports a
        // missing path as not writable.
        if (option() == backup::RestoreOption::ChosenFolder && !QFileInfo(m_chosenFolder).isWritable()) {
            ui::msgBox(QStringLiteral("The folder can not be written to: ") + native(m_chosenFolder));
            return;
        }
        m_bottom->hide();
        m_bars->show();
        m_extracting->show();
        RestoreZTDatabase();
        // Set whatever RestoreZTDatabase returned: the database is closed by then, and the caller
        // reopens it only after this window has gone.
        done = true;
    });
    if (done)
        accept();
}

bool frmRestore::RestoreZTDatabase()
{
    using Status = backup::RestoreOutcome::Status;
    // The database is closed first and stays closed; the caller reopens gDBPath.
    const QString openFile = openDatabaseFile();
    // Windows may still be using the database, so they are closed before the connection. Either
    // sign of an open database is enough to close it.
    if (gDBOpen || gDataDB) {
        CloseDatabaseWindows();
        CloseDataDatabase();
        gDBOpen = false;
    }
    m_bars->reset();

    backup::RestorePlan plan;
    plan.archivePath = m_archive;
    plan.memberName = m_member;
    plan.targetPath = backup::RestoreTargetPath(option(), openFile, m_chosenFolder, m_dbName);
    plan.workFolder = m_work->path();
    m_work->empty();
    plan.errorLogPath = programFile(QStringLiteral("ZTERROR.LOG"));
    // Both user file names come from the same function, once from the member and once from the
    // target, so a renamed database gets a user file under its new name.
    plan.userFileMember = PasswordFilePath(m_member);
    plan.userFileTarget = PasswordFilePath(plan.targetPath);
    plan.modeReference = db::modeReferenceFor(plan.targetPath, openFile, QStringLiteral("*.zdb"));
    plan.replaceOpen = option() == backup::RestoreOption::ReplaceOpen;
    plan.isClubDatabase = [](db::Database &d) { return IsZTDatabase(d); };
    // Must live until RestoreDatabase has returned, as the plan's progress callback comes from it.
    ui::ProgressDisplay shown(m_bars->panel());
    plan.progress = shown.progress();
    // Reads plan and openFile by reference, so both must outlive the run. An answer other than Yes
    // counts as a refusal.
    plan.confirmOverwrite = [&] {
        m_extracting->hide();
        const QString question = plan.replaceOpen
            ? QStringLiteral("Overwrite ") + native(openFile) + QStringLiteral(" with ") + m_dbName
                + QStringLiteral(" ?")
            : QStringLiteral("Overwrite existing database: ") + native(plan.targetPath) + QStringLiteral(" ?");
        return ui::msgBox(question, ui::Buttons::YesNo) == ui::Button::Yes;
    };

    // The inner block ends the wait cursor before the result messages appear.
    backup::RestoreOutcome outcome;
    {
        ui::WaitCursor busy;
        outcome = backup::RestoreDatabase(plan);
    }
    // Needed here as well, because a run that never asked about overwriting has not hidden it.
    m_extracting->hide();
    const QString notRestored = QStringLiteral("\r\rThe database was not restored.");
    // Each failing status returns before gDBPath is assigned, so the caller reopens the database
    // that was in use before.
    switch (outcome.status) {
    case Status::ExtractFailed:
        ui::msgBox(QStringLiteral("There was an error extracting the backup file.  Error: ")
                   + QString::number(outcome.code) + QStringLiteral("\r") + outcome.message);
        return false;
    case Status::NotValid:
        ui::msgBox(QStringLiteral("Not a valid Zentally backup.\r") + outcome.message + notRestored);
        return false;
    case Status::Cancelled: ui::msgBox(QStringLiteral("Restore Canceled.")); return false;
    case Status::ArchiveFailed:
        ui::msgBox(QStringLiteral("There was an error creating silent backup file.  Error: ")
                   + QString::number(outcome.code) + QStringLiteral("\r") + outcome.message + notRestored);
        return false;
    case Status::ReplaceFailed:
        ui::msgBox(QStringLiteral("The restored database could not be put in place.\r") + outcome.message
                   + notRestored);
        return false;
    case Status::Done: break;
    }
    if (outcome.userFileRestored) {
        // Nobody is logged on to the club just restored: the marks of the
        // moment of its backup would shut its users out.
        PasswordArray blank;
        QList<int> marks;
        // Puts a single space in the mark line of each user slot and collects those line numbers
        // for the one write below.
        for (int slot = 0; slot < kUserSlots; ++slot) {
            blank[markLine(slot)] = QStringLiteral(" ");
            marks << markLine(slot);
        }
        WritePasswordFile(plan.userFileTarget, blank, marks);
    } else if (!outcome.userFileMessage.isEmpty()) {
        ui::msgBox(QStringLiteral("The user file of the backup could not be restored:\r") + outcome.userFileMessage,
                   ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    ui::msgBox(outcome.archived || plan.replaceOpen
                   ? QStringLiteral("Restore completed successfully and your previous database has been Archived.")
                   : QStringLiteral("Restore completed successfully..."));
    // With another target and the box unticked, gDBPath keeps its old value and the previous
    // database is opened again.
    if (plan.replaceOpen || m_makeCurrent->isChecked())
        gDBPath = plan.targetPath;
    return true;
}

} // namespace zt
