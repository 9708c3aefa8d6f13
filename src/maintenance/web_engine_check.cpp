/*
 * Taking the process's state and judging it are two steps joined only by a WebEngineStart, so the
 * refusal is decided from that value alone, with no look at the real user or environment.
 */
#include "maintenance/web_engine_check.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <unistd.h>

namespace zt::maintenance {

namespace {

const QString kNoSandbox = QStringLiteral("--no-sandbox");

bool flagsTurnSandboxOff(const QString &flags)
{
    // Whole words are matched: "--a --no-sandbox" counts, "--no-sandbox-x" does not.
    return flags.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).contains(kNoSandbox);
}

} // namespace

WebEngineStart CurrentWebEngineStart()
{
    WebEngineStart s;
    s.root = ::geteuid() == 0;
    s.sandboxDisabled = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    s.chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    // Qt's arguments() needs an application object; without one the list stays empty.
    if (QCoreApplication::instance())
        s.arguments = QCoreApplication::arguments();
    return s;
}

std::optional<QString> WebEngineRefusal(const WebEngineStart &start)
{
    if (!start.root || start.sandboxDisabled || flagsTurnSandboxOff(start.chromiumFlags))
        return std::nullopt;
    // Only words after the first --webEngineArgs count: "app --no-sandbox --webEngineArgs" is
    // still refused for root.
    const qsizetype engineArgs = start.arguments.indexOf(QStringLiteral("--webEngineArgs"));
    if (engineArgs >= 0 && start.arguments.mid(engineArgs + 1).contains(kNoSandbox))
        return std::nullopt;
    return QStringLiteral("The Web Browser cannot be opened while Zentally runs as the system administrator "
                          "(root): its web engine does not run with these rights without its security sandbox.\r\r"
                          "Start Zentally as an ordinary user to use the Web Browser. The rest of Zentally is not "
                          "affected.");
}

} // namespace zt::maintenance
