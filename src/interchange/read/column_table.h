#pragma once
// Record layouts as column tables: each row names a field of a parsed
// record, the columns it comes from and the kind of conversion, so a layout
// reads like the documented table of its line. loadColumns() fills a record
// row by row in table order and hands a failed conversion to the error
// policy, which answers retry, go on (the field keeps its old value) or
// abandon (the fields after it keep theirs).
#include "interchange/read/field_kinds.h"
#include "interchange/read/line_checks.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <variant>

namespace zt {

// What a loader does when a field fails to convert: the answer of the
// central reporter (0 retry, 1 go on, 2 abandon, 3 abandon as well).
using LoadErrorPolicy = std::function<int(const QString &source, const RunError &error)>;

// The policy that reports through ReportError with the box shown.
LoadErrorPolicy reportingLoadPolicy();

// What the conversions need beyond the line.
struct FieldEnv
{
    QDate emptyDate = kZeroDate; // a blank date field
};

enum class ColKind {
    Text,       // as it stands, in `size` characters (0: variable length)
    Trimmed,    // blanks removed at both ends, in `size` characters (0: variable)
    Whole,      // 16-bit whole number
    Long,       // the same in 32 bits
    NumberText, // the number unrounded, as text of `size`
    Time,       // hundredths of a second
    Date,       // mmddyyyy, blank gives the empty date
    AgeCode,    // UN/OV age range
    TdxDate,    // mm/dd/yy, "-" for 2000 on
    Appended,   // continuation of the field's text, first part `width2` wide

    MultiLine,     // trimmed, "|" becomes CR LF
    AppendLines,   // appended, then "|" becomes CR LF
    Joined,        // first range trimmed, or continued by the second range when that is not blank
    JoinedTrimmed, // both ranges as they stand, the whole trimmed
    Tenths,        // the number x 10, half to even, 16 bits
    Score,         // the number x 100, half to even, 32 bits (diving scores)
    StateKeep,     // first range as it stands, then the second trimmed
    Continued36,   // the field's text made 36 characters, this range trimmed after it, all trimmed
    Blanks,        // `size` blanks, whatever the line holds
    Strict,        // the whole field one number (blanks around it), half to even, 32 bits
};

template <class R> using ColTarget = std::variant<QString R::*, qint16 R::*, qint32 R::*, QDate R::*>;

template <class R> struct Col
{
    int first;
    int width;
    ColKind kind;
    ColTarget<R> target;
    int size = 0;   // width of a fixed text field; 0 for variable text
    int first2 = 0; // second range of Joined kinds
    int width2 = 0; // its width; for Appended kinds the width of the first part
};

namespace detail {

QString textOf(QStringView line, ColKind kind, int first, int width, int first2, int width2, int size,
               const QString &current);
// Sets `target` to the text of its column: the plain kinds are copied into
// the target's own storage when it has room (a record loaded line after line
// then costs no allocation), the others are built by textOf.
void setTextOf(QString &target, QStringView line, ColKind kind, int first, int width, int first2, int width2, int size);
qint32 numberOf(QStringView line, ColKind kind, int first, int width);

// The answer of the policy to a failed step (the loader's name completes
// the source text only when something failed).
int askPolicy(const NumberedError &e, const char *loader, const LoadErrorPolicy &policy);

// The plain text kinds written over a target that already has the field's
// length and storage of its own, as on every line after a record's first;
// false when the general way must do it. Never throws.
[[gnu::always_inline]] inline bool overwriteText(QString &target, QStringView line, ColKind kind, int first, int width,
                                                 int size)
{
    if (kind != ColKind::Text && kind != ColKind::Trimmed)
        return false;
    QStringView v = columns(line, first, width);
    if (kind == ColKind::Trimmed) {
        while (!v.isEmpty() && v.front() == QLatin1Char(' '))
            v = v.sliced(1);
        while (!v.isEmpty() && v.back() == QLatin1Char(' '))
            v.chop(1);
    }
    const qsizetype n = size > 0 ? size : v.size();
    if (target.size() != n || !target.isDetached())
        return false;
    const qsizetype copied = std::min(n, v.size());
    QChar *out = target.data();
    if (std::less_equal<>()(out, v.data()) && std::less<>()(v.data(), out + n))
        return false; // the value is part of the target itself
    if (copied > 0)   // an empty value may have no storage at all
        std::memcpy(static_cast<void *>(out), v.data(), size_t(copied) * sizeof(QChar));
    for (qsizetype i = copied; i < n; ++i)
        out[i] = QLatin1Char(' ');
    return true;
}

// Runs one step through the error policy; false when abandoned. A retry
// that fails the same way again is offered a few times only, so that a
// policy answering "retry" for ever cannot hold the load.
template <class Step> bool guardedStep(const Step &step, const char *loader, const LoadErrorPolicy &policy)
{
    constexpr int kMaxTries = 4;
    for (int tries = 0;; ++tries) {
        try {
            step();
            return true;
        } catch (const NumberedError &e) {
            const int answer = askPolicy(e, loader, policy);
            if (answer == kErrRetry && tries + 1 < kMaxTries)
                continue;
            return answer == kErrGoOn;
        }
    }
}

} // namespace detail

// Fills `record` from `line` by `table`, in table order; `loader` names the
// loader for the error report ("LoadD0Rec"). Returns false when the policy
// abandoned the load at a failed field.
template <class R>
bool loadColumns(R &record, QStringView line, std::span<const Col<R>> table, const char *loader,
                 const LoadErrorPolicy &policy, const FieldEnv &env)
{
    for (const Col<R> &c : table) {
        if (const auto *text = std::get_if<QString R::*>(&c.target);
            text && detail::overwriteText(record.**text, line, c.kind, c.first, c.width, c.size))
            continue;
        auto step = [&] {
            std::visit(
                [&](auto member) {
                    using T = std::remove_reference_t<decltype(record.*member)>;
                    if constexpr (std::is_same_v<T, QString>) {
                        detail::setTextOf(record.*member, line, c.kind, c.first, c.width, c.first2, c.width2, c.size);
                    } else if constexpr (std::is_same_v<T, QDate>) {
                        const QStringView field = columns(line, c.first, c.width);
                        // A blank TDX date is an athlete without one, as a
                        // blank mmddyyyy field is; one the calendar does not
                        // have is the no-date value, as in an mmddyyyy field.
                        if (c.kind == ColKind::TdxDate && !TrimBlanks(field).isEmpty()) {
                            const QDate date = GetTdxDate(field);
                            record.*member = date.isValid() ? date : kInterchangeBaseDate;
                        } else
                            record.*member = SdifDateValue(field, env.emptyDate);
                    } else {
                        const qint32 v = detail::numberOf(line, c.kind, c.first, c.width);
                        if constexpr (std::is_same_v<T, qint16>) {
                            if (v < -32768 || v > 32767)
                                throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
                        }
                        record.*member = T(v);
                    }
                },
                c.target);
        };
        if (!detail::guardedStep(step, loader, policy))
            return false;
    }
    return true;
}

} // namespace zt
