/*
 * Fills the braces in a layout's texts, tests its conditions and keeps its running totals. Text
 * expansion and tests both look references up through resolve(), and expansion then puts each
 * value into words with applyFormat(). The current row is shared state: accumulate() and
 * resetTotals() set it, and later expansions and tests read it. When a scope begins, resetTotals()
 * has to run before accumulate() takes in the same row, because it overwrites the stored sums.
 * Differences are worked out from other values whenever they are read.
 */
#include "platform/report/template_eval.h"

#include "platform/db/case_fold.h"
#include "platform/report/value_format.h"

#include <algorithm>
#include <QDate>

namespace zt::report {

namespace {

// Groups a whole number's digits in threes from the right: 1234567 gets a comma at 4, then at 1,
// giving 1,234,567. The sign is set aside first so that -123 does not become -,123.
QString numberText(const QVariant &v)
{
    // A missing value stays blank; without this it would convert to 0 and print as a real zero.
    if (v.isNull() || !v.isValid())
        return {};
    qint64 n = v.toLongLong();
    const bool negative = n < 0;
    QString digits = QString::number(negative ? -n : n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

// A value as report text with the program's money and date texts.
QString plainText(const QVariant &v, const ValueFormats &formats)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return formats.money(v.value<Money>(), MoneyStyle::Minus);
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return formats.date(v.toDate());
    return formatPlain(v);
}

} // namespace

// Built-in names are compared exactly and come before the named formats, so a named format cannot
// replace one of them, nor be reached if its name starts with "money". An unknown name gives the
// same text as no format.
QString applyFormat(const QVariant &v, const QString &format, const ValueFormats &formats)
{
    if (format.isEmpty())
        return plainText(v, formats);
    if (format.startsWith("money")) {
        const auto m = moneyOf(v);
        if (!m)
            return {};
        if (format == "moneyCR")
            return formats.money(*m, MoneyStyle::CR);
        if (format == "moneyParens")
            return formats.money(*m, MoneyStyle::Parens);
        if (format == "moneyBlank")
            return formats.money(*m, MoneyStyle::BlankZero);
        return formats.money(*m, MoneyStyle::Minus);
    }
    if (format == "date") {
        if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
            return formats.date(v.toDate());
        // A date held as text is read from its first ten characters, so 2026-12-15T08:30 counts as
        // 2026-12-15. Text that is no such date comes out blank.
        const QString iso = formatPlain(v).trimmed();
        const QDate d = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? formats.date(d) : QString();
    }
    if (format == "int")
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    if (format == "number")
        return numberText(v);
    if (format == "upper")
        return db::upperCase(plainText(v, formats));
    if (format == "trim")
        return plainText(v, formats).trimmed();
    // A named format receives the value itself, not its text, so it can still tell money from a
    // date.
    if (const auto named = formats.named.constFind(format); named != formats.named.cend())
        return (*named)(v);
    return plainText(v, formats);
}

namespace {

// The template with each "{ref}" or "{ref:format}" replaced by the value
// `resolve` gives for the reference, in that format; "{{" and "}}" stand for
// the braces themselves.
template <class Resolve> QString expandWith(const QString &text, Resolve &&resolve, const ValueFormats &formats)
{
    if (!text.contains('{') && !text.contains('}'))
        return text;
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
        // A brace that is never closed is no reference: the rest of the text is copied as it
        // stands.
        const qsizetype end = text.indexOf('}', i + 1);
        if (end < 0) {
            out += text.mid(i);
            break;
        }
        const QString token = text.mid(i + 1, end - i - 1).trimmed();
        // The first colon parts reference from format: "{total.due : moneyCR}" gives total.due and
        // moneyCR. Any later colon belongs to the format.
        const qsizetype colon = token.indexOf(':');
        const QString ref = colon < 0 ? token : token.left(colon).trimmed();
        const QString fmt = colon < 0 ? QString() : token.mid(colon + 1).trimmed();
        // The scan goes on behind the closing brace, so braces inside an inserted value are not
        // expanded again.
        out += applyFormat(resolve(ref), fmt, formats);
        i = end;
    }
    return out;
}

} // namespace

QString expandTemplate(const QString &text, const std::function<QVariant(const QString &ref)> &resolve,
                       const ValueFormats &formats)
{
    return expandWith(text, resolve, formats);
}

// Every total gets a zero of its own kind here, so it can be read before any row arrives. Opening
// amounts wait for resetTotals(), since they may come from a row.
TemplateEvaluator::TemplateEvaluator(const Layout &layout, const ReportData &data, const RenderOptions &options,
                                     const PageReferences *page)
    : L(layout), D(data), O(options), m_page(page)
{
    for (const Total &t : layout.totals)
        m_totals.insert(t.name.toLower(), t.function == Total::Count ? QVariant(0) : QVariant::fromValue(Money()));
}

QVariant TemplateEvaluator::totalValue(const QString &name)
{
    const QString key = name.toLower();
    for (const Total &t : L.totals) {
        if (t.function != Total::Difference || t.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        Money result;
        for (qsizetype i = 0; i < t.of.size(); ++i) {
            // The first operand is the start and the others are taken off it: 100, 30 and 20 give
            // 50. An operand that is not money counts as zero.
            const Money m = moneyOf(resolve(t.of.at(i))).value_or(Money());
            result = i == 0 ? m : result - m;
        }
        return QVariant::fromValue(result);
    }
    return m_totals.value(key);
}

QVariant TemplateEvaluator::resolve(const QString &ref)
{
    // The part before the first dot chooses the source in any letter case. A reference without a
    // dot, or starting with one, goes to the row whole.
    const int dot = ref.indexOf('.');
    const QString head = dot > 0 ? ref.left(dot).toLower() : QString();
    const QString tail = dot > 0 ? ref.mid(dot + 1) : ref;
    if (head == "param")
        return D.params.value(tail);
    if (head == "word")
        return D.words.value(tail);
    if (head == "phrase")
        return D.phrases.value(tail);
    if (head == "total")
        return totalValue(tail);
    if (head == "page" && m_page) {
        // A page name without a value falls through to the row lookup below.
        if (std::optional<QVariant> v = m_page->pageValue(tail.toLower()))
            return *v;
    }
    if (head == "group" && tail.compare("continued", Qt::CaseInsensitive) == 0)
        return m_page && m_page->continued();
    if (head == "report") {
        if (tail == "date")
            return QDate::currentDate();
        if (tail == "title")
            return O.title.isEmpty() ? D.params.value("Title") : QVariant(O.title);
        if (tail == "always")
            return true;
    }
    if (!m_row)
        return {};
    // A column whose name includes the prefix wins over one named by the tail alone.
    if (m_row->contains(ref))
        return m_row->value(ref);
    return m_row->value(tail);
}

QString TemplateEvaluator::expand(const QString &text)
{
    return expandWith(
        text, [this](const QString &ref) { return resolve(ref); }, O.formats);
}

// An empty All holds and an empty Any does not. Not looks at its first part only, and holds when
// it has none.
bool TemplateEvaluator::test(const Condition &cond)
{
    switch (cond.op) {
    case Condition::Always: return true;
    case Condition::All:
        return std::all_of(cond.parts.begin(), cond.parts.end(), [&](const Condition &p) { return test(p); });
    case Condition::Any:
        return std::any_of(cond.parts.begin(), cond.parts.end(), [&](const Condition &p) { return test(p); });
    case Condition::Not: return cond.parts.isEmpty() || !test(cond.parts.first());
    default: break;
    }
    const QVariant v = resolve(cond.ref);
    // Comparisons use the plain text, so the program's money and date formats do not affect them.
    const QString s = formatPlain(v);
    switch (cond.op) {
    case Condition::Equals: return s.compare(cond.value, Qt::CaseInsensitive) == 0;
    case Condition::NotEquals: return s.compare(cond.value, Qt::CaseInsensitive) != 0;
    case Condition::StartsWith: return s.startsWith(cond.value, Qt::CaseInsensitive);
    case Condition::Contains: return s.contains(cond.value, Qt::CaseInsensitive);
    case Condition::IsTrue: return truthOf(v);
    case Condition::IsFalse: return !truthOf(v);
    case Condition::NotEmpty: return !s.trimmed().isEmpty();
    case Condition::Empty: return s.trimmed().isEmpty();
    default: return true;
    }
}

void TemplateEvaluator::accumulate(const Record &row)
{
    // Set before the conditions are tested, as they read this row. Only its address is kept, so
    // the row must outlive every later lookup.
    m_row = &row;
    for (const Total &t : L.totals) {
        if (t.function == Total::Difference || !test(t.when))
            continue;
        QVariant &v = m_totals[t.name.toLower()];
        if (t.function == Total::Count) {
            v = v.toLongLong() + 1;
            continue;
        }
        Money m = v.value<Money>();
        // Amounts come straight from the row's columns, without prefixes. With 100 in the field
        // and 30 in the minus column the total grows by 70; a value that is not money changes
        // nothing.
        if (const auto add = moneyOf(row.value(t.field)))
            m += *add;
        if (!t.minus.isEmpty())
            if (const auto less = moneyOf(row.value(t.minus)))
                m -= *less;
        v = QVariant::fromValue(m);
    }
}

void TemplateEvaluator::resetTotals(const QString &scope, const Record &firstRow)
{
    m_row = &firstRow;
    for (const Total &t : L.totals) {
        if (t.scope != scope || t.function == Total::Difference)
            continue;
        if (t.function == Total::Count) {
            m_totals.insert(t.name.toLower(), 0);
            continue;
        }
        // The opening amount may be any reference, such as a parameter or a column of the first
        // row. Starting at 250, a first row of 100 then brings the total to 350.
        const Money start = t.start.isEmpty() ? Money() : moneyOf(resolve(t.start)).value_or(Money());
        m_totals.insert(t.name.toLower(), QVariant::fromValue(start));
    }
}

} // namespace zt::report
