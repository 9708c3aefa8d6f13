#pragma once
// The program's one date box: every window in which a date is typed or
// picked uses it, so that a date is read the same way everywhere and never
// changed behind the user's back.
#include <QDate>
#include <QLineEdit>

namespace zt::ui {

// A date typed as DateFromTyping reads it (the program's date form, the
// locale's short date with a four-digit year, or the day, month and year in
// numbers with or without separators), or picked from a calendar that drops
// down from its right end; it may also be left empty. Dates typed outside
// [minimum, maximum] count as no date; a date the window put into the box
// with setDate (a stored date) counts as long as the box shows it unchanged,
// in the range or not, so that a stored date the user did not touch never
// blocks a save. When the focus leaves the box for
// another control of its window while it holds text that is no such date,
// or Enter is pressed in it, the box says so, keeps the focus and selects the
// text (the Enter does not reach the window's default button); whether an
// empty box will do is the window's to say.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    DateBox(const QDate &minimum, const QDate &maximum, QWidget *parent = nullptr);
    // The date typed, or an invalid date when the box is empty or holds no
    // date within the range; the date last set while the box still shows it.
    QDate date() const;
    // Shows `date` in the program's date form (selected when the box has the
    // focus); an invalid date empties the box. date() gives it back while
    // the box shows it, whatever the range.
    void setDate(const QDate &date);
    // True when the box holds no text.
    bool isEmpty() const { return text().trimmed().isEmpty(); }
    // True when the box is empty or holds a date within the range. Otherwise
    // says that the text is not a valid date, selects it, keeps the focus in
    // the box and gives false: the caller saves nothing.
    bool CheckDate();
    // The message CheckDate shows for `text`.
    QString invalidDateMessage(const QString &text) const;
    // True when the box holds a date within the range. A text that is no
    // such date is refused as CheckDate refuses it; an empty box shows
    // `emptyMessage`. Either way the box keeps the focus (its page of a tab
    // control is brought forward) and the caller goes no further.
    bool RequireDate(const QString &emptyMessage);

    // Drops the calendar down (also F4 or Alt+Down in the box). In it the
    // year can be typed (it has the focus first), the arrow and page keys
    // move the day and month, Enter chooses and Esc leaves the box as it was.
    void pickFromCalendar();

    // Room for the widest date of the program's form beside the calendar
    // button, so a four-digit year always shows whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The focus left the box for another control of its window and the box
    // is empty or holds a date within the range (a refused text says so
    // instead, see above). Sent as the focus leaves, before a click that
    // took it away is handled.
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void checkAfterLeaving();
    void showAsRead();
    void bringForward();

    QDate m_minimum, m_maximum;
    QDate m_set;       // the date last set by the window
    QString m_setText; // the text it was shown as
    bool m_checkPending = false;
};

} // namespace zt::ui
