/*
 * Upper-cases text in place, one code point at a time and without changing its length, and
 * compares texts by their case-folded forms.
 */
#include "platform/db/case_fold.h"

namespace zt::db {

namespace {

// The capital of one character when it is one character that takes as many
// text units, else the character itself.
char32_t upperOf(char32_t c)
{
    const QString upper = QString::fromUcs4(&c, 1).toUpper();
    const QList<uint> points = upper.toUcs4();
    // The caller writes the result over the units it read, so a capital of two code points (ß
    // gives S, S) or of another unit count is refused.
    if (points.size() != 1 || QChar::requiresSurrogates(points[0]) != QChar::requiresSurrogates(c))
        return c;
    return char32_t(points[0]);
}

} // namespace

QString upperCase(const QString &text)
{
    QString upper = text;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const QChar c = upper.at(i);
        // ASCII skips the string conversions of upperOf: 'a' 0x61 less 0x20 is 'A' 0x41.
        if (c.unicode() < 0x80) {
            if (c >= u'a' && c <= u'z')
                upper[i] = QChar(c.unicode() - 0x20);
            continue;
        }
        // A surrogate without its partner matches neither branch and stays as it is.
        if (c.isHighSurrogate() && i + 1 < upper.size() && upper.at(i + 1).isLowSurrogate()) {
            const char32_t u = upperOf(QChar::surrogateToUcs4(c, upper.at(i + 1)));
            upper[i] = QChar(QChar::highSurrogate(u));
            upper[i + 1] = QChar(QChar::lowSurrogate(u));
            ++i;
        } else if (!c.isSurrogate()) {
            upper[i] = QChar(char16_t(upperOf(c.unicode())));
        }
    }
    return upper;
}

QString foldCase(const QString &text)
{
    return text.toCaseFolded();
}

bool sameApartFromCase(const QString &a, const QString &b)
{
    // A null text equals an empty one here.
    return foldCase(a) == foldCase(b);
}

} // namespace zt::db
