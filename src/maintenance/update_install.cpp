#include "maintenance/update_install.h"

#include "core/date_text.h"
#include "core/program_folder.h"
#include "maintenance/update_package.h"
#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace zt::maintenance {

namespace {

QString nativeError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Puts a copy of `source` at `target`: the bytes go to a temporary name in the
// target's folder, reach the disk, and are renamed over the target, so the
// target is either the old file or the whole new one. Empty on success, else
// the reason.
QString copyReplacing(const QString &source, const QString &target, QFileDevice::Permissions permissions = {})
{
    const QString temp = target + QStringLiteral(".ztnew");
    QFile::remove(temp);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            const QString why = n < 0 ? in.errorString() : out.errorString();
            out.close();
            QFile::remove(temp);
            return why;
        }
        if (n == 0)
            break;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        const QString why = out.errorString();
        out.close();
        QFile::remove(temp);
        return why;
    }
    out.close();
    if (permissions && !QFile::setPermissions(temp, permissions)) {
        QFile::remove(temp);
        return QStringLiteral("permissions cannot be set");
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = nativeError();
        QFile::remove(temp);
        return why;
    }
    return {};
}

QStringList filesIn(const QString &folder, const QStringList &patterns = {})
{
    return QDir(folder).entryList(patterns, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The program's own folder only: what a link in its place points to stays.
void emptyFolder(const QString &folder)
{
    DeleteFilesOfOwnFolder(folder);
}

// Where an extracted member of `kind` named `name` is installed.
QString destinationOf(MemberKind kind, const QString &name, const InstallTarget &target)
{
    const QDir resources(target.resourcesFolder);
    switch (kind) {
    case MemberKind::VersionFile: return QDir(target.programFolder).filePath(QString::fromLatin1(kVersionFileName));
    case MemberKind::ReportLayout: return resources.filePath(QStringLiteral("reports/") + name);
    case MemberKind::HelpPage: return resources.filePath(QStringLiteral("help/") + name);
    case MemberKind::ReferenceList:
        if (name.compare(QLatin1String("sximprul.txt"), Qt::CaseInsensitive) == 0)
            return resources.filePath(name);
        return resources.filePath(QStringLiteral("lists/") + name);
    case MemberKind::NewProgram: return target.programFile;
    case MemberKind::BrowserModule: return BrowserModuleFile(target);
    case MemberKind::Refused: break;
    }
    return {};
}

QString newProgramStaging(const InstallTarget &target)
{
    return target.programFile + QStringLiteral(".ztupdate");
}

// What the program and its web browser module may do: everyone reads and runs them.
constexpr QFileDevice::Permissions kProgramPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

} // namespace

QString ExtractFolder(const InstallTarget &target)
{
    return QDir(target.programFolder).filePath(QStringLiteral("ZTTemp"));
}

QString OldReportsZip(const InstallTarget &target)
{
    return QDir(target.programFolder).filePath(QStringLiteral("Reports/OldRpts.zip"));
}

QString BrowserModuleFile(const InstallTarget &target)
{
    return QFileInfo(target.programFile).dir().filePath(QLatin1String(kBrowserModuleFileName));
}

QString OldProgramFile(const InstallTarget &target)
{
    const QFileInfo program(target.programFile);
    return program.dir().filePath(program.completeBaseName() + QStringLiteral("old"));
}

PreparedUpdate PrepareUpdate(const QString &packagePath, const InstallTarget &target, const QString &workFolder,
                             const QString &programVersion)
{
    PreparedUpdate update;
    update.packagePath = packagePath;
    const QString extract = ExtractFolder(target);
    QString why;
    if (!MakePrivateFolder(extract, &why)) {
        update.messages << why;
        return update;
    }
    emptyFolder(extract);

    const VerifiedPackage verified = VerifyPackage(packagePath, workFolder);
    if (!verified.ok) {
        update.messages << verified.message;
        return update;
    }
    update.verifiedZip = verified.zipPath;
    zip::Reader reader(verified.zipPath);
    if (!reader.isOpen()) {
        update.messages << QStringLiteral("Error extracting version information.");
        return update;
    }
    QStringList names;
    for (const zip::Member &m : reader.members())
        names << m.name;
    update.memberCount = int(names.size());
    QStringList missing;
    if (const QStringList refused = RefusedMembers(names, &missing); !refused.isEmpty()) {
        update.messages << QStringLiteral("This update file holds files that an update may not install: %1")
                               .arg(refused.join(QStringLiteral(", ")));
        return update;
    }

    // The version test.
    std::optional<QByteArray> versionBytes;
    if (reader.extract({QString::fromLatin1(kVersionFileName)}, extract).ok()) {
        QFile file(QDir(extract).filePath(QString::fromLatin1(kVersionFileName)));
        if (file.open(QIODevice::ReadOnly))
            versionBytes = file.read(4096);
    }
    const VersionTest test = TestVersionFile(versionBytes, programVersion);
    if (test.verdict != VersionVerdict::Accepted) {
        update.messages << test.messages;
        return update;
    }
    update.version = test.file;

    update.header = backup::ReadBackupHeader(reader.comment());
    if (!update.header.valid) {
        update.messages << QStringLiteral("This is not a Zentally backup.");
        return update;
    }
    // The program comes with its web browser module: a module of the version
    // before, left beside the new program, would be refused by it.
    const zip::Result program = reader.extract({QString::fromLatin1(kNewProgramMember)}, extract);
    if (!program.ok() || !QFileInfo::exists(QDir(extract).filePath(QString::fromLatin1(kNewProgramMember)))
        || missing.contains(QLatin1String(kBrowserModuleFileName))) {
        update.messages << QStringLiteral("Not a valid Zentally update.");
        return update;
    }
    update.packageTime = QFileInfo(packagePath).lastModified();
    update.ok = true;
    return update;
}

InstallResult InstallUpdate(const PreparedUpdate &update, const InstallTarget &target, const InstallHooks &hooks)
{
    InstallResult result;
    const auto tell = [&](const QString &text) {
        result.messages << text;
        if (hooks.message)
            hooks.message(text);
    };
    const auto status = [&](const QString &text) { hooks.progress.stage(text); };
    if (!update.ok) {
        tell(QStringLiteral("Not a valid Zentally update."));
        return result;
    }
    const QString extract = ExtractFolder(target);
    const QString reportsFolder = QDir(target.resourcesFolder).filePath(QStringLiteral("reports"));
    status(QStringLiteral("Preparing to Update Files"));

    // The layouts as they are now, kept in "OldRpts.zip".
    // It lies in the program's own folder of the report work database: a
    // link in that folder's place (or the archive's) is left alone, and the
    // layouts count as not kept.
    const QString oldReports = OldReportsZip(target);
    QString notOurs;
    const bool ours =
        MakePrivateFolder(QFileInfo(oldReports).path(), &notOurs) && IsOwnFileOrMissing(oldReports, &notOurs);
    bool layoutsSaved = false;
    if (ours) {
        status(QStringLiteral("Saving old report files."));
        const zip::Result saved =
            zip::WriteArchive(oldReports, {QDir(reportsFolder).filePath(QStringLiteral("*.ztr"))});
        layoutsSaved = saved.ok();
        if (saved.code == zip::kNothingToAdd) {
            // No layouts to keep: an earlier archive would put back layouts of another version.
            RemoveOwnFile(oldReports);
            layoutsSaved = true;
        }
        status(QString());
    } else {
        tell(notOurs);
    }
    if (!layoutsSaved) {
        tell(QStringLiteral("Error zipping old reports."));
        const bool goOn = hooks.continueWithoutBackup && hooks.continueWithoutBackup();
        if (!goOn) {
            result.closeWindow = false;
            return result;
        }
    }

    // The program as it is now, kept beside it.
    if (QFileInfo::exists(target.programFile)) {
        if (const QString why =
                copyReplacing(target.programFile, OldProgramFile(target), QFile::permissions(target.programFile));
            !why.isEmpty()) {
            tell(QStringLiteral(
                     "There was an error installing the upgrade.  Error: %1\rPrevious version will be retained.")
                     .arg(why));
            return result;
        }
    }

    // The whole checked archive into the extraction folder, and the new
    // program staged beside the old one, before anything installed changes.
    const zip::Result extracted = zip::Extract(update.verifiedZip, {QStringLiteral("*")}, extract);
    QString stagingError;
    if (extracted.ok())
        stagingError = copyReplacing(QDir(extract).filePath(QString::fromLatin1(kNewProgramMember)),
                                     newProgramStaging(target), kProgramPermissions);
    if (!extracted.ok() || !stagingError.isEmpty()) {
        const QString code = !extracted.ok() ? QString::number(extracted.code) : stagingError;
        tell(QStringLiteral("There was an error installing the upgrade.  Error: %1\rPrevious version will be retained.")
                 .arg(code));
        QFile::remove(newProgramStaging(target));
        emptyFolder(extract);
        return result;
    }

    // The new layouts.
    status(QStringLiteral("Copying New Reports"));
    const QStringList layouts = filesIn(extract, {QStringLiteral("*.ztr")});
    bool layoutsOk = QDir().mkpath(reportsFolder);
    for (const QString &name : layouts) {
        if (!layoutsOk || !copyReplacing(QDir(extract).filePath(name), QDir(reportsFolder).filePath(name)).isEmpty()) {
            layoutsOk = false;
            break;
        }
    }
    if (layoutsOk) {
        status(QStringLiteral("%1 Reports Copied").arg(layouts.size()));
    } else {
        tell(QStringLiteral("Could not install new report files.  Reverting to old ones."));
        if (QFileInfo::exists(oldReports)) {
            zip::Reader old(oldReports);
            if (!old.isOpen() || !old.extract({QStringLiteral("*.ztr")}, reportsFolder).ok()) {
                tell(QStringLiteral("Error restoring old reports."));
                QFile::remove(newProgramStaging(target));
                emptyFolder(extract);
                return result;
            }
        }
    }
    for (const QString &name : layouts)
        QFile::remove(QDir(extract).filePath(name));

    // The report work database is built anew at the next start.
    if (hooks.closeReportDatabase)
        hooks.closeReportDatabase();
    if (!target.reportDbPath.isEmpty() && MakePrivateFolder(QFileInfo(target.reportDbPath).absolutePath())) {
        // Only the program's own files in its own folder: a link under
        // either name (or the folder's) is left alone, and what it points to.
        RemoveOwnFile(target.reportDbPath);
        RemoveOwnFile(target.reportDbPath + QStringLiteral("-journal"));
    }

    // The new program takes the old one's place by a rename; the running
    // process keeps the file it was started from until it ends.
    if (std::rename(QFile::encodeName(newProgramStaging(target)).constData(),
                    QFile::encodeName(target.programFile).constData())
        != 0) {
        tell(QStringLiteral("There was an error installing the upgrade.  Error: %1\rPrevious version will be retained.")
                 .arg(nativeError()));
        QFile::remove(newProgramStaging(target));
        emptyFolder(extract);
        return result;
    }
    QFile::remove(QDir(extract).filePath(QString::fromLatin1(kNewProgramMember)));

    // The other files, each to its own folder.
    status(QStringLiteral("Copying New Files"));
    int copied = 0;
    bool filesOk = true;
    for (const QString &name : filesIn(extract)) {
        const MemberKind kind = ClassifyMember(name);
        const QString destination = destinationOf(kind, name, target);
        QString why = destination.isEmpty() ? QStringLiteral("not a file an update installs") : QString();
        if (why.isEmpty() && !QDir().mkpath(QFileInfo(destination).path()))
            why = QStringLiteral("the folder cannot be made");
        if (why.isEmpty())
            why = copyReplacing(QDir(extract).filePath(name), destination,
                                kind == MemberKind::BrowserModule ? kProgramPermissions : QFileDevice::Permissions());
        if (!why.isEmpty()) {
            tell(QStringLiteral("%1 Offending File: %2").arg(why, name));
            filesOk = false;
            break;
        }
        ++copied;
    }
    if (filesOk)
        status(QStringLiteral("%1 New Files Copied").arg(copied));
    else
        tell(QStringLiteral("Problem installing new files."));
    emptyFolder(extract);

    // The installed version.
    {
        std::unique_ptr<QSettings> settings = target.settingsFile.isEmpty()
            ? std::make_unique<QSettings>(QStringLiteral("ZENTALLY"), QStringLiteral("ZENTALLY"))
            : std::make_unique<QSettings>(target.settingsFile, QSettings::IniFormat);
        settings->beginGroup(QStringLiteral("Version"));
        settings->setValue(QStringLiteral("Current"), update.version.version);
        settings->setValue(QStringLiteral("RevDate"), FormatShortDate(update.version.revDate));
        settings->endGroup();
        settings->sync();
    }
    result.installed = true;
    return result;
}

QPair<QString, QString> RecordedVersion(const QString &settingsFile)
{
    std::unique_ptr<QSettings> settings = settingsFile.isEmpty()
        ? std::make_unique<QSettings>(QStringLiteral("ZENTALLY"), QStringLiteral("ZENTALLY"))
        : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("Version"));
    return {settings->value(QStringLiteral("Current")).toString(),
            settings->value(QStringLiteral("RevDate")).toString()};
}

} // namespace zt::maintenance
