#pragma once
// The one box text of a store refused because something it names was deleted
// at another workstation after the window offered it.
#include <QString>

namespace zt {

// "<What> not found", a blank line, "<chosen> was deleted at another
// workstation." and "Nothing was saved: choose another <what><purpose>.".
// `what` is the word for the item in lower case ("category", "subcategory",
// "account", "facility", "group", "subgroup", "invoice code"); `chosen` is
// the item as the user chose it (the window's own text, taken before any
// list was refilled); when empty the box says "The <what>". `purpose`, when
// given, follows the word in the last line (" for the transfer").
QString GoneReferenceMessage(const QString &what, const QString &chosen, const QString &purpose = {});

} // namespace zt
