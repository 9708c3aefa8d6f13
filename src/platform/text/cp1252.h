#pragma once
// Windows-1252, the code page of the files that the peer programs read and
// write (interchange files, registration lists, CSV address lists). Our own
// files are UTF-8.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zt {

// Bytes of Windows-1252 to text. All 256 codes decode; the five codes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// control characters of the same number.
QString decodeCp1252(QByteArrayView bytes);

// Text to Windows-1252 bytes; a character the code page cannot hold becomes
// "?" (one "?" for a character outside the 16-bit range, too).
QByteArray encodeCp1252(QStringView text);
// The same, appended to `out`.
void appendCp1252(QByteArray &out, QStringView text);

} // namespace zt
