#include "checkbook/ui/entry_boxes.h"

#include "core/money_text.h"
#include "platform/ui/multi_column_combo.h"

namespace zt {

QString amountText(Money m)
{
    return m.isZero() ? QStringLiteral("0.00") : AddThousandsCommas(FormatMoney(m));
}

Money readAmount(const QString &text)
{
    try {
        return AmountFromText(text);
    } catch (const std::exception &) {
        return Money();
    }
}

qint32 comboPointer(const ui::MultiColumnCombo &box)
{
    return box.listIndex() > 0 ? box.column(box.listIndex(), 1).toInt() : 0;
}

void SelectComboPointer(ui::MultiColumnCombo &box, qint32 ptr)
{
    if (ptr == 0)
        return;
    for (int r = 0; r < box.listCount(); ++r)
        if (box.column(r, 1).toInt() == ptr) {
            box.setListIndex(r);
            return;
        }
}

} // namespace zt
