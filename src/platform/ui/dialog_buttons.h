#pragma once
// Option buttons and the Enter key in the program's windows.
//
// Qt makes an auto-exclusive radio button exclude every other one found
// anywhere under its parent widget, frames included: options placed straight
// on a window that also holds another set in a frame take each other's
// marks. Each set of options is therefore one QButtonGroup of its own.
//
// In a QDialog every push button is auto-default, so Enter in a box presses
// the first button of the window (or the one that last had the focus). The
// program's windows let Enter press a button only where the window names one.
#include <QList>

class QAbstractButton;
class QButtonGroup;
class QDialog;
class QObject;
class QPushButton;

namespace zt::ui {

// Makes `options` one exclusive choice, whatever widgets they sit in; the
// group belongs to `owner`. Returns the group (ids follow the list's order).
QButtonGroup *oneChoice(QObject *owner, const QList<QAbstractButton *> &options);

// Enter in `dialog` presses `button` alone, or no button at all when it is
// null: no other push button of the dialog is default or auto-default. Holds
// for the buttons the dialog has now and for those it gets before it shows.
void setEnterButton(QDialog &dialog, QPushButton *button = nullptr);

} // namespace zt::ui
