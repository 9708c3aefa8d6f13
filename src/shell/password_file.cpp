#include "shell/password_file.h"

#include "core/error_guard.h"
#include "core/session_state.h"
#include "platform/db/beside_files.h"
#include "platform/db/db_error.h"
#include "platform/db/lock_pauses.h"
#include "platform/db/outside_file.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt {

namespace {

// The prefix that says "this line is a salted PBKDF2-SHA256 digest".
constexpr char kHashTag[] = "$zt-pbkdf2$";
constexpr int kHashIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// How long a writer waits for another workstation's writer to finish.
constexpr int kLockWaitMs = 2000;

// Trims blanks (spaces) at both ends, as the file's lines are trimmed.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool isBlankLine(const QString &line)
{
    return trimBlanks(line).isEmpty();
}

QByteArray deriveKey(const QString &password, int slot, const QByteArray &salt, int iterations)
{
    // The slot is part of the salt, so a line copied into another slot matches nothing.
    const QByteArray boundSalt = salt + '#' + QByteArray::number(slot);
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUpper().toUtf8(), boundSalt,
                                              iterations, kKeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// The club file whose user file `path` is ("<club>.pxx" beside "<club>.zdb");
// empty when there is none.
QString clubFileBeside(const QString &path)
{
    if (path.size() < 3)
        return {};
    for (const char *extension : {"zdb", "ZDB"}) {
        const QString club = path.chopped(3) + QLatin1String(extension);
        if (QFileInfo(club).isFile())
            return club;
    }
    return {};
}

// What runs between a writer's copy being written and its rename (tests).
std::function<void()> &copyWrittenHook()
{
    static std::function<void()> hook;
    return hook;
}

// Gives the new file `fd` its permissions and group: those of the file it
// replaces; a first user file holds password hashes and is private, or
// shared as its club file is (its group passes its mode on, other users
// never read the hashes).
void giveUserFileMode(int fd, const QString &path, bool fresh)
{
    if (!fresh) {
        db::giveModeOf(fd, path);
        return;
    }
    [[maybe_unused]] const int ignored = ::fchmod(fd, 0600);
    db::giveModeOf(fd, clubFileBeside(path));
    struct stat made
    { };
    if (::fstat(fd, &made) == 0 && (made.st_mode & 0007) != 0) {
        [[maybe_unused]] const int stripped = ::fchmod(fd, made.st_mode & 0660);
    }
}

// Writes `bytes` whole into the open file `fd` and forces them to the disk.
// Throws FileError (61 when the disk is full).
void writeWhole(int fd, const QByteArray &bytes, const QString &path)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            throw FileError(err == ENOSPC || err == EFBIG ? dberr::DiskFull : dberr::PathAccess,
                            QString::fromLocal8Bit(std::strerror(err)), path);
        }
        done += n;
    }
    if (::fsync(fd) != 0)
        throw FileError(errno == ENOSPC ? dberr::DiskFull : dberr::PathAccess,
                        QString::fromLocal8Bit(std::strerror(errno)), path);
}

// Writes all 27 entries as CR LF lines of Windows-1252, replacing the file.
// The lines go into a copy beside the file under the program's own name for
// such copies (a hidden "." + file name + ".part-" + six characters, with
// its own held lock file, see db::LockedPartial), which is renamed over the
// file once it is whole: a writer stopped half-way leaves the old file as it
// was, and a copy that only the program makes, which a later log-on removes.
// Throws FileError.
void writeLines(const QString &path, const PasswordArray &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += encodeCp1252(line);
        bytes += "\r\n";
    }
    // A folder, a pipe or a device at the file's name is left alone: the
    // rename would put a file in its place.
    const bool fresh = PasswordFileMissing(path);
    if (!fresh && !QFileInfo(path).isFile())
        throw FileError(dberr::PathAccess,
                        QStringLiteral("%1 is not a file that can be written (it is a folder, a device or a pipe).")
                            .arg(QFileInfo(path).fileName()),
                        path);
    std::unique_ptr<db::LockedPartial> copy;
    try {
        copy = std::make_unique<db::LockedPartial>(path);
    } catch (const FileError &) {
        // A folder that takes no new file (over some network shares) while
        // the file itself may be written: it is rewritten where it stands.
        if (fresh)
            throw;
    }
    const QString target = copy ? copy->path() : path;
    // Never waits on a pipe put under the name since it was looked at.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileError(dberr::PathAccess, QString::fromLocal8Bit(std::strerror(errno)), path);
    try {
        giveUserFileMode(fd, path, fresh);
        writeWhole(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw FileError(dberr::PathAccess, QString::fromLocal8Bit(std::strerror(errno)), path);
    if (!copy)
        return;
    if (copyWrittenHook())
        copyWrittenHook()();
    if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        throw FileError(dberr::PathAccess, QString::fromLocal8Bit(std::strerror(errno)), path);
}

// The writers' lock of a password file: "<file>.lck" beside it, with the
// file's own permissions and group (before the file is first written, those
// of its club file, which the file then takes too), held by an advisory lock
// that the system lets go when its holder ends, so a writer that crashed
// never shuts the other users out. Waits a little for another writer; throws
// FileError when the lock cannot be had.
class PasswordFileLock
{
public:
    explicit PasswordFileLock(const QString &path)
    {
        const QString club = clubFileBeside(path);
        const QString modeOf = PasswordFileMissing(path) && !club.isEmpty() ? club : path;
        QElapsedTimer waited;
        waited.start();
        std::optional<db::ToldWait> told; // the thread takes no input meanwhile
        while ((m_fd = db::lockBeside(path + QStringLiteral(".lck"), modeOf, true)) < 0) {
            if (waited.elapsed() >= kLockWaitMs)
                throw FileError(dberr::PathAccess,
                                QStringLiteral("The password file is being written by another workstation."), path);
            if (!told)
                told.emplace(db::WaitFor::AnotherWorkstation);
            QThread::msleep(20);
        }
    }
    ~PasswordFileLock()
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    PasswordFileLock(const PasswordFileLock &) = delete;
    PasswordFileLock &operator=(const PasswordFileLock &) = delete;

private:
    int m_fd = -1;
};

// Removes the copies that writers stopped between writing and renaming
// left beside the file `path`: only the program's own copies of this file
// (db::LockedPartial's name and lock file), and only those whose writer is
// gone (their lock is free). To be called under the file's lock. Whatever
// else lies beside the file (a user's own copy of it) stays.
void removeStaleCopies(const QString &path)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    db::sweepPartials(file.absolutePath(), [&name](const QString &target) { return target == name; });
}

// Runs `change` on the file's current contents under the file's lock and
// writes the result. A missing file starts from `whenMissing`; with
// `sweepCopies`, copies that killed writers left beside it are removed
// first. Throws FileError, also when the lock cannot be had.
void rewriteLocked(const QString &path, const PasswordArray &whenMissing,
                   const std::function<void(PasswordArray &)> &change, bool sweepCopies = false)
{
    PasswordFileLock lock(path);
    if (sweepCopies)
        removeStaleCopies(path);
    PasswordArray current = PasswordFileMissing(path) ? whenMissing : ReadPasswordFile(path);
    change(current);
    writeLines(path, current);
}

QString descriptionOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->description();
    return QString::fromUtf8(e.what());
}

void showWriteError(const QString &lead, const QString &path, const std::exception &e)
{
    ui::msgBox(lead + path + QStringLiteral("\nError: ") + descriptionOf(e));
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < kUserSlots;
}

} // namespace

QString SlotCaption(int slot)
{
    if (slot == 0)
        return QStringLiteral("Admin");
    if (slot <= 5)
        return QStringLiteral("Staff %1").arg(slot);
    return QStringLiteral("Report %1").arg(slot - 5);
}

QString SlotSummaryCaption(int slot)
{
    if (slot == 0)
        return QStringLiteral("Admin");
    if (slot <= 5)
        return QStringLiteral("Coach %1").arg(slot);
    return QStringLiteral("Reports %1").arg(slot - 5);
}

QString SlotRestriction(int slot)
{
    if (slot == 0)
        return QStringLiteral("None");
    if (slot <= 5)
        return QStringLiteral("Network Administration");
    return QStringLiteral("Reports and Labels Only");
}

QString SlotDefaultName(int slot)
{
    if (slot == 0)
        return QStringLiteral("Admin");
    if (slot <= 5)
        return QStringLiteral("Staff%1").arg(slot);
    return QStringLiteral("Report%1").arg(slot - 5);
}

QString PasswordFilePath(const QString &dbPath)
{
    return dbPath.left(std::max<qsizetype>(0, dbPath.size() - 3)) + QStringLiteral("pxx");
}

bool PasswordFileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool PasswordFileMissing(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

PasswordArray ReadPasswordFile(const QString &path)
{
    // Read as any file from outside: only a regular file, and no more than
    // a user file can hold, so a pipe, a folder or a huge file at its name
    // is refused at once instead of stalling the open.
    db::OutsideFile file(path, kMaxPasswordFileBytes);
    QByteArray bytes;
    if (!file.readWhole(bytes)) {
        if (file.refusal() == db::OutsideFile::Refusal::Missing)
            throw FileError(dberr::FileNotFound, QStringLiteral("File not found"), path);
        throw FileError(dberr::PathAccess, file.errorString(), path);
    }
    const QString text = decodeCp1252(bytes);

    PasswordArray lines;
    qsizetype pos = 0;
    for (int i = 0; i < kPasswordLines && pos < text.size(); ++i) {
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        lines[i] = trimBlanks(text.mid(pos, end - pos));
        // A line ends with CR LF, or with a lone CR or LF.
        if (end < text.size() && text.at(end) == QLatin1Char('\r'))
            ++end;
        if (end < text.size() && text.at(end) == QLatin1Char('\n'))
            ++end;
        pos = end;
    }
    return lines;
}

PasswordArray DefaultPasswordArray()
{
    PasswordArray lines;
    for (int k = 0; k < kUserSlots; ++k) {
        lines[nameLine(k)] = SlotDefaultName(k);
        lines[passwordLine(k)] = QStringLiteral(" ");
        lines[markLine(k)] = QStringLiteral(" ");
    }
    return lines;
}

std::optional<PasswordArray> CreateDefaultPassWordFile(const QString &path)
{
    const PasswordArray lines = DefaultPasswordArray();
    ErrorGuard guard(QStringLiteral("basUtil.CreateDefaultPassWordFile"));
    guard.step([&] {
        PasswordFileLock lock(path);
        writeLines(path, lines);
    });
    if (guard.abandoned())
        return std::nullopt;
    return lines;
}

std::optional<LoadedPasswordFile> LoadPasswordFile(const QString &dbPath)
{
    LoadedPasswordFile loaded;
    loaded.path = PasswordFilePath(dbPath);
    // Whatever lies at the name is read (and refused when it is no user
    // file); only a missing file is made afresh.
    if (!PasswordFileMissing(loaded.path)) {
        loaded.lines = ReadPasswordFile(loaded.path);
        return loaded;
    }
    const bool databaseExists = QFileInfo::exists(dbPath);
    if (databaseExists
        && ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(loaded.path).absolutePath()).constData(), W_OK | X_OK,
                       AT_EACCESS)
            != 0) {
        // A club in a folder where this user can make no user file (the
        // club then opens for reading only): the log-in uses the default
        // users without one.
        loaded.lines = DefaultPasswordArray();
        return loaded;
    }
    const auto created = CreateDefaultPassWordFile(loaded.path);
    if (!created)
        return std::nullopt;
    loaded.lines = *created;
    loaded.created = true;
    // A new database gets its default users quietly; for a database that
    // already has data, losing its password file removes every password,
    // and the user has to know.
    if (databaseExists)
        ui::msgBox(QStringLiteral("The user file of ") + dbPath
                       + QStringLiteral(" was missing and has been created again.\n"
                                        "No user of this database has a password now."),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
    return loaded;
}

bool WritePasswordFile(const QString &path, const PasswordArray &lines, const QList<int> &lineIndexes)
{
    try {
        rewriteLocked(path, lines, [&](PasswordArray &current) {
            for (int i : lineIndexes)
                if (i >= 0 && i < kPasswordLines)
                    current[i] = lines[i];
        });
        return true;
    } catch (const std::exception &e) {
        showWriteError(QStringLiteral("Error writing to password file at "), path, e);
        return false;
    }
}

bool MarkLoggedOn(const QString &path, int slot, const QString &computerName, int staleSlot)
{
    if (!validSlot(slot))
        return false;
    const QString mark = QStringLiteral("X") + computerName;
    PasswordArray whenMissing = DefaultPasswordArray();
    whenMissing[markLine(slot)] = mark;
    try {
        rewriteLocked(
            path, whenMissing,
            [&](PasswordArray &current) {
                current[markLine(slot)] = mark;
                // Clear the stale mark only while it still names this computer:
                // another workstation may have logged on with that slot since.
                if (validSlot(staleSlot) && staleSlot != slot && IsLoggedOnMark(current[markLine(staleSlot)])
                    && trimBlanks(MarkComputerName(current[markLine(staleSlot)])) == trimBlanks(computerName))
                    current[markLine(staleSlot)] = QStringLiteral(" ");
            },
            true);
        return true;
    } catch (const std::exception &e) {
        showWriteError(QStringLiteral("Error writing to password file at "), path, e);
        return false;
    }
}

bool StorePasswordLine(const QString &path, int slot, const QString &line)
{
    if (!validSlot(slot))
        return false;
    PasswordArray lines;
    lines[passwordLine(slot)] = line;
    return WritePasswordFile(path, lines, {passwordLine(slot)});
}

bool LogOffUser()
{
    if (isBlankLine(gDBPath))
        return true;
    const QString path = PasswordFilePath(gDBPath);
    if (!PasswordFileExists(path) || !validSlot(gUserRow))
        return true;
    try {
        // Nothing to clear, nothing written: a user who may only read the
        // club never marked the slot and may not be able to write the file.
        if (!IsLoggedOnMark(ReadPasswordFile(path)[markLine(gUserRow)]))
            return true;
    } catch (const std::exception &) {
        // The write below reports what is wrong with the file.
    }
    try {
        rewriteLocked(path, DefaultPasswordArray(),
                      [](PasswordArray &current) { current[markLine(gUserRow)] = QStringLiteral(" "); });
        return true;
    } catch (const std::exception &e) {
        showWriteError(QStringLiteral("Error logging off and writing to password file at "), path, e);
        return false;
    }
}

void SetPasswordCopyHook(std::function<void()> hook)
{
    copyWrittenHook() = std::move(hook);
}

void SetPermissionLevel(int slot)
{
    if (slot == 0)
        gUserLevel = 1;
    else if (slot >= 1 && slot <= 5)
        gUserLevel = 2;
    else
        gUserLevel = 3;
}

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName().left(15);
}

bool IsLoggedOnMark(const QString &mark)
{
    return mark.startsWith(QLatin1Char('X'));
}

QString MarkComputerName(const QString &mark)
{
    return mark.mid(1, 15).leftJustified(15, QLatin1Char(' '));
}

int CountLoggedOn(const PasswordArray &lines)
{
    int count = 0;
    for (int k = 0; k < kUserSlots; ++k)
        if (IsLoggedOnMark(lines[markLine(k)]))
            ++count;
    return count;
}

QString ScramblePassword(const QString &password, int slot)
{
    if (password.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray key = deriveKey(password, slot, salt, kHashIterations);
    return QLatin1String(kHashTag) + QString::number(kHashIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool PasswordMatches(const QString &typed, int slot, const QString &stored)
{
    const QString line = trimBlanks(stored);
    if (line.isEmpty())
        return typed.isEmpty();
    if (typed.isEmpty() || !line.startsWith(QLatin1String(kHashTag)))
        return false;
    const QStringList parts = line.mid(qsizetype(sizeof(kHashTag)) - 1).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts.at(0).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(1).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(2).toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyBytes)
        return false;
    return sameBytes(deriveKey(typed, slot, salt, iterations), expected);
}

} // namespace zt
