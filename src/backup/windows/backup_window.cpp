/*
 * Builds the backup dialog and runs the backup from it. OK leads to BackupZTDatabase, which checks
 * the folder, settles the archive's name, closes the database, asks once more, checks the room and
 * passes a request to backup::BackupDatabase. From the closing on, each way out, success included,
 * leaves the database closed and gDBOpen false, and the code that ran the dialog has to open it
 * again. The chosen folder is kept nowhere but in the text of its field.
 */
#include "backup/windows/backup_window.h"

#include "backup/backup_files.h"
#include "backup/backup_header.h"
#include "backup/backup_run.h"
#include "backup/windows/status_bars.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "core/version_text.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/typing_limit.h"
#include "platform/ui/wait_cursor.h"
#include "platform/zip/zip_names.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"
#include "shell/ui/repair_compact.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

namespace {

// Must agree with the width of the comment field in the archive header, columns 5 to 104; a longer
// text would be cut there without notice.
constexpr int kCommentLimit = 100;

QLabel *adviceLabel(int index, const QString &text, bool heading = false)
{
    // Created without a parent: the label gets its owner when the layout that holds it is set on
    // the advice box.
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("lblBack_%1").arg(index));
    label->setWordWrap(true);
    if (heading) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

QString startFolder()
{
    QString favourite;
    // The folder comes from the saved favourite, then from the default database folder if it
    // exists, then from gDBFolder. The favourite is returned without a look at the disk; a folder
    // that is gone is caught when OK is pressed.
    if (gSysDB)
        favourite = GetFavoriteDirectory(*gSysDB, kBackupDir);
    if (!favourite.isEmpty())
        return favourite;
    const QString data = DefaultDatabaseFolder();
    return QFileInfo(data).isDir() ? data : gDBFolder;
}

} // namespace

bool RoomForBackup(const QString &folder, qint64 databaseBytes)
{
    // More than 1000 kilobytes must be left after a file as large as the unpacked database; the
    // gain from packing is not counted. With 6000 free and a database of 5000 the rest is exactly
    // 1000 and the backup is refused; with 6001 free it goes ahead.
    return KilobytesOf(GetDiskFreeBytes(folder)) - KilobytesOf(databaseBytes) > 1000;
}

frmBackup::frmBackup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup Current Zentally Database"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto *dirLabel = new QLabel(QStringLiteral("Backup &Directory:"));
    dirLabel->setObjectName(QStringLiteral("lblDir"));
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("ZTDir"));
    // Only "Change Folder..." changes the folder: Tab and the label's key go
    // to it (a click still selects the path to copy it).
    ui::ShowAsReadOnlyField(m_folder);
    m_folder->setFocusPolicy(Qt::ClickFocus);
    m_folder->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    m_browse = new QPushButton(QStringLiteral("C&hange Folder..."));
    dirLabel->setBuddy(m_browse);
    m_browse->setObjectName(QStringLiteral("cmdFolder"));
    // Push buttons in a dialog are auto-default unless told otherwise. Turned off here and for
    // Cancel, so that Enter in another field does not press them.
    m_browse->setAutoDefault(false);
    connect(m_browse, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmBackup.cmdFolder_Click"), [this] { chooseFolder(); }); });

    auto *commentLabel = new QLabel(QStringLiteral("&Enter Comments for the Backup:"));
    commentLabel->setObjectName(QStringLiteral("Label1_0"));
    m_comment = new QPlainTextEdit;
    m_comment->setObjectName(QStringLiteral("txtZipComment"));
    // Without this, Tab would be typed into the comment and would not move on to the OK button.
    m_comment->setTabChangesFocus(true);
    m_comment->setFixedHeight(fontMetrics().lineSpacing() * 4 + 12);
    commentLabel->setBuddy(m_comment);
    // The comment field of the archive header holds 100 characters; a line
    // break takes two of them (CR LF).
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_comment->toPlainText();
        // The text holds one character per line break, so each is counted once more. A text of 98
        // characters, two of them line breaks, counts as 100 and fits; one of 99 counts as 101 and
        // loses its last character. The cut is made at the end even when the typing was in the
        // middle.
        if (text.size() + text.count(QLatin1Char('\n')) <= kCommentLimit)
            return;
        while (text.size() + text.count(QLatin1Char('\n')) > kCommentLimit)
            text.chop(1);
        // Setting the text emits textChanged again, which would call this handler from within
        // itself. It also puts the cursor at the start, so the cursor is moved to the end
        // afterwards.
        const QSignalBlocker block(m_comment);
        m_comment->setPlainText(text);
        m_comment->moveCursor(QTextCursor::End);
    });

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdDoBackup_0"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("cmdDoBackup_1"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_bars = new ZipStatusBars;

    auto *advice = new QVBoxLayout;
    advice->addWidget(adviceLabel(0, QStringLiteral("Ombrel Recommendations for Database Backups"), true));
    advice->addWidget(adviceLabel(
        1,
        QStringLiteral(
            "You can use any storage media for your backup including your hard drive.  But if you want to move your "
            "database to another computer or you want to back it up in case something happens to your hard drive, here "
            "are your options.")));
    advice->addWidget(adviceLabel(2, QStringLiteral("1. Diskettes:"), true));
    advice->addWidget(adviceLabel(
        3,
        QStringLiteral(
            "If your Database backup fits on one diskette, this media is fine for a backup.  If your Database is very "
            "large, it will not fit on one diskette, and a Zentally backup cannot span several diskettes: OMBREL "
            "recommends using other removable media.")));
    advice->addWidget(adviceLabel(4, QStringLiteral("2. CD-RW:"), true));
    advice->addWidget(adviceLabel(
        5,
        QStringLiteral(
            "This is the recommended media for Zentally Database backups but of course, you need a CD writable drive "
            "and "
            "a CD-RW CD.  In order to use a CD-RW for storing Windows files, you must first FORMAT the CD.  Please "
            "check "
            "with your CD Writable software on how to format your CD-RW for Windows.  Your CD writing program's help "
            "tells how to format the disc.")));
    advice->addWidget(adviceLabel(6, QStringLiteral("3. ZIP Disk:"), true));
    advice->addWidget(adviceLabel(
        7,
        QStringLiteral(
            "If you have a ZIP disk drive, just specify the drive letter of this device and Zentally will write the "
            "backup to your ZIP disk.")));
    advice->addStretch();

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    auto *left = new QVBoxLayout;
    left->addWidget(dirLabel);
    left->addLayout(folderRow);
    left->addWidget(commentLabel);
    left->addWidget(m_comment);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    left->addLayout(buttons);
    left->addWidget(m_bars);
    left->addStretch();

    auto *adviceBox = new QWidget;
    adviceBox->setLayout(advice);
    adviceBox->setFixedWidth(fontMetrics().averageCharWidth() * 64);
    auto *main = new QHBoxLayout(this);
    // The advice texts wrap: the window is never smaller than their wrapped height.
    main->setSizeConstraint(QLayout::SetMinimumSize);
    // Extra width goes to the left column, since the advice box has a fixed width.
    main->addLayout(left, 1);
    main->addWidget(adviceBox);

    // The folder field is left out of the chain because it takes the focus by click alone.
    setTabOrder(m_browse, m_comment);
    setTabOrder(m_comment, ok);
    setTabOrder(ok, cancel);
    InstallWindowKeys(this, [this] { reject(); }, {true, HelpKey::Contents});
    setFolder(startFolder());
    ui::setEnterButton(*this);
}

QString frmBackup::folder() const
{
    // The field shows the path with the system's own separators; here it is turned back to forward
    // slashes, which Qt's file classes and the code below work with.
    return QDir::fromNativeSeparators(m_folder->text());
}

void frmBackup::setFolder(const QString &folder)
{
    m_folder->setText(QDir::toNativeSeparators(folder));
}

void frmBackup::chooseFolder()
{
    // When no folder is chosen the result is empty and the present one stays.
    if (const auto chosen = ui::folderBox(QStringLiteral("Backup Directory"), folder()))
        setFolder(*chosen);
}

void frmBackup::onOk()
{
    RunHandler(QStringLiteral("frmBackup.cmdDoBackup_Click"), [this] { BackupZTDatabase(); });
    // The dialog closes whatever BackupZTDatabase returned. The database may be closed by now, and
    // it is opened again only after this window has gone.
    accept();
}

bool frmBackup::BackupZTDatabase()
{
    const QString cancelled = QStringLiteral("Backup cancelled.");
    const QString dir = folder();
    const QFileInfo dirInfo(dir);
    // Folders take the place of drives: the chosen one must exist and take files.
    if (dir.isEmpty() || !dirInfo.isDir() || !dirInfo.isWritable()) {
        ui::msgBox(QStringLiteral("Backup can not be executed as specified.  The folder can not be written to: ")
                   + QDir::toNativeSeparators(dir));
        ui::msgBox(cancelled);
        return false;
    }
    const QString shortName = gDBShortName.isEmpty() ? GetDatabaseShortName() : gDBShortName;
    // The name is settled once, here, and the same path is used for the question, the archive and
    // the closing message.
    const backup::NextBackup next = backup::NextBackupArchive(dir, shortName);
    // True just when the numbers 01 to 99 are all taken, so the question is rare and then concerns
    // number 01. The existing file is not deleted here: the finished archive takes its place
    // later.
    if (next.exists) {
        const QString question = QStringLiteral("There is already a backup file named: ")
            + QDir::toNativeSeparators(next.path) + QStringLiteral("\r\nin ") + QDir::toNativeSeparators(dir)
            + QStringLiteral("\r\nIt was created: ")
            + QLocale().toString(QFileInfo(next.path).lastModified(), QLocale::ShortFormat)
            + QStringLiteral("\r\n\r\nThis operation will delete that file.\r\n\r\n"
                             "Do you want to continue and overwrite it?");
        if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Zentally"))
            != ui::Button::Yes) {
            ui::msgBox(cancelled);
            return false;
        }
    }

    // The database is closed from here on; the caller reopens it.
    CloseDatabaseWindows();
    // The windows were closed first, as they may still use this connection.
    CloseDataDatabase();
    gDBOpen = false;

    if (!QFileInfo::exists(gDBPath)) {
        ui::msgBox(QStringLiteral("The database file was not found: ") + QDir::toNativeSeparators(gDBPath));
        ui::msgBox(cancelled);
        return false;
    }
    // This question comes after the closing, so No returns with the database closed, just as the
    // checks around it do.
    if (ui::msgBox(QStringLiteral("Backup ") + shortName + QStringLiteral(" to:\r") + QDir::toNativeSeparators(dir),
                   ui::Buttons::YesNo)
        != ui::Button::Yes) {
        ui::msgBox(cancelled);
        return false;
    }
    if (!RoomForBackup(dir, QFileInfo(gDBPath).size())) {
        QApplication::beep();
        ui::msgBox(QStringLiteral("Backup can not be executed as specified.  Not Enough disk space on: ")
                   + QDir::toNativeSeparators(dir));
        ui::msgBox(cancelled);
        return false;
    }

    // Unfinished archives of this club that killed backups left in the folder.
    backup::SweepBackupLeftovers(QDir(dir).filePath(QFileInfo(gDBPath).fileName()));
    // Lets the windows repaint after the message boxes before the long work begins. Clicks and
    // keys stay in the queue, so none of them can start another command in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    zip::Result result;
    {
        // The block ends the wait cursor, the progress display and the work folder object before a
        // message box below appears; the result is declared outside it to outlast them.
        ui::WaitCursor busy;
        m_bars->reset();
        ui::ProgressDisplay shown(m_bars->panel());
        const WorkFolder work(QStringLiteral("ZentallyBackup"));
        // openConnection stays null because the program's own connection was closed above, so
        // BackupDatabase opens a shared one for the snapshot.
        backup::BackupRequest request;
        request.databasePath = gDBPath;
        request.userFilePath = PasswordFilePath(gDBPath);
        request.archivePath = next.path;
        request.header =
            backup::BackupCommentHeader(m_comment->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
                                        gTeamName, QString::fromLatin1(kVersionText));
        request.errorLogPath = programFile(QStringLiteral("ZTERROR.LOG"));
        request.workFolder = work.path();
        request.progress = shown.progress();
        result = backup::BackupDatabase(request);
    }
    // A failed backup returns here, ahead of the removal of the error log, so the log is deleted
    // only once an archive has been written.
    if (!result.ok()) {
        ui::msgBox(QStringLiteral("There was an error creating the backup file.  Error: ")
                   + QString::number(result.code) + QStringLiteral("\r") + result.message);
        return false;
    }
    // The error log now travels in the archive.
    for (const QString &log : zip::ExpandItem(programFile(QStringLiteral("ZTERROR.LOG"))))
        QFile::remove(log);
    ui::msgBox(QStringLiteral("Backup Completed Successfully...\r\rBackup file: ") + QFileInfo(next.path).fileName()
               + QStringLiteral("\r\rLocation: ") + QDir::toNativeSeparators(dir));
    return true;
}

} // namespace zt
