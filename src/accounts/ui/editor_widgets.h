#pragma once
// Small pieces the account and athlete editors share: the open club
// database, named line edits, a length limit for multi-line boxes, and how a
// stored code is shown in a code list. (Their date entry is the
// program's one date box, platform/ui/date_box.h.)
#include <QLineEdit>
#include <QString>

class QPlainTextEdit;

namespace zt::db {
class Database;
}
namespace zt::ui {
class MultiColumnCombo;
}

namespace zt {

// The open club database. Throws NumberedError 91 ("Object variable or With
// block variable not set") when none is open.
db::Database &editorDataDb();

// The object name of element n of the control array `name` ("<name>_<n>").
QString elementName(const char *name, int n);

// A line edit named `name` into which at most `maxLength` characters can be
// typed (a longer stored text shown in it stays whole), at least wide
// enough to show that many.
QLineEdit *editorLineEdit(const QString &name, int maxLength, QWidget *parent);

// Cuts what is typed into `edit` to `maxChars` characters; a longer text
// loaded into it is kept whole.
void LimitPlainText(QPlainTextEdit *edit, int maxChars);

// Shows a stored code in its list: selects the entry whose code (value
// column) is exactly `code`, or for an empty code the first entry whose code
// is blank. A code that no entry holds, and an empty code in a list without
// a blank entry, is added as an entry of its own and selected, so that it
// shows and a plain OK writes it back unchanged; the list's default is for
// new records only.
void SelectExactCode(ui::MultiColumnCombo &combo, const QString &code);

} // namespace zt
