/*
 * Shows what an update package holds and, on OK, installs it over the running program. The caller
 * sets the public fields first, then calls Prepare(), which picks the package, has it checked into
 * a work folder and fills the labels; only after it returns true is there something to show. OK
 * runs UpgradeZentally(), which works on the same m_update and m_target that Prepare() left
 * behind, then closes the window and runs the restart from updateContext(). Messages go to the
 * user from here, so callers get a plain bool.
 */
#include "maintenance/ui/install_update_window.h"

#include "core/date_text.h"
#include "core/program_folder.h"
#include "core/version_text.h"
#include "maintenance/ui/update_context.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/progress_display.h"
#include "platform/ui/wait_cursor.h"
#include "reports/engine/report_work_db.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

namespace {

void tell(const QString &text)
{
    ui::msgBox(text);
}

// A long path as the window shows it: its first 3 characters, "..." and its last 60.
QString shownPath(const QString &path)
{
    // Up to 60 characters are shown whole. A path of 100 characters comes out as 3 + 3 + 60 = 66,
    // which keeps the drive and the file name in sight.
    const QString native = QDir::toNativeSeparators(path);
    return native.size() >= 61 ? native.left(3) + QStringLiteral("...") + native.right(60) : native;
}

} // namespace

// Builds the window with its fixed captions only; the labels created without text stay blank until
// showPackage() fills them. The index in m_label is not the order on screen: 9, 4, 2 and 5 hold
// the values, beside the captions 8, 7, 0 and 6.
frmInstallUpdate::frmInstallUpdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Install Zentally Update"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The label is made without a parent; adding it to the grid gives it to m_info, which owns it
    // from then on.
    auto label = [this](int i, const QString &text = {}) {
        m_label[i] = new QLabel(text);
        m_label[i]->setObjectName(QStringLiteral("LblBackup_%1").arg(i));
        return m_label[i];
    };
    m_info = new QGroupBox(QStringLiteral("Zentally Update Information"));
    m_info->setObjectName(QStringLiteral("SSFInfo"));
    auto *info = new QGridLayout(m_info);
    info->addWidget(label(8, QStringLiteral("Update File Name:")), 0, 0);
    info->addWidget(label(9), 0, 1);
    info->addWidget(label(7, QStringLiteral("Update Program Name:")), 1, 0);
    info->addWidget(label(4), 1, 1);
    info->addWidget(label(0, QStringLiteral("Update was Created:")), 2, 0);
    info->addWidget(label(2), 2, 1);
    info->addWidget(label(1, QStringLiteral(" ")), 3, 0);
    info->addWidget(label(3, QStringLiteral(" ")), 3, 1);
    info->addWidget(label(6, QStringLiteral("Update Comments:")), 4, 0, Qt::AlignTop);
    info->addWidget(label(5), 4, 1);
    m_label[5]->setWordWrap(true);
    m_label[5]->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_label[5]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->setColumnStretch(1, 1);
    for (int i : {2, 4, 9})
        m_label[i]->setStyleSheet(QStringLiteral("color: darkblue"));

    auto *versions = new QGroupBox(QStringLiteral("Zentally Version"));
    versions->setObjectName(QStringLiteral("SSFrame1"));
    auto *versionLayout = new QVBoxLayout(versions);
    for (int i = 0; i < 2; ++i) {
        m_version[i] = new QLabel;
        m_version[i]->setObjectName(QStringLiteral("lblVersion_%1").arg(i));
        m_version[i]->setAlignment(Qt::AlignCenter);
        QFont bold = m_version[i]->font();
        bold.setBold(true);
        m_version[i]->setFont(bold);
        versionLayout->addWidget(m_version[i]);
    }

    // Explains the 'Create Update' utility at first; during an installation the same label shows
    // the stage texts.
    m_bottom = new QLabel(QStringLiteral("You use the 'Create Update' utility to create a set of install disks for "
                                         "computers that do not have access to the Ombrel web site for updates, "
                                         "www.ombrel.example."));
    m_bottom->setObjectName(QStringLiteral("pnlBottext"));
    m_bottom->setWordWrap(true);
    m_bottom->setFrameShape(QFrame::StyledPanel);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdDoBackup_0"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdDoBackup_1"));
    // The bool result is dropped here: whoever runs the window learns the outcome from accept() or
    // reject().
    connect(m_ok, &QPushButton::clicked, this, [this] { UpgradeZentally(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(versions);
    layout->addWidget(m_bottom);
    layout->addLayout(buttons);
    setMinimumWidth(620);
    InstallWindowKeys(this, [this] { reject(); }, {});
    ui::setEnterButton(*this);
}

// Defined here because the header only forward-declares WorkFolder, and unique_ptr needs the
// complete type to destroy it.
frmInstallUpdate::~frmInstallUpdate() = default;

// The first matching source wins: the browser's path, then the silent path, then the folder, and
// the file dialog last. An empty result means no package, and Prepare() then stops without a
// message of its own.
QString frmInstallUpdate::choosePackage()
{
    if (fromWebBrowser)
        return gWebUpdateFile;
    if (Silent)
        return DownloadPath;
    if (!DownloadPath.isEmpty())
        return QDir(DownloadPath).filePath(QStringLiteral("ZentallyUpdate.ZIP"));
    const std::optional<QString> chosen = ui::openFileBox(
        QStringLiteral("Install Zentally Program Update"),
        QStringLiteral("Zentally Update file (Zentallyupdate*.zip Zentallyupdate*.ZIP)"), m_target.programFolder);
    if (!chosen || chosen->isEmpty())
        return {};
    // Applies to the dialog's choice only. The last three characters are compared without regard
    // to case, so "zip" and "ZIP" both pass; what is inside the file is left to PrepareUpdate().
    if (chosen->right(3).compare(QLatin1String("ZIP"), Qt::CaseInsensitive) != 0) {
        tell(QStringLiteral("Not a valid filename: ") + *chosen);
        return {};
    }
    return *chosen;
}

bool frmInstallUpdate::Prepare()
{
    // Must come before choosePackage(), which hands the target's program folder to the file
    // dialog.
    m_target = updateContext().installTarget();
    m_package = choosePackage();
    if (m_package.isEmpty())
        return false;
    try {
        // Kept as a member, not a local: the package is prepared with this folder's path now but
        // installed later, when OK is clicked. Its constructor may throw, and the window is then
        // not shown.
        m_work = std::make_unique<WorkFolder>(QStringLiteral("ZentallyUpdate"));
    } catch (const std::exception &e) {
        tell(QString::fromLocal8Bit(e.what()));
        return false;
    }
    {
        // The block ends the wait cursor before any message box opens.
        ui::WaitCursor wait;
        m_update = maintenance::PrepareUpdate(m_package, m_target, m_work->path(), QString::fromLatin1(kVersionText));
    }
    if (!m_update.ok) {
        // Each message gets its own box, in the order PrepareUpdate() gave them.
        for (const QString &message : m_update.messages)
            tell(message);
        return false;
    }
    showPackage();
    return true;
}

// Needs a successful m_update; Prepare() calls it last for that reason.
void frmInstallUpdate::showPackage()
{
    const QLocale locale;
    m_label[9]->setText(shownPath(m_package));
    m_label[5]->setText(m_update.header.comment.trimmed());
    // The date beside the current version is the program file's last-modified date; the one beside
    // the new version is the package's time.
    const QFileInfo program(m_target.programFile);
    m_version[0]->setText(QStringLiteral("Current Zentally Version:  %1 (%2)")
                              .arg(QString::fromLatin1(kVersionText), FormatShortDate(program.lastModified().date())));
    m_version[1]->setText(QStringLiteral("Replace with Update Version:  %1 (%2)")
                              .arg(m_update.version.version, FormatShortDate(m_update.packageTime.date())));
    m_label[4]->setText(QStringLiteral("Ombrel's Zentally for Windows"));
    QString created = locale.toString(m_update.packageTime.date(), QLocale::LongFormat) + QStringLiteral(" at ")
        + locale.toString(m_update.packageTime.time(), QLocale::LongFormat);
    // A header with a version turns the caption into "Backup was Created by" and the organisation,
    // and adds the version after the date and time. Without one the constructor's "Update was
    // Created:" stays.
    if (!m_update.header.version.isEmpty()) {
        m_label[0]->setText(QStringLiteral("Backup was Created by ") + m_update.header.organisation);
        created += QStringLiteral(" by Version ") + m_update.header.version;
    }
    m_label[2]->setText(created);
}

// Returns false at once unless Prepare() has succeeded, as the method is public and could be
// called without it. A refusal closes the window; a failed installation closes it only when the
// result asks for that.
bool frmInstallUpdate::UpgradeZentally()
{
    if (!m_update.ok)
        return false;
    // Checked again here: the window may have been opened by any road.
    if (const std::optional<QString> refusal = InstallUpdateRefusal()) {
        tell(*refusal);
        reject();
        return false;
    }
    maintenance::InstallHooks hooks;
    hooks.message = [](const QString &text) { tell(text); };
    // The panel and the display are locals of this method, so they outlive the InstallUpdate()
    // call that reports through hooks.progress.
    ui::ProgressPanel panel;
    panel.stage = m_bottom;
    ui::ProgressDisplay shown(panel);
    hooks.progress = shown.progress();
    // Only a clear Yes goes on without the backup; every other answer counts as no.
    hooks.continueWithoutBackup = [] {
        return ui::msgBox(QStringLiteral("Could not backup old reports.  Continue?"), ui::Buttons::YesNo)
            == ui::Button::Yes;
    };
    // Lets go of the program's own report database, whose path is also part of the install target.
    hooks.closeReportDatabase = [] { reports::gRptDB.reset(); };
    // Both buttons stay off until InstallUpdate() returns, so a click handled meanwhile cannot
    // start a second installation.
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    maintenance::InstallResult result;
    {
        ui::WaitCursor wait;
        result = maintenance::InstallUpdate(m_update, m_target, hooks);
    }
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    // Without closeWindow the window stays open with its buttons on again, and OK can be tried
    // once more with the same prepared package.
    if (!result.installed) {
        if (result.closeWindow)
            reject();
        return false;
    }
    if (frmMDI *main = mainWindow())
        main->setWindowTitle(QStringLiteral("Zentally"));
    // The window is closed before the restart, because the restart may shut the program down. The
    // default one ends with exit(0), which returns here, so the method still reaches its return.
    accept();
    if (updateContext().restart)
        updateContext().restart(m_target.programFile);
    return true;
}

} // namespace zt
