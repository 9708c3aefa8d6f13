#pragma once
// Names that are no regular files, as they may lie where a user picks a file
// or under a name the program keeps beside a club: a named pipe that no
// writer ever opens, a link to a device that reads without end, a folder, a
// socket.
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zt::test {

enum class Special {
    Pipe,
    LinkToZero,
    Folder,
    Socket,
};
inline constexpr Special kSpecials[] = {Special::Pipe, Special::LinkToZero, Special::Folder};
// What a user may put under one of the program's lock file names.
inline constexpr Special kLockNameSpecials[] = {Special::Pipe, Special::Socket, Special::Folder};

inline const char *specialName(Special kind)
{
    switch (kind) {
    case Special::Pipe: return "named pipe";
    case Special::LinkToZero: return "link to /dev/zero";
    case Special::Socket: return "socket";
    default: return "folder";
    }
}

// Makes `path` (which must not exist) a name of that kind.
inline bool makeSpecial(Special kind, const QString &path)
{
    switch (kind) {
    case Special::Pipe: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Special::LinkToZero: return QFile::link(QStringLiteral("/dev/zero"), path);
    case Special::Socket: {
        // A bound socket leaves its name behind when it is closed.
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    default: return QDir().mkdir(path);
    }
}

// Frees a reader that waits on the named pipe `path` for good, so that a test
// of code that hangs there fails instead of freezing: after `patience` it
// opens the pipe for writing whenever a reader has it open (or waits to open
// it), writes a few bytes and closes it, which ends the reader's wait.
// fired() tells whether it had to.
class PipeRescue
{
public:
    explicit PipeRescue(const QString &path, std::chrono::milliseconds patience = std::chrono::seconds(10))
        : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this, patience] {
            const auto until = std::chrono::steady_clock::now() + patience;
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            while (!m_stop) {
                // Fails (ENXIO) while nobody reads the pipe.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_fired = true;
                    [[maybe_unused]] const ssize_t n = ::write(fd, "not a club\n", 11);
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~PipeRescue()
    {
        m_stop = true;
        m_thread.join();
    }
    PipeRescue(const PipeRescue &) = delete;
    PipeRescue &operator=(const PipeRescue &) = delete;

    bool fired() const { return m_fired; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

} // namespace zt::test
