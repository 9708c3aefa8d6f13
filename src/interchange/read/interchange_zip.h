#pragma once
// Interchange files delivered in a zip: the members *.dx2, *.ob3 and *.sd3
// (any case), or *.tdx for track and field, are unpacked by base name only into a private temporary folder
// (readable by the user alone, removed with the object), with unsafe member
// names refused and sizes capped by the zip layer.
#include "platform/progress/progress.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zt {

class WorkFolder;

// The most interchange files a zip may hold to be unpacked: a set sent on
// for import or for a report is one file of each kind per team of a meet
// (an export of this program packs one), and the user then picks one of
// them from a file dialog. A zip with more is no such set and is refused
// before a file of it is written.
inline constexpr qsizetype kMaxInterchangeMembers = 1000;

// The refusal shown when the chosen zip is a backup archive of one of the
// maker's other programs (told by its file name), or empty.
QString backupArchiveRefusal(const QString &zipPath);

class InterchangeZipFolder
{
public:
    InterchangeZipFolder();
    ~InterchangeZipFolder();
    InterchangeZipFolder(const InterchangeZipFolder &) = delete;
    InterchangeZipFolder &operator=(const InterchangeZipFolder &) = delete;

    // The private folder; empty when it could not be made.
    QString path() const;

    // Empties the folder and unpacks the interchange members of `zipPath`
    // into it. In entry-fee mode (`forReports` false), when an OB3 file was
    // among them, the DX2 and SDIF files are removed again. Returns the
    // files left, empty after a failure, which has been shown ("No import
    // files found in the selected Zip file." or the extraction error).
    // `hasOb3` tells whether an OB3 file was unpacked. `track` unpacks the
    // *.tdx members instead. A zip of more interchange files than
    // kMaxInterchangeMembers is refused with a message. The unpacking tells
    // `progress` of each file; a stop there ends it with nothing left and
    // nothing shown.
    QStringList unpack(const QString &zipPath, bool forReports, bool *hasOb3 = nullptr, bool track = false,
                       const Progress &progress = {});

    // The message shown before the user picks one of the unpacked files
    // (the track road's has no note on the kinds shown).
    QString pickMessage(bool forReports, bool hasOb3, bool track = false) const;

private:
    std::unique_ptr<WorkFolder> m_dir; // null when it could not be made
};

} // namespace zt
