#pragma once
// The peak memory of a benchmark run, shared by the benchmark programs.
#include "core/process_memory.h"

#include <QFile>
#include <QString>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace zt::bench {

// The peak memory of a piece of work: the process's high-water mark of
// resident memory is set back to what it holds at the start (Linux), and
// its growth since then is the most the work held at once.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        m_start = highWaterKb();
    }
    double grownMb() const { return double(highWaterKb() - m_start) / 1024.0; }
    // The high-water mark itself, in MB.
    static double highWaterMb() { return double(highWaterKb()) / 1024.0; }

private:
    static qint64 highWaterKb() { return zt::PeakResidentKiB(); }
    qint64 m_start = 0;
};

// The peak memory of one run of `work` in a child process that starts as
// this one stands: the growth of the child's high-water mark, in MB (-1 when
// it cannot be measured). Every side measured this way starts from the same
// heap, whatever the runs before it left behind in this process.
inline double peakOfOneRunMb(const std::function<void()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const PeakMemory peak;
        work();
        const double mb = peak.grownMb();
        const ssize_t written = write(fds[1], &mb, sizeof mb);
        _exit(written == sizeof mb ? 0 : 1);
    }
    close(fds[1]);
    double mb = -1;
    if (pid < 0 || read(fds[0], &mb, sizeof mb) != sizeof mb)
        mb = -1;
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return mb;
}

} // namespace zt::bench
