#pragma once
// The keys a list or dialog window sees before any of its controls: Esc, and
// Alt+C with no other modifier, close the window at once, and F1 opens the
// help. They take precedence over the access keys of menus and buttons, so
// Alt+C never falls to a "&Clear ..." command or a "&Cancel" button that does
// something else, and one press always acts.
#include <functional>

class QWidget;

namespace zt {

// Whether the window takes F1 itself, opening the help at its contents, or
// leaves it to the program's own help key (which opens the same contents
// once the main window is up).
enum class HelpKey {
    Contents,
    None
};

// Which of the window keys a window takes; Alt+C always closes.
struct WindowKeySet
{
    bool escape = true; // Esc closes as Alt+C does
    HelpKey help = HelpKey::Contents;
};

// Installs the keys on `window` for as long as it lives; `close` runs on
// Esc or Alt+C (and never more than once per key press).
void InstallWindowKeys(QWidget *window, std::function<void()> close, WindowKeySet keys = {});

} // namespace zt
