#pragma once
// Zip archives as the backup, restore, unzip and interchange work use them:
// new archives of files stored under their base names with a raw-byte
// comment, written under a temporary name and renamed into place only when
// complete; reading of the comment and the member list; and extraction of
// members chosen by name or pattern, flat, by base name only, with sizes
// capped. Every operation reports an error code: 0 is success, libzip's own
// codes (1 to 32) keep their meaning, and the codes below 1000 and up are ours.
#include "platform/progress/progress.h"

#include <functional>
#include <memory>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zt::zip {

// Error codes of this layer beside libzip's.
enum Code : int {
    kOk = 0,
    kCancelled = 32,            // libzip's "operation cancelled"
    kUnsafeName = 1001,         // a member name with "..", "/" first, "\" or a drive
    kTooLarge = 1002,           // a member or the whole extraction exceeds its cap
    kNothingMatched = 1003,     // no member matches the names or patterns asked for
    kNothingToAdd = 1004,       // no item of the list exists
    kFileError = 1005,          // a file outside the archive could not be read or written
    kSameName = 1006,           // two members or files to add of one (base) name
    kTooManyMembers = 1007,     // more members chosen for extraction than their use can hold
    kOversizedDirectory = 1008, // directories far larger than the members they may hold need
};

// A long operation tells its Progress the item being worked on with how
// far into it (its detail and item percent) and how far into the whole
// operation (done of 100); a stop there cancels it (code kCancelled).

struct Result
{
    int code = kOk;
    QString message;   // plain-language text of the failure; empty on success
    QStringList files; // extraction: the files written, in archive order
    bool ok() const { return code == kOk; }
};

struct WriteOptions
{
    QByteArray comment;       // stored byte for byte as the archive comment
    int compressionLevel = 5; // deflate level 1 to 9
    Progress progress;
    // The file whose permissions and group the archive takes (the database
    // it keeps); without one the archive is readable by its owner only.
    QString modeLike;
};

// Writes a new archive `zipPath` holding the files of `items` (see ExpandItem:
// wildcards allowed, missing items skipped), each stored under its base name
// with no folder entries. The archive is built beside its target under a
// temporary name (see db::LockedPartial; a killed run's is removed by
// db::sweepPartials), flushed to disk and renamed over `zipPath` only when it
// is complete, so a failure or a cancel leaves any earlier file of that name
// as it was. Never throws.
Result WriteArchive(const QString &zipPath, const QStringList &items, const WriteOptions &options = {});

// One member of an archive.
struct Member
{
    int index = 0;
    QString name;    // as stored
    qint64 size = 0; // unpacked
    qint64 packedSize = 0;
    QDateTime modified;
    bool isFolder() const { return name.endsWith(QLatin1Char('/')); }
};

// Caps on what an extraction may write. The count of members is checked
// before anything is written, so that an archive of very many members is
// refused at once rather than unpacked file after file. No archive the
// program unpacks holds anywhere near the default: a backup holds the club
// and its error log, an update package its allow-listed files, a DOS backup
// the few dozen tables of the DOS program, an interchange set a file or a
// few per team.
inline constexpr qsizetype kMaxMembers = 1000;
struct ExtractLimits
{
    qint64 maxMemberBytes = qint64(4) << 30;
    qint64 maxTotalBytes = qint64(8) << 30;
    qsizetype maxMembers = kMaxMembers;
};

struct ExtractOptions
{
    ExtractLimits limits;
    Progress progress;
};

// An archive opened for reading; a reader that failed to open reports its
// code and holds no members. An archive whose central directory holds more
// than `maxMembers` entries (folder entries included) is refused with
// kTooManyMembers once the directory's headers have been counted one past
// that, before any entry is read, so that an archive of very many members
// is refused at once whatever its end records state (see WalkedEntryCount).
// One whose end records name directories (with the local headers of their
// entries) far larger than `maxMembers` members need is refused with
// kOversizedDirectory in the same walk, before libzip reads them.
class Reader
{
public:
    explicit Reader(const QString &zipPath, qsizetype maxMembers = kMaxMembers);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // 0 when the archive opened and its directory is consistent.
    int code() const { return m_code; }
    QString message() const { return m_message; }
    bool isOpen() const { return m_code == kOk; }

    // The archive comment, byte for byte as stored.
    QByteArray comment() const;
    // The members in archive order (folder entries included).
    const QList<Member> &members() const { return m_members; }

    // Extracts every member whose base name matches one of `patterns` (see
    // MatchesPattern; a plain name matches itself without regard to case)
    // into `destFolder`, each under its base name, replacing a file of that
    // name. Folder entries are passed over. Every chosen name is checked
    // before anything is written: an unsafe name, or two chosen members of
    // the same base name (one would replace the other), refuses the whole
    // extraction. Each file is written under a temporary name in the folder
    // (one as long whatever the member's name, see db::PartialName::Fixed)
    // and renamed when its data and check sum are complete; a failure removes
    // what the failing member had written, and what a stopped extraction
    // left in the folder goes before anything is written (see
    // db::sweepFixedPartials). Files are made readable by the owner only.
    Result extract(const QStringList &patterns, const QString &destFolder, const ExtractOptions &options = {});

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    int m_code = kOk;
    QString m_message;
    QList<Member> m_members;
};

// Opens `zipPath` (refused with more entries than the limits' members) and
// extracts the members matching `patterns` into `destFolder` as
// Reader::extract does; an archive that does not open gives its open error
// and nothing is written.
Result Extract(const QString &zipPath, const QStringList &patterns, const QString &destFolder,
               const ExtractOptions &options = {});

// A readable text for a code of this layer or of libzip.
QString CodeText(int code);

} // namespace zt::zip
