#pragma once
// Small pieces the check and deposit editor and the memorized transaction
// editor share: amount texts and the category boxes' pointers.
#include "platform/db/money.h"

#include <QString>

namespace zt {

namespace ui {
class MultiColumnCombo;
}

// "0.00" for zero, else two decimals with thousands commas.
QString amountText(Money m);
// A typed amount; 0 when it is not one.
Money readAmount(const QString &text);
// The pointer of a category box's chosen entry (0 for the blank entry or none).
qint32 comboPointer(const ui::MultiColumnCombo &box);
// Chooses the entry of a pointer; the box keeps its entry for 0 or an unknown pointer.
void SelectComboPointer(ui::MultiColumnCombo &box, qint32 ptr);

} // namespace zt
