#include "platform/zip/zip_archive.h"

#include "platform/db/beside_files.h"
#include "platform/db/outside_file.h"
#include "platform/zip/zip_end_record.h"
#include "platform/zip/zip_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <zip.h>

namespace zt::zip {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString libzipText(int code, int systemError = 0)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    if (systemError != 0 && zip_error_system_type(&error) == ZIP_ET_SYS)
        error.sys_err = systemError;
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString tooManyMembers(qsizetype maxMembers)
{
    return QStringLiteral("The archive holds more than %L1 files to unpack.").arg(maxMembers);
}

QString oversizedDirectory(qsizetype maxMembers)
{
    return QStringLiteral("The archive's list of its files is far larger than any archive of up to %L1 files "
                          "needs: it is damaged or no ordinary zip file.")
        .arg(maxMembers);
}

QString sameNameText(const QString &name)
{
    return QStringLiteral("The archive holds two files named %1: it cannot be unpacked without one replacing the "
                          "other.")
        .arg(name);
}

// The first name that two members of the archive `zipPath` are stored
// under, read with the directory's other checks left out; empty when none
// is found. libzip refuses such an archive without saying which name.
QString memberStoredTwice(const QString &zipPath, qsizetype maxMembers)
{
    db::OutsideFile file(zipPath);
    if (!file.open())
        return {};
    int openError = 0;
    zip_t *za = zip_fdopen(file.takeDescriptor(), 0, &openError);
    if (!za)
        return {};
    QSet<QByteArray> seen;
    QString twice;
    const zip_int64_t count = std::min<zip_int64_t>(zip_get_num_entries(za, 0), maxMembers);
    for (zip_int64_t i = 0; i < count && twice.isEmpty(); ++i) {
        const char *name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const QByteArray bytes(name);
        if (seen.contains(bytes))
            twice = QString::fromUtf8(bytes);
        seen.insert(bytes);
    }
    zip_discard(za);
    return twice;
}

Result failure(int code, const QString &message)
{
    Result r;
    r.code = code;
    r.message = message.isEmpty() ? CodeText(code) : message;
    return r;
}

Result libzipFailure(zip_error_t *error)
{
    Result r;
    r.code = zip_error_code_zip(error);
    if (r.code == ZIP_ER_OK)
        r.code = ZIP_ER_INTERNAL;
    r.message = QString::fromUtf8(zip_error_strerror(error));
    return r;
}

// Flushes a finished file to the disk before it is renamed into place.
bool syncFile(const QString &path)
{
    // Never waits on a pipe put under the name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A unique empty file beside `target`, named as `naming` says, that the
// caller owns as long as the object lives; null when none can be made.
std::unique_ptr<db::LockedPartial> reserveTemporary(const QString &target,
                                                    db::PartialName naming = db::PartialName::AfterTarget)
{
    try {
        return std::make_unique<db::LockedPartial>(target, naming);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Progress of a write: libzip reports the fraction of the whole; the item is
// found from the running sums of the items' sizes.
struct WriteState
{
    Progress progress;
    QStringList names;
    QList<qint64> ends; // running sums of sizes, one per item
    bool cancelled = false;
};

void writeProgress(zip_t *, double fraction, void *data)
{
    auto *state = static_cast<WriteState *>(data);
    if (!state->progress || state->cancelled || state->names.isEmpty())
        return;
    const qint64 total = state->ends.last();
    const qint64 done = qint64(fraction * double(total));
    int i = 0;
    while (i + 1 < state->ends.size() && done >= state->ends[i])
        ++i;
    const qint64 start = i == 0 ? 0 : state->ends[i - 1];
    const qint64 size = state->ends[i] - start;
    const int itemPercent = size > 0 ? int(std::clamp<qint64>((done - start) * 100 / size, 0, 100)) : 100;
    const int totalPercent = int(qBound(0.0, fraction * 100.0, 100.0));
    if (!state->progress.detail(state->names[i], itemPercent) || !state->progress.step(totalPercent, 100))
        state->cancelled = true;
}

int writeCancel(zip_t *, void *data)
{
    return static_cast<WriteState *>(data)->cancelled ? 1 : 0;
}

// Stores `comment` byte for byte as the archive comment of the finished,
// comment-less archive `path`: the end record is the file's last 22 bytes;
// its comment length is set and the bytes follow it. (libzip itself refuses
// comments that are not UTF-8, and the backup header is Windows-1252.)
bool appendComment(const QString &path, const QByteArray &comment)
{
    if (comment.isEmpty())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 22 || !f.seek(f.size() - 22))
        return false;
    const QByteArray end = f.read(22);
    if (end.size() != 22 || !end.startsWith(QByteArray("PK\x05\x06", 4)) || end[20] != 0 || end[21] != 0)
        return false;
    const char length[2] = {char(comment.size() & 0xff), char((comment.size() >> 8) & 0xff)};
    return f.seek(f.size() - 2) && f.write(length, 2) == 2 && f.seek(f.size()) && f.write(comment) == comment.size()
        && f.flush();
}

} // namespace

QString CodeText(int code)
{
    switch (code) {
    case kOk: return {};
    case kUnsafeName: return QStringLiteral("The archive holds a member name that points outside its folder.");
    case kTooLarge: return QStringLiteral("A member of the archive is larger than allowed.");
    case kNothingMatched: return QStringLiteral("The archive holds no member of the names asked for.");
    case kNothingToAdd: return QStringLiteral("None of the files to archive exists.");
    case kFileError: return QStringLiteral("A file could not be read or written.");
    case kSameName: return QStringLiteral("The archive holds two files of the same name.");
    case kTooManyMembers: return QStringLiteral("The archive holds more files than can be unpacked here.");
    case kOversizedDirectory:
        return QStringLiteral("The archive's list of its files is far larger than its files need.");
    default: return libzipText(code);
    }
}

Result WriteArchive(const QString &zipPath, const QStringList &items, const WriteOptions &options)
{
    QStringList files;
    QSet<QString> seen;
    for (const QString &item : items)
        for (const QString &file : ExpandItem(item))
            if (!seen.contains(file)) {
                seen.insert(file);
                files << file;
            }
    if (files.isEmpty())
        return failure(kNothingToAdd, {});
    // Members are stored under their base names: two files of one name
    // would leave only the second in the archive.
    QMap<QString, QString> byBase;
    for (const QString &file : files) {
        const QString base = QFileInfo(file).fileName();
        if (const auto same = byBase.constFind(base); same != byBase.cend())
            return failure(kSameName,
                           QStringLiteral("Two files to archive are named %1 (%2 and %3): one would "
                                          "replace the other in the archive.")
                               .arg(base, QDir::toNativeSeparators(*same), QDir::toNativeSeparators(file)));
        byBase.insert(base, file);
    }

    const QString target = QFileInfo(zipPath).absoluteFilePath();
    const std::unique_ptr<db::LockedPartial> reserved = reserveTemporary(target);
    const QString partial = reserved ? reserved->path() : QString();
    if (partial.isEmpty())
        return failure(ZIP_ER_TMPOPEN,
                       QStringLiteral("Cannot create a file in %1.")
                           .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));

    int openError = 0;
    zip_t *za = zip_open(QFile::encodeName(partial).constData(), ZIP_TRUNCATE, &openError);
    if (!za) {
        QFile::remove(partial);
        return failure(openError, {});
    }

    WriteState state;
    state.progress = options.progress;
    qint64 running = 0;
    for (const QString &file : files) {
        const QString base = QFileInfo(file).fileName();
        zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
        zip_int64_t index =
            src ? zip_file_add(za, base.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            Result r = libzipFailure(zip_get_error(za));
            zip_discard(za);
            QFile::remove(partial);
            return r;
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                 zip_uint32_t(qBound(1, options.compressionLevel, 9)));
        running += QFileInfo(file).size();
        state.names << base;
        state.ends << running;
    }
    if (options.comment.size() > 0xffff) {
        zip_discard(za);
        QFile::remove(partial);
        return failure(ZIP_ER_INVAL, QStringLiteral("The archive comment is too long."));
    }
    zip_register_progress_callback_with_state(za, 0.01, writeProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za, writeCancel, nullptr, &state);

    if (zip_close(za) != 0) {
        Result r = state.cancelled ? failure(kCancelled, {}) : libzipFailure(zip_get_error(za));
        zip_discard(za);
        QFile::remove(partial);
        return r;
    }
    if (options.modeLike.isEmpty() || !QFileInfo::exists(options.modeLike))
        QFile::setPermissions(partial, kOwnerOnly);
    else
        db::giveModeOfPath(partial, options.modeLike);
    if (!appendComment(partial, options.comment)) {
        QFile::remove(partial);
        return failure(ZIP_ER_WRITE, QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(target)));
    }
    if (!syncFile(partial) || !replaceFile(partial, target)) {
        QFile::remove(partial);
        return failure(ZIP_ER_RENAME, QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(target)));
    }
    syncFolder(QFileInfo(target).absolutePath());
    options.progress.detail(state.names.last(), 100);
    options.progress.step(100, 100);
    return {};
}

struct Reader::Handle
{
    zip_t *za = nullptr;
    ~Handle()
    {
        if (za)
            zip_discard(za);
    }
};

Reader::Reader(const QString &zipPath, qsizetype maxMembers) : m_handle(std::make_unique<Handle>())
{
    // An archive is an outside file like any other: a folder, a device or a
    // pipe under its name is refused before libzip reads from it.
    db::OutsideFile file(zipPath);
    if (!file.open()) {
        const bool missing = file.refusal() == db::OutsideFile::Refusal::Missing;
        m_code = missing ? ZIP_ER_NOENT : ZIP_ER_OPEN;
        m_message =
            missing ? QStringLiteral("%1 was not found.").arg(QDir::toNativeSeparators(zipPath)) : file.errorString();
        return;
    }
    // The consistent open below reads every entry and its local header, for
    // every end record it finds: an archive of very many members, or of
    // directories swollen with extra data or named by many records, would
    // hold the caller for seconds to minutes. Its directories' headers are
    // counted and weighed first, one past the limit at most, whatever its
    // end records state.
    const quint64 limit = quint64(std::max<qsizetype>(0, maxMembers));
    const EntryCount walked = WalkedEntryCount(file, file.size(), limit);
    if (walked.oversized) {
        m_code = kOversizedDirectory;
        m_message = oversizedDirectory(maxMembers);
        return;
    }
    if (walked.members && *walked.members > limit) {
        m_code = kTooManyMembers;
        m_message = tooManyMembers(maxMembers);
        return;
    }
    if (!file.seek(0)) {
        m_code = ZIP_ER_READ;
        m_message = CodeText(m_code);
        return;
    }
    int openError = 0;
    // libzip owns the descriptor from here (it closes it with the archive,
    // and when the open fails).
    m_handle->za = zip_fdopen(file.takeDescriptor(), ZIP_CHECKCONS, &openError);
    if (!m_handle->za) {
        m_code = openError == ZIP_ER_OK ? ZIP_ER_OPEN : openError;
        m_message = CodeText(m_code);
        if (m_code == ZIP_ER_EXISTS) {
            if (const QString twice = memberStoredTwice(zipPath, maxMembers); !twice.isEmpty()) {
                m_code = kSameName;
                m_message = sameNameText(twice);
            }
        }
        return;
    }
    const zip_int64_t count = zip_get_num_entries(m_handle->za, 0);
    if (count > zip_int64_t(std::max<qsizetype>(0, maxMembers))) {
        m_code = kTooManyMembers;
        m_message = tooManyMembers(maxMembers);
        m_handle = std::make_unique<Handle>();
        return;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_handle->za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        Member m;
        m.index = int(i);
        m.name = QString::fromUtf8(st.name);
        m.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        m.packedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        if (st.valid & ZIP_STAT_MTIME)
            m.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        m_members << m;
    }
}

Reader::~Reader() = default;

QByteArray Reader::comment() const
{
    if (!m_handle->za)
        return {};
    int length = 0;
    const char *text = zip_get_archive_comment(m_handle->za, &length, ZIP_FL_ENC_RAW);
    return text ? QByteArray(text, length) : QByteArray();
}

Result Extract(const QString &zipPath, const QStringList &patterns, const QString &destFolder,
               const ExtractOptions &options)
{
    Reader reader(zipPath, options.limits.maxMembers);
    return reader.extract(patterns, destFolder, options);
}

Result Reader::extract(const QStringList &patterns, const QString &destFolder, const ExtractOptions &options)
{
    if (!isOpen())
        return failure(m_code, m_message);

    // Choose the members and check every name and size before writing anything.
    struct Chosen
    {
        const Member *member;
        QString base;
    };
    QList<Chosen> chosen;
    QMap<QString, QString> chosenByBase; // base name -> member name
    qint64 total = 0;
    for (const Member &m : m_members) {
        if (m.isFolder())
            continue;
        QString looseBase = m.name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
        bool wanted = false;
        for (const QString &pattern : patterns)
            wanted = wanted || MatchesPattern(looseBase, pattern) || MatchesPattern(m.name, pattern);
        if (!wanted)
            continue;
        const std::optional<QString> base = SafeBaseName(m.name);
        if (!base)
            return failure(kUnsafeName, QStringLiteral("The archive holds an unsafe member name: %1").arg(m.name));
        if (m.size > options.limits.maxMemberBytes)
            return failure(kTooLarge, QStringLiteral("%1 is larger than allowed (%2 bytes).").arg(*base).arg(m.size));
        // Extracted flat, two members of one base name would land on one file.
        if (const auto same = chosenByBase.constFind(*base); same != chosenByBase.cend())
            return failure(kSameName,
                           QStringLiteral("The archive holds two files named %1 (%2 and %3): it cannot be "
                                          "unpacked without one replacing the other.")
                               .arg(*base, *same, m.name));
        chosenByBase.insert(*base, m.name);
        total += m.size;
        chosen.append({&m, *base});
        if (chosen.size() > options.limits.maxMembers)
            return failure(kTooManyMembers, tooManyMembers(options.limits.maxMembers));
    }
    if (chosen.isEmpty())
        return failure(kNothingMatched, {});
    if (total > options.limits.maxTotalBytes)
        return failure(kTooLarge, {});
    if (!QDir().mkpath(destFolder))
        return failure(kFileError, QStringLiteral("Cannot create %1.").arg(QDir::toNativeSeparators(destFolder)));
    // What an extraction into the folder that was stopped left there.
    db::sweepFixedPartials(destFolder);

    Result result;
    qint64 doneTotal = 0;
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    for (const Chosen &c : chosen) {
        // Between members too: an archive of many small files can be
        // stopped, and shows how far it has come by its files.
        if (options.progress
            && (!options.progress.detail(c.base, 0)
                || !options.progress.step(total > 0 ? qMin<qint64>(100, doneTotal * 100 / total)
                                                    : qint64(result.files.size()) * 100 / chosen.size(),
                                          100)))
            return failure(kCancelled, {});
        const QString target = QDir(destFolder).filePath(c.base);
        // Under a name as long whatever the member's: any name the disk
        // takes for the file has a temporary beside it.
        const std::unique_ptr<db::LockedPartial> reserved = reserveTemporary(target, db::PartialName::Fixed);
        const QString partial = reserved ? reserved->path() : QString();
        QFile out(partial);
        if (partial.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QFile::remove(partial);
            return failure(kFileError, QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(target)));
        }
        out.setPermissions(kOwnerOnly);
        zip_file_t *zf = zip_fopen_index(m_handle->za, zip_uint64_t(c.member->index), 0);
        if (!zf) {
            out.close();
            QFile::remove(partial);
            return libzipFailure(zip_get_error(m_handle->za));
        }
        auto abandon = [&](Result r) {
            zip_fclose(zf);
            out.close();
            QFile::remove(partial);
            return r;
        };
        qint64 doneItem = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                return abandon(libzipFailure(zip_file_get_error(zf)));
            if (n == 0)
                break;
            doneItem += n;
            doneTotal += n;
            // The stored sizes may lie: the caps hold on what is really written.
            if (doneItem > options.limits.maxMemberBytes || doneTotal > options.limits.maxTotalBytes)
                return abandon(failure(kTooLarge, {}));
            if (out.write(buffer.constData(), n) != n)
                return abandon(failure(
                    kFileError,
                    QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(target), out.errorString())));
            if (options.progress) {
                const int itemPercent =
                    c.member->size > 0 ? int(qMin<qint64>(100, doneItem * 100 / c.member->size)) : 100;
                const int totalPercent = total > 0 ? int(qMin<qint64>(100, doneTotal * 100 / total)) : 100;
                if (!options.progress.detail(c.base, itemPercent) || !options.progress.step(totalPercent, 100))
                    return abandon(failure(kCancelled, {}));
            }
        }
        const int closeError = zip_fclose(zf);
        if (closeError != 0) {
            out.close();
            QFile::remove(partial);
            return failure(closeError, {});
        }
        if (!out.flush()) {
            out.close();
            QFile::remove(partial);
            return failure(kFileError, out.errorString());
        }
        out.close();
        if (!replaceFile(partial, target)) {
            QFile::remove(partial);
            return failure(kFileError, QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(target)));
        }
        result.files << target;
    }
    return result;
}

} // namespace zt::zip
