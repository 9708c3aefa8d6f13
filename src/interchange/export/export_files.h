#pragma once
// Names and packing of the export files. Every export file carries the
// first free three-digit number in its folder, so an export never replaces
// an earlier one unless the user agrees. Interchange files are written into
// a private scratch folder and reach the chosen folder only inside a zip.
#include "interchange/export/fixed_line.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

namespace zt::exp {

// The path of folder/stem + nnn + extension for the first nnn from 001 to
// 999 that does not exist. When all exist, asks "Overwrite?" and gives
// number 001 on Yes, an empty text on No.
QString GetFileName(const QString &folder, const QString &stem, const QString &extension);

// The free bytes of the disk holding `folder`; tests put their own in.
using FreeBytesFn = std::function<qint64(const QString &folder)>;
qint64 FolderFreeBytes(const QString &folder);

// Packs `files` (each under its base name) into the zip `target`. The
// archive is built in `workFolder` first; when the disk of the target's
// folder lacks room for it plus a margin of 100 KB it is refused ("Can not
// create ZIP file.  Not Enough disk space on: "); otherwise it is copied
// beside the target under a temporary name and renamed over it. Every
// failure is shown; true only when the target is complete.
bool ZipExportFiles(const QString &target, const QStringList &files, const QString &workFolder,
                    const FreeBytesFn &freeBytes = FolderFreeBytes);

// Writes `lines` with CR LF after each in Windows-1252 bytes, replacing the
// file only when all is written; the file is its owner's alone (an export
// holds members' data). False (with the reason) on failure.
bool WriteExportLines(const QString &path, const QStringList &lines, QString *error = nullptr);

// Where the lines of a file go as they are made.
class LineSink
{
public:
    virtual ~LineSink() = default;
    virtual void add(const QString &line) = 0;
    // A fixed-width line, by default as its text.
    virtual void add(const FixedLine &line) { add(line.text()); }
};

// An export file written as its lines come, in the form WriteExportLines
// gives: each line's Windows-1252 bytes and a CR LF, gathered in a buffer of
// a few hundred kilobytes and written a buffer at a time, its owner's alone.
// It is a member of the archive to come, written in the run's own scratch
// folder, which goes with the run: it is not forced to the disk (the
// archive made of it is).
class ExportLineFile : public LineSink
{
public:
    explicit ExportLineFile(const QString &path);
    void add(const QString &line) override;
    // Its bytes as they stand.
    void add(const FixedLine &line) override;
    // Writes what is left and closes the file; false (with the reason)
    // when anything failed since it was opened.
    bool commit(QString *error = nullptr);

private:
    bool flush();
    QFile m_file;
    QByteArray m_buffer;
    bool m_ok = true;
};

} // namespace zt::exp
