/*
 * Helpers for editor forms give access to the open database, make named and length-limited text
 * boxes, and select a stored code in a combo. None of them keeps state of its own.
 */
#include "accounts/ui/editor_widgets.h"

#include "core/connections.h"
#include "shell/ui/form_helpers.h"

#include "core/error_reporter.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/typing_limit.h"
#include "shell/ui/connection.h"
#include "shell/ui/pick_lists.h"

#include <QPlainTextEdit>

namespace zt {

db::Database &editorDataDb()
{
    constexpr int kObjectNotSet = 91;
    if (!gDataDB)
        throw NumberedError(kObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    return *gDataDB;
}

QString elementName(const char *name, int n)
{
    return ControlElementName(QString::fromLatin1(name), n);
}

QLineEdit *editorLineEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    ui::LimitTyping(e, maxLength);
    FitBoxToText(*e);
    return e;
}

void LimitPlainText(QPlainTextEdit *edit, int maxChars)
{
    ui::LimitTyping(edit, maxChars);
}

void SelectExactCode(ui::MultiColumnCombo &combo, const QString &code)
{
    const bool blank = code.trimmed().isEmpty();
    for (int i = 0; i < combo.listCount(); ++i) {
        const QString entry = combo.column(i, combo.valueColumn());
        // Only the blank case ignores spaces. A real code has to match in case and spacing too, so
        // "A1" does not select an entry "a1" or "A1 ".
        if (blank ? entry.trimmed().isEmpty() : entry == code) {
            combo.setListIndex(i);
            return;
        }
    }
    combo.addRow(QStringList{code});
    // The new row is taken to be the last one: added to a list of 4 entries, it has index 4.
    combo.setListIndex(combo.listCount() - 1);
}

} // namespace zt
