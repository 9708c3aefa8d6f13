#pragma once
// How the program paints its windows on an X display, set before the
// application object connects to the display: main() calls it first, and
// so do the window benchmarks, which paint as the program paints.
#include <QtGlobal>

namespace zt::ui {

// Each window is painted into an image in the process's own heap and sent
// to the display from there, not into a shared-memory segment with the
// display server. A segment is new memory for every window that opens, and
// the window's first paint faults in each of its pages: for a window of
// the screen's size some seven hundred faults, which on a virtual machine
// take longer than painting the rest of the window. The heap's pages are in
// hand already (SetUpProcessHeap keeps freed memory for the next window).
// A choice made in the environment is left as it is.
inline void SetUpWindowPainting()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace zt::ui
