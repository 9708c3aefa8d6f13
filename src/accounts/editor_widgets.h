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

// A line edit named `name` into which at most `maxLength` characters can be
// typed (a longer stored text shown in it stays whole), at least wide
// enough to show that many.
QLineEdit *editorLineEdit(const QString &name, int maxLength, QWidget *parent);

// A date typed in the program's date form (the locale's short date with a
// four-digit year), or picked from a calendar that drops down from its right
// end; it may also be left empty. Dates outside [minimum, maximum] count as
// no date.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    DateBox(const QDate &minimum, const QDate &maximum, QWidget *parent = nullptr);
    // The date typed, or an invalid date when the box is empty or holds no
    // date within the range.
    QDate date() const;
    // Shows `date` in the program's date form; an invalid date empties the box.
    void setDate(const QDate &date);
    // True when the box is empty or holds a date within the range. Otherwise
    // says that the text is not a valid date, selects it, keeps the focus in
    // the box and gives false: the caller saves nothing.
    bool CheckDate();
    // The message CheckDate shows for `text`.
    QString invalidDateMessage(const QString &text) const;

    // Drops the calendar down (also F4 or Alt+Down in the box). In it the
    // year can be typed (it has the focus first), the arrow and page keys
    // move the day and month, Enter chooses and Esc leaves the box as it was.
    void pickFromCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QDate m_minimum, m_maximum;
};

// Cuts what is typed into `edit` to `maxChars` characters; a longer text
// loaded into it is kept whole.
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
