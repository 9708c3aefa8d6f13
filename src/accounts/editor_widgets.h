#pragma once
// Small pieces the account and athlete editors share: the open club
// database, named line edits, a date entry that may be empty, a length limit
// for multi-line boxes, and how a stored code picks its entry in a code list.
#include <QDate>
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

// A line edit named `name` that takes at most `maxLength` characters and is
// at least wide enough to show them.
QLineEdit *editorLineEdit(const QString &name, int maxLength, QWidget *parent);

// A date typed in the short date form (or picked from a drop-down calendar
// at its right end); it may also be left empty. Dates outside [minimum,
// maximum] count as no date.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    DateBox(const QDate &minimum, const QDate &maximum, QWidget *parent = nullptr);
    // The date typed, or an invalid date when the box is empty or holds no
    // date within the range.
    QDate date() const;
    // Shows `date` in the short date form; an invalid date empties the box.
    void setDate(const QDate &date);

private:
    void pickFromCalendar();
    QDate m_minimum, m_maximum;
};

// Cuts what is typed into `edit` to `maxChars` characters.
void LimitPlainText(QPlainTextEdit *edit, int maxChars);

// Selects the first entry of `combo` (in list order) whose first n
// characters, trimmed, equal `code`, n being the code's length; an empty
// code or no match leaves the selection alone. True when an entry was chosen.
bool SelectStoredCode(ui::MultiColumnCombo &combo, const QString &code);

// Selects the entry whose code (value column) is exactly `code`; an empty
// code selects the first entry. A code that no entry holds is added as an
// entry of its own, so that it shows and is saved back unchanged.
void SelectExactCode(ui::MultiColumnCombo &combo, const QString &code);

} // namespace zt
