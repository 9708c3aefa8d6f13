/*
 * Reads and sets the chosen entry of category boxes, where column 0 holds the text and column 1
 * the pointer, and builds the editors' menu bar. After a category list closes, the menu's handler
 * refills the box, with comboPointer before and SelectComboPointer after to keep the choice.
 */
#include "checkbook/ui/entry_boxes.h"

#include "core/error_guard.h"
#include "platform/ui/multi_column_combo.h"
#include "setup_lists/ui/category_forms.h"
#include "shell/ui/help_about.h"
#include "shell/ui/pick_lists.h"

#include <QAction>
#include <QMenuBar>

namespace zt {

qint32 comboPointer(const ui::MultiColumnCombo &box)
{
    return box.listIndex() > 0 ? box.column(box.listIndex(), 1).toInt() : 0;
}

QString chosenText(const ui::MultiColumnCombo &box)
{
    if (box.listIndex() <= 0)
        return {};
    // A negative pointer marks a transfer to an account. The suffix has 12 characters, its two
    // leading spaces included, so "[Savings]  (Transfer)" with 21 becomes "[Savings]" with 9.
    QString text = box.column(box.listIndex(), 0);
    // A transfer entry reads "[Name]  (Transfer)"; its split shows "[Name]".
    if (box.column(box.listIndex(), 1).toInt() < 0 && text.endsWith(QLatin1String("  (Transfer)")))
        text.chop(12);
    return text;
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

// The handlers keep references to boxes, accountNo and club, so these must live as long as the
// editor; in return a later change of account is seen at the next refill.
QMenuBar *CategoryListMenus(QWidget &editor, ui::MultiColumnCombo *const (&boxes)[2], const qint32 &accountNo,
                            db::Database &club)
{
    auto *menu = new QMenuBar(&editor);
    menu->setNativeMenuBar(false);
    const auto listMenu = [&](const QString &name, const QString &caption, const QString &catType, int element) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        QObject::connect(a, &QAction::triggered, &editor, [&editor, &boxes, &accountNo, &club, catType, element] {
            ShowCategoryList(catType, &editor);
            const qint32 chosen = comboPointer(*boxes[element]);
            // The transfer accounts are read: Retry reads them again.
            ErrorGuard guard(QStringLiteral("frmChkRegisterAddEdit.LoadChkCategoryCombo"));
            // Clearing belongs to the step: a Retry then starts from an empty box instead of
            // adding rows twice.
            guard.step([&] {
                boxes[element]->clearRows();
                LoadChkCategoryCombo(editor, element, accountNo, club);
            });
            // If the entry was deleted meanwhile, no row matches and the box keeps the row the
            // refill left.
            SelectComboPointer(*boxes[element], chosen);
        });
    };
    listMenu(QStringLiteral("mnuCategories"), QStringLiteral("Cate&gories"), QStringLiteral("C"), 0);
    listMenu(QStringLiteral("mnuSubcategories"), QStringLiteral("&Subcategories"), QStringLiteral("S"), 1);
    // Help opens the help at its contents, as F1 does in these editors.
    QAction *help = menu->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QObject::connect(help, &QAction::triggered, &editor, [&editor] { ShowHelpFile(&editor); });
    return menu;
}

} // namespace zt
