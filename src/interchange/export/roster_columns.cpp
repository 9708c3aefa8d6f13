#include "interchange/export/roster_columns.h"

#include "core/date_text.h"
#include "interchange/export/export_support.h"
#include "interchange/read/field_kinds.h"
#include "interchange/read/line_checks.h"

namespace zt::exp {

int AgeOf(const ExportRow &row, const QDate &on)
{
    const QDate birth = row.date(Field::birth_date);
    if (birth.isValid())
        return AgeOnDate(birth, on);
    return int(row.number(Field::ath_age));
}

namespace {

// The value of a column in its form (BlanksEach gives the stored text: its
// pieces are converted one by one).
QString valueOf(const ExportRow &r, Field f, Form form, const QDate &runDate)
{
    switch (form) {
    case Form::Text:
    case Form::BlanksEach: return r.text(f);
    case Form::Trim: return TrimBlanks(r.text(f)).toString();
    case Form::Blanks: return LineBreaksToBlanks(r.text(f));
    case Form::Joined: return JoinLines(r.text(f));
    case Form::JoinTrim: return TrimBlanks(JoinLines(r.text(f))).toString();
    case Form::Bars: return LineBreaksToBars(r.text(f));
    case Form::First: return r.text(f).left(1);
    case Form::Date: return Mmddyyyy(r.date(f));
    case Form::TdxDate: {
        const QDate d = r.date(f);
        return d.isValid() ? TdxDateText(d) : QString();
    }
    case Form::Flag: return Flag(r.flag(f));
    case Form::Mark: return r.flag(f) ? QStringLiteral("X") : QString();
    case Form::Number: return QString::number(r.number(f));
    case Form::Age: return QString::number(AgeOf(r, runDate));
    case Form::RegFlags: return registrationFlags(r);
    case Form::Escrow: return EscrowText(Money::fromRaw(r.number(f)));
    case Form::TdxGroup: {
        const QString &g = r.text(f);
        return TrimBlanks(g).size() == 3 ? g.left(2) + g.right(1) : g.left(2);
    }
    }
    return {};
}

// Places characters `from` to `from + count` of `value` (count -1: to its
// end) in columns `first` to `first + width`; for BlanksEach the stored
// text's piece with its line breaks made blanks.
void putPiece(FixedLine &l, const PutCol &c, const ExportRow &r, Form form, QStringView value, int first, int width,
              qsizetype from, qsizetype count)
{
    if (form == Form::BlanksEach) {
        l.put(first, width, LineBreaksToBlanks(r.text(c.field).mid(from, count)));
        return;
    }
    if (from < value.size())
        l.put(first, width, value.mid(from, count));
}

} // namespace

void PutColumns(FixedLine &l, std::span<const PutCol> columns, const ExportRow &r, const QDate &runDate)
{
    for (const PutCol &c : columns) {
        // The value once per column, a stored or trimmed text without a copy;
        // BlanksEach converts its pieces instead.
        QString made;
        QStringView value;
        switch (c.form) {
        case Form::Text: value = r.text(c.field); break;
        case Form::BlanksEach: break;
        case Form::Trim: value = TrimBlanks(r.text(c.field)); break;
        case Form::JoinTrim:
            made = JoinLines(r.text(c.field));
            value = TrimBlanks(made);
            break;
        default:
            made = valueOf(r, c.field, c.form, runDate);
            value = made;
            break;
        }
        if (c.form == Form::Number || c.form == Form::Age) {
            l.putRight(c.first, c.width, value);
            continue;
        }
        switch (c.kind) {
        case ColKind::Joined:
        case ColKind::JoinedTrimmed:
        case ColKind::StateKeep: {
            // One value in two ranges of the line.
            putPiece(l, c, r, c.form, value, c.first, c.width, 0, c.width);
            const bool own = c.form2 != c.form && c.form2 != Form::BlanksEach;
            const QString second = own ? valueOf(r, c.field, c.form2, runDate) : QString();
            putPiece(l, c, r, c.form2, own ? QStringView(second) : value, c.first2, c.width2, c.width, c.width2);
            break;
        }
        case ColKind::Appended:
        case ColKind::AppendLines:
            // The part of the value after the `width2` characters an earlier line holds.
            putPiece(l, c, r, c.form, value, c.first, c.width, c.width2, c.width);
            break;
        case ColKind::Continued36: putPiece(l, c, r, c.form, value, c.first, c.width, 36, c.width); break;
        default: putPiece(l, c, r, c.form, value, c.first, c.width, 0, c.width); break;
        }
    }
}

} // namespace zt::exp
