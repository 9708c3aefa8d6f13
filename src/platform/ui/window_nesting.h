#pragma once
// Which window lies in which: a dialog lies in the window that opened it,
// through any number of windows between.
#include <QWidget>

namespace zt::ui {

// Whether `w` is `outer` or lies in it, through windows of its own too (a
// dialog over the window that opened it).
inline bool LiesIn(const QWidget &w, const QWidget &outer)
{
    for (const QWidget *p = &w; p; p = p->parentWidget())
        if (p == &outer)
            return true;
    return false;
}

} // namespace zt::ui
