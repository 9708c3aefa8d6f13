#include "platform/report/band_layout.h"

#include "platform/db/case_fold.h"
#include "platform/report/renderer.h"
#include "platform/report/template_eval.h"
#include "platform/report/text_measure.h"

#include <algorithm>
#include <numeric>
#include <QSet>

namespace zt::report {

namespace {

const QString CutMark = QString(QChar(0x2026)); // an ellipsis ends a cut text
// What a text that runs on over an empty place leaves before the next text.
constexpr qreal CutRunOnGap = 4;

} // namespace

bool BandLayout::grows(const Band &b)
{
    return std::any_of(b.items.begin(), b.items.end(),
                       [](const LayoutItem &it) { return it.kind == LayoutItem::Text && it.fit == LayoutItem::Wrap; });
}

bool BandLayout::visible(const Band &b, const Record &row)
{
    if (b.items.isEmpty() && b.height <= 0)
        return false;
    m_values.setRow(row);
    return m_values.test(b.visibleIf);
}

qreal BandLayout::heightOf(const Band &b, const Record &row, qreal bandWidth, qreal maxHeight)
{
    if (!visible(b, row))
        return 0;
    if (!grows(b))
        return b.height;
    return prepare(b, row, bandWidth, maxHeight).height;
}

PreparedBand BandLayout::prepare(const Band &b, const Record &row, qreal bandWidth, qreal maxHeight)
{
    m_values.setRow(row);
    PreparedBand out;
    struct Growth
    {
        qreal top; // the grown text's place in the layout
        qreal bottom;
        qreal by;
        qreal pushed = 0; // how far the texts grown above it moved it down
    };
    QList<Growth> growths;
    QList<QPair<const LayoutItem *, qsizetype>> shiftable; // item and its first page item
    struct Cut
    {
        LayoutItem item; // as placed
        QString text;    // the whole text
        qsizetype index; // its page item
    };
    QList<Cut> cuts; // single-line texts cut short
    for (const LayoutItem &item : b.items) {
        if (!m_values.test(item.visibleIf))
            continue;
        // A shared column's text goes where the report's texts put the column.
        LayoutItem placed;
        const auto place = item.share.isEmpty() ? m_places.cend() : m_places.constFind(item.share);
        if (place != m_places.cend()) {
            placed = item;
            placed.x = place->x;
            placed.w = place->w;
        }
        const LayoutItem &it = place != m_places.cend() ? placed : item;
        PageItem p;
        p.lineWidth = it.lineWidth;
        if (it.kind == LayoutItem::Line) {
            p.kind = PageItem::Line;
            qreal x2 = it.x2 < 0 ? bandWidth : it.x2;
            if (place != m_places.cend() && it.x2 >= 0)
                x2 = place->x + place->w; // the rule spans its column
            p.rect = QRectF(QPointF(it.x, it.y), QPointF(x2, it.y2));
            shiftable.append({&item, out.items.size()});
            out.items.append(p);
            continue;
        }
        const qreal w = itemWidth(it, bandWidth);
        const qreal h = it.h < 0 ? b.height - it.y : it.h;
        if (it.kind == LayoutItem::Box) {
            p.kind = PageItem::Box;
            p.rect = QRectF(it.x, it.y, w, h);
            shiftable.append({&item, out.items.size()});
            out.items.append(p);
            continue;
        }
        p.kind = PageItem::Text;
        QString text = m_values.expand(it.text);
        if (it.upperIf.op != Condition::Always && m_values.test(it.upperIf))
            text = db::upperCase(text);
        const FittedText fitted = fitText(L, it, text, bandWidth, maxHeight, m_measure);
        p.monospace = it.monospace;
        p.fontFamily = fitted.fontFamily;
        p.pointSize = fitted.pointSize;
        p.bold = it.bold;
        p.alignment = it.alignment;
        if (it.fit != LayoutItem::Wrap) {
            p.text = fitted.lines.value(0);
            p.rect = QRectF(it.x, it.y, w, h);
            if (fitted.cut && (it.alignment & Qt::AlignLeft))
                cuts.append({it, text, out.items.size()});
            shiftable.append({&item, out.items.size()});
            out.items.append(p);
            continue;
        }
        const QStringList &lines = fitted.lines;
        const qreal spacing = fitted.lineSpacing;
        const qreal used = lines.size() <= 1 ? h : std::max(h, lines.size() * spacing);
        for (qsizetype n = 0; n < lines.size(); ++n) {
            PageItem line = p;
            line.text = lines.at(n);
            line.rect = QRectF(it.x, it.y + n * spacing, w, lines.size() == 1 ? h : spacing);
            shiftable.append({&item, out.items.size()});
            out.items.append(line);
        }
        if (used > h)
            growths.append({it.y, it.y + h, used - h});
    }
    // A text cut short runs on over the places beside it that print nothing
    // on this row (an empty phone number after it), up to the next text,
    // upright rule or side of a frame on its line, as far as it needs.
    for (const Cut &cut : cuts) {
        const QRectF at = out.items[cut.index].rect;
        qreal limit = bandWidth;
        const auto bound = [&](qreal left, qreal right, qreal top, qreal bottom) {
            if (top < at.bottom() - 0.01 && bottom > at.top() + 0.01 && right > at.right() + 0.01)
                limit = std::min(limit, std::max(left, at.right()) - CutRunOnGap);
        };
        for (qsizetype i = 0; i < out.items.size(); ++i) {
            const PageItem &o = out.items[i];
            const QRectF r = o.rect.normalized();
            if (i == cut.index)
                continue;
            if (o.kind == PageItem::Text && !o.text.trimmed().isEmpty())
                bound(r.left(), r.right(), r.top(), r.bottom());
            else if (o.kind == PageItem::Line && r.width() < 0.01)
                bound(r.left(), r.left() + 0.02, r.top(), r.bottom());
            else if (o.kind == PageItem::Box)
                for (const qreal side : {r.left(), r.right()})
                    bound(side, side + 0.02, r.top(), r.bottom());
        }
        if (limit <= at.right() + 0.01)
            continue;
        LayoutItem wider = cut.item;
        wider.w = limit - at.left();
        const FittedText fitted = fitText(L, wider, cut.text, bandWidth, maxHeight, m_measure);
        const qreal need = m_measure.width({fitted.fontFamily, wider.bold}, fitted.pointSize, fitted.lines.value(0));
        PageItem &p = out.items[cut.index];
        p.text = fitted.lines.value(0);
        p.pointSize = fitted.pointSize;
        p.rect.setWidth(std::max(at.width(), std::min(wider.w, need + 0.5)));
    }
    // A grown text moves down what starts at or below its first bottom, and
    // a text that was itself moved down carries its growth on: texts that
    // grow one under the other push what follows by their growths together.
    std::sort(growths.begin(), growths.end(),
              [](const Growth &first, const Growth &second) { return first.top < second.top; });
    const auto pushedBy = [&growths](qreal y) {
        qreal by = 0;
        for (const Growth &g : growths)
            if (y >= g.bottom - 0.01)
                by = std::max(by, g.pushed + g.by);
        return by;
    };
    for (Growth &g : growths)
        g.pushed = pushedBy(g.top);
    qreal grownBy = 0;
    for (const Growth &g : growths)
        grownBy = std::max(grownBy, g.pushed + g.by);
    out.height = b.height + grownBy;
    if (grownBy > 0) {
        for (const auto &[item, index] : shiftable) {
            const qreal by = pushedBy(item->y);
            if (by > 0)
                out.items[index].rect.translate(0, by);
        }
        // A box or text drawn to the band's bottom reaches the grown bottom.
        for (const auto &[item, index] : shiftable)
            if (item->kind == LayoutItem::Box && item->h < 0)
                out.items[index].rect.setBottom(out.height);
    }
    return out;
}

qreal BandLayout::need(const LayoutItem &item, const QString &text)
{
    const FontKey font{item.monospace ? MonoFamily : L.fontFamily, item.bold};
    const qreal size = item.pointSize > 0 ? item.pointSize : L.pointSize;
    if (item.fit != LayoutItem::Wrap)
        return m_measure.width(font, size, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    qreal widest = 0;
    for (const QString &line :
         QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
        widest = std::max(widest, m_measure.width(font, size, line.trimmed()));
    return widest;
}

ColumnPlaces shareColumns(const Layout &layout, const QHash<QString, qreal> &needs)
{
    // The columns in their order across the line, each with its place in the layout.
    QList<std::pair<QString, ColumnPlace>> columns;
    QSet<QString> wrapping; // the columns with a text that wraps
    for (const LayoutItem *it : sharedItems(layout)) {
        if (std::none_of(columns.begin(), columns.end(), [&](const auto &c) { return c.first == it->share; }))
            columns.append({it->share, ColumnPlace{it->x, it->w}});
        if (it->fit == LayoutItem::Wrap)
            wrapping.insert(it->share);
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto &a, const auto &b) { return a.second.x < b.second.x; });
    const qsizetype n = columns.size();
    qreal room = 0, total = 0;
    QList<qreal> need(n), width(n);
    for (qsizetype k = 0; k < n; ++k) {
        room += columns[k].second.w;
        need[k] = std::max<qreal>(0, needs.value(columns[k].first));
        total += need[k];
    }
    if (total <= room) {
        // Each at least its need; the others share what is left as the layout does.
        QList<bool> held(n, false);
        for (bool more = true; more;) {
            more = false;
            qreal left = room, spread = 0;
            for (qsizetype k = 0; k < n; ++k)
                held[k] ? left -= need[k] : spread += columns[k].second.w;
            for (qsizetype k = 0; k < n; ++k)
                if (!held[k] && (spread <= 0 || columns[k].second.w * left / spread < need[k])) {
                    held[k] = true;
                    more = true;
                }
            if (!more)
                for (qsizetype k = 0; k < n; ++k)
                    width[k] = held[k] ? need[k] : columns[k].second.w * left / spread;
        }
        // Needs that took all the columns leave their rest to the last one.
        qreal given = 0;
        for (qreal w : width)
            given += w;
        if (n > 0)
            width[n - 1] += room - given;
    } else {
        // The columns whose texts cannot wrap (amounts, numbers, codes) take
        // their need first, and the columns that wrap share what is left:
        // a figure is never cut where a name can run on to a further line.
        // Within each of the two, a common level: the needs below it are met
        // whole, the others get it.
        qreal left = room;
        for (const bool wraps : {false, true}) {
            QList<qsizetype> order;
            for (qsizetype k = 0; k < n; ++k)
                if (wrapping.contains(columns[k].first) == wraps)
                    order.append(k);
            std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return need[a] < need[b]; });
            for (qsizetype k = 0; k < order.size(); ++k) {
                const qsizetype i = order[k];
                width[i] = std::max<qreal>(0, std::min(need[i], left / qreal(order.size() - k)));
                left -= width[i];
            }
        }
    }
    ColumnPlaces places;
    qreal x = n > 0 ? columns[0].second.x : 0;
    for (qsizetype k = 0; k < n; ++k) {
        places.insert(columns[k].first, ColumnPlace{x, width[k]});
        if (k + 1 < n)
            x += width[k] + (columns[k + 1].second.x - columns[k].second.x - columns[k].second.w);
    }
    return places;
}

qreal itemWidth(const LayoutItem &item, qreal bandWidth)
{
    return std::max<qreal>(0, item.w < 0 ? bandWidth - item.x : std::min(item.w, bandWidth - item.x));
}

FittedText fitText(const Layout &layout, const LayoutItem &item, QString text, qreal bandWidth, qreal maxHeight,
                   TextMeasure &measure)
{
    FittedText f;
    const qreal w = itemWidth(item, bandWidth);
    f.fontFamily = item.monospace ? MonoFamily : layout.fontFamily;
    f.pointSize = item.pointSize > 0 ? item.pointSize : layout.pointSize;
    const FontKey font{f.fontFamily, item.bold};
    f.lineSpacing = measure.lineSpacing(font, f.pointSize);
    if (item.fit != LayoutItem::Wrap) {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A proportional text shrinks to its width, not below the smallest
        // readable size, before it is cut: what the user asked to print stays
        // whole wherever a smaller type lets it. Monospaced lines keep their
        // size, so that their columns stay in line.
        if (item.fit == LayoutItem::Shrink || !item.monospace) {
            // Shrunk, it keeps a blank's width free in its place, so that it
            // never runs into a neighbour that fills its own place (two
            // amounts side by side).
            const qreal need = measure.width(font, f.pointSize, text);
            const qreal room = std::max(w - measure.width(font, SmallestReadableSize, QStringLiteral(" ")), w / 2);
            if (need > w && need > 0)
                f.pointSize = std::max(std::min(SmallestReadableSize, f.pointSize), f.pointSize * room / need * 0.999);
        }
        QString shown = measure.cut(font, f.pointSize, text, w, CutMark);
        f.cut = shown != text;
        f.lines = QStringList{std::move(shown)};
        return f;
    }
    if (item.skipBlankLines) {
        QStringList kept = text.replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
        kept.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
        text = kept.join(QLatin1Char('\n'));
    }
    if (!item.monospace) {
        // A piece between two places to break (a long last name before its
        // comma, an address's name before its "@") wider than the line
        // shrinks the text until it fits, but not below the smallest
        // readable size, so that the lines break only where a reader
        // expects them to, never inside a word. Monospaced lines keep their
        // size, as their columns do.
        const bool address = !item.breakAfter.isEmpty();
        qreal widest = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool end = i == text.size();
            const QChar c = end ? QChar() : text.at(i);
            if (end || c == QLatin1Char(' ') || c == QLatin1Char('\n') || item.breakAfter.contains(c)
                || (!address && c == QLatin1Char('-'))) {
                widest = std::max(widest, measure.width(font, f.pointSize, text.mid(start, i + 1 - start).trimmed()));
                start = i + 1;
            }
        }
        if (widest > w && widest > 0) {
            f.pointSize = std::max(std::min(SmallestReadableSize, f.pointSize), f.pointSize * w / widest * 0.999);
            f.lineSpacing = measure.lineSpacing(font, f.pointSize);
        }
    }
    int room = int((maxHeight - item.y) / f.lineSpacing + 0.001);
    if (item.maxLines > 0)
        room = std::min(room, item.maxLines);
    f.lines = measure.wrap(font, f.pointSize, text, w, std::max(1, room), CutMark, &f.cut, item.breakAfter);
    // Blank lines at the end print nothing and take no room: a block of
    // numbered lines (a message) is as high as its last line that holds text.
    while (f.lines.size() > 1 && f.lines.last().trimmed().isEmpty())
        f.lines.removeLast();
    return f;
}

} // namespace zt::report
