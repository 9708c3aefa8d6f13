#pragma once
// Small helpers that many windows share: placing a dialog on the screen, the
// standard OK/Cancel strip at the bottom of a dialog, and the check that a
// chosen folder (a removable disk, say) is ready to be written to.
#include "platform/text/twips.h" // TwipsToPixels, used by every form

#include <QPoint>
#include <QSize>
#include <QString>

class QLineEdit;
class QTableView;
class QToolButton;
class QWidget;

namespace zt {

// Where PlaceForm puts a form of size `form` on a screen of size `screen`:
// left (screen width - form width) * fx, top (screen height - form height) * fy.
QPoint PlacedPosition(const QSize &screen, const QSize &form, float fx, float fy);
// Moves `form` so that it lies at fractions fx, fy of the screen room left
// beside it (0.5, 0.5 centres it), measured on the whole screen it is on.
void PlaceForm(QWidget &form, float fx, float fy);
// Lays `form` out and draws it once off screen, before it is first shown:
// its styles and the glyphs of its texts are ready then, so its first paint
// on screen is quick. For a form that waits for a read before it shows.
void DrawOffScreen(QWidget &form);

// Lays out the form's bottom strip `vsBottBott` (480 twips high) and its
// buttons `cmdOk` and `cmdCancel` (1100 x 360 twips, 60 from the strip's
// top) side by side, meeting at the strip's middle. It also keeps them so
// when the strip is resized later. Throws NumberedError 424 when one of the
// three is missing.
void LayoutOkCancel(QWidget &form);

// Widens every shown column of `grid` whose heading text (with the
// heading's margins) is wider than the column, so that no heading is cut;
// columns wide enough keep their width. Call after the widths are set.
void WidenColumnsToHeadings(QTableView &grid);

// Gives `box` at least the width that `chars` average characters of its
// font take (its typing limit when `chars` is 0), so that a layout does not
// squeeze it below what it is meant to show. A `chars` shorter than the
// typing limit is kept as the box's stated width (property "visibleChars").
void FitBoxToText(QLineEdit &box, int chars = 0);

// A toolbar button named `objectName` showing `text` with the tool-tip
// `toolTip`, owned by `parent` (none until it is placed in a layout).
QToolButton *MakeToolButton(QWidget *parent, const QString &objectName, const QString &text, const QString &toolTip);

// Makes `window` at least as wide as its title needs in a title bar (with
// the icon and the frame's buttons), so the title is not shortened.
void FitTitle(QWidget &window);

// Whether `folder` is ready for writing: it exists, a file can be made in
// it, and its file system is mounted writable with at least `neededBytes`
// free.
bool FolderReadyForWriting(const QString &folder, qint64 neededBytes = 1);

// Waits for a disk in `folder`: true as soon as it is ready for writing;
// otherwise asks "There is not a disk in drive ..." with Yes and No, tests
// again on Yes and gives false on No.
bool CheckDiskInDrive(const QString &folder, qint64 neededBytes = 1);

} // namespace zt
