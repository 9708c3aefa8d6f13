/*
 * Works out the widest value each reference of a report layout can stand for and tests the
 * layout's texts with them. The constructor loads the fields of the layout's tables; kind and
 * value then resolve a reference, asking held for rules by column name before they go by field
 * type. layoutProblems expands the text items with these values, fits them into their bands and
 * lists what breaks, is cut or prints too small. filledReports builds whole data sets from the
 * same values, and writeShots puts rendered pages on disk for viewing.
 */
#include "layouts/layout_rules.h"

#include "core/widest_values.h"
#include "languages/vocabulary.h"
#include "platform/db/table_def.h"
#include "platform/report/text_measure.h"
#include "reports/engine/report_tables.h"
#include "schema/club_tables.h"

#include "platform/report/report_output.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace zt::test {

namespace {

using db::JetType;

// Free text as long as its column: words of a long name, so that a text
// that wraps has blanks to break at.
QString nameOfLength(int n)
{
    // The text ends in a blank so that repeats of its 48 characters do not run together. A length
    // of 25 gives "Maximiliane Worthington-H"; a length of 0 gives an empty text.
    static const QString words = QStringLiteral("Maximiliane Worthington-Hawkesworth Bartholomew ");
    QString out;
    while (out.size() < n)
        out += words;
    out.truncate(n);
    return out;
}

const QList<lang::VocabularyColumn> &vocabulary(lang::Vocabulary v)
{
    // Both lists are built on the first call and live until the program ends, so callers may hold
    // the returned reference.
    static const QList<lang::VocabularyColumn> words = lang::vocabularyColumns(lang::Vocabulary::Words);
    static const QList<lang::VocabularyColumn> phrases = lang::vocabularyColumns(lang::Vocabulary::Phrases);
    return v == lang::Vocabulary::Words ? words : phrases;
}

QString english(lang::Vocabulary v, const QString &column)
{
    for (const lang::VocabularyColumn &c : vocabulary(v))
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.english);
    // An unknown column gives a null string, so a misspelt word reference expands to nothing here
    // and does not stop the test.
    return {};
}

report::Record vocabularyRow(lang::Vocabulary v)
{
    report::Record r;
    for (const lang::VocabularyColumn &c : vocabulary(v))
        r.set(QString::fromLatin1(c.name), QString::fromLatin1(c.english));
    return r;
}

// The date of 2024 (a leap year) whose text is widest in `font`.
QDate widestDate(const report::FontKey &font, const report::ValueFormats &formats)
{
    // Measuring 366 dates is slow, so the result is kept per font and format. The text of 31
    // December stands for the format in the key: 31 cannot be a month, so day-first and
    // month-first formats get different keys.
    static QHash<QString, QDate> cache;
    const QString key =
        font.family + (font.bold ? QStringLiteral("/b/") : QStringLiteral("/r/")) + formats.date(QDate(2024, 12, 31));
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    report::TextMeasure measure;
    QDate widest;
    // Starting below zero makes the first day win even if its text has no width. The strict
    // comparison below keeps the earliest of equally wide dates.
    qreal most = -1;
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        const qreal w = measure.width(font, 10, formats.date(d));
        if (w > most) {
            most = w;
            widest = d;
        }
    }
    cache.insert(key, widest);
    return widest;
}

} // namespace

Money WidestValues::widestAmount()
{
    return WidestShownAmount();
}

Money WidestValues::rowAmount()
{
    // This is -24,999,999.99. Rows carry it in place of widestAmount, and three such rows add up
    // to -74,999,999.97.
    return Money::fromCents(-2499999999LL);
}

WidestValues::WidestValues(const report::Layout &layout, const report::ValueFormats &formats)
    : m_layout(layout), m_formats(formats)
{
    auto fieldsOf = [](const QList<db::FieldDef> &defs) {
        QList<Field> out;
        for (const db::FieldDef &f : defs)
            out.append({int(f.type), f.size, f.name});
        return out;
    };
    for (const report::LayoutTable &t : layout.tables) {
        // Keys are lower case because the lookups lower their names too. A table found in neither
        // list gets no entry, and its fields then resolve to nothing.
        const QString key = t.name.toLower();
        if (t.database == report::LayoutTable::Club) {
            if (const db::TableDef *def = FindClubTableDef(t.name))
                m_tables.insert(key, fieldsOf(def->fields));
            continue;
        }
        for (const reports::ReportTable &r : reports::reportTables())
            if (r.kind == reports::ReportTable::Scratch && r.name.compare(t.name, Qt::CaseInsensitive) == 0)
                m_tables.insert(key, fieldsOf(r.def.fields));
    }
    // The parameter fields are there for every layout, whether it lists them or not. Coming after
    // the loop, they would replace a layout table of the same name.
    m_tables.insert(QStringLiteral("param"), fieldsOf(reports::reportTableDef(QStringLiteral("RPTWINSX")).fields));
}

std::optional<WidestValues::Field> WidestValues::field(const QString &ref) const
{
    // A table without an entry yields an empty list here, so the search ends with no field.
    auto find = [&](const QString &table, const QString &name) -> std::optional<Field> {
        for (const Field &f : m_tables.value(table.toLower()))
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return std::nullopt;
    };
    // A prefix counts as a table only if it was loaded. "page.number" therefore falls through to
    // the search below with its whole text. Once the table is known, a missing field ends the
    // search: the other tables are not tried.
    const qsizetype dot = ref.indexOf(QLatin1Char('.'));
    if (dot > 0 && m_tables.contains(ref.left(dot).toLower()))
        return find(ref.left(dot), ref.mid(dot + 1));
    // A reference without a table goes to the main table first and then to the join table, the
    // same precedence that row gives to shared names.
    for (const QString &t : {m_layout.mainTable, m_layout.joinTable})
        if (!t.isEmpty())
            if (auto f = find(t, ref))
                return f;
    return std::nullopt;
}

ValueKind WidestValues::fieldKind(const Field &f) const
{
    // The kind decides whether layoutProblems accepts a cut text: a Name may be cut, a Code may
    // not. A text column of size 10 is still a Code, one of size 11 a Name.
    switch (JetType(f.type)) {
    case JetType::Currency: return ValueKind::Amount;
    case JetType::Date: return ValueKind::Date;
    case JetType::Boolean: return ValueKind::Flag;
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
    case JetType::Single:
    case JetType::Double: return ValueKind::Code;
    case JetType::Text: return f.size <= 10 ? ValueKind::Code : ValueKind::Name;
    case JetType::Memo: return ValueKind::Name;
    }
    return ValueKind::Name;
}

QVariant WidestValues::fieldValue(const Field &f, const report::FontKey &font) const
{
    // Codes are filled with the wide letter W to their full size, without blanks to wrap at; names
    // get words. Booleans start as false, and row and params turn them on where a variant asks for
    // it. A memo gets a fixed 250 characters.
    switch (JetType(f.type)) {
    case JetType::Currency: return QVariant::fromValue(widestAmount());
    case JetType::Date: return widestDate(font, m_formats);
    case JetType::Boolean: return false;
    case JetType::Byte: return 255;
    case JetType::Integer: return 32767;
    case JetType::Long: return 2147483647;
    case JetType::Single:
    case JetType::Double: return 9999999.99;
    case JetType::Text:
        return fieldKind(f) == ValueKind::Code ? QString(f.size, QLatin1Char('W')) : nameOfLength(f.size);
    case JetType::Memo: return nameOfLength(250);
    }
    return {};
}

std::optional<std::pair<ValueKind, QString>> WidestValues::held(const QString &ref) const
{
    // Only the part after the last dot counts, so a rule holds for a column in whichever table it
    // is found, and for a bare name as well.
    const QString name = ref.section(QLatin1Char('.'), -1).toLower();
    // The field may be missing. The rules for dates kept as text need it, and the category rule
    // uses its size if there is one. A date rule returns an empty text because the widest date
    // depends on the font, which is not known here; value and widest put it in.
    const auto f = field(ref);
    // Account numbers are typed with at most seven digits, check numbers
    // with eight; the report tables keep them in wider text columns.
    if (name == QLatin1String("acct_no"))
        return std::pair(ValueKind::Code, QStringLiteral("9999999"));
    if (name == QLatin1String("check_number"))
        return std::pair(ValueKind::Code, QStringLiteral("99999999"));
    // Postal codes hold capitals and digits; years and swim times digits.
    if (name == QLatin1String("zip") || name == QLatin1String("regzip"))
        return std::pair(ValueKind::Code, QStringLiteral("W9W9W9W9W9"));
    // Registration IDs hold fourteen characters (six digits of the birth
    // date, then letters of the names); the report tables keep them in
    // wider text columns.
    static const QRegularExpression regId(QStringLiteral("^(id_no|reg_id|aid_no\\(\\d\\))$"));
    // Six digits and eight letters, "999999WWWWWWWW", make up the fourteen characters.
    if (regId.match(name).hasMatch())
        return std::pair(ValueKind::Code, QStringLiteral("999999") + QString(8, QLatin1Char('W')));
    if (name == QLatin1String("hsgrad_year"))
        return std::pair(ValueKind::Code, QStringLiteral("9999"));
    if (name == QLatin1String("f_time") || name == QLatin1String("p_time"))
        return std::pair(ValueKind::Code, QStringLiteral("99:99.99"));
    // The interchange file reports keep their dates as date texts.
    if (f && JetType(f->type) == JetType::Text
        && (name == QLatin1String("birth") || name == QLatin1String("meetbeg") || name == QLatin1String("meetend")))
        return std::pair(ValueKind::Date, QString());
    // The club's names of its invoice categories head columns and subtotals.
    static const QRegularExpression category(
        QStringLiteral("^(invoice_(abbrdesc|desctop|descbott)\\d|trans_abbrdesc)$"));
    // Categories have a kind of their own and not Name, so a cut category is reported. Without a
    // known field the text gets 25 characters.
    if (category.match(name).hasMatch())
        return std::pair(ValueKind::Category, nameOfLength(f ? f->size : 25));
    // No rule for this name: the caller goes on to the reference's prefix or the field's type.
    return std::nullopt;
}

ValueKind WidestValues::kind(const QString &ref) const
{
    // The rules by name come first, here and in value. Both must test in the same order, or the
    // kind would not describe the value that is measured.
    if (const auto h = held(ref))
        return h->first;
    const QString lower = ref.toLower();
    if (lower == QLatin1String("report.date"))
        return ValueKind::Date;
    if (lower == QLatin1String("report.title"))
        return ValueKind::Name;
    if (lower.startsWith(QLatin1String("page.")))
        return ValueKind::Code;
    if (lower == QLatin1String("group.continued"))
        return ValueKind::Flag;
    if (lower.startsWith(QLatin1String("word.")) || lower.startsWith(QLatin1String("phrase.")))
        return ValueKind::Caption;
    if (lower.startsWith(QLatin1String("total."))) {
        // Only a count is a Code; other totals are amounts, and so is a total that the layout does
        // not declare. Dropping six characters removes "total.".
        for (const report::Total &t : m_layout.totals)
            if (t.name.compare(ref.mid(6), Qt::CaseInsensitive) == 0)
                return t.function == report::Total::Count ? ValueKind::Code : ValueKind::Amount;
        return ValueKind::Amount;
    }
    if (const auto f = field(ref))
        return fieldKind(*f);
    // An unresolved reference passes as a Name, which lets its text be cut without a report.
    return ValueKind::Name;
}

QVariant WidestValues::value(const QString &ref, const report::FontKey &font) const
{
    if (const auto h = held(ref)) {
        // These columns hold dates as text, so the date is formatted here and returned as a
        // string. A true date field returns a QDate and leaves the format to the template.
        if (h->first == ValueKind::Date)
            return m_formats.date(widestDate(font, m_formats));
        return h->second;
    }
    const QString lower = ref.toLower();
    if (lower == QLatin1String("report.date"))
        return widestDate(font, m_formats);
    // The title is looked up as a parameter, so its length follows the size of that column.
    if (lower == QLatin1String("report.title"))
        return value(QStringLiteral("param.Title"), font);
    if (lower == QLatin1String("page.number") || lower == QLatin1String("page.count"))
        return 9999;
    if (lower == QLatin1String("page.groupnumber") || lower == QLatin1String("page.groupcount"))
        return 99;
    if (lower == QLatin1String("group.continued"))
        return true;
    if (lower.startsWith(QLatin1String("word.")))
        return english(lang::Vocabulary::Words, ref.mid(5));
    if (lower.startsWith(QLatin1String("phrase.")))
        return english(lang::Vocabulary::Phrases, ref.mid(7));
    // kind tells a count from a sum, so a count gets 99999 and anything else the widest amount.
    if (lower.startsWith(QLatin1String("total.")))
        return kind(ref) == ValueKind::Code ? QVariant(99999) : QVariant::fromValue(widestAmount());
    if (const auto f = field(ref))
        return fieldValue(*f, font);
    return {};
}

QVariant WidestValues::widest(const Field &f, const report::FontKey &font) const
{
    // The same choice as in value, but for a field already at hand: row and params go through the
    // fields themselves and need no lookup by reference.
    if (const auto h = held(f.name)) {
        if (h->first == ValueKind::Date)
            return m_formats.date(widestDate(font, m_formats));
        return h->second;
    }
    return fieldValue(f, font);
}

report::Record WidestValues::row(bool variant) const
{
    report::Record r;
    const report::FontKey font{m_layout.fontFamily, false};
    for (const QString &t : {m_layout.joinTable, m_layout.mainTable}) {
        if (t.isEmpty())
            continue;
        for (const Field &f : m_tables.value(t.toLower())) {
            // Currency takes rowAmount and skips the rules by name; the other types go through
            // widest.
            QVariant v = JetType(f.type) == JetType::Currency ? QVariant::fromValue(rowAmount()) : widest(f, font);
            // The variant row shows the other side of the switches and of the optional address
            // lines: Booleans true and these lines blank.
            if (variant && JetType(f.type) == JetType::Boolean)
                v = true;
            if (variant && QStringList{"secaddr", "secaddr2", "address_2"}.contains(f.name.toLower()))
                v = QString();
            // Each value is stored with and without its table, since a layout may refer to it
            // either way.
            r.set(t + QLatin1Char('.') + f.name, v);
            r.set(f.name, v); // the main table's fields win a shared name: it comes last
        }
    }
    return r;
}

report::Record WidestValues::params(bool switchesOn) const
{
    report::Record r;
    const report::FontKey font{m_layout.fontFamily, false};
    // Parameters are stored under their bare names. filledReports has to strip "param." before it
    // sets one.
    for (const Field &f : m_tables.value(QStringLiteral("param")))
        r.set(f.name, switchesOn && JetType(f.type) == JetType::Boolean ? QVariant(true) : widest(f, font));
    return r;
}

report::Record WidestValues::words() const
{
    return vocabularyRow(lang::Vocabulary::Words);
}

report::Record WidestValues::phrases() const
{
    return vocabularyRow(lang::Vocabulary::Phrases);
}

namespace {

// The tests on values that `cond` makes, its combinations taken apart.
void leafConditions(const report::Condition &cond, QList<report::Condition> &out)
{
    switch (cond.op) {
    case report::Condition::Always: return;
    case report::Condition::All:
    case report::Condition::Any:
    case report::Condition::Not:
        // Not hands on its parts as they stand. Not of Empty X yields Empty X, so filledReports
        // adds a row in which X is blank.
        for (const report::Condition &part : cond.parts)
            leafConditions(part, out);
        return;
    default: out.append(cond);
    }
}

QList<report::Condition> layoutConditions(const report::Layout &layout)
{
    QList<report::Condition> out;
    // Three places hold conditions: the band, an item's visibility and its switch to capitals.
    // Duplicates stay in the list, and each one leads to a row of its own.
    auto band = [&](const report::Band &b) {
        leafConditions(b.visibleIf, out);
        for (const report::LayoutItem &it : b.items) {
            leafConditions(it.visibleIf, out);
            leafConditions(it.upperIf, out);
        }
    };
    for (const report::Band *b :
         {&layout.pageHeader, &layout.pageFooter, &layout.reportHeader, &layout.reportFooter, &layout.detail})
        band(*b);
    for (const report::Group &g : layout.groups) {
        band(g.header);
        band(g.footer);
    }
    return out;
}

// A value that passes the test, or null where the widest value already does.
std::optional<QVariant> meeting(const report::Condition &c)
{
    // For StartsWith and Contains the sought text itself is enough, as it starts with and contains
    // itself.
    switch (c.op) {
    case report::Condition::Equals:
    case report::Condition::StartsWith:
    case report::Condition::Contains: return QVariant(c.value);
    case report::Condition::IsTrue: return QVariant(true);
    case report::Condition::IsFalse: return QVariant(false);
    case report::Condition::Empty: return QVariant(QString());
    default: return std::nullopt;
    }
}

} // namespace

QList<FilledReport> filledReports(const report::Layout &layout, const report::ValueFormats &formats)
{
    const WidestValues widest(layout, formats);
    const QList<report::Condition> conditions = layoutConditions(layout);
    // Lower case is enough, since the comparison below ignores case. The length is used to cut the
    // prefix off.
    const QString mainPrefix = layout.mainTable.toLower() + QLatin1Char('.');

    report::ReportData plain;
    // The variant row stands between two plain ones, so values change from row to row and back.
    plain.rows = {widest.row(false), widest.row(true), widest.row(false)};
    plain.params = widest.params();
    plain.words = widest.words();
    plain.phrases = widest.phrases();

    // The copy is taken before rows are added for the conditions, so the loop must append each of
    // them to both reports.
    report::ReportData switched = plain;
    switched.params = widest.params(true);
    const report::Record base = widest.row(false);
    for (const report::Condition &c : conditions) {
        const QString ref = c.ref.trimmed();
        const std::optional<QVariant> v = meeting(c);
        if (!v)
            continue; // the widest values meet it already
        // A parameter holds for the whole report, so it is set only in the switched one. If
        // several conditions name the same parameter, the last one wins, and an IsFalse turns off
        // what params(true) turned on.
        if (ref.startsWith(QLatin1String("param."), Qt::CaseInsensitive)) {
            switched.params.set(ref.mid(6), *v);
            continue;
        }
        // References that are not row fields, such as totals, cannot be set by a row.
        if (!base.contains(ref))
            continue;
        // A row of its own that meets the test, in both reports.
        report::Record row = base;
        row.set(ref, *v);
        // A main table field is stored under two names, and both must change together or the bare
        // name would keep the widest value.
        if (ref.startsWith(mainPrefix, Qt::CaseInsensitive))
            row.set(ref.mid(mainPrefix.size()), *v);
        plain.rows.append(row);
        switched.rows.append(row);
    }
    return {{QString(), plain}, {QStringLiteral("-switches"), switched}};
}

QString brokenWord(const QString &text, const report::FittedText &fitted)
{
    const QChar cutMark(0x2026);
    // Position in the text behind the last line found. Searching from there keeps a repeated word
    // from matching an earlier place.
    qsizetype at = 0;
    // The last line is left out, as nothing follows that a word could run on into.
    for (qsizetype n = 0; n + 1 < fitted.lines.size(); ++n) {
        const QString &line = fitted.lines.at(n);
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        // A cut line ends in an ellipsis that the text does not hold, so searching for it would
        // fail.
        if (line.isEmpty() || line.endsWith(cutMark))
            continue;
        const qsizetype found = text.indexOf(line, at);
        if (found < 0)
            return {}; // a line the text does not hold as it stands (blank lines left out): not judged
        // If "Maximiliane" is split into "Maximil" and "iane", this becomes 7, the character there
        // is "i" and not a blank, and the result is "Maximil|iane". A break after the hyphen of
        // "Worthington-" passes.
        at = found + line.size();
        // A line ends at a blank, a line end, the text's end or after a hyphen.
        if (at < text.size() && !text.at(at).isSpace() && !line.endsWith(QLatin1Char('-')))
            return line + QLatin1Char('|') + fitted.lines.at(n + 1);
    }
    return {};
}

QList<LayoutProblem> layoutProblems(const report::Layout &layout, const report::ValueFormats &formats,
                                    const QHash<QString, QString> &onPurpose)
{
    const WidestValues widest(layout, formats);
    report::TextMeasure measure;
    // Captures the reference in braces without its format: {a.b:x} gives "a.b".
    static const QRegularExpression refPattern(QStringLiteral("\\{([^}:{]+)(?::[^}]*)?\\}"));

    const QRectF paint = layout.page.paintRect(QPageLayout::Point);
    // The height in points that the page heading and footing leave free, the most that another
    // band can fill on one page.
    const qreal bodyHeight = paint.height() - layout.pageHeader.height - layout.pageFooter.height;
    QList<LayoutProblem> problems;
    // A label's lines are its address: none may be cut.
    auto check = [&](const QString &bandName, const report::Band &band, qreal bandWidth, qreal maxHeight,
                     bool wholeLines = false) {
        for (const report::LayoutItem &item : band.items) {
            // Texts in onPurpose are matched by their exact template, so a changed template is
            // checked again.
            if (item.kind != report::LayoutItem::Text || item.text.trimmed().isEmpty() || onPurpose.contains(item.text))
                continue;
            const report::FontKey font{item.monospace ? QStringLiteral("DejaVu Sans Mono") : layout.fontFamily,
                                       item.bold};
            // One Name reference is enough to allow a cut of the whole item. A fixed caption or an
            // item made only of codes, dates or amounts must fit completely.
            bool mayCut = false;
            for (auto m = refPattern.globalMatch(item.text); m.hasNext();) {
                const QString ref = m.next().captured(1).trimmed();
                if (widest.kind(ref) == ValueKind::Name && !wholeLines)
                    mayCut = true;
            }
            QString text = report::expandTemplate(
                item.text, [&](const QString &ref) { return widest.value(ref, font); }, formats);
            // Always counts here as no condition for capitals. Any other condition is taken as
            // met, because capitals usually need more width.
            if (item.upperIf.op != report::Condition::Always)
                text = text.toUpper();
            // A count or value with a colon before it and no word: its caption is missing.
            if (text.trimmed().startsWith(QLatin1Char(':')))
                problems.append({bandName, item.text, QStringLiteral("\"%1\" has no caption").arg(text)});
            const report::FittedText fitted = report::fitText(layout, item, text, bandWidth, maxHeight, measure);
            // mayCut excuses only the cut below; a word broken in two or a tiny size is reported
            // for names too.
            if (const QString broken = brokenWord(text, fitted); !broken.isEmpty())
                problems.append({bandName, item.text, QStringLiteral("\"%1\" breaks inside a word").arg(broken)});
            if (fitted.cut && !mayCut)
                problems.append(
                    {bandName, item.text, QStringLiteral("\"%1\" is cut to \"%2\"").arg(text, fitted.lines.join(' '))});
            // The small tolerance keeps a text exactly at the smallest size from being reported
            // through rounding.
            if (fitted.pointSize < report::SmallestReadableSize - 0.001)
                problems.append({bandName, item.text,
                                 QStringLiteral("\"%1\" prints at %2 pt").arg(text).arg(fitted.pointSize, 0, 'f', 1)});
        }
    };
    const qreal width = paint.width();
    // The page heading and footing have fixed heights, so their texts must fit into these and not
    // into the body.
    check(QStringLiteral("page heading"), layout.pageHeader, width, layout.pageHeader.height);
    check(QStringLiteral("page footing"), layout.pageFooter, width, layout.pageFooter.height);
    check(QStringLiteral("report heading"), layout.reportHeader, width, bodyHeight);
    check(QStringLiteral("report footing"), layout.reportFooter, width, bodyHeight);
    // On label sheets the detail band is one label, so the label's size is the limit and not the
    // page's.
    if (layout.labels)
        check(QStringLiteral("label"), layout.detail, layout.labels->width, layout.labels->height, true);
    else
        check(QStringLiteral("detail"), layout.detail, width, bodyHeight);
    for (const report::Group &g : layout.groups) {
        check(g.name + QStringLiteral(" heading"), g.header, width, bodyHeight);
        check(g.name + QStringLiteral(" footing"), g.footer, width, bodyHeight);
    }
    return problems;
}

QString shotsFolder(const QString &locale)
{
    // Without this variable the folder is empty, and writeShots then does nothing, so ordinary
    // test runs leave no files.
    const QString root = QString::fromLocal8Bit(qgetenv("ZT_LAYOUT_SHOTS"));
    if (root.isEmpty())
        return {};
    const QString folder = root + QLatin1Char('/') + locale;
    QDir().mkpath(folder);
    return folder;
}

void writeShots(const report::RenderedReport &rendered, const QString &folder, const QString &name, int pages)
{
    if (folder.isEmpty())
        return;
    QString error;
    // EXPECT and not ASSERT: a failed PDF fails the test, but the page images are still written.
    EXPECT_TRUE(report::writePdf(rendered, folder + QLatin1Char('/') + name + QStringLiteral(".pdf"), &error))
        << error.toStdString();
    constexpr qreal dpi = 96;
    // Points are 1/72 inch, so a page of 612 by 792 points becomes 816 by 1056 pixels at 96 dpi.
    const QSize size = (rendered.pageSizePoints() * dpi / 72).toSize();
    for (qsizetype i = 0; i < std::min<qsizetype>(rendered.pages.size(), pages); ++i) {
        QImage image(size, QImage::Format_RGB32);
        // 96 dpi is 3780 dots per metre, rounded. The painter takes its resolution from the image,
        // so without this, font sizes in points could come out at another scale than the page.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        // A new QImage has undefined contents, so it needs a background before painting.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        report::paintPage(painter, rendered.pages.at(i));
        // The painter has to let go of the image before it is saved.
        painter.end();
        image.save(QStringLiteral("%1/%2-%3.png").arg(folder, name).arg(i + 1), "PNG", 80);
    }
}

} // namespace zt::test
