/*
 * Runs the unzip dialog from picking an archive to reporting the outcome. The constructor settles
 * the unzip folder once and keeps the reason if that fails, so GetZipFile() can refuse before a
 * file dialog opens. A caller sets the archive through GetZipFile() or SetZipFile(), then shows
 * the window. OK asks for consent, empties the folder and extracts into it, and extraction starts
 * only if the emptying reported success. The Cancel button closes the window while it is idle and
 * is lent to the progress display while an extraction runs.
 */
#include "backup/windows/unzip_window.h"

#include "backup/windows/status_bars.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/wait_cursor.h"
#include "platform/zip/zip_archive.h"
#include "shell/ui/connection.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace zt {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString UnzipFolder(QString *why)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("ZIPTemp"));
    // What is unzipped may hold members' personal data: this user's only.
    return MakePrivateFolder(folder, why) ? folder : QString();
}

frmUnZip::frmUnZip(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUnZip"));
    setWindowTitle(QStringLiteral("Unzip File"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // An empty m_folder is the sign that there is no usable folder. The constructor cannot refuse,
    // so the reason waits in m_folderProblem until GetZipFile() shows it.
    m_folder = UnzipFolder(&m_folderProblem);

    auto *frame = new QGroupBox(QStringLiteral("ZIP File Name"));
    m_fileName = new QLabel;
    m_fileName->setObjectName(QStringLiteral("lblFileName"));
    m_fileName->setWordWrap(true);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_fileName);

    // The information text.
    auto *info = new QLabel(QStringLiteral("The selected ZIP file will be unzipped into the ") + native(m_folder)
                            + QStringLiteral(" directory.\n\nIf the zipped file is from SX II or HEATDESK, there is "
                                             "no need to unzip the file.\n\nZentally will unzip the file for you when "
                                             "using any of the import selections."));
    info->setObjectName(QStringLiteral("pnlBottext"));
    info->setWordWrap(true);

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdImport_0"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdImport_1"));
    // Qt lets an auto-default button take over the Enter key when it gets the focus; this keeps
    // Cancel out of that.
    m_cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
    // While the unzip runs, Cancel stops it (the display takes the click).
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_bars = new ZipStatusBars;

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(m_cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(frame);
    main->addWidget(info);
    main->addWidget(m_bars);
    main->addLayout(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    InstallWindowKeys(this, [this] { reject(); }, {true, HelpKey::Contents});
    ui::setEnterButton(*this);
}

bool frmUnZip::GetZipFile()
{
    // Tested first, so that the user is not asked for an archive that could not be unpacked
    // anywhere.
    if (m_folder.isEmpty()) {
        ui::msgBox(QStringLiteral("The unzip folder can not be used.\r\r") + m_folderProblem);
        return false;
    }
    // Stays empty when gSysDB is null; otherwise it is the remembered import folder.
    QString start;
    if (gSysDB)
        start = GetFavoriteDirectory(*gSysDB, kImportDir);
    const auto chosen = ui::openFileBox(QStringLiteral("UnZIP File"), QStringLiteral("ZIP files (*.zip)"), start);
    if (!chosen || chosen->isEmpty())
        return false;
    // Upper-casing first makes the test blind to case: both "club.zip" and "CLUB.Zip" pass.
    if (!chosen->toUpper().endsWith(QStringLiteral("ZIP"))) {
        ui::msgBox(QStringLiteral("Not a valid filename") + native(*chosen).toUpper());
        return false;
    }
    SetZipFile(*chosen);
    return true;
}

void frmUnZip::SetZipFile(const QString &path)
{
    m_zipFile = path;
    m_fileName->setText(native(m_zipFile));
}

bool frmUnZip::ClearZipDirectory()
{
    // The folder is looked at again: a link put in its place since the
    // window opened is left alone, and so is everything it points to.
    QString why;
    if (MakePrivateFolder(m_folder, &why)) {
        DeleteFilesOfOwnFolder(m_folder);
        return true;
    }
    ui::msgBox(QStringLiteral("The unzip folder can not be used.\r\r") + why);
    return false;
}

bool frmUnZip::UnZIPFile()
{
    // Lets the window repaint after the question box has closed, while clicks and keys stay
    // queued, so nothing can start a second action at this point.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    zip::Result result;
    {
        ui::WaitCursor busy;
        zip::ExtractOptions options;
        ui::ProgressPanel panel = m_bars->panel();
        // Without this the display would have no button to watch, and a running extraction could
        // not be stopped from the window.
        panel.cancel = m_cancel;
        ui::ProgressDisplay shown(panel);
        options.progress = shown.progress();
        result = zip::Extract(m_zipFile, {QStringLiteral("*.*")}, m_folder, options);
    }
    // Tested ahead of ok(), so that a stop the user asked for gets its own message and not the
    // error text with a code.
    if (result.code == zip::kCancelled) {
        ui::msgBox(QStringLiteral("The unzip was cancelled: ") + native(m_folder)
                   + QStringLiteral(" holds only the files unzipped before it stopped."));
        return false;
    }
    if (!result.ok()) {
        ui::msgBox(QStringLiteral("There was an error Unzipping the file.  Error: ") + QString::number(result.code)
                   + QStringLiteral("\r") + result.message);
        return false;
    }
    ui::msgBox(native(m_zipFile) + QStringLiteral("\r\rSuccessfully Unzipped to ") + native(m_folder)
               + QStringLiteral("."));
    return true;
}

void frmUnZip::onOk()
{
    RunHandler(QStringLiteral("frmUnZip.cmdImport_Click"), [this] {
        const QString question = QStringLiteral("This will delete everything in the ") + native(m_folder)
            + QStringLiteral(" directory.\r\rDo you still wish to continue?");
        // Returns from the lambda only: accept() below still runs, so answering No closes the
        // window with the folder untouched.
        if (ui::msgBox(question, ui::Buttons::YesNo) != ui::Button::Yes)
            return;
        // Extraction is skipped when the folder was refused; ClearZipDirectory() has already told
        // the user why.
        if (ClearZipDirectory())
            UnZIPFile();
    });
    accept();
}

} // namespace zt
