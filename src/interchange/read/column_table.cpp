#include "interchange/read/column_table.h"

#include "core/error_state.h"
#include "platform/text/val.h"

#include <algorithm>
#include <functional>

namespace zt {

LoadErrorPolicy reportingLoadPolicy()
{
    return [](const QString &source, const RunError &error) {
        gErrSource = source;
        return ReportError(error, true);
    };
}

namespace detail {

namespace {

QString sized(QString text, int size)
{
    return size > 0 ? FixedText(text, size) : text;
}

QString cat(QStringView a, QStringView b)
{
    QString out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

QString lineBreaks(QString text)
{
    return text.replace(QLatin1Char('|'), QLatin1String("\r\n"));
}

QStringView trimStart(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] == QLatin1Char(' '))
        ++n;
    return text.sliced(n);
}

QStringView trimEnd(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.first(n);
}

// A value too long for its first columns goes on in a continuation. A blank
// continuation leaves the first part trimmed; otherwise the first part
// filled all its columns, so its trailing blanks (and the continuation's
// leading ones) belong to the value and stay: a city whose 20th character is
// a blank reads back with that blank. `baseLength` is how many columns the
// first part held as the file carries it.
QString continued(const QString &current, qsizetype baseLength, int baseWidth, QStringView part)
{
    const QStringView rest = trimEnd(part);
    if (rest.isEmpty())
        return current;
    QString out = current;
    if (baseWidth <= 0) // first part's width unknown: the part joins trimmed
        return out.append(trimStart(rest));
    if (baseLength < baseWidth)
        out.append(QString(baseWidth - baseLength, QLatin1Char(' ')));
    out.append(rest);
    return out;
}

} // namespace

QString textOf(QStringView line, ColKind kind, int first, int width, int first2, int width2, int size,
               const QString &current)
{
    const QStringView field = columns(line, first, width);
    switch (kind) {
    case ColKind::Text: return sized(field.toString(), size);
    case ColKind::Trimmed: return sized(TrimBlanks(field).toString(), size);
    case ColKind::NumberText: return NumberText(field, size);
    case ColKind::Appended: return sized(continued(current, current.size(), width2, field), size);
    case ColKind::MultiLine: return lineBreaks(TrimBlanks(field).toString());
    case ColKind::AppendLines:
        // The first part's line breaks were one "|" each in the file.
        return lineBreaks(continued(current, current.size() - current.count(QLatin1String("\r\n")), width2, field));
    case ColKind::Joined: {
        const QStringView rest = trimEnd(columns(line, first2, width2));
        if (rest.isEmpty())
            return sized(TrimBlanks(field).toString(), size);
        return sized(cat(trimStart(field), rest), size);
    }
    case ColKind::JoinedTrimmed: return sized(TrimBlanks(cat(field, columns(line, first2, width2))).toString(), size);
    case ColKind::StateKeep: return sized(cat(field, TrimBlanks(columns(line, first2, width2))), size);
    case ColKind::Continued36:
        return sized(TrimBlanks(cat(FixedText(current, 36), TrimBlanks(field))).toString(), size);
    case ColKind::Blanks: return QString(size, QLatin1Char(' '));
    default: throw NumberedError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    }
}

namespace {

// `value` blank-filled or cut to `size` characters (its own length when
// size is 0), written over the target's characters.
void assignFixed(QString &target, QStringView value, int size)
{
    const qsizetype n = size > 0 ? size : value.size();
    const qsizetype copied = std::min(n, value.size());
    const QChar *own = target.constData();
    if (std::less_equal<>()(own, value.data()) && std::less<>()(value.data(), own + target.size())) {
        target = FixedText(value.toString(), int(n)); // the value is part of the target itself
        return;
    }
    // A field of fixed size keeps its length from line to line: the text is
    // then only written over.
    if (target.size() != n || !target.isDetached())
        target.resize(n); // keeps the storage when it is the target's own and large enough
    QChar *out = target.data();
    std::copy(value.begin(), value.begin() + copied, out);
    std::fill(out + copied, out + n, QLatin1Char(' '));
}

} // namespace

void setTextOf(QString &target, QStringView line, ColKind kind, int first, int width, int first2, int width2, int size)
{
    switch (kind) {
    case ColKind::Text: assignFixed(target, columns(line, first, width), size); return;
    case ColKind::Trimmed: assignFixed(target, TrimBlanks(columns(line, first, width)), size); return;
    default: target = textOf(line, kind, first, width, first2, width2, size, target); return;
    }
}

qint32 numberOf(QStringView line, ColKind kind, int first, int width)
{
    const QStringView field = columns(line, first, width);
    switch (kind) {
    case ColKind::Whole: return WholeNumber(field);
    case ColKind::Long: return LongNumber(field);
    case ColKind::Time: return TimeField(field);
    case ColKind::AgeCode: return CheckAgeCode(field);
    case ColKind::Tenths: {
        const double v = RoundHalfEven(FieldVal(field) * 10);
        if (!(v >= -32768 && v <= 32767))
            throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
        return qint32(v);
    }
    case ColKind::Strict: {
        bool ok = false;
        const double v = TrimBlanks(field).toString().toDouble(&ok);
        if (!ok)
            throw NumberedError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
        const double r = RoundHalfEven(v);
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
        return qint32(r);
    }
    case ColKind::Score: {
        const double v = RoundHalfEven(FieldVal(field) * 100);
        if (!(v >= -2147483648.0 && v <= 2147483647.0))
            throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
        return qint32(v);
    }
    default: throw NumberedError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    }
}

int askPolicy(const NumberedError &e, const char *loader, const LoadErrorPolicy &policy)
{
    if (!policy)
        return kErrGoOn;
    return policy(QStringLiteral("basImpDX.") + QLatin1String(loader), RunError{e.number(), e.description()});
}

} // namespace detail

} // namespace zt
