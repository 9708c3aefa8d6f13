/*
 * Handles a store refused because a code it names no longer exists. A window runs its store
 * through RefusedReference, and passes any reference returned to ShowGoneReference with its list
 * of chosen items. The texts in that list, which ChosenCodeText can build, must be taken before
 * the lists are refilled, or the deleted row can no longer be named.
 */
#include "shell/ui/gone_reference_box.h"

#include "core/gone_reference_message.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/multi_column_combo.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace zt {

std::optional<GoneReference> RefusedReference(const std::function<void()> &store)
{
    try {
        store();
    } catch (const DbError &e) {
        // Only a refusal that names a reference is turned into a result; any other database error
        // is thrown on unchanged.
        std::optional<GoneReference> gone = goneReferenceOf(e);
        if (!gone)
            throw;
        return gone;
    }
    return std::nullopt;
}

QString ChosenCodeText(const ui::MultiColumnCombo &combo)
{
    const int row = combo.listIndex();
    if (row < 0 || row >= combo.listCount())
        return {};
    const QString code = combo.column(row, 0).trimmed();
    const QString description = combo.column(row, 1).trimmed();
    // A description that merely repeats the code is left out, so "NP" is not shown as "NP  NP".
    if (description.isEmpty() || description == code)
        return code;
    if (code.isEmpty())
        return description;
    return code + QStringLiteral("  ") + description;
}

void ShowGoneReference(const GoneReference &gone, const QList<ChosenItem> &items)
{
    const ChosenItem *item = nullptr;
    for (const ChosenItem &i : items)
        if (!item && i.column.compare(gone.column, Qt::CaseInsensitive) == 0)
            item = &i;
    const QString what = item ? item->what : QStringLiteral("code");
    // The user's own wording is preferred; the refused value stands in when it is blank or no item
    // matches.
    const QString chosen = item && !item->chosen.trimmed().isEmpty() ? item->chosen : gone.value.trimmed();
    ui::msgBox(GoneReferenceMessage(what, chosen), ui::Buttons::Ok, ui::Icon::Exclamation);
    // The box is a guarded pointer and reads as null if its widget has been destroyed.
    if (!item || !item->box)
        return;
    // A box on a page of tabs not on show is brought forward first.
    for (QWidget *w = item->box; w && w->parentWidget(); w = w->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    // Focus comes last, since the box has to be on the visible page to receive it.
    item->box->setFocus();
}

} // namespace zt
