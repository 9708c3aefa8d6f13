#pragma once
// Names that are no regular files, as they may lie where a user picks a file:
// a named pipe that no writer ever opens, a link to a device that reads
// without end, a folder.
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::test {

enum class Special {
    Pipe,
    LinkToZero,
    Folder,
};
inline constexpr Special kSpecials[] = {Special::Pipe, Special::LinkToZero, Special::Folder};

inline const char *specialName(Special kind)
{
    switch (kind) {
    case Special::Pipe: return "named pipe";
    case Special::LinkToZero: return "link to /dev/zero";
    default: return "folder";
    }
}

// Makes `path` (which must not exist) a name of that kind.
inline bool makeSpecial(Special kind, const QString &path)
{
    switch (kind) {
    case Special::Pipe: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Special::LinkToZero: return QFile::link(QStringLiteral("/dev/zero"), path);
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
