/*
 * Converts between DOS code page bytes and Unicode text through one 128-character table per page.
 * Codes below 128 pass unchanged both ways; upperHalf picks the table for the rest. Decoding
 * indexes the table directly, while encoding searches it for the character.
 */
#include "dos_text.h"

#include <array>

namespace zt::dos {

namespace {

// The upper halves of the two code pages, 128 characters each, in code order.
// clang-format off
const char16_t kCp437[] =
    u"ÇüéâäàåçêëèïîìÄÅ" u"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ" u"áíóúñÑªº¿⌐¬½¼¡«»" u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧" u"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" u"αßΓπΣσµτΦΘΩδ∞φε∩" u"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
const char16_t kCp850[] =
    u"ÇüéâäàåçêëèïîìÄÅ" u"ÉæÆôöòûùÿÖÜø£Ø×ƒ" u"áíóúñÑªº¿®¬½¼¡«»" u"░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐"
    u"└┴┬├─┼ãÃ╚╔╩╦╠═╬¤" u"ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀" u"ÓßÔÒõÕµþÞÚÛÙýÝ¯´" u"\u00AD±‗¾¶§÷¸°¨·¹³²■\u00A0";
// clang-format on
static_assert(sizeof(kCp437) / sizeof(char16_t) == 129);
// 128 characters plus the closing zero: a character lost or added would shift the codes after it,
// so the build stops.
static_assert(sizeof(kCp850) / sizeof(char16_t) == 129);

const char16_t *upperHalf(CodePage page)
{
    return page == CodePage::Cp850 ? kCp850 : kCp437;
}

} // namespace

QString decodeDosText(QByteArrayView bytes, CodePage page)
{
    const char16_t *upper = upperHalf(page);
    // The text starts uninitialised, so the loop must write every position; one byte gives one
    // character, which keeps column offsets valid.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 128 ? QChar(b) : QChar(upper[b - 128]);
    }
    return text;
}

QByteArray encodeDosText(const QString &text, CodePage page)
{
    const char16_t *upper = upperHalf(page);
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 128) {
            bytes.append(char(c.unicode()));
            continue;
        }
        // For example "é" stands at index 2 and becomes byte 130. A character stored as a
        // surrogate pair gives two question marks.
        char found = '?';
        for (int i = 0; i < 128; ++i) {
            if (upper[i] == c.unicode()) {
                found = char(128 + i);
                break;
            }
        }
        bytes.append(found);
    }
    return bytes;
}

} // namespace zt::dos
