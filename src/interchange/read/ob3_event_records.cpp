/*
 * Fills the event and relay records from the E1, E2, F1 and F2 lines of OB3 files, field by field
 * at fixed columns counted from 1. Each field or small group of fields is a step run by Steps,
 * which stops at the first step the context's error policy does not let pass; fields written
 * before that stay. E1 and F1 share the event columns and the seed time, E2 and F2 the two result
 * time groups. ctx.entriesFile must be set before the first line is loaded, since it decides which
 * of these are read.
 */
#include "interchange/read/ob3_event_records.h"

#include "core/swim_time.h"
#include "interchange/read/field_kinds.h"

namespace zt {

namespace {

bool isDigit(QStringView c)
{
    return c.size() == 1 && c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('9');
}

// A field that must be one number as a whole (blanks around it allowed).
double strictNumber(QStringView field)
{
    bool ok = false;
    const double v = TrimBlanks(field).toString().toDouble(&ok);
    if (!ok)
        throw NumberedError(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    return v;
}

qint32 strictLong(QStringView field)
{
    const double v = RoundHalfEven(strictNumber(field));
    // The test is negated so that a NaN, which fails both comparisons, is refused too and never
    // reaches the cast.
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
    return qint32(v);
}

QString timeText(qint32 hundredths)
{
    return HundredthsToTime(hundredths, false);
}

// Runs the steps of one line in order through the context's error policy.
class Steps
{
public:
    Steps(InterchangeContext &ctx, const char *loader) : m_ctx(ctx), m_loader(loader) { }

    // After a failed step the later ones are skipped without being called, so a step may rely on
    // what earlier steps wrote.
    template <class F> Steps &operator()(F &&step)
    {
        if (m_ok)
            m_ok = detail::guardedStep(step, m_loader, m_ctx.onLoadError);
        return *this;
    }
    bool ok() const { return m_ok; }

private:
    InterchangeContext &m_ctx;
    const char *m_loader;
    bool m_ok = true;
};

// Distance, stroke, age range and event number, the same in E1 and F1.
template <class R> void eventColumns(Steps &s, R &r, QStringView line, bool trimSuffix)
{
    // The distance stays local until StrokeFromLetter has had its chance to replace it: 11 with
    // "G" stores stroke 7 and distance 9993.
    s([&] {
        qint16 distance = WholeNumber(columns(line, 16, 6));
        r.Stroke = StrokeFromLetter(columns(line, 22, 1), distance);
        r.Distance = distance;
    });
    s([&] {
        QString range = columns(line, 23, 6).toString();
        r.AgeRange = AgeRangeCode(range);
    });
    s([&] {
        // Column 42 is either the fourth digit of the number or the suffix: "1234" is event 1234
        // and leaves EventSuffix alone, " 12A" is event 12 with suffix A.
        if (isDigit(columns(line, 42, 1))) {
            r.EventNumber = TrimBlanks(columns(line, 39, 4)).toString();
        } else {
            r.EventNumber = TrimBlanks(columns(line, 39, 3)).toString();
            const QStringView suffix = columns(line, 42, 1);
            r.EventSuffix = trimSuffix ? TrimBlanks(suffix).toString() : FixedText(suffix, 1);
        }
    });
}

template <class R> void seedTime(Steps &s, R &r, QStringView line)
{
    s([&] {
        // A seed of 0 means no time and shows as "NT"; resultTimes makes no such exception.
        r.Time1 = SecondsTimes100(columns(line, 52, 8));
        r.Time1Text = r.Time1 == 0 ? QStringLiteral("NT") : timeText(r.Time1);
    });
    s([&] { r.Course1 = FixedText(columns(line, 60, 1), 1); });
}

// The two time groups of an E2 or F2 line.
template <class R> void resultTimes(Steps &s, R &r, QStringView line)
{
    s([&] {
        r.Time1 = SecondsTimes100(columns(line, 4, 8));
        r.Time1Text = timeText(r.Time1);
    });
    s([&] { r.Course1 = FixedText(columns(line, 12, 1), 1); });
    // Must follow the step that formats the time, which would otherwise overwrite "DQ" or "NS".
    // Time1 keeps its number.
    s([&] { r.Time1Text = TimeCodeText(r.Time1Text, columns(line, 13, 1)); });
    s([&] {
        r.Time2 = SecondsTimes100(columns(line, 65, 8));
        r.Time2Text = timeText(r.Time2);
    });
    s([&] { r.Course2 = FixedText(columns(line, 73, 1), 1); });
    s([&] { r.Time2Text = TimeCodeText(r.Time2Text, columns(line, 74, 1)); });
}

} // namespace

qint16 StrokeFromLetter(QStringView letter, qint16 &distance)
{
    // Taken from the distance before a diving letter replaces it: 6 with "F" returns 6 and sets
    // 9991, while 50 with "F" returns 0.
    const qint16 provisional = distance == 11 ? 7 : distance < 15 ? 6 : 0;
    if (letter.size() != 1)
        return provisional;
    switch (letter[0].unicode()) {
    case 'A': return 1;
    case 'B': return 2;
    case 'C': return 3;
    case 'D': return 4;
    case 'E': return 5;
    case 'F': distance = 9991; return provisional;
    case 'G': distance = 9993; return provisional;
    case 'H': distance = 9992; return provisional;
    default: return provisional;
    }
}

qint16 AgeRangeCode(QString &range)
{
    // Padding alone leaves a longer text as it is, so right(6) then keeps its last six characters.
    // "  1109" splits into 1 and 109, which become 0 and 99, code 99.
    range = range.rightJustified(6, QLatin1Char(' ')).right(6);
    int low = WholeNumber(QStringView(range).left(3));
    int high = WholeNumber(QStringView(range).right(3));
    if (high == 109)
        high = 99;
    if (low == 1)
        low = 0;
    const int code = low * 100 + high;
    if (code < -32768 || code > 32767)
        throw NumberedError(kErrOverflow, QStringLiteral("Overflow"));
    return qint16(code);
}

QString TimeCodeText(const QString &shown, QStringView code)
{
    if (code == QLatin1String("Q"))
        return QStringLiteral("DQ");
    if (code == QLatin1String("D"))
        return QStringLiteral("DNF");
    if (code == QLatin1String("S"))
        return QStringLiteral("SCR");
    if (code == QLatin1String("R"))
        return QStringLiteral("NS");
    return shown;
}

bool LoadOB3EventRec(InterchangeContext &ctx, Ob3EventContext &records, QStringView line, QStringView code)
{
    ImportEventRecord &e = records.event;
    Steps s(ctx, "LoadOB3EventRec");
    if (code == QLatin1String("E1")) {
        s([&] { e.AthSex = FixedText(columns(line, 3, 1), 1); });
        s([&] { e.AthNumber = strictLong(columns(line, 4, 5)); });
        s([&] { e.AthNameKey = FixedText(columns(line, 9, 5), 5); });
        s([&] { e.EventSex = FixedText(columns(line, 15, 1), 1); });
        eventColumns(s, e, line, false);
        if (ctx.entriesFile) {
            s([&] { e.EntryFee = float(strictNumber(columns(line, 33, 6))); });
            seedTime(s, e, line);
        }
    } else if (code == QLatin1String("E2")) {
        s([&] { e.RoundCode = FixedText(columns(line, 3, 1), 1); });
        if (!ctx.entriesFile)
            resultTimes(s, e, line);
    }
    return s.ok();
}

bool LoadOB3RelayRec(InterchangeContext &ctx, Ob3EventContext &records, QStringView line, QStringView code)
{
    ImportRelayRecord &r = records.relay;
    Steps s(ctx, "LoadOB3RelayRec");
    if (code == QLatin1String("F1")) {
        s([&] { r.RelayTeam = columns(line, 3, 5).toString(); });
        s([&] { r.RelayLetter = FixedText(columns(line, 8, 1), 1); });
        s([&] { r.EventSex = FixedText(columns(line, 14, 1), 1); });
        eventColumns(s, r, line, true);
        if (ctx.entriesFile)
            seedTime(s, r, line);
    } else if (code == QLatin1String("F2")) {
        s([&] { r.RoundCode = FixedText(columns(line, 3, 1), 1); });
        resultTimes(s, r, line);
    }
    return s.ok();
}

RelaySwimmer F3Slot(QStringView line, int slot)
{
    if (slot < 1 || slot > 8)
        return {};
    const QStringView leg = columns(line, 13 * slot + 2, 1);
    if (leg.size() != 1 || leg[0] < QLatin1Char('1') || leg[0] > QLatin1Char('4'))
        return {};
    // Slots are 13 columns apart: slot 1 has its reference in columns 3 to 13 and its leg in 15,
    // slot 8 in 94 to 104 and 106.
    return {columns(line, 13 * slot - 10, 11).toString(), leg[0].unicode() - '0'};
}

} // namespace zt
