/*
 * Lets the user choose a DOS backup archive, shows what its marker says, and unpacks it once a new
 * database name is given. A caller runs Prepare or PrepareFor first and shows the dialog only on
 * true; both empty the unpack folder and extract just the marker. OK then asks for the name and
 * extracts everything into that same folder. The outcome is left in m_restored and m_newPath,
 * which the caller reads after the dialog has closed.
 */
#include "convert_restore_dialog.h"

#include "backup/windows/status_bars.h"
#include "dos_conversion/dos_folders.h"
#include "dos_conversion/mem_file.h"
#include "dos_conversion/ui/new_database_name.h"
#include "platform/db/outside_file.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/zip/zip_archive.h"
#include "shell/ui/window_keys.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

frmZTConvertRestore::frmZTConvertRestore(const QString &unzipFolder, const QString &dataFolder, QWidget *parent)
    : QDialog(parent), m_unzipFolder(unzipFolder), m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("frmZTConvertRestore"));
    setWindowTitle(QStringLiteral("Convert a DOS Zentally Backup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    // Both captions and value labels go through this helper; only the value labels' pointers are
    // kept, because GetZipComments fills them later.
    auto label = [&](const QString &name, const QString &text, int row, int col) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        grid->addWidget(l, row, col, Qt::AlignTop);
        return l;
    };
    label(QStringLiteral("LblBackup_7"), QStringLiteral("Backup File  Name"), 0, 0);
    m_name = label(QStringLiteral("LblBackup_9"), QString(), 0, 1);
    label(QStringLiteral("LblBackup_0"), QStringLiteral("Backup was Created:"), 1, 0);
    m_created = label(QStringLiteral("LblBackup_2"), QString(), 1, 1);
    label(QStringLiteral("LblBackup_6"), QStringLiteral("Backup Comments:"), 2, 0);
    m_comments = label(QStringLiteral("LblBackup_5"), QString(), 2, 1);
    m_comments->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_name->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    grid->setColumnStretch(1, 1);

    m_bars = new ZipStatusBars(this);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdDoBackup_0"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdDoBackup_1"));
    // OK goes to onOk and not straight to accept(), so the name prompt and the unpacking happen
    // while the dialog is still open.
    connect(ok, &QPushButton::clicked, this, &frmZTConvertRestore::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_bars);
    layout->addWidget(buttons);
    InstallWindowKeys(this, [this] { reject(); });
    ui::setEnterButton(*this);
}

bool frmZTConvertRestore::Prepare()
{
    const QString path = GetBackupFileName();
    return !path.isEmpty() && PrepareFor(path);
}

// Deletes leftover files, hidden ones included, before the marker is read. GetZipComments finds
// the marker by name in this folder, so one left from an earlier archive could otherwise be taken
// for this one's.
bool frmZTConvertRestore::PrepareFor(const QString &archivePath)
{
    m_archive = archivePath;
    m_bars->reset();
    QDir dir(m_unzipFolder);
    dir.mkpath(QStringLiteral("."));
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(f);
    return GetZipComments();
}

QString frmZTConvertRestore::GetBackupFileName()
{
    const std::optional<QString> chosen = ui::openFileBox(QStringLiteral("Convert a DOS Zentally Backup"),
                                                          QStringLiteral("DOS ZT Backup files (OBBACKUP*.zip *.ZIP)"),
                                                          QDir::homePath() + QStringLiteral("/OBBACKUP.ZIP"));
    if (!chosen || chosen->isEmpty())
        return {};
    // The file filter also lets through any *.ZIP, so the name itself is checked here.
    if (!dos::IsDosBackupName(*chosen)) {
        ui::msgBox(QStringLiteral("Not a valid filename: ") + chosen->toUpper());
        return {};
    }
    return *chosen;
}

bool frmZTConvertRestore::GetZipComments()
{
    const QString shown = QDir::toNativeSeparators(m_archive);
    // A long path keeps its first 3 and last 60 characters, so the file name end stays visible:
    // 100 characters become 3 + 3 dots + 60 = 66.
    m_name->setText(shown.size() > 60 ? shown.left(3) + QStringLiteral("...") + shown.right(60) : shown);
    zip::ExtractOptions markerOnly;
    // One small text file is expected, so the member limit and the total limit are the same.
    markerOnly.limits.maxMemberBytes = markerOnly.limits.maxTotalBytes = dos::kMaxDosMarkerBytes;
    const zip::Result r = zip::Extract(m_archive, {QStringLiteral("obbackup.txt")}, m_unzipFolder, markerOnly);
    // The lookup ignores case because the extracted file may be named in capitals.
    const QString marker = dos::findFileNoCase(m_unzipFolder, QStringLiteral("obbackup.txt"));
    db::OutsideFile file(marker, dos::kMaxDosMarkerBytes);
    QByteArray bytes;
    // The order matters: readWhole is reached only when extraction succeeded and a marker was
    // found.
    if (!r.ok() || marker.isEmpty() || !file.readWhole(bytes)) {
        ui::msgBox(QStringLiteral("Error extracting backup information."));
        return false;
    }
    const dos::DosBackupMarker m = dos::ReadDosBackupMarker(bytes);
    if (!m.valid) {
        ui::msgBox(QStringLiteral("Not a DOS Zentally backup."));
        return false;
    }
    m_comments->setText(m.comments.join(QLatin1Char('\n')));
    m_created->setText(m.createdText());
    return true;
}

// Closes with accept() even when the name prompt was cancelled or the unpacking failed. Callers
// must therefore test FileRestored(), not the dialog result; after a failed extraction
// newDatabasePath() is still filled.
void frmZTConvertRestore::onOk()
{
    m_newPath = AskNewDatabasePath(QStringLiteral("ZentallyData"), m_dataFolder);
    if (!m_newPath.isEmpty())
        m_restored = RestoreZTDatabase();
    accept();
}

bool frmZTConvertRestore::RestoreZTDatabase()
{
    m_bars->reset();
    zip::ExtractOptions options;
    options.limits.maxMemberBytes = dos::kMaxDosBackupMemberBytes;
    options.limits.maxTotalBytes = dos::kMaxDosBackupBytes;
    zip::Result r;
    {
        // The block ends the progress display before either message box below appears.
        ui::ProgressDisplay shown(m_bars->panel());
        options.progress = shown.progress();
        r = zip::Extract(m_archive, {QStringLiteral("*")}, m_unzipFolder, options);
    }
    if (!r.ok()) {
        // The text in brackets is added only when there is one: code 3 with message "abc" ends in
        // "Error: 3 (abc)".
        ui::msgBox(QStringLiteral("There was an error extracting the backup file.  Error: ") + QString::number(r.code)
                   + (r.message.isEmpty() ? QString() : QStringLiteral(" (") + r.message + QLatin1Char(')')));
        return false;
    }
    ui::msgBox(QStringLiteral("Restore completed successfully..."));
    return true;
}

} // namespace zt
