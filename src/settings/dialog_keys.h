#pragma once
// The keys every settings window sees before its controls: Esc, and Alt+C
// with no other modifier, close the window at once (without running the
// window's Cancel button), and F1 opens the help page about the window.
#include <functional>
#include <initializer_list>

class QWidget;

namespace zt::settings {

// Installs the keys on `window` for as long as it lives; `close` runs on
// Esc or Alt+C.
void InstallWindowKeys(QWidget *window, std::function<void()> close);

// Enter (Return or the keypad's Enter) in one of `controls` moves the focus
// to the next control as Tab does, instead of reaching a default button.
void InstallEnterMovesFocus(std::initializer_list<QWidget *> controls);

} // namespace zt::settings
