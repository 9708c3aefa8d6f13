/*
 * Turns a chosen zip into a list of unpacked interchange files in a private folder that lives as
 * long as the object. Unpacking first empties that folder, checks the stated member sizes,
 * extracts under limits, and then sorts the outcome by result code into a silent stop, a message
 * or the file list. A caller uses the returned list and the OB3 flag to word the message shown
 * before the user picks a file. The backup refusal stands apart and looks at the archive's name
 * alone.
 */
#include "interchange/read/interchange_zip.h"

#include "core/program_folder.h"
#include "interchange/read/line_reader.h"
#include "platform/prompt/prompter.h"
#include "platform/zip/zip_archive.h"
#include "platform/zip/zip_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zt {

namespace {

// A member larger than any interchange file is refused before a byte of it
// is unpacked.
constexpr qint64 kMaxTotalBytes = 1024LL * 1024 * 1024;

// The number alone tells the user nothing: the zip layer's reason follows it.
QString extractionError(int code, const QString &reason)
{
    // An empty reason falls back to the zip layer's general text for the code, so the number never
    // stands alone.
    return QStringLiteral("There was an error extracting from your ZIP file.  Error: %1\n").arg(code)
        + (reason.isEmpty() ? zip::CodeText(code) : reason);
}

} // namespace

QString backupArchiveRefusal(const QString &zipPath)
{
    // The name is raised to upper case and only its beginning counts: "swhdbk01.zip" is refused,
    // "my_swhdbk.zip" is not. The archive is not opened.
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

InterchangeZipFolder::InterchangeZipFolder()
{
    // A failed folder must not throw out of the constructor; m_dir stays null and path() is empty.
    try {
        m_dir = std::make_unique<WorkFolder>(QStringLiteral("ZentallyTemp"));
    } catch (const std::exception &) {
        // unpack() reports the missing folder.
    }
}

// Defined here because the header only declares WorkFolder, and unique_ptr needs the complete type
// to delete it.
InterchangeZipFolder::~InterchangeZipFolder() = default;

QString InterchangeZipFolder::path() const
{
    return m_dir ? m_dir->path() : QString();
}

QStringList InterchangeZipFolder::unpack(const QString &zipPath, bool forReports, bool *hasOb3, bool track,
                                         const Progress &progress)
{
    // Set before anything can fail, so each early return leaves the caller with false.
    if (hasOb3)
        *hasOb3 = false;
    if (!m_dir) {
        ui::msgBox(extractionError(zip::kFileError,
                                   QStringLiteral("The folder for the unzipped files could not be "
                                                  "made.")));
        return {};
    }
    // The object can unpack several zips in turn; files of the previous one would otherwise lie
    // among the new ones.
    QDir dir(m_dir->path());
    for (const QString &old : dir.entryList(QDir::Files))
        dir.remove(old);

    zip::Reader reader(zipPath, kMaxInterchangeMembers);
    zip::Result result;
    const QStringList patterns = track
        ? QStringList{QStringLiteral("*.tdx")}
        : QStringList{QStringLiteral("*.dx2"), QStringLiteral("*.ob3"), QStringLiteral("*.sd3")};
    if (!reader.isOpen()) {
        result.code = reader.code();
        result.message = reader.message();
    } else {
        for (const zip::Member &m : reader.members()) {
            // Both separators are cut, since zips may use either: "meets/a\b.dx2" becomes
            // "a\b.dx2" and then "b.dx2".
            const QString base = m.name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
            const bool wanted = std::any_of(patterns.cbegin(), patterns.cend(),
                                            [&](const QString &p) { return zip::MatchesPattern(base, p); });
            // This check on the stated size runs before extraction so that the message can name
            // the file. Only wanted members count, so a huge unrelated file does no harm, but one
            // oversized match refuses the whole zip.
            if (wanted && !m.isFolder() && m.size > kMaxInterchangeFileBytes) {
                ui::msgBox(extractionError(zip::kTooLarge, TooLargeForInterchange(base, m.size)));
                return {};
            }
        }
        // The stated sizes checked above may be wrong, so the same member limit is handed to the
        // extraction, together with limits on the total and the number of files.
        zip::ExtractOptions options;
        options.limits.maxMemberBytes = kMaxInterchangeFileBytes;
        options.limits.maxTotalBytes = kMaxTotalBytes;
        options.limits.maxMembers = kMaxInterchangeMembers;
        options.progress = progress;
        result = reader.extract(patterns, m_dir->path(), options);
    }
    const auto emptied = [&dir] {
        for (const QString &file : dir.entryList(QDir::Files))
            dir.remove(file);
    };
    // The codes with their own handling are tested before the general failure below, which would
    // otherwise show its generic message even for a stop the user asked for.
    if (result.code == zip::kCancelled) {
        // Stopped by the user, who knows it: what was unpacked goes.
        emptied();
        return {};
    }
    if (result.code == zip::kTooManyMembers) {
        ui::msgBox(extractionError(result.code,
                                   QStringLiteral("The zip file holds more than %L1 files, more than "
                                                  "any set of meet or roster files: it was not "
                                                  "unzipped. Please check that you chose the right "
                                                  "file.")
                                       .arg(kMaxInterchangeMembers)));
        return {};
    }
    // Shown without an error number: the zip was readable but held nothing of the wanted kinds. On
    // the track road, a zip with only OB3 files ends here too.
    if (result.code == zip::kNothingMatched) {
        ui::msgBox(QStringLiteral("No import files found in the selected Zip file."));
        return {};
    }
    if (result.code == zip::kTooLarge) {
        // A member whose stored size understated what it unpacks to, or
        // members that together hold more than any set of meet files.
        ui::msgBox(extractionError(result.code,
                                   QStringLiteral("The zip file unpacks to more than any meet or roster file can "
                                                  "hold. Please request another copy of the file.")));
        return {};
    }
    // Takes the codes not handled above, including those copied from a reader that could not open
    // the zip. Whatever was already written is removed before the message appears.
    if (!result.ok()) {
        emptied();
        ui::msgBox(extractionError(result.code, result.message));
        return {};
    }
    QStringList files = result.files;
    // The ending is compared without regard to case, because "*.ob3" may have matched a member
    // named "MEET.OB3".
    const bool ob3 = std::any_of(files.cbegin(), files.cend(), [](const QString &f) {
        return f.endsWith(QLatin1String(".ob3"), Qt::CaseInsensitive);
    });
    if (hasOb3)
        *hasOb3 = ob3;
    // For entry fees, a.ob3, a.dx2 and b.sd3 leave only a.ob3; the other two are deleted from disk
    // as well as from the list, so browsing the folder shows the same choice. Reports keep all
    // three. The track road unpacks no OB3 file and never enters here.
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
    // Reports are decided first, so `track` and `hasOb3` have no effect on their text; `hasOb3`
    // matters only for the closing note of an entry-fee import.
    if (forReports)
        return text + QStringLiteral("report.\n\n");
    if (track)
        return text + QStringLiteral("import.\n\n");
    return text + QStringLiteral("import.\n\n")
        + (hasOb3 ? QStringLiteral("Note that since this file contains OMBREL specific ob3 files, only those files "
                                   "will be displayed.")
                  : QStringLiteral("Note that only *.dx2 and *.sd3 files will be displayed."));
}

} // namespace zt
