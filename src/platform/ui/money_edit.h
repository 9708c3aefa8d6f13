#pragma once
// An amount box: a line edit that takes only the characters an amount may
// hold and, when it loses the focus (or editing finishes), rewrites its text
// through the owner's reformatting rule (two decimals, say). The rules are
// given by the owner so that this widget stays free of any money format.
//
// A stored amount put into the box with setAmount is kept exactly as long as
// the box still shows the text it was given for it: an amount the box cannot
// show exactly (finer than its decimals, or longer than may be typed) goes
// back to the database unchanged unless the user edits the box.
#include "platform/db/money.h"

#include <QLineEdit>

#include <functional>

namespace zt::ui {

class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    // Characters that may be typed (others are dropped as typed); empty allows all.
    void setAllowedCharacters(const QString &characters);
    QString allowedCharacters() const { return m_allowed; }

    // The longest text that may be typed (0: no limit). Unlike maxLength, a
    // longer text put into the box by the program is kept whole: a stored
    // amount is never cut by the box that shows it.
    void setMaxTypedLength(int length);
    // The most digits that may be typed before the point (0: no limit); as
    // with the length, a longer amount shown by the program stays whole.
    void setMaxWholeDigits(int digits);

    // How an amount is shown and how the box's text is read as one.
    void setAmountRules(std::function<QString(Money)> show, std::function<Money(const QString &)> read);
    // Shows a stored amount by the show rule and keeps it: amount() gives it
    // back exactly while the box shows that text.
    void setAmount(Money amount);
    // The stored amount while the box shows the text setAmount gave it,
    // otherwise its text as the read rule reads it (0 without one).
    Money amount() const;
    // True when the box shows the text of the amount last given by setAmount.
    bool showsStoredAmount() const { return m_hasStored && text() == m_storedText; }

    // The rule that turns the typed text into the shown text. A rule that
    // throws leaves the text as typed; onFailure (when set) is told.
    void setReformat(std::function<QString(const QString &)> rule) { m_reformat = std::move(rule); }
    void setReformatFailure(std::function<void()> onFailure) { m_onFailure = std::move(onFailure); }

    // Applies the rule now (done on focus loss and on Enter).
    void reformat();

    // The widest text the box comes to show: the longest text of nines that
    // may be typed (a minus first, where one may be typed) as the rule
    // rewrites it, "99999999" becoming "99999999.00"; with a limit on the
    // digits before the point, that many nines and ".99"; in a box without a
    // typing limit, the widest amount of seven places ("-9999999.99").
    QString widestText() const;
    // Makes the box at least wide enough to show widestText() whole, also
    // after its font changes (a window that sets its font once built).
    void fitWidestText();

signals:
    // The text was reformatted (after a focus loss or Enter).
    void reformatted();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateValidator();

    QString m_allowed;
    int m_maxTyped = 0;
    int m_maxWhole = 0;
    bool m_fitted = false;
    qsizetype m_shownLength = 0;
    int m_shownWhole = 0;
    bool m_hasStored = false;
    Money m_stored;
    QString m_storedText;
    std::function<QString(Money)> m_show;
    std::function<Money(const QString &)> m_read;
    std::function<QString(const QString &)> m_reformat;
    std::function<void()> m_onFailure;
};

} // namespace zt::ui
