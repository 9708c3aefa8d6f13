#include "interchange/read/interchange_zip.h"

#include "platform/prompt/prompter.h"
#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zt {

namespace {

// Interchange files are small; a member beyond this is no interchange file.
constexpr qint64 kMaxMemberBytes = 256LL * 1024 * 1024;
constexpr qint64 kMaxTotalBytes = 1024LL * 1024 * 1024;

QString tempTemplate()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    QDir().mkpath(base);
    return base + QStringLiteral("/ZentallyTemp-XXXXXX");
}

} // namespace

QString backupArchiveRefusal(const QString &zipPath)
{
    const QString name = QFileInfo(zipPath).fileName().toUpper();
    const QString notForFees = QStringLiteral(" and cannot be used to import Entry Fees.");
    if (name.startsWith(QLatin1String("SWHDBK")))
        return QStringLiteral("The file you selected is a Ombrel HEATDESK for Windows (WIN-HD) Backup file.\n"
                              "1. If you have WIN-HD, Restore this backup and then export entry fees for your club to "
                              "import into Zentally. \n\n2. Contact the meet host and ask them to "
                              "provide you with the Entry Fees Export instead of a Database Backup.");
    if (name.startsWith(QLatin1String("SWSXBK")))
        return QStringLiteral("The file you selected is a Ombrel SQUADRIX II Backup file") + notForFees;
    if (name.startsWith(QLatin1String("OBBACKUP")))
        return QStringLiteral("The file you selected is a Ombrel WIN-SX or DOS-HD Backup file") + notForFees;
    return {};
}

InterchangeZipFolder::InterchangeZipFolder() : m_dir(tempTemplate())
{
    // QTemporaryDir makes its folder readable by the user alone.
}

QString InterchangeZipFolder::path() const
{
    return m_dir.isValid() ? m_dir.path() : QString();
}

QStringList InterchangeZipFolder::unpack(const QString &zipPath, bool forReports, bool *hasOb3, bool track)
{
    if (hasOb3)
        *hasOb3 = false;
    if (!m_dir.isValid()) {
        ui::msgBox(
            QStringLiteral("There was an error extracting from your ZIP file.  Error: %1\n").arg(zip::kFileError));
        return {};
    }
    QDir dir(m_dir.path());
    for (const QString &old : dir.entryList(QDir::Files))
        dir.remove(old);

    zip::Reader reader(zipPath);
    zip::Result result;
    if (!reader.isOpen()) {
        result.code = reader.code();
    } else {
        zip::ExtractOptions options;
        options.limits.maxMemberBytes = kMaxMemberBytes;
        options.limits.maxTotalBytes = kMaxTotalBytes;
        const QStringList patterns = track
            ? QStringList{QStringLiteral("*.tdx")}
            : QStringList{QStringLiteral("*.dx2"), QStringLiteral("*.ob3"), QStringLiteral("*.sd3")};
        result = reader.extract(patterns, m_dir.path(), options);
    }
    if (result.code == zip::kNothingMatched) {
        ui::msgBox(QStringLiteral("No import files found in the selected Zip file."));
        return {};
    }
    if (!result.ok()) {
        ui::msgBox(QStringLiteral("There was an error extracting from your ZIP file.  Error: %1\n").arg(result.code));
        return {};
    }
    QStringList files = result.files;
    const bool ob3 = std::any_of(files.cbegin(), files.cend(), [](const QString &f) {
        return f.endsWith(QLatin1String(".ob3"), Qt::CaseInsensitive);
    });
    if (hasOb3)
        *hasOb3 = ob3;
    if (ob3 && !forReports) {
        QStringList kept;
        for (const QString &f : files) {
            if (f.endsWith(QLatin1String(".ob3"), Qt::CaseInsensitive))
                kept << f;
            else
                QFile::remove(f);
        }
        files = kept;
    }
    return files;
}

QString InterchangeZipFolder::pickMessage(bool forReports, bool hasOb3, bool track) const
{
    QString text = QStringLiteral("The files inside the selected zip file have been unzipped to ") + path()
        + QStringLiteral(".\n\nThese unzipped files will be listed after you click OK.")
        + QStringLiteral("After the list is displayed, double click on the file you wish to ");
    if (forReports)
        return text + QStringLiteral("report.\n\n");
    if (track)
        return text + QStringLiteral("import.\n\n");
    return text + QStringLiteral("import.\n\n")
        + (hasOb3 ? QStringLiteral("Note that since this file contains Ombrel specific ob3 files, only those files "
                                   "will be displayed.")
                  : QStringLiteral("Note that only *.dx2 and *.sd3 files will be displayed."));
}

} // namespace zt
