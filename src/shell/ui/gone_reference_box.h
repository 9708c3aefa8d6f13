#pragma once
// A store that the club refused because something it names (a category,
// subcategory, account, facility, group, subgroup or invoice code) was
// deleted at another workstation after the window offered it: nothing of the
// store landed, one box names the item as the user chose it, and the window
// keeps everything typed, its box for that item given the focus, so that
// another item can be chosen.
#include "platform/db/gone_reference.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zt {

namespace ui {
class MultiColumnCombo;
}

// Runs `store`; a refusal of the club's reference checks comes back as the
// reference refused (the store's transaction rolled back) instead of leaving
// as an error. Any other error leaves as it is.
std::optional<GoneReference> RefusedReference(const std::function<void()> &store);

// One item a window's store names: the written column that holds it, the
// word for it in the box, the item as the user chose it (taken from the
// window before any of its lists is filled again) and the box it was chosen
// in.
struct ChosenItem
{
    QString column;
    QString what;
    QString chosen;
    QPointer<QWidget> box = {};
};

// The row of a code drop-down that is chosen, as the user chose it: its code
// and, where the row has one, its description after it ("NP  North Pool");
// empty when no row is chosen.
QString ChosenCodeText(const ui::MultiColumnCombo &combo);

// Shows the box of a store refused for `gone`, naming the item of `items`
// whose column it is (the first so named; the refusal's value, when it
// carries one, where no item names that column), and gives that item's box
// the focus, its page of tabs brought forward.
void ShowGoneReference(const GoneReference &gone, const QList<ChosenItem> &items);

} // namespace zt
