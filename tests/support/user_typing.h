#pragma once
// Typing into a box as a user does, key by key, with the focus coming in and
// going on by Tab, so that what the box does with the keys and on leaving is
// what a test sees (not a value set by the program).
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace zt::test {

// Types `text` into the focused `box` key by key, letters beyond ASCII
// (ß, ı, Ü) as the key events a keyboard layout gives for them.
inline void TypeKeys(QWidget &box, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(&box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Tabs into `box` (which selects its text), types `text` key by key (an
// empty text deletes what was there), then Tabs on to the next control and
// lets the window react. With `fromHome` the keys are typed after Home, at
// the start of the text the box shows.
inline void TypeAsUser(QWidget &box, const QString &text, bool fromHome = false)
{
    QWidget *window = box.window();
    if (!window->isVisible())
        window->show();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    if (box.hasFocus())
        box.clearFocus();
    box.setFocus(Qt::TabFocusReason);
    if (fromHome)
        QTest::keyClick(&box, Qt::Key_Home);
    else if (text.isEmpty())
        QTest::keyClick(&box, Qt::Key_Delete);
    TypeKeys(box, text);
    QTest::keyClick(&box, Qt::Key_Tab);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace zt::test
