#pragma once
// What a user would not accept in a window, as rules a test can apply to a
// shown window: it or its buttons off the screen, texts wider than their
// space, entry boxes narrower than what they hold, and a Tab order that
// jumps about instead of following the reading order.
#include <QRect>
#include <QStringList>

class QWidget;

namespace zt::test {

// The room a window manager's frame takes around a window: the title bar
// above, a thin border elsewhere.
constexpr int kTitleBarHeight = 28;
constexpr int kFrameBorder = 4;

// A property a form can set on an entry box to state how many characters
// it shows when its typing limit is longer than what it needs to show.
inline constexpr char kVisibleCharsProperty[] = "visibleChars";

// The window (with the frame a window manager puts around it) and every
// visible button inside the screen's `available` rectangle; buttons not cut
// off by their parents. A window the program does not place itself needs
// only to be small enough: the window manager places it.
QStringList placementProblems(QWidget &window, const QRect &available);

// Labels, buttons, check boxes, group titles, tab captions, grid headings
// (in bold where the grid highlights the current column's heading) and the
// window's title wider (or taller) than the space they get; labels
// whose text runs on past the edge of the window (or of a container) that
// shows them; read-only boxes whose text does not fit.
QStringList clippedTexts(QWidget &window);

// Entry boxes narrower than their typing limit (or the width they state
// through kVisibleCharsProperty) needs.
QStringList narrowBoxes(QWidget &window);

// Read-only boxes drawn like the boxes the user types in: a box that
// ignores typing must not look as if it took it.
QStringList readOnlyBoxesThatLookTyped(QWidget &window);

// A window that names none of the frame's buttons (close, minimise,
// maximise) while it sets which it has: the window manager is then told of
// no limit and gives it every button, minimise and maximise included.
QStringList frameButtonProblems(QWidget &window);

// Columns of the window's grids that do not fit in the grid's width, so that
// what they show is seen only after scrolling sideways.
QStringList columnsOutOfView(QWidget &window);

// Amount boxes that do not show the widest amount they come to hold whole:
// the widest text that may be typed as the box rewrites it (eight typed
// digits as "12345678.00"), put into the box to see whether its first
// character scrolls out of view.
QStringList narrowAmountBoxes(QWidget &window);

// Grid columns of dates or amounts (every value on show reads as one)
// narrower than the widest value they can hold: the widest values the
// window named for the column (fees of at most 9,999.99), else those of
// their kind: the longest date text of the locale, the widest amount of
// eight places before the point; and the values on show. Codes on show
// (one word of capitals and digits, such as an ID) must show whole too;
// names are left out.
QStringList narrowGridColumns(QWidget &window);

// Grid columns of names and other free text that cut a text on show while
// the grid leaves room unused: empty width after its last column, or width
// the other columns have beyond what their texts and headings need, at
// least as much as the cut text lacks. Such a column could have had the
// room by sharing the grid's width by need.
QStringList cutTextsWithRoom(QWidget &window);

// Grid cells of amounts of four places or more before the point shown
// without the thousands separators every other amount on show has.
QStringList amountsWithoutSeparators(QWidget &window);

// The Tab order against the reading order (top to bottom, left to right,
// each container read as a whole). `exceptions` names controls whose place
// is set on purpose; they are left out of the comparison.
QStringList tabOrderProblems(QWidget &window, const QStringList &exceptions);

// The controls that Tab reaches in `window`, in the order Tab reaches them,
// starting from the first in reading order.
QList<QWidget *> tabChain(QWidget &window);

} // namespace zt::test
