/*
 * Reads a regular file through its own descriptor, as a read-only device with a size limit.
 * Opening checks the descriptor once and notes the size; reading counts the position in m_offset
 * and applies the limit again, since a file can grow after it was opened. A refusal or failed read
 * leaves its kind in m_refusal and its text as the error string.
 */
#include "platform/db/outside_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::db {

QString SizeText(qint64 bytes)
{
    // Rounded up, so a size just over a limit does not read like the limit: 1048577 bytes give 2
    // MB.
    if (bytes >= (1 << 20))
        return QStringLiteral("%1 MB").arg((bytes + (1 << 20) - 1) >> 20);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// A maxBytes of zero or less means no limit.
OutsideFile::OutsideFile(const QString &path, qint64 maxBytes) : m_path(path), m_max(maxBytes)
{ }

OutsideFile::~OutsideFile()
{
    close();
}

bool OutsideFile::refuse(Refusal why, const QString &text)
{
    // Closed directly, since open() refuses before the device itself is open.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_refusal = why;
    setErrorString(text);
    return false;
}

bool OutsideFile::open()
{
    close();
    m_refusal = Refusal::None;
    m_offset = 0;
    const QString name = QFileInfo(m_path).fileName();
    // Opened without waiting: a named pipe would otherwise block here until
    // a writer came. What was opened is then looked at through its
    // descriptor, so a link swapped meanwhile cannot slip a device in.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return refuse(Refusal::Missing, QStringLiteral("%1 was not found.").arg(name));
        return refuse(Refusal::Unreadable,
                      QStringLiteral("%1 cannot be read: %2.").arg(name, QString::fromLocal8Bit(std::strerror(err))));
    }
    struct stat info
    { };
    if (::fstat(m_fd, &info) != 0)
        return refuse(Refusal::Unreadable,
                      QStringLiteral("%1 cannot be read: %2.").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(info.st_mode))
        return refuse(
            Refusal::NotAFile,
            QStringLiteral("%1 is not a file that can be read (it is a folder, a device or a pipe).").arg(name));
    m_size = qint64(info.st_size);
    if (m_max > 0 && m_size > m_max)
        return refuse(Refusal::TooLarge,
                      QStringLiteral("%1 holds %2, more than a file of its kind can (at most %3).")
                          .arg(name, SizeText(m_size), SizeText(m_max)));
    // Only the opening had to be free of waiting; the reads that follow may block.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    // Unbuffered, so that the device does not read ahead of what its caller asked for.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return true;
}

void OutsideFile::close()
{
    if (isOpen())
        QIODevice::close();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// The caller owns the descriptor from here on and must close it; -1 means none was open. m_fd is
// cleared first, so the destructor leaves it alone.
int OutsideFile::takeDescriptor()
{
    const int fd = m_fd;
    m_fd = -1;
    if (isOpen())
        QIODevice::close();
    return fd;
}

bool OutsideFile::seek(qint64 pos)
{
    if (m_fd < 0 || pos < 0 || ::lseek(m_fd, off_t(pos), SEEK_SET) < 0)
        return false;
    // The limit applies to the position in the file, so m_offset must follow every seek.
    m_offset = pos;
    return QIODevice::seek(pos);
}

qint64 OutsideFile::readData(char *data, qint64 maxSize)
{
    if (m_fd < 0)
        return -1;
    // One byte past the limit may be read: it tells a file that grew beyond
    // it from one that ends there.
    qint64 want = maxSize;
    // With a limit of 100 and 98 bytes behind, at most 3 are asked for; a 101st byte proves the
    // file too large.
    if (m_max > 0)
        want = qMin(want, m_max + 1 - m_offset);
    if (want <= 0)
        return 0;
    ssize_t n = 0;
    do
        n = ::read(m_fd, data, size_t(want));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_refusal = Refusal::Unreadable;
        setErrorString(QStringLiteral("%1 cannot be read: %2.")
                           .arg(QFileInfo(m_path).fileName(), QString::fromLocal8Bit(std::strerror(errno))));
        return -1;
    }
    m_offset += n;
    if (m_max > 0 && m_offset > m_max) {
        m_refusal = Refusal::TooLarge;
        setErrorString(QStringLiteral("%1 holds more than %2, more than a file of its kind can.")
                           .arg(QFileInfo(m_path).fileName(), SizeText(m_max)));
        return -1;
    }
    return n;
}

// A device already open is read from its current position, not from the start. On failure the
// bytes are left empty, never partial.
bool OutsideFile::readWhole(QByteArray &bytes)
{
    bytes.clear();
    if (!isOpen() && !open())
        return false;
    // Reserved for what the file says it holds, grown only as bytes arrive.
    bytes.reserve(qsizetype(qMin<qint64>(m_size, m_max > 0 ? m_max : m_size)));
    constexpr qint64 kPiece = 256 * 1024;
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + kPiece);
        const qint64 n = read(bytes.data() + at, kPiece);
        if (n < 0) {
            bytes.clear();
            return false;
        }
        // A short read only trims the piece; the end is a read of 0.
        bytes.resize(at + n);
        if (n == 0)
            return true;
    }
}

} // namespace zt::db
