#pragma once
// The main window's background picture and badge: the picture file of the
// program folder, the import of a club's own picture, the badge's text and
// the geometry rules of both (in twips, 15 to a pixel at 96 dpi).
#include "platform/text/twips.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace zt {

// "Zentally.bmp" and "ZentallyOld.bmp" in the program folder.
QString backgroundPicturePath();
QString previousPicturePath();

// Height of the picture box for a main window `windowHeight` twips high:
// the window's height less 720 twips when it is more than 3000 twips high,
// otherwise the full height.
int pictureBoxHeight(int windowHeight);

// The badge: 3740 by 1815 twips, its top at 97 % of the picture's height
// less its own height, its left at 2 % of the picture's width (twips).
inline constexpr int kBadgeWidth = 3740;
inline constexpr int kBadgeHeight = 1815;
QRect badgeGeometry(int pictureWidth, int pictureHeight);

// The badge's two lines: the release, then the mode and user of the log-in
// ("Single-User - " or "Multi-User - " and the name) or "No database open".
QString badgeText(bool dbOpen, bool singleUser, const QString &userName);

enum class PictureImport {
    Imported, // the chosen picture is now the program's picture
    NotBmp,   // the name does not end in BMP (any case)
    Missing,  // the chosen file does not exist
};

// Makes `chosen` the background picture of the program folder `folder`:
// the first import keeps the picture it replaces as "ZentallyOld.bmp"; the
// chosen file then replaces "Zentally.bmp". Failures to copy are silent
// (the Part's rule); choosing "Zentally.bmp" itself changes nothing.
PictureImport importBackgroundPicture(const QString &chosen, const QString &folder);

// The program's own background: a calm gradient with lane lines, drawn here.
QImage drawDefaultBackground(const QSize &size = QSize(1280, 800));

// Puts the program's own picture in the program folder the first time the
// program runs there (as an installer would); later runs leave the folder
// alone, so a deleted picture stays deleted. Returns whether it wrote one.
bool installDefaultBackground(const QString &folder);

} // namespace zt
