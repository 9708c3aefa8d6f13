#pragma once
// What the billing window's files share: the control makers and the texts of
// its messages and reports. Only the window's own files include this.
#include <QString>

class QRadioButton;
class QWidget;

namespace zt::zudur {

// "<control>_<index>", the object name of one of a control array's members.
QString name(const char *control, int index);
QRadioButton *radio(QWidget *parent, const QString &caption, const QString &objectName);
// The report phrase of `column`, or `english` when the report database has none.
QString phrase(const QString &column, const QString &english);

// What a command of the list says when the list on show could not be read:
// it acts on nothing it does not show, and the user is told so rather than
// that there are no accounts.
inline const QString kListNotRead =
    QStringLiteral("The list could not be read, so nothing was done. Choose Active Only, Inactive Only or a "
                   "facility to read it again.");

} // namespace zt::zudur
