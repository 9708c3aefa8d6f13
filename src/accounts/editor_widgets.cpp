/*
 * Gives the editors their shared parts: access to the open database, limited text boxes, a date
 * box with a drop-down calendar, and two ways to find a stored code in a combo. DateBox keeps no
 * date of its own: its text is the state, date() parses it afresh on each call, and setDate() and
 * the calendar write back through the text. Because date() gives an invalid date both for an empty
 * box and for unusable text, a caller runs CheckDate() before saving to tell the two apart.
 */
#include "accounts/editor_widgets.h"

#include "platform/ui/modal.h"
#include "shell/form_helpers.h"

#include "core/date_text.h"
#include "core/error_reporter.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/typing_limit.h"
#include "shell/connection.h"
#include "shell/pick_lists.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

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
    // With a parent given, Qt deletes the box along with it, so the caller must not delete it.
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    ui::LimitTyping(e, maxLength);
    FitBoxToText(*e);
    return e;
}

DateBox::DateBox(const QDate &minimum, const QDate &maximum, QWidget *parent)
    : QLineEdit(parent), m_minimum(minimum), m_maximum(maximum)
{
    // Room for the longest date the program's form can write (month names
    // differ in length), so a picked or stored date is never cut.
    ui::LimitTyping(this, LongestDateTextLength());
    QAction *drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Calendar"));
    connect(drop, &QAction::triggered, this, &DateBox::pickFromCalendar);
}

QDate DateBox::date() const
{
    // Both limits are themselves accepted. Text that does not parse and a date out of range give
    // the same invalid result.
    const QDate d = DateFromText(text().trimmed());
    if (!d.isValid() || d < m_minimum || d > m_maximum)
        return {};
    return d;
}

void DateBox::setDate(const QDate &date)
{
    setText(date.isValid() ? FormatShortDate(date) : QString());
}

QString DateBox::invalidDateMessage(const QString &text) const
{
    return QStringLiteral("\"") + text.trimmed() + QStringLiteral("\" is not a valid date.\n\nType a date between ")
        + FormatShortDate(m_minimum) + QStringLiteral(" and ") + FormatShortDate(m_maximum)
        + QStringLiteral(" in the form ") + FormatShortDate(QDate::currentDate())
        + QStringLiteral(", or pick one from the calendar.");
}

bool DateBox::CheckDate()
{
    // An empty box has to be tested by itself, since date() is invalid for it too and it would
    // otherwise be refused.
    if (text().trimmed().isEmpty() || date().isValid())
        return true;
    ui::msgBox(invalidDateMessage(text()), ui::Buttons::Ok, ui::Icon::Exclamation);
    // Done after the message has closed, so that the focus ends in this box and the next key typed
    // replaces the selected text.
    setFocus();
    selectAll();
    return false;
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // Returning here keeps the key from the line edit's own handling once the calendar has closed.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        pickFromCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::pickFromCalendar()
{
    // Lives on the stack and owns its child widgets, so they go when this function returns; the
    // lambdas below may therefore capture locals by reference.
    QDialog popup(this, Qt::Popup);
    popup.setObjectName(QStringLiteral("dlgCalendar"));
    // A frameless pop-up: a line of its own sets it off from the window below.
    popup.setStyleSheet(QStringLiteral("QDialog#dlgCalendar { border: 1px solid palette(dark); }"));
    auto *layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *yearRow = new QHBoxLayout;
    auto *yearLabel = new QLabel(QStringLiteral("&Year:"), &popup);
    auto *year = new QSpinBox(&popup);
    year->setObjectName(QStringLiteral("spnYear"));
    year->setRange(m_minimum.year(), m_maximum.year());
    yearLabel->setBuddy(year);
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(year);
    yearRow->addStretch();
    layout->addLayout(yearRow);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setObjectName(QStringLiteral("calDate"));
    calendar->setDateRange(m_minimum, m_maximum);
    layout->addWidget(calendar);

    const QDate current = date();
    QDate start = current.isValid() ? current : QDate::currentDate();
    // Today can lie outside the range: with a maximum of 31 December 2020 the calendar opens on
    // that day. std::clamp requires that the minimum is not after the maximum.
    start = std::clamp(start, m_minimum, m_maximum);
    // The starting values are set before the signals are connected, so they trigger neither
    // handler.
    calendar->setSelectedDate(start);
    year->setValue(start.year());

    // The typed year moves the selected day into that year (29 February
    // becomes the 28th in other years).
    const auto moveToYear = [calendar](int y) {
        const QDate d = calendar->selectedDate();
        // From 29 February 2024, typing 2023 gives min(29, 28), so 28 February 2023; going back to
        // 2024 stays on the 28th. The clamp matters in the first and last year: with a minimum of
        // 15 June 2000, 1 March 2005 moved to 2000 becomes 15 June 2000.
        const QDate moved(y, d.month(), std::min(d.day(), QDate(y, d.month(), 1).daysInMonth()));
        calendar->setSelectedDate(std::clamp(moved, calendar->minimumDate(), calendar->maximumDate()));
    };
    connect(year, &QSpinBox::valueChanged, calendar, moveToYear);
    connect(calendar, &QCalendarWidget::selectionChanged, year, [year, calendar] {
        // Without the block, setting the year would call moveToYear again for the date that has
        // just been selected.
        const QSignalBlocker quiet(year);
        year->setValue(calendar->selectedDate().year());
    });

    // Stays invalid unless choose() runs, so closing the pop-up with Esc changes nothing.
    QDate picked;
    const auto choose = [&](const QDate &d) {
        picked = d;
        popup.accept();
    };
    connect(calendar, &QCalendarWidget::clicked, &popup, choose);
    connect(calendar, &QCalendarWidget::activated, &popup, choose); // Enter or a double click

    // Enter in the year box chooses the selected day of the typed year.
    struct EnterChooses : QObject
    {
        std::function<void()> onEnter;
        // Returning true consumes Enter, so neither the spin box nor the dialog handles it as
        // well. Other events take their normal course.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    onEnter();
                    return true;
                }
            }
            return QObject::eventFilter(watched, event);
        }
    } enterChooses;
    enterChooses.onEnter = [&] {
        // Turns the text typed so far into the spin box's value, which moves the calendar through
        // valueChanged; the selected date must be read after that.
        year->interpretText();
        choose(calendar->selectedDate());
    };
    year->installEventFilter(&enterChooses);

    popup.adjustSize();
    popup.move(mapToGlobal(rect().bottomLeft()));
    year->setFocus();
    year->selectAll();
    if (ui::runModal(popup) == QDialog::Accepted && picked.isValid()) {
        setDate(picked);
        // setText(), called by setDate(), clears the modified flag, so it is set again afterwards
        // to make a picked date count as a user's edit.
        setModified(true);
    }
    year->removeEventFilter(&enterChooses);
    setFocus();
}

void LimitPlainText(QPlainTextEdit *edit, int maxChars)
{
    ui::LimitTyping(edit, maxChars);
}

bool SelectStoredCode(ui::MultiColumnCombo &combo, const QString &code)
{
    // An empty code would match the first entry below, since the leftmost zero characters of a
    // text equal it.
    if (code.isEmpty())
        return false;
    for (int i = 0; i < combo.listCount(); ++i) {
        // This is a prefix match: code "AB" picks "AB" but also "ABC" if that comes earlier in the
        // list. Only the entry's side is trimmed, so a code with a blank at either end finds
        // nothing.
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
        // Compared whole and with regard to case, without trimming, unlike SelectStoredCode.
        if (combo.column(i, 0) == code) {
            combo.setListIndex(i);
            return;
        }
    }
    // A later call with the same code finds this row and adds no second one.
    combo.addRow(QStringList{code, QString()});
    combo.setListIndex(combo.listCount() - 1);
}

} // namespace zt
