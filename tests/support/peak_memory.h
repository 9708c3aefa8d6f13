#pragma once
// How much memory a piece of work takes at its peak: the process's high-water
// mark of resident memory is set back to what it holds now, the work runs,
// and the growth of the mark is what the work took at most.
#include <QByteArray>
#include <QFile>

namespace zt::test {

class PeakMemory
{
public:
    // Starts a measurement; ok() tells whether the system lets the mark be
    // set back (Linux does, through /proc/self/clear_refs).
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        m_ok = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
        m_start = statusKb("VmHWM:");
        m_ok = m_ok && m_start > 0;
    }

    bool ok() const { return m_ok; }

    // The growth of the high-water mark since the start, in MB.
    double grownMb() const { return double(statusKb("VmHWM:") - m_start) / 1024.0; }

    // What the process holds resident now, in MB.
    static double residentMb() { return double(statusKb("VmRSS:")) / 1024.0; }

private:
    static qint64 statusKb(const char *field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

    bool m_ok = false;
    qint64 m_start = 0;
};

} // namespace zt::test
