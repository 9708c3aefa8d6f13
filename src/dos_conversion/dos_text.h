#pragma once
// Text of the DOS program's files: its tables and settings files hold bytes
// of the DOS code pages 437 (the default) or 850 (named by a table's
// language byte), not of the Windows code page.
#include <QByteArrayView>
#include <QString>

namespace zt::dos {

enum class CodePage {
    Cp437,
    Cp850
};

// The bytes as text of the code page; the codes below 128 are ASCII.
QString decodeDosText(QByteArrayView bytes, CodePage page = CodePage::Cp437);

// Text as bytes of the code page, for the test fixtures: a character the page
// cannot hold becomes "?".
QByteArray encodeDosText(const QString &text, CodePage page = CodePage::Cp437);

} // namespace zt::dos
