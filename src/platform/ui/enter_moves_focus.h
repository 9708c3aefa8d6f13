#pragma once
// Enter that moves the focus on, as the windows' code lists and some boxes
// take it: the key goes to the next control as Tab does, instead of
// reaching a default button.
#include <initializer_list>

class QWidget;

namespace zt::ui {

// Enter (Return or the keypad's Enter) in one of `controls` moves the focus
// to the next control that Tab would reach.
void InstallEnterMovesFocus(std::initializer_list<QWidget *> controls);

} // namespace zt::ui
