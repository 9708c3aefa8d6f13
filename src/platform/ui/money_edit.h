#pragma once
// An amount box: a line edit that takes only the characters an amount may
// hold and, when it loses the focus (or editing finishes), rewrites its text
// through the owner's reformatting rule (two decimals, say). The rule is
// given by the owner so that this widget stays free of any money format.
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

    // The rule that turns the typed text into the shown text. A rule that
    // throws leaves the text as typed; onFailure (when set) is told.
    void setReformat(std::function<QString(const QString &)> rule) { m_reformat = std::move(rule); }
    void setReformatFailure(std::function<void()> onFailure) { m_onFailure = std::move(onFailure); }

    // Applies the rule now (done on focus loss and on Enter).
    void reformat();

    // The widest text the box comes to show: the longest text of nines that
    // may be typed (a minus first, where one may be typed) as the rule
    // rewrites it, "99999999" becoming "99999999.00"; in a box without a
    // typing limit, the widest amount of seven places ("-9999999.99").
    QString widestText() const;
    // Makes the box at least wide enough to show widestText() whole.
    void fitWidestText();

signals:
    // The text was reformatted (after a focus loss or Enter).
    void reformatted();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateValidator();

    QString m_allowed;
    int m_maxTyped = 0;
    qsizetype m_shownLength = 0;
    std::function<QString(const QString &)> m_reformat;
    std::function<void()> m_onFailure;
};

} // namespace zt::ui
