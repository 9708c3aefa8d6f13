#include "accounts/editor_widgets.h"

#include "shell/form_helpers.h"

#include "platform/ui/multi_column_combo.h"
#include "shell/date_text.h"
#include "shell/error_reporter.h"
#include "shell/connection.h"
#include "shell/pick_lists.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QWidgetAction>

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
    e->setMaxLength(maxLength);
    FitBoxToText(*e);
    return e;
}

DateBox::DateBox(const QDate &minimum, const QDate &maximum, QWidget *parent)
    : QLineEdit(parent), m_minimum(minimum), m_maximum(maximum)
{
    setMaxLength(10);
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Calendar"));
    connect(drop, &QAction::triggered, this, &DateBox::pickFromCalendar);
}

QDate DateBox::date() const
{
    const QDate d = DateFromText(text().trimmed());
    if (!d.isValid() || d < m_minimum || d > m_maximum)
        return {};
    return d;
}

void DateBox::setDate(const QDate &date)
{
    setText(date.isValid() ? FormatShortDate(date) : QString());
}

void DateBox::pickFromCalendar()
{
    QMenu menu(this);
    auto *calendar = new QCalendarWidget(&menu);
    calendar->setDateRange(m_minimum, m_maximum);
    const QDate current = date();
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    auto *holder = new QWidgetAction(&menu);
    holder->setDefaultWidget(calendar);
    menu.addAction(holder);
    connect(calendar, &QCalendarWidget::clicked, &menu, [&](const QDate &picked) {
        setDate(picked);
        menu.close();
    });
    menu.exec(mapToGlobal(rect().bottomLeft()));
    setFocus();
}

void LimitPlainText(QPlainTextEdit *edit, int maxChars)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxChars] {
        const QString text = edit->toPlainText();
        if (text.size() <= maxChars)
            return;
        edit->setPlainText(text.left(maxChars));
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        edit->setTextCursor(cursor);
    });
}

bool SelectStoredCode(ui::MultiColumnCombo &combo, const QString &code)
{
    if (code.isEmpty())
        return false;
    for (int i = 0; i < combo.listCount(); ++i) {
        if (combo.list(i).left(code.size()).trimmed() == code) {
            combo.setListIndex(i);
            return true;
        }
    }
    return false;
}

void SelectExactCode(ui::MultiColumnCombo &combo, const QString &code)
{
    if (code.isEmpty()) {
        if (combo.listCount() > 0)
            combo.setListIndex(0);
        return;
    }
    for (int i = 0; i < combo.listCount(); ++i) {
        if (combo.column(i, 0) == code) {
            combo.setListIndex(i);
            return;
        }
    }
    combo.addRow(QStringList{code, QString()});
    combo.setListIndex(combo.listCount() - 1);
}

} // namespace zt
