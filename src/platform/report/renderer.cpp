#include "platform/report/renderer.h"

#include "platform/report/band_layout.h"
#include "platform/report/template_eval.h"
#include "platform/report/text_measure.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <QDate>

namespace zt::report {

namespace {

// ---------------------------------------------------------------------------
// Rows

// The rows of a report held in memory, handed over in report order.
class ListRowSource : public RowSource
{
public:
    ListRowSource(const QList<Record> &rows, const QList<SortKey> &keys) : m_rows(rows)
    {
        m_order.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_order.append(i);
        if (keys.isEmpty())
            return;
        std::stable_sort(m_order.begin(), m_order.end(), [&](qsizetype a, qsizetype b) {
            for (const SortKey &k : keys) {
                const int c = compareValues(rows.at(a).value(k.field), rows.at(b).value(k.field));
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    void rewind() override { m_next = 0; }
    bool next(Record &row) override
    {
        if (m_next >= m_order.size())
            return false;
        row = m_rows.at(m_order.at(m_next++));
        return true;
    }

private:
    const QList<Record> &m_rows;
    QList<qsizetype> m_order;
    qsizetype m_next = 0;
};

// A row source read forward with a look-ahead of as many rows as a
// keep-together test needs (never more than a page holds).
class RowStream
{
public:
    explicit RowStream(RowSource &source) : m_source(source) { m_source.rewind(); }
    // The row `i` places after the last one taken; null past the end.
    const Record *peek(size_t i)
    {
        while (m_buffer.size() <= i && !m_ended) {
            Record r;
            if (m_source.next(r))
                m_buffer.push_back(std::move(r));
            else
                m_ended = true;
        }
        return i < m_buffer.size() ? &m_buffer[i] : nullptr;
    }
    bool take(Record &row)
    {
        if (!peek(0))
            return false;
        row = std::move(m_buffer.front());
        m_buffer.pop_front();
        return true;
    }

private:
    RowSource &m_source;
    std::deque<Record> m_buffer;
    bool m_ended = false;
};

// What the first pass and the second need to agree on: the page counts that
// the second pass prints.
struct PageCounts
{
    int pages = 0;
    QList<int> groupPages; // per first-level group, in the order they print
};

// Where a plain layout's lines land: their point size and the page's orientation.
struct PlainFit
{
    qreal pointSize = 8;
    bool landscape = false;
};

class Renderer : public PageReferences
{
public:
    Renderer(const Layout &layout, const ReportData &data, const RenderOptions &options, PageSink *sink,
             const PageCounts *counts, const PlainFit &plainFit, const ColumnPlaces &places = {})
        : L(layout),
          O(options),
          m_sink(sink),
          m_counts(counts),
          m_plainFit(plainFit),
          m_values(layout, data, options, this),
          m_bands(layout, m_values, m_measure)
    {
        m_bands.setColumnPlaces(places);
        m_pageLayout = layout.page;
        if (layout.plain && plainFit.landscape)
            m_pageLayout.setOrientation(QPageLayout::Landscape);
        const QRectF paint = m_pageLayout.paintRect(QPageLayout::Point);
        left = paint.left();
        width = paint.width();
        top = paint.top();
        paperBottom = paint.bottom();
        paperHeight = m_pageLayout.fullRect(QPageLayout::Point).height();
        bodyBottom = paperBottom - layout.pageFooter.height;
        headerTop = top;
        footerTop = paperBottom - layout.pageFooter.height;
    }

    PageCounts run(RowSource &source)
    {
        if (m_sink)
            m_sink->begin(m_pageLayout);
        RowStream rows(source);
        m_stream = &rows;
        const Record *first = rows.peek(0);
        Record firstRow = first ? *first : Record();
        resetTotals(QString(), firstRow);
        if (first && !L.groups.isEmpty() && !L.labels && !L.plain) {
            openOrdinal(); // the first page belongs to the first group
            m_ordinalOpened = true;
        }
        if (L.labels) {
            runLabels(rows);
        } else {
            startPage(firstRow);
            place(L.reportHeader, firstRow);
            if (L.plain)
                runPlain(rows);
            else
                runBanded(rows);
            place(L.reportFooter, m_lastRow);
        }
        finishPage();
        m_stream = nullptr;
        PageCounts result;
        result.pages = m_pageIndex + 1;
        for (qsizetype i = 0; i < m_groupStart.size(); ++i)
            result.groupPages.append(m_groupStart.at(i) < 0 ? 0 : m_groupLast.at(i) - m_groupStart.at(i) + 1);
        return result;
    }

    // A template expanded against one row (no page is being drawn).
    QString expandOne(const QString &text, const Record &row)
    {
        m_values.setRow(row);
        return m_values.expand(text);
    }

    std::optional<QVariant> pageValue(const QString &name) const override
    {
        if (name == "number")
            return m_pageIndex + 1;
        if (name == "count")
            return m_counts ? QVariant(m_counts->pages) : QVariant(QStringLiteral("?"));
        if (name == "groupnumber")
            return groupPageNumber();
        if (name == "groupcount")
            return groupPageCount();
        return std::nullopt;
    }

    bool continued() const override { return m_continued; }

private:
    // ---- bands --------------------------------------------------------------

    using Prepared = PreparedBand;

    static bool grows(const Band &b) { return BandLayout::grows(b); }
    bool visible(const Band &b, const Record &row) { return m_bands.visible(b, row); }
    qreal heightOf(const Band &b, const Record &row, qreal bandWidth)
    {
        return m_bands.heightOf(b, row, bandWidth, maxBandHeight());
    }
    qreal maxBandHeight() const { return bodyBottom - top; }
    Prepared prepare(const Band &b, const Record &row, qreal bandWidth, qreal maxHeight)
    {
        return m_bands.prepare(b, row, bandWidth, maxHeight);
    }
    void accumulate(const Record &row) { m_values.accumulate(row); }
    void resetTotals(const QString &scope, const Record &firstRow) { m_values.resetTotals(scope, firstRow); }

    void put(const Prepared &p, qreal x0, qreal y0)
    {
        if (!m_sink)
            return;
        for (PageItem it : p.items) {
            it.rect.translate(x0, y0);
            m_page.items.append(std::move(it));
        }
    }

    // Draws a band of fixed height (page header and footer, labels).
    void drawFixed(const Band &b, const Record &row, qreal x0, qreal y0, qreal w0, qreal maxHeight)
    {
        if (!m_sink || !visible(b, row))
            return;
        put(prepare(b, row, w0, maxHeight), x0, y0);
    }

    // ---- pages --------------------------------------------------------------

    int groupPageNumber() const
    {
        if (m_pageOrdinal < 0 || m_groupStart.value(m_pageOrdinal, -1) < 0)
            return m_pageIndex + 1;
        return m_pageIndex - m_groupStart.at(m_pageOrdinal) + 1;
    }

    QVariant groupPageCount() const
    {
        if (!m_counts)
            return QStringLiteral("?");
        if (m_pageOrdinal < 0)
            return m_counts->pages;
        return m_counts->groupPages.value(m_pageOrdinal, 0);
    }

    // Starts a page for the band of `row` that does not fit on the last one:
    // the page heading shows that row, and the headings of the open groups
    // that repeat follow it.
    void startPage(const Record &row)
    {
        ++m_pageIndex;
        if (O.progress) {
            const int page = m_pageIndex + 1;
            const int count = m_counts ? m_counts->pages : 0;
            const bool goOn = count > 0 ? O.progress.detail(QStringLiteral("Page %1 of %2").arg(page).arg(count))
                    && O.progress.step(page, count)
                                        : O.progress.detail(QStringLiteral("Counting pages: %1").arg(page));
            if (!goOn)
                throw RenderCancelled();
        }
        m_page = Page();
        m_lastRow = row;
        m_pageOrdinal = m_ordinal;
        if (m_ordinal >= 0 && m_groupStart[m_ordinal] < 0)
            m_groupStart[m_ordinal] = m_pageIndex;
        y = headerTop;
        bodyEmpty = true;
        drawFixed(L.pageHeader, row, left, headerTop, width, L.pageHeader.height);
        if (visible(L.pageHeader, row))
            y += L.pageHeader.height;
        if (L.labels)
            return;
        for (int level = 0; level < m_openDepth; ++level) {
            const Group &g = L.groups.at(level);
            if (!g.repeatHeader || !visible(g.header, row))
                continue;
            m_continued = true;
            const Prepared p = prepare(g.header, row, width, maxBandHeight());
            put(p, left, y);
            y += p.height;
            m_continued = false;
        }
    }

    // Ends the page: its footing shows the last row printed on it.
    void finishPage()
    {
        if (m_pageIndex < 0)
            return;
        drawFixed(L.pageFooter, m_lastRow, left, footerTop, width, L.pageFooter.height);
        if (m_sink)
            m_sink->addPage(std::move(m_page));
        m_page = Page();
    }

    // Starts a new page unless h still fits (or nothing is on this page's body yet).
    bool ensureRoom(qreal h, const Record &row)
    {
        if (bodyEmpty || y + h <= bodyBottom + 0.01)
            return false;
        finishPage();
        startPage(row);
        return true;
    }

    void markPlaced(const Record &row)
    {
        bodyEmpty = false;
        m_lastRow = row;
        if (m_ordinal >= 0)
            m_groupLast[m_ordinal] = m_pageIndex;
    }

    void place(const Band &b, const Record &row)
    {
        if (!visible(b, row))
            return;
        if (!grows(b) && !m_sink) {
            ensureRoom(b.height, row);
            y += b.height;
            markPlaced(row);
            return;
        }
        Prepared p = prepare(b, row, width, maxBandHeight());
        if (ensureRoom(p.height, row))
            p = prepare(b, row, width, maxBandHeight()); // page references changed
        put(p, left, y);
        y += p.height;
        markPlaced(row);
    }

    // ---- groups -------------------------------------------------------------

    bool sameKey(int level, const Record &a, const Record &b) const
    {
        const QString &k = L.groups.at(level).key;
        return compareValues(a.value(k), b.value(k)) == 0;
    }

    // The first level whose key differs between two rows; groups.size() when none does.
    int firstChange(const Record &prev, const Record &row) const
    {
        for (int level = 0; level < L.groups.size(); ++level)
            if (!sameKey(level, prev, row))
                return level;
        return int(L.groups.size());
    }

    // Height of the group of `level` that starts with `first` (the rows after
    // it come from the stream); stops counting once it passes `limit`.
    qreal groupHeight(int level, const Record &first, qreal limit)
    {
        qreal h = heightOf(L.groups.at(level).header, first, width);
        const Record *prev = &first;
        h += heightOf(L.detail, first, width);
        for (size_t i = 0; h <= limit; ++i) {
            const Record *row = m_stream->peek(i);
            if (!row)
                break;
            const int change = firstChange(*prev, *row);
            if (change <= level)
                break;
            for (int l = int(L.groups.size()) - 1; l >= change; --l)
                h += heightOf(L.groups.at(l).footer, *prev, width);
            for (int l = change; l < L.groups.size(); ++l)
                h += heightOf(L.groups.at(l).header, *row, width);
            h += heightOf(L.detail, *row, width);
            prev = row;
        }
        for (int l = int(L.groups.size()) - 1; l > level; --l)
            h += heightOf(L.groups.at(l).footer, *prev, width);
        return h + heightOf(L.groups.at(level).footer, *prev, width);
    }

    void openGroups(int from, const Record &row)
    {
        for (int level = from; level < L.groups.size(); ++level) {
            const Group &g = L.groups.at(level);
            m_openDepth = level;
            if (level == 0) {
                if (m_ordinalOpened)
                    m_ordinalOpened = false;
                else
                    openOrdinal();
            }
            resetTotals(g.name, row);
            if ((g.newPage || (level == 0 && O.groupPerPage)) && !bodyEmpty) {
                finishPage();
                startPage(row);
            }
            const qreal bodyHeight = bodyBottom - (headerTop + (visible(L.pageHeader, row) ? L.pageHeader.height : 0));
            if (g.keepTogether) {
                const qreal need = groupHeight(level, row, bodyHeight);
                if (need <= bodyHeight)
                    ensureRoom(need, row);
            }
            // A header never ends a page: keep it, with the headers of the
            // groups that open inside it with this row, with the first line
            // below them (and with the footings after it, when it is the
            // group's only line).
            qreal headers = 0;
            for (int inner = level; inner < L.groups.size(); ++inner)
                headers += heightOf(L.groups.at(inner).header, row, width);
            const qreal withLine = headers + lineAndFootings(row);
            ensureRoom(withLine <= bodyHeight ? withLine : headers + heightOf(L.detail, row, width), row);
            if (level == 0 && m_groupStart[m_ordinal] < 0)
                m_groupStart[m_ordinal] = m_pageIndex;
            place(g.header, row);
            m_openDepth = level + 1;
        }
    }

    // Numbers the next first-level group.
    void openOrdinal()
    {
        m_ordinal = int(m_groupStart.size());
        m_groupStart.append(-1);
        m_groupLast.append(-1);
    }

    void closeGroups(int downTo, const Record &lastRow)
    {
        for (int level = int(L.groups.size()) - 1; level >= downTo; --level) {
            place(L.groups.at(level).footer, lastRow);
            m_openDepth = level;
        }
    }

    // The height of the line of `row` (the row just taken) and of the
    // footings that close after it, when it is the last of its groups.
    qreal lineAndFootings(const Record &row)
    {
        qreal h = heightOf(L.detail, row, width);
        const Record *next = m_stream ? m_stream->peek(0) : nullptr;
        const int closing = next ? firstChange(row, *next) : 0;
        for (int level = int(L.groups.size()) - 1; level >= closing; --level)
            h += heightOf(L.groups.at(level).footer, row, width);
        return h;
    }

    // The last line of a group goes on to a new page with the footings
    // that close after it when they do not fit below it, so that a page
    // never holds a group's footing alone under its repeated heading.
    void keepWithFooters(const Record &row)
    {
        if (L.groups.isEmpty() || bodyEmpty)
            return;
        const qreal h = lineAndFootings(row);
        if (h <= maxBandHeight())
            ensureRoom(h, row);
    }

    void runBanded(RowStream &rows)
    {
        Record row, prev;
        bool first = true;
        while (rows.take(row)) {
            const int change = first ? 0 : firstChange(prev, row);
            if (!first && change < L.groups.size())
                closeGroups(change, prev);
            if (change < L.groups.size())
                openGroups(change, row);
            accumulate(row);
            keepWithFooters(row);
            place(L.detail, row);
            prev = std::move(row);
            row = Record();
            first = false;
        }
        if (!first) {
            closeGroups(0, prev);
            m_lastRow = prev;
        }
    }

    // ---- label sheets -------------------------------------------------------

    // Labels sit where the stock has them, measured from the page's margins.
    // The page heading goes into the top margin above the grid when it fits
    // there (and otherwise takes the label rows it covers), the page footing
    // likewise below it; a label's lines never leave the label.
    void runLabels(RowStream &rows)
    {
        const LabelSheet &s = *L.labels;
        const int perPage = s.across * s.down;
        const qreal gridBottom = top + s.down * s.height + (s.down - 1) * s.vGap;
        const qreal hh = L.pageHeader.height, fh = L.pageFooter.height;
        headerTop = top - hh >= 0 ? top - hh : top;
        footerTop = gridBottom + fh <= paperHeight ? gridBottom : paperBottom - fh;
        const qreal usableTop = headerTop + hh, usableBottom = footerTop;
        auto usable = [&](int cell) {
            const qreal cellTop = top + (cell / s.across) * (s.height + s.vGap);
            return cellTop >= usableTop - 0.01 && cellTop + s.height <= usableBottom + 0.01;
        };
        int usableCells = 0;
        for (int c = 0; c < perPage; ++c)
            usableCells += usable(c) ? 1 : 0;
        if (usableCells == 0)
            throw LayoutError("The label sheet has no room for a label between its heading and its footing.");

        int cell = std::clamp(O.firstLabel, 1, perPage) - 1;
        Record row;
        bool started = false;
        while (rows.take(row)) {
            accumulate(row);
            if (!visible(L.detail, row))
                continue;
            if (!started) {
                startPage(row);
                started = true;
            }
            while (cell < perPage && !usable(cell))
                ++cell;
            if (cell >= perPage) {
                finishPage();
                startPage(row);
                cell = 0;
                while (!usable(cell))
                    ++cell;
            }
            const qreal x = left + (cell % s.across) * (s.width + s.hGap);
            const qreal cy = top + (cell / s.across) * (s.height + s.vGap);
            if (m_sink)
                put(prepare(L.detail, row, s.width, s.height), x, cy);
            markPlaced(row);
            ++cell;
        }
        if (!started)
            startPage(Record());
    }

    // ---- plain lines --------------------------------------------------------

    void runPlain(RowStream &rows)
    {
        const PlainText &p = *L.plain;
        const qreal pointSize = m_plainFit.pointSize;
        const qreal lineHeight = p.lineHeight > 0 ? p.lineHeight * pointSize / p.pointSize : pointSize * 1.25;
        const auto place = [&](const QString &text, bool bold) {
            if (m_sink) {
                PageItem it;
                it.kind = PageItem::Text;
                it.rect = QRectF(left, y, width, lineHeight);
                it.text = text;
                it.monospace = true;
                it.fontFamily = MonoFamily;
                it.pointSize = pointSize;
                it.bold = bold;
                it.alignment = Qt::AlignLeft;
                m_page.items.append(it);
            }
            y += lineHeight;
        };
        // The column heading of the list being printed: its lines print
        // again at the top of every page the list goes on to, until a blank
        // line ends the list.
        QList<std::pair<QString, bool>> heading;
        bool lastWasHeading = false;
        // A break takes effect at the next printed line, so that breaks in a
        // row or at the end never leave a blank page.
        bool breakPending = false;
        Record row;
        while (rows.take(row)) {
            const QString text = row.value(p.textField).toString();
            if (text == p.pageBreakText) {
                breakPending = true;
                continue;
            }
            const bool bold = truthOf(row.value(p.boldField));
            const int lookAhead = row.value(p.lookAheadField).toInt();
            const bool isHeading = lookAhead < 0;
            if (text.trimmed().isEmpty())
                heading.clear();
            else if (isHeading) {
                if (!lastWasHeading)
                    heading.clear();
                heading.append({text, bold});
            }
            lastWasHeading = isHeading;
            bool newPage = false;
            if (breakPending && !bodyEmpty) {
                finishPage();
                startPage(row);
                newPage = true;
            }
            breakPending = false;
            const int keep = std::abs(lookAhead);
            if (keep > 1)
                newPage = ensureRoom(keep * lineHeight, row) || newPage;
            newPage = ensureRoom(lineHeight, row) || newPage;
            if (newPage && !isHeading)
                for (const auto &[headingText, headingBold] : heading)
                    place(headingText, headingBold);
            place(text, bold);
            markPlaced(row);
        }
    }

    const Layout &L;
    const RenderOptions &O;
    PageSink *m_sink;
    const PageCounts *m_counts;
    PlainFit m_plainFit;
    QPageLayout m_pageLayout;
    TextMeasure m_measure;
    TemplateEvaluator m_values;
    BandLayout m_bands;
    RowStream *m_stream = nullptr;

    Page m_page;
    int m_pageIndex = -1;
    Record m_lastRow; // the row of the last band placed: the page footing shows it
    bool m_continued = false;

    int m_openDepth = 0;          // group levels open
    int m_ordinal = -1;           // the first-level group being printed (0, 1, ...)
    bool m_ordinalOpened = false; // numbered ahead of its opening (the first group)
    int m_pageOrdinal = -1;       // the first-level group the page belongs to
    QList<int> m_groupStart;      // per first-level group: its first and last page
    QList<int> m_groupLast;

    qreal left = 0, width = 0, top = 0, paperBottom = 0, paperHeight = 0, bodyBottom = 0, y = 0;
    qreal headerTop = 0, footerTop = 0;
    bool bodyEmpty = true;
};

// The point size and orientation that let the longest plain line fit.
PlainFit fitPlain(const Layout &layout, RowSource &rows)
{
    PlainFit fit;
    if (!layout.plain)
        return fit;
    const PlainText &p = *layout.plain;
    fit.pointSize = p.pointSize;
    if (!p.fitWidth)
        return fit;
    qsizetype longest = 0;
    rows.rewind();
    Record row;
    while (rows.next(row)) {
        const QString text = row.value(p.textField).toString();
        if (text != p.pageBreakText)
            longest = std::max(longest, text.size());
    }
    if (longest == 0)
        return fit;
    TextMeasure measure;
    const FontKey mono{MonoFamily, true};
    const qreal perPoint = measure.width(mono, 1, QString(longest, QLatin1Char('M')));
    auto sizeFor = [&](const QPageLayout &page) { return page.paintRect(QPageLayout::Point).width() / perPoint; };
    const qreal portraitSize = sizeFor(layout.page);
    if (portraitSize >= p.minSize || layout.page.orientation() == QPageLayout::Landscape) {
        fit.pointSize = std::min(p.pointSize, portraitSize);
        return fit;
    }
    QPageLayout wide = layout.page;
    wide.setOrientation(QPageLayout::Landscape);
    fit.landscape = true;
    fit.pointSize = std::min(p.pointSize, sizeFor(wide));
    return fit;
}

// What a shared column keeps beside its widest text, so that the column
// after it does not read on from it.
constexpr qreal SharedColumnGap = 6;

// The places of the layout's shared columns for these rows: each column's
// texts measured in every row (and in a report of no rows, its headings).
ColumnPlaces placeSharedColumns(const Layout &layout, const ReportData &data, const RenderOptions &options,
                                RowSource &rows)
{
    QList<std::pair<const Band *, QList<const LayoutItem *>>> bands;
    QList<const Band *> all = {&layout.pageHeader, &layout.pageFooter, &layout.reportHeader, &layout.reportFooter,
                               &layout.detail};
    for (const Group &g : layout.groups)
        all << &g.header << &g.footer;
    for (const Band *b : all) {
        QList<const LayoutItem *> items;
        for (const LayoutItem &it : b->items)
            if (!it.share.isEmpty())
                items << &it;
        if (!items.isEmpty())
            bands.append({b, items});
    }
    if (bands.isEmpty())
        return {};
    TemplateEvaluator values(layout, data, options, nullptr);
    TextMeasure measure;
    BandLayout fitting(layout, values, measure);
    QHash<QString, qreal> needs;
    const auto measureRow = [&](const Record &row) {
        values.setRow(row);
        for (const auto &[band, items] : bands) {
            if (!values.test(band->visibleIf))
                continue;
            for (const LayoutItem *it : items) {
                if (!values.test(it->visibleIf))
                    continue;
                QString text = values.expand(it->text);
                if (it->upperIf.op != Condition::Always && values.test(it->upperIf))
                    text = text.toUpper();
                // A text and a gap that keeps the next column's text apart from it.
                qreal &need = needs[it->share];
                need = std::max(need, fitting.need(*it, text) + SharedColumnGap);
            }
        }
    };
    // The totals are added up as the report adds them (each group's from
    // its first row), so that a column that prints a total is measured by
    // every value the total takes.
    rows.rewind();
    Record row, prev;
    bool any = false;
    while (rows.next(row)) {
        for (qsizetype level = 0; level < layout.groups.size(); ++level) {
            const QString &key = layout.groups.at(level).key;
            if (!any || compareValues(prev.value(key), row.value(key)) != 0) {
                for (qsizetype inner = level; inner < layout.groups.size(); ++inner)
                    values.resetTotals(layout.groups.at(inner).name, row);
                break;
            }
        }
        if (!any)
            values.resetTotals(QString(), row);
        values.accumulate(row);
        measureRow(row);
        prev = row;
        any = true;
    }
    if (!any)
        measureRow(Record());
    return shareColumns(layout, needs);
}

class CollectSink : public PageSink
{
public:
    explicit CollectSink(RenderedReport &out) : m_out(out) { }
    void begin(const QPageLayout &layout) override { m_out.pageLayout = layout; }
    void addPage(Page &&page) override { m_out.pages.append(std::move(page)); }

private:
    RenderedReport &m_out;
};

} // namespace

QList<SortKey> reportSortKeys(const Layout &layout, const RenderOptions &options)
{
    QList<SortKey> keys;
    for (const Group &g : layout.groups)
        if (g.sortByKey)
            keys.append({g.key, false});
    keys += options.sortOverride ? *options.sortOverride : layout.sort;
    return keys;
}

int renderReport(const Layout &layout, const ReportData &data, const RenderOptions &options, PageSink &sink)
{
    std::unique_ptr<RowSource> own;
    RowSource *rows = data.source.get();
    if (!rows) {
        own = std::make_unique<ListRowSource>(data.rows, reportSortKeys(layout, options));
        rows = own.get();
    }
    const PlainFit fit = fitPlain(layout, *rows);
    const ColumnPlaces places =
        layout.plain || layout.labels ? ColumnPlaces() : placeSharedColumns(layout, data, options, *rows);
    const PageCounts counts = Renderer(layout, data, options, nullptr, nullptr, fit, places).run(*rows);
    Renderer(layout, data, options, &sink, &counts, fit, places).run(*rows);
    return counts.pages;
}

RenderedReport renderReport(const Layout &layout, const ReportData &data, const RenderOptions &options)
{
    RenderedReport out;
    out.title = options.title;
    out.pageLayout = layout.page;
    CollectSink sink(out);
    renderReport(layout, data, options, sink);
    return out;
}

QString expandTemplate(const QString &text, const Record &row, const ReportData &data)
{
    Layout layout;
    RenderOptions options;
    Renderer r(layout, data, options, nullptr, nullptr, PlainFit());
    return r.expandOne(text, row);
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
