/*
 * Turns the JSON text of a report layout into a Layout, or throws LayoutError at the first rule it
 * finds broken. readLayout loads a file and passes its bytes to parseLayout, which reads tables,
 * sorting, groups, totals and bands through small readers that fill one struct each. Order counts:
 * a total looks up its group among those already read, and shared columns are checked once the
 * bands are in place. A missing key mostly takes a default, and so does a value of the wrong JSON
 * type, because the Qt conversions fall back without an error.
 */
#include "platform/report/layout.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>

namespace zt::report {

namespace {

// Being [[noreturn]], it can end a function that returns a value, as in readAlignment, and callers
// may rely on a checked value in the lines after it.
[[noreturn]] void fail(const QString &where, const QString &what)
{
    // Both texts go into one arg() call, so a percent sign followed by a digit inside a name from
    // the JSON is not taken for a place marker.
    throw LayoutError(QStringLiteral("Layout %1: %2").arg(where, what).toStdString());
}

// Reads a tree of conditions by calling itself for the parts of "all", "any" and "not"; a leaf
// compares one "ref". An absent or null value gives a default Condition rather than an error, so
// callers can pass an optional key straight in.
Condition readCondition(const QJsonValue &v, const QString &where)
{
    Condition c;
    if (v.isUndefined() || v.isNull())
        return c;
    if (!v.isObject())
        fail(where, QStringLiteral("a condition must be an object"));
    const QJsonObject o = v.toObject();
    auto readList = [&](const QString &key) {
        for (const QJsonValue &p : o.value(key).toArray())
            c.parts.append(readCondition(p, where));
    };
    // The combining keys are tried in the order all, any, not, and the first one present wins;
    // other keys in the same object are then ignored.
    if (o.contains("all")) {
        c.op = Condition::All;
        readList("all");
        return c;
    }
    if (o.contains("any")) {
        c.op = Condition::Any;
        readList("any");
        return c;
    }
    if (o.contains("not")) {
        c.op = Condition::Not;
        c.parts.append(readCondition(o.value("not"), where));
        return c;
    }
    c.ref = o.value("ref").toString();
    if (c.ref.isEmpty())
        fail(where, QStringLiteral("a condition needs \"ref\""));
    const QJsonValue val = o.value("value");
    // The value is kept as text whatever its JSON type: true becomes "1", the number 5 becomes
    // "5", and a missing value becomes an empty string.
    c.value = val.isBool() ? (val.toBool() ? "1" : "0") : val.toVariant().toString();
    static const QHash<QString, Condition::Op> ops = {
        {"equals", Condition::Equals},     {"notEquals", Condition::NotEquals}, {"startsWith", Condition::StartsWith},
        {"contains", Condition::Contains}, {"isTrue", Condition::IsTrue},       {"isFalse", Condition::IsFalse},
        {"notEmpty", Condition::NotEmpty}, {"empty", Condition::Empty},
    };
    // A leaf with nothing but a "ref" tests whether that reference is true.
    const QString op = o.value("op").toString("isTrue");
    if (!ops.contains(op))
        fail(where, QStringLiteral("unknown condition operator \"%1\"").arg(op));
    c.op = ops.value(op);
    return c;
}

int readAlignment(const QString &a, const QString &where)
{
    if (a.isEmpty() || a == "left")
        return Qt::AlignLeft;
    if (a == "center")
        return Qt::AlignHCenter;
    if (a == "right")
        return Qt::AlignRight;
    fail(where, QStringLiteral("unknown alignment \"%1\"").arg(a));
}

// An absent band comes back as a default Band without items, so optional bands need no test by the
// caller. One unknown type, fit or alignment in an item stops the whole layout.
Band readBand(const QJsonValue &v, const QString &where)
{
    Band b;
    if (v.isUndefined() || v.isNull())
        return b;
    const QJsonObject o = v.toObject();
    b.height = o.value("height").toDouble(0);
    b.visibleIf = readCondition(o.value("visibleIf"), where);
    for (const QJsonValue &iv : o.value("items").toArray()) {
        const QJsonObject io = iv.toObject();
        LayoutItem it;
        const QString type = io.value("type").toString("text");
        if (type == "text")
            it.kind = LayoutItem::Text;
        else if (type == "line")
            it.kind = LayoutItem::Line;
        else if (type == "box")
            it.kind = LayoutItem::Box;
        else
            fail(where, QStringLiteral("unknown item type \"%1\"").arg(type));
        it.x = io.value("x").toDouble(0);
        it.y = io.value("y").toDouble(0);
        // A width or height of -1 stands for one not given; the check of shared columns below
        // relies on a negative width meaning that.
        it.w = io.value("w").toDouble(-1);
        it.h = io.value("h").toDouble(-1);
        // The end point starts from the item's own x and y, so these must be read first. A line
        // with x 10, y 20 and just x2 100 runs level from (10, 20) to (100, 20).
        it.x2 = io.value("x2").toDouble(it.x);
        it.y2 = io.value("y2").toDouble(it.y);
        it.text = io.value("text").toString();
        it.alignment = readAlignment(io.value("align").toString(), where);
        it.bold = io.value("bold").toBool(false);
        it.monospace = io.value("mono").toBool(false);
        it.pointSize = io.value("size").toDouble(0);
        it.lineWidth = io.value("lineWidth").toDouble(0.5);
        const QString fit = io.value("fit").toString("cut");
        if (fit == "cut")
            it.fit = LayoutItem::Cut;
        else if (fit == "shrink")
            it.fit = LayoutItem::Shrink;
        else if (fit == "wrap")
            it.fit = LayoutItem::Wrap;
        else
            fail(where, QStringLiteral("unknown fit \"%1\"").arg(fit));
        it.maxLines = io.value("maxLines").toInt(0);
        it.skipBlankLines = io.value("skipBlankLines").toBool(false);
        it.breakAfter = io.value("breakAfter").toString();
        // This has to follow the reading of "fit", which is "cut" when not given; breakAfter alone
        // is therefore refused.
        if (!it.breakAfter.isEmpty() && it.fit != LayoutItem::Wrap)
            fail(where, QStringLiteral("breakAfter needs a text that wraps"));
        it.share = io.value("share").toString();
        // A text must state its width, since the column is measured against it. A line passes here
        // without one; parseLayout later checks that some text carries the same column name.
        if (!it.share.isEmpty() && (it.kind == LayoutItem::Box || (it.kind == LayoutItem::Text && it.w < 0)))
            fail(where, QStringLiteral("shared column \"%1\" needs text items of a given width").arg(it.share));
        if (it.maxLines < 0)
            fail(where, QStringLiteral("maxLines cannot be negative"));
        it.visibleIf = readCondition(io.value("visibleIf"), where);
        it.upperIf = readCondition(io.value("upperIf"), where);
        // "upper": true is a short form for an upperIf that holds for each row. An explicit
        // upperIf takes precedence, and the short form needs report.always to evaluate as true.
        if (it.upperIf.op == Condition::Always && io.value("upper").toBool(false)) {
            it.upperIf.op = Condition::IsTrue;
            it.upperIf.ref = "report.always";
        }
        b.items.append(it);
    }
    return b;
}

QPageLayout readPage(const QJsonObject &o, const QString &where)
{
    const QString size = o.value("size").toString("Letter");
    QPageSize pageSize;
    if (size == "Letter")
        pageSize = QPageSize(QPageSize::Letter);
    else if (size == "A4")
        pageSize = QPageSize(QPageSize::A4);
    else if (size == "Legal")
        pageSize = QPageSize(QPageSize::Legal);
    else
        fail(where, QStringLiteral("unknown page size \"%1\"").arg(size));
    const QString orient = o.value("orientation").toString("portrait");
    if (orient != "portrait" && orient != "landscape")
        fail(where, QStringLiteral("unknown orientation \"%1\"").arg(orient));
    // The four numbers are left, top, right and bottom, in points. A list of any other length is
    // ignored and the half-inch margins of 36 points stay.
    const QJsonArray m = o.value("margins").toArray();
    QMarginsF margins(36, 36, 36, 36);
    if (m.size() == 4)
        margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    return QPageLayout(pageSize, orient == "landscape" ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Point);
}

} // namespace

// The page width less the left and right margins, in points. Letter upright is 612 wide, so with
// the default margins it gives 612 - 36 - 36 = 540.
qreal Layout::bodyWidth() const
{
    return page.paintRect(QPageLayout::Point).width();
}

// Collects the texts that carry a column name, from the fixed bands first and then the groups;
// lines with such a name are left out. The pointers lead into `layout` itself, so they hold only
// while it lives and its bands and items are not changed.
QList<const LayoutItem *> sharedItems(const Layout &layout)
{
    QList<const Band *> bands = {&layout.pageHeader, &layout.pageFooter, &layout.reportHeader, &layout.reportFooter,
                                 &layout.detail};
    for (const Group &g : layout.groups)
        bands << &g.header << &g.footer;
    QList<const LayoutItem *> items;
    for (const Band *b : bands)
        for (const LayoutItem &it : b->items)
            if (!it.share.isEmpty() && it.kind == LayoutItem::Text)
                items << &it;
    return items;
}

Layout parseLayout(const QByteArray &json, const QString &nameForErrors)
{
    const QString where = nameForErrors.isEmpty() ? QStringLiteral("(text)") : nameForErrors;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull() || !doc.isObject())
        fail(where, QStringLiteral("not a JSON object (%1)").arg(err.errorString()));
    const QJsonObject o = doc.object();

    Layout l;
    // The name given for errors doubles as the layout's name when the JSON has none.
    l.name = o.value("name").toString(nameForErrors);
    l.title = o.value("title").toString();
    l.page = readPage(o.value("page").toObject(), where);
    const QJsonObject font = o.value("font").toObject();
    l.fontFamily = font.value("family").toString(l.fontFamily);
    l.pointSize = font.value("size").toDouble(l.pointSize);

    for (const QJsonValue &tv : o.value("tables").toArray()) {
        const QJsonObject to = tv.toObject();
        LayoutTable t;
        t.name = to.value("name").toString();
        const QString db = to.value("database").toString("work");
        if (db == "club")
            t.database = LayoutTable::Club;
        else if (db != "work")
            fail(where, QStringLiteral("table %1: unknown database \"%2\"").arg(t.name, db));
        if (t.name.isEmpty())
            fail(where, QStringLiteral("a table needs a name"));
        l.tables.append(t);
    }
    l.mainTable = o.value("main").toString();
    if (l.mainTable.isEmpty())
        fail(where, QStringLiteral("\"main\" names no table"));
    const QJsonObject join = o.value("join").toObject();
    l.joinTable = join.value("table").toString();
    l.joinField = join.value("on").toString();
    if (!l.joinTable.isEmpty() && l.joinField.isEmpty())
        fail(where, QStringLiteral("a join needs \"on\""));
    // The main table and the join table must both appear in "tables", compared without regard to
    // case: "Orders" matches "ORDERS". An empty join table is skipped because a join is optional.
    for (const QString &needed : {l.mainTable, l.joinTable}) {
        if (needed.isEmpty())
            continue;
        const bool listed = std::any_of(l.tables.begin(), l.tables.end(), [&](const LayoutTable &t) {
            return t.name.compare(needed, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            fail(where, QStringLiteral("table %1 is read but not listed in \"tables\"").arg(needed));
    }

    for (const QJsonValue &sv : o.value("sort").toArray()) {
        const QJsonObject so = sv.toObject();
        l.sort.append({so.value("field").toString(), so.value("descending").toBool(false)});
    }
    for (const QJsonValue &gv : o.value("groups").toArray()) {
        const QJsonObject go = gv.toObject();
        Group g;
        g.name = go.value("name").toString();
        g.key = go.value("key").toString();
        if (g.key.isEmpty())
            fail(where, QStringLiteral("group %1 has no key").arg(g.name));
        g.newPage = go.value("newPage").toBool(false);
        g.keepTogether = go.value("keepTogether").toBool(false);
        g.repeatHeader = go.value("repeatHeader").toBool(false);
        // Unlike the other group flags, this one is on unless the layout turns it off.
        g.sortByKey = go.value("sortByKey").toBool(true);
        g.header = readBand(go.value("header"), where);
        g.footer = readBand(go.value("footer"), where);
        l.groups.append(g);
    }
    for (const QJsonValue &tv : o.value("totals").toArray()) {
        const QJsonObject to = tv.toObject();
        Total t;
        t.name = to.value("name").toString();
        t.field = to.value("field").toString();
        t.minus = to.value("minus").toString();
        t.start = to.value("start").toString();
        for (const QJsonValue &ov : to.value("of").toArray())
            t.of.append(ov.toString());
        const QString fn = to.value("function").toString("sum");
        if (fn == "count")
            t.function = Total::Count;
        else if (fn == "difference")
            t.function = Total::Difference;
        else if (fn != "sum")
            fail(where, QStringLiteral("total %1: unknown function \"%2\"").arg(t.name, fn));
        if (t.name.isEmpty())
            fail(where, QStringLiteral("a total needs a name"));
        if (t.function == Total::Difference && t.of.size() < 2)
            fail(where, QStringLiteral("total %1: a difference needs two references in \"of\"").arg(t.name));
        t.scope = to.value("scope").toString();
        t.when = readCondition(to.value("when"), where);
        // An empty scope names no group and passes. Otherwise the name must match a group exactly,
        // case included, which is why the groups are read before the totals.
        if (!t.scope.isEmpty()
            && std::none_of(l.groups.begin(), l.groups.end(), [&](const Group &g) { return g.name == t.scope; }))
            fail(where, QStringLiteral("total %1: no group named \"%2\"").arg(t.name, t.scope));
        l.totals.append(t);
    }
    l.pageHeader = readBand(o.value("pageHeader"), where);
    l.pageFooter = readBand(o.value("pageFooter"), where);
    l.reportHeader = readBand(o.value("reportHeader"), where);
    l.reportFooter = readBand(o.value("reportFooter"), where);
    l.detail = readBand(o.value("detail"), where);

    // The items of a shared column have one place and width.
    QHash<QString, const LayoutItem *> columns;
    for (const LayoutItem *it : sharedItems(l)) {
        // A new name inserts a null pointer, and the reference lets the next lines fill that
        // entry. Later items are compared with the first, not with their neighbour, so small
        // offsets cannot add up: x 100 and 100.005 agree, 100 and 100.02 do not.
        const LayoutItem *&first = columns[it->share];
        if (!first)
            first = it;
        else if (qAbs(first->x - it->x) > 0.01 || qAbs(first->w - it->w) > 0.01)
            fail(where, QStringLiteral("the items of shared column \"%1\" differ in place or width").arg(it->share));
    }
    // A rule goes with the column of texts it belongs to.
    QList<const Band *> bands = {&l.pageHeader, &l.pageFooter, &l.reportHeader, &l.reportFooter, &l.detail};
    for (const Group &g : l.groups)
        bands << &g.header << &g.footer;
    // Needs `columns` complete, since the texts may stand in another band than the rule. Just the
    // name is checked; the rule's own place and length may differ from the column's.
    for (const Band *b : bands)
        for (const LayoutItem &it : b->items)
            if (it.kind == LayoutItem::Line && !it.share.isEmpty() && !columns.contains(it.share))
                fail(where, QStringLiteral("no texts make the shared column \"%1\" of a rule").arg(it.share));

    if (o.contains("labels")) {
        const QJsonObject lo = o.value("labels").toObject();
        LabelSheet s;
        s.across = lo.value("across").toInt(1);
        s.down = lo.value("down").toInt(10);
        s.width = lo.value("width").toDouble(0);
        s.height = lo.value("height").toDouble(0);
        s.hGap = lo.value("hGap").toDouble(0);
        s.vGap = lo.value("vGap").toDouble(0);
        // Across and down have usable defaults of 1 and 10, but width and height default to 0 and
        // so must be given.
        if (s.across < 1 || s.down < 1 || s.width <= 0 || s.height <= 0)
            fail(where, QStringLiteral("a label sheet needs across, down, width and height"));
        l.labels = s;
    }
    // An empty "plain" object is enough to set l.plain, with the defaults of PlainText for most
    // fields.
    if (o.contains("plain")) {
        const QJsonObject po = o.value("plain").toObject();
        PlainText p;
        p.textField = po.value("textField").toString(p.textField);
        p.boldField = po.value("boldField").toString(p.boldField);
        p.lookAheadField = po.value("lookAheadField").toString(p.lookAheadField);
        p.pageBreakText = po.value("pageBreakText").toString(p.pageBreakText);
        p.pointSize = po.value("size").toDouble(p.pointSize);
        p.lineHeight = po.value("lineHeight").toDouble(0);
        p.fitWidth = po.value("fitWidth").toBool(false);
        p.minSize = po.value("minSize").toDouble(p.minSize);
        l.plain = p;
    }
    return l;
}

// Errors in the content name the layout by its file name without the last suffix, so
// "stock.list.json" gives "stock.list"; a file that cannot be opened is reported with its full
// path as passed in.
Layout readLayout(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw LayoutError(QStringLiteral("Layout %1 cannot be read: %2").arg(path, f.errorString()).toStdString());
    return parseLayout(f.readAll(), QFileInfo(path).completeBaseName());
}

} // namespace zt::report
