#pragma once
// Swim times: a whole number of hundredths of a second, written as text in
// the meet and roster files and typed by the user. A typed time is read from
// the right, so digits without separators count in hundredths.
#include <QString>

namespace zt {

// The text keeping only the digits, ":" and ".".
QString StripIt(const QString &text);

// The text without the character at position (counted from 1); a position
// outside the text leaves it unchanged.
QString RemoveCharAt(const QString &text, int position);

// A typed time in the normalised form mm:ss.hh, or the empty text when it
// holds no digits but zeros. "59.1" -> "00:59.10", "1:02.5" -> "01:02.50",
// "1:" -> "01:00.00", "12345" -> "01:23.45"; only the last six digits count.
QString NormalizeTimeText(const QString &text);

// The typed time in hundredths (minutes x 6000 + seconds x 100 + hundredths);
// timeText is replaced by its normalised form. A text without digits ("NT",
// "DQ", blank) gives 0 and becomes empty.
int TimeToHundredths(QString &timeText);

// A time as shown: "05.07", "1:05.07", "100:00.00"; minutes only from one
// minute up and without a leading zero. A negative value shows as its
// magnitude divided by 100 with two decimals (-5 -> ".05"). With
// rightJustify a text shorter than 8 characters gets blanks in front up to 8.
QString HundredthsToTime(int hundredths, bool rightJustify);

} // namespace zt
