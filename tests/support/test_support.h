#pragma once
// Helpers shared by the tests: temporary folders and the path of the
// checked-in fixtures.
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <ctime>
#include <functional>
#include <ostream>

class QImage;

// QString values in failure messages as their text, not as bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zt::test {

// Folder of tests/fixtures in the source tree.
QString fixturePath(const QString &relative = {});

// What the program shows for one value under the running locale: `enUS`
// under en_US (the test main's default), `c` under the C locale
// (ZT_TEST_LOCALE=C), whose forms are the program's own ("5 Mar 2024").
QString underLocale(const char *enUS, const char *c);

// The most, in wall-clock milliseconds, that a step which must be over at
// once may take: a refusal made before any of the work it refuses (a file
// that is no file, an archive or a file far larger than any the program
// takes), or the close of a window whose read waits for a lock. The faults
// such a bound catches take far longer (a writer waited for without end, a
// whole archive unpacked in a minute, a busy time-out of 20 s); a moment on
// a loaded two-core machine under the sanitizers stays far below it.
constexpr qint64 kAtOnceMs = 10000;

// Runs the event loop until `done` holds or `ms` milliseconds have passed;
// whether it holds (a window's list read while it shows itself, say).
bool runEventsUntil(const std::function<bool()> &done, int ms = 5000);

// Counts the events of one type that reach the objects it is installed on
// (paints of a list, resizes of a box).
class EventCount : public QObject
{
public:
    explicit EventCount(QEvent::Type type) : m_type(type) { }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
};

// How many pixels of `painted` differ from `expected` (images of one size).
// Where any does, both images are saved in the working folder, as
// "<name>_painted.png" and "<name>_expected.png", to be looked at.
int DifferingPixels(const QImage &painted, const QImage &expected, const QString &name);

// A fresh temporary folder that is removed when the object goes away.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Writes a self-signed certificate and its key for servers that tests run on
// the loopback address (valid for 127.0.0.1 only, two days). False when
// openssl cannot make them.
bool MakeLoopbackCertificate(const QString &certFile, const QString &keyFile);

// Stands in for a full disk: while it lives, every write of this process
// beyond `bytes` into any file fails ("file too large") instead of stopping
// the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// The CPU time this process has spent since start(), in ms. A bound on work that the test's
// process does itself is held to this rather than to the wall clock: a machine busy with other
// work (a parallel test run, a build) stretches the wall time of the same work several times over,
// its CPU time hardly at all.
class CpuClock
{
public:
    CpuClock() { start(); }
    void start() { m_start = now(); }
    qint64 elapsed() const { return now() - m_start; }

private:
    static qint64 now()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    qint64 m_start = 0;
};

} // namespace zt::test
