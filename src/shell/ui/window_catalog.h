#pragma once
// The catalog of the program's windows: each subsystem lists here every
// window and dialog it can show, with a way to open it over the main window
// as the program opens it. The window check opens every entry on a sample
// club and looks at its size, its texts and its Tab order, so a window added
// to the program is looked at as soon as its subsystem lists it.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace zt {

class frmMDI;

struct WindowEntry
{
    // A unique key: the window's object name, with ".mode" where one window
    // opens in several forms (an editor that adds and edits).
    QString key;
    // Builds the window loaded as the program shows it, over `frame`,
    // without showing it (a work window inside the frame is added to its
    // area). Returns nullptr when the open club gives it nothing to show.
    // The caller owns the window and deletes it.
    std::function<QWidget *(frmMDI &frame)> open;
    // Controls whose place in the Tab order is set on purpose against the
    // reading order (the control's object name).
    QStringList tabOrderExceptions = {};
    // Whether Esc closes the dialog: it does unless the window gives the key
    // another meaning.
    bool escCloses = true;
    // The push button (its object name) that Enter in the window's boxes
    // presses, where the window names one; empty where Enter presses no
    // button, which is so in most windows.
    QString enterPresses = {};
    // The list (its object name) that the window centres on: the window
    // opens with it focused, so the arrows, Page Up and Page Down, Home, End
    // and Enter act on it at once. Empty where the window centres on no list.
    QString list = {};
    // Whether Enter in that list opens its current row (a window over it,
    // or the window closes with the row chosen); else Enter there does
    // nothing.
    bool listEnterOpens = false;
};

// Adds `entry` to the catalog, replacing an entry with the same key.
void registerWindow(WindowEntry entry);
// Every listed window, in the order of registration.
const std::vector<WindowEntry> &windowCatalog();

// For an opener: `window` once `load` (its opening read, run on it) has
// landed; else the window is deleted and nothing opens, as a window whose
// opening read was kept out is not shown.
template <class Window, class Load> QWidget *openedIfLoaded(Window *window, Load load)
{
    if (std::invoke(load, *window))
        return window;
    delete window;
    return nullptr;
}
// As above, for a window that reads as it is built (IsLoaded()).
template <class Window> QWidget *openedIfLoaded(Window *window)
{
    return openedIfLoaded(window, &Window::IsLoaded);
}

} // namespace zt

namespace zt {

// Lists the windows of the shell: the main window, the log-in and start-up
// windows, password administration, help, About and Tech Support, the wait
// strip and the memorized-report dialog.
void RegisterShellWindows();

} // namespace zt
