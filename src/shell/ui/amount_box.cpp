/*
 * Gives amount boxes their shared typing limits and text conversions, and turns a box's amount
 * into the text to save.
 */
#include "shell/ui/amount_box.h"

#include "core/amount_text.h"
#include "core/money_text.h"

namespace zt {

void SetUpAmountBox(ui::MoneyEdit &box, AmountBoxForm form)
{
    box.setAllowedCharacters(form.takesMinus ? QStringLiteral(" 0123456789.,-") : QStringLiteral(" 0123456789.,"));
    box.setMaxTypedLength(kAmountBoxTypedLength);
    box.setMaxWholeDigits(kAmountBoxWholeDigits);
    box.setAmountRules(form.showsAllDecimals ? ExactAmountBoxText : AmountBoxText, AmountBoxAmount);
    // Parses the text and writes it again with AmountBoxText, even in a box that shows all
    // decimals of a stored amount.
    box.setReformat([](const QString &text) { return AmountBoxText(AmountBoxAmount(text)); });
    box.fitWidestText();
}

ui::MoneyEdit *NewAmountBox(const QString &objectName, QWidget *parent, AmountBoxForm form)
{
    auto *box = new ui::MoneyEdit(parent);
    box->setObjectName(objectName);
    SetUpAmountBox(*box, form);
    // Set after the rules, so that they already shape this first text.
    box->setAmount(Money());
    return box;
}

QString AmountBoxSaveText(const ui::MoneyEdit &box)
{
    return PlainAmountText(box.amount());
}

} // namespace zt
