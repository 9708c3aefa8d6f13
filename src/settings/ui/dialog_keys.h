#pragma once
// Enter that moves the focus in the settings windows. Their close and help
// keys are the shared window keys (shell/ui/window_keys.h).
#include <initializer_list>

class QWidget;

namespace zt::settings {

// Enter (Return or the keypad's Enter) in one of `controls` moves the focus
// to the next control as Tab does, instead of reaching a default button.
void InstallEnterMovesFocus(std::initializer_list<QWidget *> controls);

} // namespace zt::settings
