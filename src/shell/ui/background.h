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
    Refused,  // not a regular file, too large, unreadable or no picture: the text says which
};

// The most a background picture file may hold (a screen-sized bitmap holds
// a few megabytes), and the most memory its picture may take once read.
inline constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxPictureMegabytes = 256;
// The largest picture shown behind the windows: a side of at most 8192
// pixels and 4096 x 4096 pixels in all, more than the largest screen holds.
// A run-length bitmap states its size in a few bytes, so a small file can
// hold a picture that would keep hundreds of megabytes in memory and slow
// every window drawn over it; its stated size is checked before it is read.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr qint64 kMaxPicturePixels = 4096LL * 4096;

struct PictureImportResult
{
    PictureImport result = PictureImport::Imported;
    QString refusal; // for Refused: what the user is told, naming the file
};

// Makes `chosen` the background picture of the program folder `folder`:
// the first import keeps the picture it replaces as "ZentallyOld.bmp"; the
// chosen file then replaces "Zentally.bmp". The chosen file is read once,
// through the bounded road of outside files (regular files only, at most
// kMaxPictureFileBytes), and must be a bitmap the picture reader reads within
// kMaxPictureMegabytes, no larger than kMaxPictureSide and kMaxPicturePixels; anything else is refused and the picture
// in use stays. Failures to copy are silent; choosing "Zentally.bmp" itself changes nothing.
PictureImportResult importBackgroundPicture(const QString &chosen, const QString &folder);

// The picture of `path` read with the same limits; a null image when the
// file is missing, too large or no picture.
QImage readBackgroundPicture(const QString &path);

// The program's own background: a calm gradient with lane lines, drawn here.
QImage drawDefaultBackground(const QSize &size = QSize(1280, 800));

// Puts the program's own picture in the program folder the first time the
// program runs there (as an installer would); later runs leave the folder
// alone, so a deleted picture stays deleted. Returns whether it wrote one.
bool installDefaultBackground(const QString &folder);

} // namespace zt
