#include "platform/text/cp1252.h"

namespace zt {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page is the
// same as Latin-1. Undefined codes keep their own number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

char encodeOne(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == u)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QString decodeCp1252(QByteArrayView bytes)
{
    QString text;
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHighControls[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

void appendCp1252(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *to = out.data() + start;
    // Text of Latin-1 characters outside 0x80-0x9F (nearly all) is its own
    // bytes: one plain pass.
    bool own = true;
    for (const QChar c : text)
        own &= (c.unicode() <= 0xFF) & (char16_t(c.unicode() - 0x80) >= 0x20);
    if (own) {
        for (const QChar c : text)
            *to++ = char(c.unicode());
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *to++ = char(u);
            continue;
        }
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            *to++ = '?';
            ++i;
            continue;
        }
        *to++ = encodeOne(u);
    }
    out.truncate(to - out.constData());
}

QByteArray encodeCp1252(QStringView text)
{
    QByteArray bytes;
    appendCp1252(bytes, text);
    return bytes;
}

} // namespace zt
