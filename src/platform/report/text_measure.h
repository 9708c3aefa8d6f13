#pragma once
// Widths of report texts in points, so that the renderer can cut, shrink or
// wrap a text to its item's width before anything is painted. Widths are the
// sum of the glyphs' advances without kerning (never narrower than the
// painted text), measured once per font at a large size and scaled.
#include <memory>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

namespace zt::report {

struct FontKey
{
    QString family;
    bool bold = false;
    bool operator==(const FontKey &o) const { return family == o.family && bold == o.bold; }
};

inline size_t qHash(const FontKey &k, size_t seed = 0)
{
    return ::qHash(k.family, seed) ^ (k.bold ? 0x9e3779b9u : 0u);
}

class TextMeasure
{
public:
    TextMeasure();
    ~TextMeasure();

    // The width of a single line of text at pointSize.
    qreal width(const FontKey &font, qreal pointSize, const QString &text);
    // The distance from one line's top to the next one's.
    qreal lineSpacing(const FontKey &font, qreal pointSize);
    // The text when it fits `width`, else its longest beginning that fits
    // with `mark` after it.
    QString cut(const FontKey &font, qreal pointSize, const QString &text, qreal width, const QString &mark);
    // The text broken into lines no wider than `width` (at blanks, after
    // the hyphen inside a word, or, where `breakAfter` names characters
    // (an address), after one of those and never after a hyphen; inside a
    // word too long for a line, and at line ends of the text),
    // at most maxLines of them; when more would be needed the last line is
    // cut with `mark` after it (and *cut, when given, is set).
    QStringList wrap(const FontKey &font, qreal pointSize, const QString &text, qreal width, int maxLines,
                     const QString &mark, bool *cut = nullptr, const QString &breakAfter = QString());

    struct Metrics;

private:
    Metrics &metrics(const FontKey &font);
    QHash<FontKey, std::shared_ptr<Metrics>> m_fonts;
};

} // namespace zt::report
