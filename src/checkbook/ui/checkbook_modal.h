#pragma once
// How the checkbook's modal windows are shown: exec() in the program, a
// driver that answers them in the tests.
#include <QDialog>

#include <functional>

namespace zt {

// When set, runs a checkbook dialog instead of exec() and gives its result.
inline std::function<int(QDialog &)> gRunCheckbookDialog;

inline int runCheckbookDialog(QDialog &dialog)
{
    return gRunCheckbookDialog ? gRunCheckbookDialog(dialog) : dialog.exec();
}

} // namespace zt
