#pragma once
// A one-line box holds one line: a tab or a line break that reaches it (a
// paste, a drop) becomes a space as it arrives, so that no stored name, payee
// or note carries a character that cuts the line of a list or a report. Text
// that the program itself puts into a box is left as it is.
#include <QString>

class QLineEdit;

namespace zt::ui {

// `text` with each tab and line break (CR, LF, CR LF taken as one, and the
// Unicode line and paragraph separators) made one space.
QString OnOneLine(const QString &text);

// Puts the rule on `edit`: whatever the user's editing leaves in it is made
// one line. Once per box; again it does nothing.
void KeepOnOneLine(QLineEdit *edit);

// Puts the rule on every one-line box of the application as it is first
// shown (cell editors of grids and the boxes of combo boxes too). Once the
// application object exists; again it does nothing.
void KeepEveryBoxOnOneLine();

} // namespace zt::ui
