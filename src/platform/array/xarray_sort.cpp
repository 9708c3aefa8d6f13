#include "platform/array/xarray_sort.h"

#include "platform/db/money.h"

#include <limits>
#include <optional>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QGuiApplication>
#include <QTime>

namespace zt {

namespace {

// A cell's value as a number: exact when it is a whole number that fits.
struct Number
{
    bool exact = true;
    qint64 whole = 0;
    double real = 0.0;
};

Number exactNumber(qint64 n)
{
    return Number{true, n, double(n)};
}

Number realNumber(double d)
{
    return Number{false, 0, d};
}

// Days from 30 Dec 1899, the zero of the date numbers that dates compare by.
constexpr qint64 kDateZeroJulian = 2415019;

double dayFraction(const QTime &t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

enum class Kind {
    Empty,
    Null,
    Number,
    Text
};

struct Key
{
    Kind kind = Kind::Empty;
    Number number;
    QString text;
};

Key keyOf(const QVariant &v)
{
    Key k;
    if (isGridEmpty(v))
        return k;
    if (isGridNull(v)) {
        k.kind = Kind::Null;
        return k;
    }
    k.kind = Kind::Number;
    switch (v.metaType().id()) {
    case QMetaType::Bool: k.number = exactNumber(v.toBool() ? -1 : 0); return k;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar: k.number = exactNumber(v.toLongLong()); return k;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        k.number = u <= qulonglong(std::numeric_limits<qint64>::max()) ? exactNumber(qint64(u)) : realNumber(double(u));
        return k;
    }
    case QMetaType::Double:
    case QMetaType::Float: k.number = realNumber(v.toDouble()); return k;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return Key{};
        k.number = exactNumber(d.toJulianDay() - kDateZeroJulian);
        return k;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return Key{};
        const qint64 days = dt.date().toJulianDay() - kDateZeroJulian;
        const double frac = dayFraction(dt.time());
        k.number = frac == 0.0 ? exactNumber(days) : realNumber(double(days) + frac);
        return k;
    }
    case QMetaType::QTime: k.number = realNumber(dayFraction(v.toTime())); return k;
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<Money>()) {
        const qint64 raw = v.value<Money>().raw();
        k.number =
            raw % Money::Scale == 0 ? exactNumber(raw / Money::Scale) : realNumber(double(raw) / double(Money::Scale));
        return k;
    }
    k.kind = Kind::Text;
    k.text = v.toString();
    return k;
}

std::partial_ordering compareNumbers(const Number &a, const Number &b)
{
    if (a.exact && b.exact)
        return a.whole <=> b.whole;
    const long double x = a.exact ? static_cast<long double>(a.whole) : a.real;
    const long double y = b.exact ? static_cast<long double>(b.whole) : b.real;
    return x <=> y;
}

std::partial_ordering compareTexts(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive) <=> 0;
}

std::partial_ordering compareKeys(const Key &a, const Key &b)
{
    if (a.kind == Kind::Null || b.kind == Kind::Null)
        return std::partial_ordering::unordered;
    if (a.kind == Kind::Empty && b.kind == Kind::Empty)
        return std::partial_ordering::equivalent;
    if (a.kind == Kind::Empty)
        return b.kind == Kind::Number ? compareNumbers(exactNumber(0), b.number) : compareTexts(QString(), b.text);
    if (b.kind == Kind::Empty)
        return a.kind == Kind::Number ? compareNumbers(a.number, exactNumber(0)) : compareTexts(a.text, QString());
    if (a.kind == Kind::Number && b.kind == Kind::Number)
        return compareNumbers(a.number, b.number);
    if (a.kind == Kind::Text && b.kind == Kind::Text)
        return compareTexts(a.text, b.text);
    // A number and a text: the number is the smaller.
    return a.kind == Kind::Number ? std::partial_ordering::less : std::partial_ordering::greater;
}

// Shows the hourglass for the life of the object, then leaves the default
// pointer: every override cursor is taken away, also one the caller set.
// The sort has always ended so, which is why it does not use ui::WaitCursor
// (that one gives the caller's pointer back).
class WaitPointer
{
public:
    WaitPointer()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitPointer()
    {
        if (qGuiApp)
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
    }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

} // namespace

std::partial_ordering compareGridValues(const QVariant &a, const QVariant &b)
{
    return compareKeys(keyOf(a), keyOf(b));
}

qint32 XArraySort::FindFirst(const GridArray &array, const QVariant &value, int column) const
{
    WaitPointer wait;
    const Key wanted = keyOf(value);
    for (int row = array.rowLower(); row <= array.rowUpper(); ++row) {
        if (compareKeys(keyOf(array.value(row, column)), wanted) == std::partial_ordering::equivalent)
            return row;
    }
    return -1;
}

void XArraySort::Sort(GridArray &array, int column, const QString &order) const
{
    WaitPointer wait;
    if (!array.hasRows())
        return;
    const bool descending = order.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    QuickSort(array, array.rowLower(), array.rowUpper(), column, descending);
}

void XArraySort::QuickSort(GridArray &array, qint32 low, qint32 high, int column, bool descending) const
{
    // Sorts [low, split - 1] and [split, high]. The two ranges are disjoint,
    // so the smaller one is sorted by recursion and the larger one by the
    // loop: the result is the same, and the depth stays logarithmic.
    while (low < high) {
        const qint32 split = Partition(array, low, high, column, descending);
        if (split - low < high - split + 1) {
            QuickSort(array, low, split - 1, column, descending);
            low = split;
        } else {
            QuickSort(array, split, high, column, descending);
            high = split - 1;
        }
    }
}

qint32 XArraySort::Partition(GridArray &array, qint32 low, qint32 high, int column, bool descending) const
{
    const qint32 middle = static_cast<qint32>((static_cast<qint64>(low) + high) / 2);
    const Key pivot = keyOf(array.value(middle, column)); // a copy: it stays while rows move
    const auto before = descending ? std::partial_ordering::greater : std::partial_ordering::less;
    const auto after = descending ? std::partial_ordering::less : std::partial_ordering::greater;

    qint32 i = low;
    qint32 j = high;
    while (i <= j) {
        while (compareKeys(keyOf(array.value(i, column)), pivot) == before)
            ++i;
        while (compareKeys(keyOf(array.value(j, column)), pivot) == after)
            --j;
        if (i <= j) {
            array.swapRows(i, j);
            ++i;
            --j;
        }
    }
    return i;
}

} // namespace zt
