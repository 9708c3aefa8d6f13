#pragma once
// The program's amount boxes: every window in which an amount is typed sets
// its boxes up here, so that each takes and shows -99,999,999.99 to
// 99,999,999.99 whole with its commas, reads a typed amount the same way
// and keeps a stored amount it cannot show exactly as stored until the user
// edits the box (see MoneyEdit).
#include "platform/ui/money_edit.h"

namespace zt {

struct AmountBoxForm
{
    bool takesMinus = true;        // a "-" may be typed
    bool showsAllDecimals = false; // a stored amount shows every decimal it has, else two
};

// Gives `box` the rules: the characters of an amount (blanks, digits, point,
// commas and, where taken, the minus), eight digits before the point and
// "-99,999,999.99" at the longest, two decimals and commas once left, and
// room for the widest such amount.
void SetUpAmountBox(ui::MoneyEdit &box, AmountBoxForm form = {});
// A new box set up so, showing 0.00.
ui::MoneyEdit *NewAmountBox(const QString &objectName, QWidget *parent = nullptr, AmountBoxForm form = {});

// The text to hand a save that reads an amount text: the box's amount
// written exactly ("12.3456" for a stored amount of sub-cent decimals).
QString AmountBoxSaveText(const ui::MoneyEdit &box);

} // namespace zt
