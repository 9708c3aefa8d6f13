#pragma once
// A drop-down filled from a list that can change while its window stays
// open (a code another workstation adds) is filled again as the user opens
// it: a click on the box, F4, Alt+Down or Alt+Up, Space on a box that is not
// editable, the keys and wheel turns that step a closed box to another
// row, and every printable key typed into it (the search of a closed box's
// rows by their first letters, the completion of an editable box's text).
// The refill runs just before the box acts on that input, so the list that
// drops down, or the row stepped or searched to, is the refilled one. The
// refill is the filler's own: it puts the rows in place and keeps the choice
// where it still exists; the text typed into an editable box, its cursor and
// its selection stay as the user left them, whatever rows it gets.
#include <functional>

class QComboBox;

namespace zt::ui {

// Gives `combo` its refill, in place of one it had; an empty function takes
// it away. The refill lives as long as the box.
void RefillOnOpen(QComboBox &combo, std::function<void()> refill);

// Whether `combo` has a refill.
bool HasRefillOnOpen(const QComboBox &combo);

} // namespace zt::ui
