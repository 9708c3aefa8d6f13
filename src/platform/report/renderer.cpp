#include "platform/report/renderer.h"

#include "platform/report/value_format.h"

#include <QDate>
#include <algorithm>

namespace zt::report {

namespace {

const QString PageCountMarker = QStringLiteral("\x01pages\x01");
const QString MonoFamily = QStringLiteral("DejaVu Sans Mono");

struct Context
{
    const ReportData *data = nullptr;
    const Record *row = nullptr;
    const QHash<QString, QVariant> *totals = nullptr;
    QString title;
    int pageNumber = 0; // 0: unknown
};

QVariant resolve(const QString &ref, const Context &c)
{
    const int dot = ref.indexOf('.');
    const QString head = dot > 0 ? ref.left(dot).toLower() : QString();
    const QString tail = dot > 0 ? ref.mid(dot + 1) : ref;
    if (head == "param")
        return c.data->params.value(tail);
    if (head == "word")
        return c.data->words.value(tail);
    if (head == "phrase")
        return c.data->phrases.value(tail);
    if (head == "total")
        return c.totals ? c.totals->value(tail.toLower()) : QVariant();
    if (head == "page") {
        if (tail == "number")
            return c.pageNumber > 0 ? QVariant(c.pageNumber) : QVariant();
        if (tail == "count")
            return c.pageNumber > 0 ? QVariant(PageCountMarker) : QVariant();
    }
    if (head == "report") {
        if (tail == "date")
            return QDate::currentDate();
        if (tail == "title")
            return c.title.isEmpty() ? c.data->params.value("Title") : QVariant(c.title);
        if (tail == "always")
            return true;
    }
    if (!c.row)
        return {};
    if (c.row->contains(ref))
        return c.row->value(ref);
    return c.row->value(tail);
}

QString applyFormat(const QVariant &v, const QString &format)
{
    if (format.isEmpty())
        return formatPlain(v);
    if (format.startsWith("money")) {
        const auto m = moneyOf(v);
        if (!m)
            return {};
        if (format == "moneyCR")
            return formatMoney(*m, MoneyStyle::CR);
        if (format == "moneyParens")
            return formatMoney(*m, MoneyStyle::Parens);
        if (format == "moneyBlank")
            return formatMoney(*m, MoneyStyle::BlankZero);
        return formatMoney(*m);
    }
    if (format == "date")
        return formatDate(v);
    if (format == "int")
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    if (format == "upper")
        return formatPlain(v).toUpper();
    if (format == "trim")
        return formatPlain(v).trimmed();
    return formatPlain(v);
}

QString expand(const QString &text, const Context &c)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == '{' && i + 1 < text.size() && text.at(i + 1) == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (ch == '}' && i + 1 < text.size() && text.at(i + 1) == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (ch != '{') {
            out += ch;
            continue;
        }
        const qsizetype end = text.indexOf('}', i + 1);
        if (end < 0) {
            out += text.mid(i);
            break;
        }
        const QString token = text.mid(i + 1, end - i - 1).trimmed();
        const qsizetype colon = token.indexOf(':');
        const QString ref = colon < 0 ? token : token.left(colon).trimmed();
        const QString fmt = colon < 0 ? QString() : token.mid(colon + 1).trimmed();
        out += applyFormat(resolve(ref, c), fmt);
        i = end;
    }
    return out;
}

bool test(const Condition &cond, const Context &c)
{
    switch (cond.op) {
    case Condition::Always:
        return true;
    case Condition::All:
        return std::all_of(cond.parts.begin(), cond.parts.end(), [&](const Condition &p) { return test(p, c); });
    case Condition::Any:
        return std::any_of(cond.parts.begin(), cond.parts.end(), [&](const Condition &p) { return test(p, c); });
    case Condition::Not:
        return cond.parts.isEmpty() || !test(cond.parts.first(), c);
    default:
        break;
    }
    const QVariant v = resolve(cond.ref, c);
    const QString s = formatPlain(v);
    switch (cond.op) {
    case Condition::Equals:
        return s.compare(cond.value, Qt::CaseInsensitive) == 0;
    case Condition::NotEquals:
        return s.compare(cond.value, Qt::CaseInsensitive) != 0;
    case Condition::StartsWith:
        return s.startsWith(cond.value, Qt::CaseInsensitive);
    case Condition::Contains:
        return s.contains(cond.value, Qt::CaseInsensitive);
    case Condition::IsTrue:
        return truthOf(v);
    case Condition::IsFalse:
        return !truthOf(v);
    case Condition::NotEmpty:
        return !s.trimmed().isEmpty();
    case Condition::Empty:
        return s.trimmed().isEmpty();
    default:
        return true;
    }
}

class Renderer
{
public:
    Renderer(const Layout &layout, const ReportData &data, const RenderOptions &options)
        : L(layout), D(data), O(options)
    {
        out.title = options.title;
        out.pageLayout = layout.page;
        const QRectF paint = layout.page.paintRect(QPageLayout::Point);
        left = paint.left();
        width = paint.width();
        top = paint.top();
        paperBottom = paint.bottom();
        bodyBottom = paperBottom - layout.pageFooter.height;
        ctx.data = &data;
        ctx.totals = &totalValues;
        ctx.title = options.title;
        for (const Total &t : layout.totals)
            totalValues.insert(t.name.toLower(), t.function == Total::Sum ? QVariant::fromValue(Money()) : QVariant(0));
    }

    RenderedReport run()
    {
        sortRows();
        startPage();
        place(L.reportHeader, nullptr);
        if (L.plain)
            runPlain();
        else if (L.labels)
            runLabels();
        else
            runBanded();
        place(L.reportFooter, rows.isEmpty() ? nullptr : rows.last());
        finishPage();
        const QString count = QString::number(out.pages.size());
        for (Page &p : out.pages)
            for (PageItem &it : p.items)
                if (it.kind == PageItem::Text && it.text.contains(PageCountMarker))
                    it.text.replace(PageCountMarker, count);
        return out;
    }

private:
    void sortRows()
    {
        rows.reserve(D.rows.size());
        for (const Record &r : D.rows)
            rows.append(&r);
        QList<SortKey> keys;
        for (const Group &g : L.groups)
            keys.append({g.key, false});
        keys += O.sortOverride ? *O.sortOverride : L.sort;
        if (keys.isEmpty())
            return;
        std::stable_sort(rows.begin(), rows.end(), [&](const Record *a, const Record *b) {
            for (const SortKey &k : keys) {
                const int c = compareValues(a->value(k.field), b->value(k.field));
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    bool visible(const Band &b, const Record *row)
    {
        if (b.items.isEmpty() && b.height <= 0)
            return false;
        ctx.row = row;
        return test(b.visibleIf, ctx);
    }

    qreal heightIfVisible(const Band &b, const Record *row) { return visible(b, row) ? b.height : 0; }

    void startPage()
    {
        out.pages.append(Page());
        y = top;
        bodyEmpty = true;
        const Record *row = currentRow;
        if (visible(L.pageHeader, row))
            draw(L.pageHeader, row, left, y, width);
        y += heightIfVisible(L.pageHeader, row);
    }

    void finishPage()
    {
        if (visible(L.pageFooter, currentRow))
            draw(L.pageFooter, currentRow, left, paperBottom - L.pageFooter.height, width);
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Starts a new page unless h still fits (or nothing is on this page's body yet).
    void ensureRoom(qreal h)
    {
        if (!bodyEmpty && y + h > bodyBottom + 0.01)
            newPage();
    }

    void place(const Band &b, const Record *row)
    {
        if (!visible(b, row))
            return;
        ensureRoom(b.height);
        draw(b, row, left, y, width);
        y += b.height;
        bodyEmpty = false;
    }

    void draw(const Band &b, const Record *row, qreal x0, qreal y0, qreal w0)
    {
        ctx.row = row;
        ctx.pageNumber = out.pages.size();
        Page &page = out.pages.last();
        for (const LayoutItem &it : b.items) {
            if (!test(it.visibleIf, ctx))
                continue;
            PageItem p;
            p.lineWidth = it.lineWidth;
            if (it.kind == LayoutItem::Line) {
                p.kind = PageItem::Line;
                const qreal x2 = it.x2 < 0 ? w0 : it.x2;
                p.rect = QRectF(QPointF(x0 + it.x, y0 + it.y), QPointF(x0 + x2, y0 + it.y2));
                page.items.append(p);
                continue;
            }
            const qreal w = it.w < 0 ? w0 - it.x : it.w;
            const qreal h = it.h < 0 ? b.height - it.y : it.h;
            p.rect = QRectF(x0 + it.x, y0 + it.y, w, h);
            if (it.kind == LayoutItem::Box) {
                p.kind = PageItem::Box;
                page.items.append(p);
                continue;
            }
            p.kind = PageItem::Text;
            p.text = expand(it.text, ctx);
            if (it.upperIf.op != Condition::Always && test(it.upperIf, ctx))
                p.text = p.text.toUpper();
            p.monospace = it.monospace;
            p.fontFamily = it.monospace ? MonoFamily : L.fontFamily;
            p.pointSize = it.pointSize > 0 ? it.pointSize : L.pointSize;
            p.bold = it.bold;
            p.alignment = it.alignment;
            page.items.append(p);
        }
    }

    void accumulate(const Record *row)
    {
        ctx.row = row;
        for (const Total &t : L.totals) {
            if (!test(t.when, ctx))
                continue;
            QVariant &v = totalValues[t.name.toLower()];
            if (t.function == Total::Count) {
                v = v.toLongLong() + 1;
            } else if (const auto m = moneyOf(row->value(t.field))) {
                v = QVariant::fromValue(v.value<Money>() + *m);
            }
        }
    }

    void resetTotals(const QString &groupName)
    {
        for (const Total &t : L.totals)
            if (!t.scope.isEmpty() && t.scope == groupName)
                totalValues.insert(t.name.toLower(), t.function == Total::Sum ? QVariant::fromValue(Money()) : QVariant(0));
    }

    bool sameKey(int level, const Record *a, const Record *b) const
    {
        const QString &k = L.groups.at(level).key;
        return compareValues(a->value(k), b->value(k)) == 0;
    }

    // The first level whose key differs between two rows; groups.size() when none does.
    int firstChange(const Record *prev, const Record *row) const
    {
        for (int level = 0; level < L.groups.size(); ++level)
            if (!sameKey(level, prev, row))
                return level;
        return int(L.groups.size());
    }

    // Height of the group of `level` that starts at row index `start`.
    qreal groupHeight(int level, qsizetype start)
    {
        qreal h = heightIfVisible(L.groups.at(level).header, rows.at(start));
        qsizetype i = start;
        for (; i < rows.size(); ++i) {
            if (i > start) {
                const int change = firstChange(rows.at(i - 1), rows.at(i));
                if (change <= level)
                    break;
                for (int l = int(L.groups.size()) - 1; l >= change; --l)
                    h += heightIfVisible(L.groups.at(l).footer, rows.at(i - 1));
                for (int l = change; l < L.groups.size(); ++l)
                    h += heightIfVisible(L.groups.at(l).header, rows.at(i));
            }
            h += heightIfVisible(L.detail, rows.at(i));
        }
        for (int l = int(L.groups.size()) - 1; l > level; --l)
            h += heightIfVisible(L.groups.at(l).footer, rows.at(i - 1));
        return h + heightIfVisible(L.groups.at(level).footer, rows.at(i - 1));
    }

    void openGroups(int from, qsizetype index)
    {
        const Record *row = rows.at(index);
        for (int level = from; level < L.groups.size(); ++level) {
            const Group &g = L.groups.at(level);
            resetTotals(g.name);
            if ((g.newPage || (level == 0 && O.groupPerPage)) && !bodyEmpty)
                newPage();
            const qreal bodyHeight = bodyBottom - (top + heightIfVisible(L.pageHeader, row));
            if (g.keepTogether) {
                const qreal need = groupHeight(level, index);
                if (need <= bodyHeight)
                    ensureRoom(need);
            }
            // A header never ends a page: keep it with the first line below it.
            ensureRoom(heightIfVisible(g.header, row) + heightIfVisible(L.detail, row));
            place(g.header, row);
        }
    }

    void closeGroups(int downTo, const Record *lastRow)
    {
        for (int level = int(L.groups.size()) - 1; level >= downTo; --level)
            place(L.groups.at(level).footer, lastRow);
    }

    void runBanded()
    {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Record *row = rows.at(i);
            currentRow = row;
            const int change = i == 0 ? 0 : firstChange(rows.at(i - 1), row);
            if (i > 0 && change < L.groups.size())
                closeGroups(change, rows.at(i - 1));
            if (change < L.groups.size())
                openGroups(change, i);
            accumulate(row);
            place(L.detail, row);
        }
        if (!rows.isEmpty())
            closeGroups(0, rows.last());
    }

    void runLabels()
    {
        const LabelSheet &s = *L.labels;
        const int perPage = s.across * s.down;
        int cell = 0;
        qreal sheetTop = y;
        for (const Record *row : std::as_const(rows)) {
            currentRow = row;
            accumulate(row);
            if (!visible(L.detail, row))
                continue;
            if (cell == perPage) {
                newPage();
                sheetTop = y;
                cell = 0;
            }
            const int col = cell % s.across;
            const int line = cell / s.across;
            draw(L.detail, row, left + col * (s.width + s.hGap), sheetTop + line * (s.height + s.vGap), s.width);
            bodyEmpty = false;
            ++cell;
        }
        y = sheetTop + ((cell + s.across - 1) / s.across) * (s.height + s.vGap);
    }

    void runPlain()
    {
        const PlainText &p = *L.plain;
        const qreal lineHeight = p.lineHeight > 0 ? p.lineHeight : p.pointSize * 1.25;
        // A break takes effect at the next printed line, so that breaks in a
        // row or at the end never leave a blank page.
        bool breakPending = false;
        for (const Record *row : std::as_const(rows)) {
            currentRow = row;
            const QString text = row->value(p.textField).toString();
            if (text == p.pageBreakText) {
                breakPending = true;
                continue;
            }
            if (breakPending && !bodyEmpty)
                newPage();
            breakPending = false;
            const int lookAhead = row->value(p.lookAheadField).toInt();
            if (lookAhead > 1)
                ensureRoom(lookAhead * lineHeight);
            ensureRoom(lineHeight);
            PageItem it;
            it.kind = PageItem::Text;
            it.rect = QRectF(left, y, width, lineHeight);
            it.text = text;
            it.monospace = true;
            it.fontFamily = MonoFamily;
            it.pointSize = p.pointSize;
            it.bold = truthOf(row->value(p.boldField));
            it.alignment = Qt::AlignLeft;
            out.pages.last().items.append(it);
            y += lineHeight;
            bodyEmpty = false;
        }
    }

    const Layout &L;
    const ReportData &D;
    const RenderOptions &O;
    RenderedReport out;
    QList<const Record *> rows;
    const Record *currentRow = nullptr;
    QHash<QString, QVariant> totalValues;
    Context ctx;
    qreal left = 0, width = 0, top = 0, paperBottom = 0, bodyBottom = 0, y = 0;
    bool bodyEmpty = true;
};

} // namespace

RenderedReport renderReport(const Layout &layout, const ReportData &data, const RenderOptions &options)
{
    return Renderer(layout, data, options).run();
}

QString expandTemplate(const QString &text, const Record &row, const ReportData &data)
{
    Context c;
    c.data = &data;
    c.row = &row;
    return expand(text, c);
}

QStringList Page::texts() const
{
    QStringList list;
    for (const PageItem &it : items)
        if (it.kind == PageItem::Text)
            list.append(it.text);
    return list;
}

QSizeF RenderedReport::pageSizePoints() const
{
    return pageLayout.fullRect(QPageLayout::Point).size();
}

} // namespace zt::report
