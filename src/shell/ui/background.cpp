/*
 * Manages the background picture file and works out the layout and text of the badge. Import and
 * display both read a file whole within a size limit, then decode it in memory through the same
 * checks. An import writes only after the decoding has succeeded, and copies the picture in use
 * aside first. A marker file records that the drawn default has had its turn in a folder.
 */
#include "shell/ui/background.h"

#include "core/program_folder.h"
#include "core/version_text.h"
#include "platform/db/outside_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>

namespace zt {

namespace {
const QString kPictureName = QStringLiteral("Zentally.bmp");
const QString kOldPictureName = QStringLiteral("ZentallyOld.bmp");
const QString kInstalledMarker = QStringLiteral("ZentallyBackground.installed");

// Writes `bytes` over `to` through a temporary file, so that a failed write
// leaves `to` as it was.
bool writeOver(const QByteArray &bytes, const QString &to)
{
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // Flushed first: commit() does not see a write that fails while closing.
    if (target.write(bytes) != bytes.size() || !target.flush()) {
        // Gives up the temporary file, so that nothing can replace the target.
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

// Copies `from` over `to`: a failed copy leaves `to` as it was and copying a
// file onto itself keeps it whole.
bool copyOver(const QString &from, const QString &to)
{
    db::OutsideFile source(from, kMaxPictureFileBytes);
    QByteArray bytes;
    return source.open() && source.readWhole(bytes) && writeOver(bytes, to);
}

// The bitmap held in `bytes`, read within the memory limit; a null image
// when they hold none.
QImage pictureOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "bmp");
    // In Qt 6 this limit is static: it holds for later image reads in the whole process, not just
    // for this reader.
    reader.setAllocationLimit(kMaxPictureMegabytes);
    // Taken from the header, before any pixels are decoded.
    const QSize size = reader.size();
    // Both limits count: 8192 x 2048 is exactly the 16,777,216 pixels allowed, while 8192 x 2049
    // is refused though each side fits.
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
        || qint64(size.width()) * size.height() > kMaxPicturePixels)
        return {};
    return reader.read();
}
} // namespace

QString backgroundPicturePath()
{
    return programFile(kPictureName);
}

QString previousPicturePath()
{
    return programFile(kOldPictureName);
}

int pictureBoxHeight(int windowHeight)
{
    // The height drops at the threshold: 3000 stays 3000, but 3001 gives 2281.
    return windowHeight > 3000 ? windowHeight - 720 : windowHeight;
}

QRect badgeGeometry(int pictureWidth, int pictureHeight)
{
    // A picture 10000 twips high gives 9700 - 1815 = 7885. A low one gives a negative top: 1000
    // gives -845.
    const int top = int(pictureHeight * 0.97 - kBadgeHeight);
    const int left = int(pictureWidth * 0.02);
    return QRect(left, top, kBadgeWidth, kBadgeHeight);
}

QString badgeText(bool dbOpen, bool singleUser, const QString &userName)
{
    QString text = QStringLiteral("- Release ") + QString::fromLatin1(kVersionText) + QStringLiteral(" -\n");
    if (dbOpen)
        text += (singleUser ? QStringLiteral("Single-User - ") : QStringLiteral("Multi-User - ")) + userName;
    else
        text += QStringLiteral("No database open");
    return text;
}

PictureImportResult importBackgroundPicture(const QString &chosen, const QString &folder)
{
    if (chosen.right(3).toUpper() != QStringLiteral("BMP"))
        return {PictureImport::NotBmp, {}};
    if (!QFileInfo::exists(chosen))
        return {PictureImport::Missing, {}};

    // The bytes checked below are the very bytes written later, so a change to the chosen file in
    // between has no effect.
    db::OutsideFile source(chosen, kMaxPictureFileBytes);
    QByteArray bytes;
    if (!source.open() || !source.readWhole(bytes))
        return {PictureImport::Refused,
                source.errorString() + QStringLiteral("\rThe background picture was not changed.")};
    if (pictureOf(bytes).isNull())
        return {PictureImport::Refused,
                QStringLiteral("%1 is not a bitmap picture that can be shown (or it is too large to show).\r"
                               "The background picture was not changed.")
                    .arg(QDir::toNativeSeparators(chosen))};

    const QString current = QDir(folder).filePath(kPictureName);
    const QString old = QDir(folder).filePath(kOldPictureName);
    // Only the first replaced picture is kept: once the old file exists, later imports leave it
    // alone. This has to run before the current picture is overwritten.
    if (!QFileInfo::exists(old) && QFileInfo::exists(current))
        copyOver(current, old);
    writeOver(bytes, current);
    return {PictureImport::Imported, {}};
}

QImage readBackgroundPicture(const QString &path)
{
    db::OutsideFile source(path, kMaxPictureFileBytes);
    QByteArray bytes;
    if (!source.open() || !source.readWhole(bytes))
        return {};
    return pictureOf(bytes);
}

QImage drawDefaultBackground(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient water(0, 0, 0, size.height());
    water.setColorAt(0.0, QColor(0x1f, 0x5f, 0x8b));
    water.setColorAt(1.0, QColor(0x0b, 0x2a, 0x45));
    // Covers every pixel, which a new QImage leaves uninitialized.
    painter.fillRect(image.rect(), water);

    // Lane lines: a dark stripe down each lane with a T at either end.
    const int lanes = 8;
    const double laneWidth = double(size.width()) / lanes;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x08, 0x1c, 0x30, 140));
    for (int lane = 0; lane < lanes; ++lane) {
        const double x = lane * laneWidth + laneWidth / 2;
        // At the default 1280 pixels a lane is 160 wide, its stripe about 11 and the bar of each T
        // about 46.
        const double stripe = laneWidth / 14;
        painter.drawRect(QRectF(x - stripe / 2, size.height() * 0.12, stripe, size.height() * 0.76));
        painter.drawRect(QRectF(x - stripe * 2, size.height() * 0.12, stripe * 4, stripe));
        // Starts one thickness higher, so that the bar ends level with the stripe: at 704 in a
        // picture 800 high.
        painter.drawRect(QRectF(x - stripe * 2, size.height() * 0.88 - stripe, stripe * 4, stripe));
    }
    // Lane ropes: dotted light lines between the lanes.
    QPen rope(QColor(0xe8, 0xf1, 0xf7, 170), laneWidth / 40, Qt::DotLine, Qt::RoundCap);
    painter.setPen(rope);
    // Starts at 1, so eight lanes get seven ropes and none lies on the picture's edge.
    for (int lane = 1; lane < lanes; ++lane) {
        const double x = lane * laneWidth;
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    painter.end();
    return image;
}

bool installDefaultBackground(const QString &folder)
{
    const QDir dir(folder);
    // The marker decides, not the picture: this is what keeps a deleted picture from coming back.
    if (QFileInfo::exists(dir.filePath(kInstalledMarker)))
        return false;
    bool wrote = false;
    if (!QFileInfo::exists(dir.filePath(kPictureName)))
        wrote = drawDefaultBackground().save(dir.filePath(kPictureName), "BMP");
    // Written even when a picture was already there or the save failed, so the default is not
    // tried again. If the marker cannot be written, the next run comes through here once more.
    QFile marker(dir.filePath(kInstalledMarker));
    if (marker.open(QIODevice::WriteOnly))
        marker.write("1\n");
    return wrote;
}

} // namespace zt
