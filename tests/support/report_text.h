#pragma once
// What a rendered report printed, for tests that look for a text in it or
// at how its texts stand beside each other.
#include "platform/report/page_model.h"
#include "platform/report/text_measure.h"

#include <QString>
#include <QStringList>

namespace zt::test {

// Every text item of every page, one per line, in the order drawn.
inline QString pageText(const report::RenderedReport &r)
{
    QStringList all;
    for (const report::Page &p : r.pages)
        all << p.texts();
    return all.join('\n');
}

// The smallest gap in points that keeps two values on a line apart, so that
// "10,270,039.50" and "-137,902.00" never read as one number.
inline constexpr qreal MinimumGap = 3;

// The smallest gap in points between a text and a frame's side or a rule
// standing across its line.
inline constexpr qreal MinimumRuleGap = 1;

// Texts of the rendered pages that touch, overlap or come closer than
// MinimumGap to a neighbour on their line, or run into a frame's side or an
// upright rule, as drawn: each text's ink from its first to its last
// printed character, placed by its alignment.
inline QStringList crowdedTexts(const report::RenderedReport &rendered)
{
    report::TextMeasure measure;
    struct Ink
    {
        qreal left, right, top, bottom;
        QString text;
    };
    struct Upright
    {
        qreal x, top, bottom;
    };
    QStringList problems;
    for (qsizetype p = 0; p < rendered.pages.size(); ++p) {
        QList<Ink> inks;
        QList<Upright> uprights;
        for (const report::PageItem &it : rendered.pages.at(p).items) {
            if (it.kind == report::PageItem::Box) {
                uprights.append({it.rect.left(), it.rect.top(), it.rect.bottom()});
                uprights.append({it.rect.right(), it.rect.top(), it.rect.bottom()});
                continue;
            }
            if (it.kind == report::PageItem::Line) {
                const QLineF line(it.rect.topLeft(), it.rect.bottomRight());
                if (qAbs(line.dx()) < 0.01)
                    uprights.append({line.x1(), std::min(line.y1(), line.y2()), std::max(line.y1(), line.y2())});
                continue;
            }
            const QString shown = it.text.trimmed();
            if (it.kind != report::PageItem::Text || shown.isEmpty())
                continue;
            const report::FontKey font{it.fontFamily, it.bold};
            const qreal w = measure.width(font, it.pointSize, it.text);
            const int align = it.alignment & Qt::AlignHorizontal_Mask;
            qreal x = it.rect.left();
            if (align & Qt::AlignRight)
                x = it.rect.right() - w;
            else if (align & Qt::AlignHCenter)
                x = it.rect.center().x() - w / 2;
            const qsizetype lead = it.text.indexOf(shown);
            const qreal before = measure.width(font, it.pointSize, it.text.left(lead));
            const qreal after = measure.width(font, it.pointSize, it.text.mid(lead + shown.size()));
            inks.append({x + before, x + w - after, it.rect.top(), it.rect.bottom(), shown});
        }
        for (const Ink &a : inks) {
            for (const Upright &u : uprights) {
                const qreal shared = std::min(a.bottom, u.bottom) - std::max(a.top, u.top);
                if (shared <= 0.5 * (a.bottom - a.top))
                    continue; // the rule stands above or below the text
                if (u.x > a.left - MinimumRuleGap && u.x < a.right + MinimumRuleGap)
                    problems << QStringLiteral("page %1: \"%2\" runs into a rule at %3 pt")
                                    .arg(p + 1)
                                    .arg(a.text)
                                    .arg(u.x, 0, 'f', 1);
            }
        }
        for (qsizetype i = 0; i < inks.size(); ++i) {
            for (qsizetype j = i + 1; j < inks.size(); ++j) {
                const Ink &a = inks.at(i), &b = inks.at(j);
                const qreal shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                if (shared <= 0.5 * std::min(a.bottom - a.top, b.bottom - b.top))
                    continue; // not on one line
                const qreal gap = std::max(b.left - a.right, a.left - b.right);
                if (gap < MinimumGap)
                    problems << QStringLiteral("page %1: \"%2\" and \"%3\" %4")
                                    .arg(p + 1)
                                    .arg(a.left <= b.left ? a.text : b.text, a.left <= b.left ? b.text : a.text)
                                    .arg(gap < 0 ? QStringLiteral("overlap")
                                                 : QStringLiteral("are %1 pt apart").arg(gap, 0, 'f', 1));
            }
        }
    }
    return problems;
}

} // namespace zt::test
