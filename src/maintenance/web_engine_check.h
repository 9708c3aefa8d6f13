#pragma once
// Whether the web engine of the built-in browser can start in this process.
// The engine will not run as the system's administrator (root) without its
// security sandbox, and then ends the whole process as it starts; the
// browser asks here first and says why instead. The sandbox stays on: only
// a user who turned it off himself (QTWEBENGINE_DISABLE_SANDBOX, or
// --no-sandbox among the engine's flags) gets the browser as root.
#include <QString>
#include <QStringList>

#include <optional>

namespace zt::maintenance {

// What decides whether the engine starts.
struct WebEngineStart
{
    bool root = false;            // the process runs with the administrator's rights
    bool sandboxDisabled = false; // QTWEBENGINE_DISABLE_SANDBOX is set
    QString chromiumFlags;        // QTWEBENGINE_CHROMIUM_FLAGS
    QStringList arguments;        // the program's command line (the engine's flags follow --webEngineArgs)
};

// This process's user, environment and command line.
WebEngineStart CurrentWebEngineStart();

// The message that says why the engine would refuse to start, or nothing
// when it can start.
std::optional<QString> WebEngineRefusal(const WebEngineStart &start);

} // namespace zt::maintenance
