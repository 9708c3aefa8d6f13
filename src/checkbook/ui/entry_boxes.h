#pragma once
// Small pieces the check and deposit editor and the memorized transaction
// editor share: the category boxes' pointers.
#include "platform/db/money.h"

#include <QString>

class QMenuBar;
class QWidget;

namespace zt {

namespace db {
class Database;
}
namespace ui {
class MultiColumnCombo;
}

// The pointer of a category box's chosen entry (0 for the blank entry or none).
qint32 comboPointer(const ui::MultiColumnCombo &box);
// The chosen entry's text as its split shows it ("Dues  (Expense)",
// "[Savings]"); empty for the blank entry or none.
QString chosenText(const ui::MultiColumnCombo &box);
// Chooses the entry of a pointer; the box keeps its entry for 0 or an unknown pointer.
void SelectComboPointer(ui::MultiColumnCombo &box, qint32 ptr);

// The editor's menu bar: "Categories" and "Subcategories" open the checkbook
// category or subcategory list; afterwards the editor's category box
// `boxes[0]` or subcategory box `boxes[1]` is filled again for the account
// `accountNo` and keeps its choice, since the list may have changed. "Help"
// opens the help at its contents.
QMenuBar *CategoryListMenus(QWidget &editor, ui::MultiColumnCombo *const (&boxes)[2], const qint32 &accountNo,
                            db::Database &club);

} // namespace zt
