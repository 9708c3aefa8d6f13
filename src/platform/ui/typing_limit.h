#pragma once
// Limits on what a user types into a box that leave the program's own text
// alone. A box's maxLength cuts whatever is put into it, so a stored value
// longer than the box allows would be shown cut and written back cut even
// when the user never touched it. These limits refuse only a change that
// makes the text longer than the limit (or that the pattern does not match):
// a longer text shown by the program stays whole and may be shortened.
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace zt::ui {

// At most `maxTyped` characters may be typed into `edit` (0: no limit);
// when `pattern` is given, only a text that it matches whole is accepted.
// Replaces any validator the box had.
void LimitTyping(QLineEdit *edit, int maxTyped, const QString &pattern = {});

// How many characters may be typed into `edit`: the limit LimitTyping set,
// else the box's own maxLength; 0 when neither limits it.
int TypingLimit(const QLineEdit &edit);

// The same length limit for a multi-line box: a change that leaves the text
// longer than `maxChars` and longer than before is cut back to the longer of
// the two.
void LimitTyping(QPlainTextEdit *edit, int maxChars);

// Makes `edit` a field that shows a value set elsewhere (a folder chosen
// by a button beside it): read-only and drawn on its window's background,
// so that it does not look like a box to type in (its text can still be
// selected and copied).
void ShowAsReadOnlyField(QLineEdit *edit);

} // namespace zt::ui
