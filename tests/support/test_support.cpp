/*
 * Turns the event loop, compares images, builds fixture paths, runs openssl and caps file sizes
 * for tests. The cap changes state of the whole process, the soft limit and the SIGXFSZ handling,
 * which its constructor saves and its destructor puts back. Caps that overlap must therefore end
 * in the reverse order of their making.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

namespace zt::test {

bool runEventsUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms at
    // 0.
    while (!done()) {
        if (waited.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int DifferingPixels(const QImage &painted, const QImage &expected, const QString &name)
{
    int differing = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            differing += painted.pixel(x, y) != expected.pixel(x, y);
    if (differing) {
        painted.save(name + QStringLiteral("_painted.png"));
        expected.save(name + QStringLiteral("_expected.png"));
    }
    return differing;
}

QString fixturePath(const QString &relative)
{
    const QString root = qEnvironmentVariable("ZT_SOURCE_DIR", QStringLiteral(ZT_SOURCE_DIR_DEFAULT));
    return QDir(root + QStringLiteral("/tests/fixtures")).filePath(relative);
}

TempDir::TempDir() = default;

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // No limit (RLIM_INFINITY, all bits set on Linux) is kept as -1 and converts back to the same
    // value.
    m_oldSoft = qint64(limit.rlim_cur);
    // Ignored before the limit drops, since the signal's default action ends the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays, so the destructor can raise the soft one again without privileges.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_oldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

bool MakeLoopbackCertificate(const QString &certFile, const QString &keyFile)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile,
                   QStringLiteral("-out"), certFile, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QString underLocale(const char *enUS, const char *c)
{
    // Any default locale whose language is not C gets the enUS text.
    return QString::fromUtf8(QLocale().language() == QLocale::C ? c : enUS);
}

} // namespace zt::test
