#include "interchange/read/column_table.h"

#include "core/globals.h"
#include "platform/text/val.h"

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

} // namespace

QString textOf(QStringView line, ColKind kind, int first, int width, int first2, int width2, int size,
               const QString &current)
{
    const QStringView field = columns(line, first, width);
    switch (kind) {
    case ColKind::Text: return sized(field.toString(), size);
    case ColKind::Trimmed: return sized(TrimBlanks(field).toString(), size);
    case ColKind::NumberText: return NumberText(field, size);
    case ColKind::Appended: return sized(cat(current, TrimBlanks(field)), size);
    case ColKind::MultiLine: return lineBreaks(TrimBlanks(field).toString());
    case ColKind::AppendLines: return lineBreaks(cat(current, TrimBlanks(field)));
    case ColKind::Joined: return sized(cat(TrimBlanks(field), TrimBlanks(columns(line, first2, width2))), size);
    case ColKind::JoinedTrimmed: return sized(TrimBlanks(cat(field, columns(line, first2, width2))).toString(), size);
    case ColKind::StateKeep: return sized(cat(field, TrimBlanks(columns(line, first2, width2))), size);
    case ColKind::Continued36:
        return sized(TrimBlanks(cat(FixedText(current, 36), TrimBlanks(field))).toString(), size);
    case ColKind::Blanks: return QString(size, QLatin1Char(' '));
    default: throw NumberedError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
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
        const double v = RoundHalfEven(Val(field) * 10);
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
        const double v = RoundHalfEven(Val(field) * 100);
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
