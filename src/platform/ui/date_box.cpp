#include "platform/ui/date_box.h"

#include "platform/prompt/prompter.h"
#include "platform/text/date_form.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTimer>
#include <QVariant>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace zt::ui {

namespace {

// The style's drop-down arrow, fetched once and kept with the style: the
// style loads it afresh on every call, and a window with several date
// boxes would pay for each.
QIcon DropArrowIcon(QStyle &style)
{
    static const char *const kProperty = "zt_dateBoxDropArrow";
    QVariant kept = style.property(kProperty);
    if (!kept.canConvert<QIcon>()) {
        kept = QVariant::fromValue(style.standardIcon(QStyle::SP_ArrowDown));
        style.setProperty(kProperty, kept);
    }
    return kept.value<QIcon>();
}

} // namespace

DateBox::DateBox(const QDate &minimum, const QDate &maximum, QWidget *parent)
    : QLineEdit(parent), m_minimum(minimum), m_maximum(maximum)
{
    // Room for the longest date the program's form can write (month names
    // differ in length), so a picked or stored date is never cut.
    LimitTyping(this, LongestDateTextLength());
    QAction *drop = addAction(DropArrowIcon(*style()), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Calendar"));
    connect(drop, &QAction::triggered, this, &DateBox::pickFromCalendar);
}

QSize DateBox::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, fontMetrics().horizontalAdvance(FormatShortDate(QDate(2000, month, 28))));
    // The text's own margins inside the frame, and the calendar button.
    const QMargins margins = textMargins();
    const int button = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 8;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize content(widest + 2 * 2 + margins.left() + margins.right() + button + 4, size.height());
    size.setWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this).width());
    return size;
}

QSize DateBox::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
}

QDate DateBox::date() const
{
    if (m_set.isValid() && text() == m_setText)
        return m_set;
    const QDate d = DateFromTyping(text());
    if (!d.isValid() || d < m_minimum || d > m_maximum)
        return {};
    return d;
}

void DateBox::setDate(const QDate &date)
{
    m_set = date;
    m_setText = date.isValid() ? FormatShortDate(date) : QString();
    setText(m_setText);
    // Set while the box has the focus (a window filling itself in after it
    // opened), the date is selected as it would be on coming to the box.
    if (hasFocus())
        selectAll();
}

QString DateBox::invalidDateMessage(const QString &text) const
{
    const QDate today = QDate::currentDate();
    QString form = FormatShortDate(today);
    // Where the date form names the month, a date in numbers is read month first.
    if (QLocale().dateFormat(QLocale::ShortFormat).contains(QLatin1String("MMM")))
        form += QStringLiteral(" or ") + today.toString(QStringLiteral("MM/dd/yyyy"));
    return QStringLiteral("\"") + text.trimmed() + QStringLiteral("\" is not a valid date.\n\nType a date between ")
        + FormatShortDate(m_minimum) + QStringLiteral(" and ") + FormatShortDate(m_maximum)
        + QStringLiteral(" in the form ") + form + QStringLiteral(", or pick one from the calendar.");
}

bool DateBox::CheckDate()
{
    if (text().trimmed().isEmpty() || date().isValid())
        return true;
    bringForward();
    msgBox(invalidDateMessage(text()), Buttons::Ok, Icon::Exclamation);
    setFocus();
    selectAll();
    return false;
}

bool DateBox::RequireDate(const QString &emptyMessage)
{
    if (!CheckDate())
        return false;
    if (date().isValid())
        return true;
    bringForward();
    msgBox(emptyMessage);
    setFocus();
    return false;
}

void DateBox::bringForward()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *tabs = qobject_cast<QTabWidget *>(w);
        if (!tabs)
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(this))
                tabs->setCurrentIndex(i);
    }
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        pickFromCalendar();
        return;
    }
    // Enter in the box ends the entry as leaving it does: a text that is no
    // date is refused here and the Enter goes no further, so the window's
    // default button never acts on a date the box would not take.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!CheckDate()) {
            event->accept();
            return;
        }
        showAsRead();
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A full box is typed over from the cursor on, as in a box with fixed
    // places: typing a date after Home replaces the date shown instead of
    // being refused by the length limit and leaving the old date in place.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && !hasSelectedText() && text().size() >= TypingLimit(*this) && cursorPosition() < text().size())
        setSelection(cursorPosition(), 1);
    QLineEdit::keyPressEvent(event);
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Come to by the keyboard or as its window opens, the date shown is
    // selected, so that a date typed replaces it; a click places the cursor.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window (a message box, the calendar) taking the focus is no
    // leaving: the focus comes back.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // What the window does on leaving runs at once, before a click that
    // took the focus away.
    if (isEmpty() || date().isValid()) {
        showAsRead();
        emit left();
        return;
    }
    if (m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, &DateBox::checkAfterLeaving);
}

void DateBox::showAsRead()
{
    // The date read is shown in the program's form: what will be stored is
    // what the user sees.
    if (const QDate d = date(); d.isValid() && text() != FormatShortDate(d)) {
        const bool modified = isModified();
        setText(FormatShortDate(d));
        setModified(modified);
    }
}

void DateBox::checkAfterLeaving()
{
    // A click or a shortcut that took the focus to a button ends first: a
    // Cancel closes the window (nothing to check), an OK or a Post checks
    // the date itself.
    const auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (QGuiApplication::mouseButtons() != Qt::NoButton || (button && button->isDown())) {
        QTimer::singleShot(10, this, &DateBox::checkAfterLeaving);
        return;
    }
    m_checkPending = false;
    const QWidget *modal = QApplication::activeModalWidget();
    if (hasFocus() || !isVisible() || !isEnabled() || (modal && modal != window()))
        return;
    // Another box that refused its text holds the focus: one message at a time.
    if (const auto *other = qobject_cast<const DateBox *>(QApplication::focusWidget());
        other && !other->isEmpty() && !other->date().isValid())
        return;
    CheckDate();
}

void DateBox::pickFromCalendar()
{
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
    start = std::clamp(start, m_minimum, m_maximum);
    calendar->setSelectedDate(start);
    year->setValue(start.year());

    // The typed year moves the selected day into that year (29 February
    // becomes the 28th in other years).
    const auto moveToYear = [calendar](int y) {
        const QDate d = calendar->selectedDate();
        const QDate moved(y, d.month(), std::min(d.day(), QDate(y, d.month(), 1).daysInMonth()));
        calendar->setSelectedDate(std::clamp(moved, calendar->minimumDate(), calendar->maximumDate()));
    };
    connect(year, &QSpinBox::valueChanged, calendar, moveToYear);
    connect(calendar, &QCalendarWidget::selectionChanged, year, [year, calendar] {
        const QSignalBlocker quiet(year);
        year->setValue(calendar->selectedDate().year());
    });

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
        year->interpretText();
        choose(calendar->selectedDate());
    };
    year->installEventFilter(&enterChooses);

    popup.adjustSize();
    popup.move(mapToGlobal(rect().bottomLeft()));
    year->setFocus();
    year->selectAll();
    if (runModal(popup) == QDialog::Accepted && picked.isValid()) {
        setDate(picked);
        setModified(true);
    }
    year->removeEventFilter(&enterChooses);
    setFocus();
}

} // namespace zt::ui
