#pragma once
// The program's main window, shown as the program's start shows it, for the
// window benchmarks: every window a user opens opens while it is up, so the
// session's first paint (the style's set-up, the fonts found and loaded) is
// done before any opening, and no opening is timed with it.
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace zt::bench {

// Shows the main window maximised and waits until it is on screen; null
// (and a message) when it did not show within ten seconds.
inline std::unique_ptr<frmMDI> showMainWindow()
{
    auto window = std::make_unique<frmMDI>();
    window->showMaximized();
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (waited.elapsed() > 10000) {
            std::fprintf(stderr, "the main window was not shown\n");
            return nullptr;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QApplication::processEvents();
    return window;
}

} // namespace zt::bench
