/*
 * Finds a free numbered name for an export, writes its text lines as Windows-1252 and packs the
 * result into a zip. An ExportLineFile collects lines in memory, writes them out in large blocks
 * and holds on to a failure until commit reports it, so adding needs no check by the caller.
 * ZipExportFiles then builds the archive in the work folder, compares its real size with the free
 * space and moves it to the target, so commit has to come before packing.
 */
#include "interchange/export/export_files.h"

#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"
#include "platform/text/line_file.h"
#include "platform/zip/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>
#include <filesystem>

namespace zt::exp {

QString GetFileName(const QString &folder, const QString &stem, const QString &extension)
{
    const QDir dir(folder);
    auto candidate = [&](int n) {
        return dir.filePath(stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + extension);
    };
    // Gaps are filled: with 001 and 003 taken, 002 is given. Nothing is created here.
    for (int n = 1; n <= 999; ++n) {
        const QString path = candidate(n);
        if (!QFileInfo::exists(path))
            return path;
    }
    ui::MessageRequest ask;
    ask.text = QStringLiteral("All 999 file names have been used.\r\nDo you wish to overwrite the first one, ")
        + QDir::toNativeSeparators(candidate(1)) + QStringLiteral("?");
    ask.title = QStringLiteral("Overwrite?");
    ask.buttons = ui::Buttons::YesNo;
    ask.icon = ui::Icon::Question;
    return ui::prompter().message(ask) == ui::Button::Yes ? candidate(1) : QString();
}

qint64 FolderFreeBytes(const QString &folder)
{
    // -1 stands for an unknown size, on which ZipExportFiles skips its space test.
    const QStorageInfo info(folder);
    return info.isValid() ? info.bytesAvailable() : -1;
}

namespace {

// Whole kilobytes, halves to even, as the space test counts them.
qint64 wholeKb(qint64 bytes)
{
    return qint64(std::nearbyint(double(bytes) / 1024.0));
}

} // namespace

bool ZipExportFiles(const QString &target, const QStringList &files, const QString &workFolder,
                    const FreeBytesFn &freeBytes)
{
    // GetFileName gives an empty path when the user says No, and that ends here without a message.
    if (target.isEmpty())
        return false;
    QStringList items;
    for (const QString &f : files) {
        if (!f.trimmed().isEmpty())
            items << f;
    }
    const QString temp = QDir(workFolder).filePath(QStringLiteral("TEMPZIP.ZIP"));
    QFile::remove(temp);
    const zip::Result made = zip::WriteArchive(temp, items);
    if (!made.ok()) {
        ui::msgBox(QStringLiteral("There was an error creating the Zip file: ") + QDir::toNativeSeparators(target)
                   + QStringLiteral(".  Error: ") + QString::number(made.code));
        return false;
    }
    const QFileInfo targetInfo(target);
    const qint64 free = freeBytes ? freeBytes(targetInfo.absolutePath()) : -1;
    // Both sizes are rounded before they are subtracted, and exactly 100 KB left over is still
    // refused: 10000 KB free takes an archive of 9899 KB but not one of 9900.
    if (free >= 0 && wholeKb(free) - wholeKb(QFileInfo(temp).size()) <= 100) {
        ui::msgBox(QStringLiteral("Can not create ZIP file.  Not Enough disk space on: ")
                   + QDir::toNativeSeparators(targetInfo.absolutePath()));
        return false;
    }
    // Copied under a temporary name and renamed, so the target is there
    // complete or not at all.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a part file left by an earlier run would make it fail.
    QFile::remove(part);
    std::error_code ec;
    if (!QFile::copy(temp, part)) {
        ec = std::make_error_code(std::errc::io_error);
    } else {
        // Unlike QFile::rename this replaces an existing target, which is needed when the user
        // agreed to overwrite number 001.
        std::filesystem::rename(part.toStdString(), target.toStdString(), ec);
    }
    if (ec) {
        QFile::remove(part);
        ui::msgBox(QStringLiteral("There was an error creating the Zip file: ") + QDir::toNativeSeparators(target)
                   + QStringLiteral(".  Error: ") + QString::number(int(zip::kFileError)));
        return false;
    }
    return true;
}

bool WriteExportLines(const QString &path, const QStringList &lines, QString *error)
{
    return saveLines(path, lines, LineEncoding::Cp1252, error, LineFileAccess::OwnerOnly);
}

namespace {

constexpr qsizetype kLineFileBuffer = 256 * 1024;

} // namespace

ExportLineFile::ExportLineFile(const QString &path) : m_file(path)
{
    m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (m_ok)
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A flush comes after the line that reaches the limit, so the extra room takes that line
    // without a reallocation if it is under 1024 bytes.
    m_buffer.reserve(kLineFileBuffer + 1024);
}

void ExportLineFile::add(const QString &line)
{
    appendCp1252(m_buffer, line);
    m_buffer += "\r\n";
    if (m_buffer.size() >= kLineFileBuffer)
        flush();
}

void ExportLineFile::add(const FixedLine &line)
{
    m_buffer += line.bytes();
    m_buffer += "\r\n";
    if (m_buffer.size() >= kLineFileBuffer)
        flush();
}

bool ExportLineFile::flush()
{
    // After one failed or short write m_ok stays false and later lines are dropped, so the file
    // cannot resume with a hole in it.
    if (m_ok && !m_buffer.isEmpty())
        m_ok = m_file.write(m_buffer) == m_buffer.size();
    m_buffer.truncate(0); // keeps the buffer's room
    return m_ok;
}

bool ExportLineFile::commit(QString *error)
{
    // The explicit flushes matter: a write that fails there (a full disk)
    // is seen before the file is taken as written.
    if (flush() && m_file.flush()) {
        m_file.close();
        if (m_file.error() == QFileDevice::NoError)
            return true;
    }
    // Taken before the close below, which resets the error string.
    if (error)
        *error = m_file.errorString();
    m_file.close();
    return false;
}

} // namespace zt::exp
