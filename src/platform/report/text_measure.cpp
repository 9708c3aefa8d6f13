#include "platform/report/text_measure.h"

#include <array>
#include <QFontMetricsF>

namespace zt::report {

namespace {

// Fonts are measured at this pixel size (one em) and scaled to points.
constexpr int ReferenceSize = 1000;
constexpr int TableSize = 0x250; // Latin letters and their accented forms

} // namespace

struct TextMeasure::Metrics
{
    explicit Metrics(const FontKey &key) : font(key.family), fm(font)
    {
        font.setPixelSize(ReferenceSize);
        font.setBold(key.bold);
        font.setKerning(false);
        fm = QFontMetricsF(font);
        advances.fill(-1);
        spacing = fm.lineSpacing();
    }
    qreal advance(QChar c)
    {
        const ushort u = c.unicode();
        if (u < TableSize) {
            qreal &a = advances[u];
            if (a < 0)
                a = fm.horizontalAdvance(c);
            return a;
        }
        return fm.horizontalAdvance(c);
    }
    QFont font;
    QFontMetricsF fm;
    std::array<qreal, TableSize> advances{};
    qreal spacing = 0;
};

TextMeasure::TextMeasure() = default;
TextMeasure::~TextMeasure() = default;

TextMeasure::Metrics &TextMeasure::metrics(const FontKey &font)
{
    auto it = m_fonts.find(font);
    if (it == m_fonts.end())
        it = m_fonts.insert(font, std::make_shared<Metrics>(font));
    return **it;
}

qreal TextMeasure::width(const FontKey &font, qreal pointSize, const QString &text)
{
    Metrics &m = metrics(font);
    qreal w = 0;
    for (const QChar c : text)
        w += m.advance(c);
    return w * pointSize / ReferenceSize;
}

qreal TextMeasure::lineSpacing(const FontKey &font, qreal pointSize)
{
    return metrics(font).spacing * pointSize / ReferenceSize;
}

namespace {

// The longest beginning of text that fits `limit` (reference units) with the
// mark after it, and the mark.
QString cutWithMark(TextMeasure::Metrics &m, const QString &text, qreal limit, const QString &mark);

} // namespace

QString TextMeasure::cut(const FontKey &font, qreal pointSize, const QString &text, qreal width, const QString &mark)
{
    Metrics &m = metrics(font);
    const qreal limit = width * ReferenceSize / pointSize;
    qreal w = 0;
    for (const QChar c : text)
        w += m.advance(c);
    if (w <= limit)
        return text;
    return cutWithMark(m, text, limit, mark);
}

namespace {

QString cutWithMark(TextMeasure::Metrics &m, const QString &text, qreal limit, const QString &mark)
{
    qreal markWidth = 0;
    for (const QChar c : mark)
        markWidth += m.advance(c);
    qreal used = 0;
    qsizetype n = 0;
    for (; n < text.size(); ++n) {
        const qreal a = m.advance(text.at(n));
        if (used + a + markWidth > limit)
            break;
        used += a;
    }
    QString head = text.left(n);
    while (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    return head + mark;
}

} // namespace

QStringList TextMeasure::wrap(const FontKey &font, qreal pointSize, const QString &text, qreal width, int maxLines,
                              const QString &mark, bool *cut, const QString &breakAfter)
{
    Metrics &m = metrics(font);
    const qreal limit = width * ReferenceSize / pointSize;
    QStringList lines;
    bool more = false;
    const QStringList paragraphs =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size() && !more; ++p) {
        const QString &para = paragraphs.at(p);
        qsizetype i = 0;
        if (para.trimmed().isEmpty()) {
            if (lines.size() == maxLines) {
                more = p + 1 < paragraphs.size();
                break;
            }
            lines.append(QString());
            continue;
        }
        while (i < para.size()) {
            if (lines.size() == maxLines) {
                more = true;
                break;
            }
            // Blanks at the start of a continued line are not printed.
            if (!lines.isEmpty() && i > 0)
                while (i < para.size() && para.at(i) == QLatin1Char(' '))
                    ++i;
            qreal used = 0;
            // Where the line may end: at a blank, after the hyphen of a
            // word joined by one (a double name), or after one of the
            // characters the caller names (the "@" of an e-mail address).
            // A text that names them is an address, whose hyphen is part of
            // it: a line ending in one would read as a word broken in two.
            const auto breaksAfter = [&](qsizetype at) {
                const QChar c = para.at(at);
                if (at <= i)
                    return false;
                if (!breakAfter.isEmpty())
                    return breakAfter.contains(c);
                return c == QLatin1Char('-') && para.at(at - 1) != QLatin1Char(' ');
            };
            qsizetype end = i, lastBreak = -1;
            for (; end < para.size(); ++end) {
                const QChar c = para.at(end);
                const qreal a = m.advance(c);
                if (used + a > limit && end > i)
                    break;
                if (c == QLatin1Char(' '))
                    lastBreak = end;
                else if (breaksAfter(end))
                    lastBreak = end + 1;
                used += a;
            }
            if (end < para.size() && lastBreak > i && para.at(end) != QLatin1Char(' ') && !breaksAfter(end - 1))
                end = lastBreak; // break at the last place that fits
            else if (end < para.size() && lastBreak <= i && !breakAfter.isEmpty() && end - 1 > i
                     && para.at(end - 1) == QLatin1Char('-'))
                --end; // an address broken inside a piece never ends a line in its hyphen
            QString line = para.mid(i, end - i);
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            lines.append(line);
            i = end;
            while (i < para.size() && para.at(i) == QLatin1Char(' '))
                ++i;
        }
    }
    if (more && !lines.isEmpty())
        lines.last() = cutWithMark(m, lines.last(), limit, mark); // the last line shows that the text goes on
    if (lines.isEmpty())
        lines.append(QString());
    if (cut)
        *cut = more;
    return lines;
}

} // namespace zt::report
