/*
 * Turns the record last parsed into the interchange context into rows of the report work tables,
 * and picks the titles, layouts and code the print uses. Each row filler builds a list of field,
 * value and size, starting with the meet and team values, and hands it to insert(), which cuts the
 * text to size and runs one INSERT. open() starts the transaction the rows belong to and commit()
 * lands it. A relay filler keeps the key of the row it added, and the swimmer fillers update that
 * row, so a relay has to be added before its swimmers.
 */
#include "interchange/read/file_report_rows.h"

#include "core/date_text.h"
#include "interchange/read/field_kinds.h"

namespace zt {

namespace {

const QString kPrefix = QStringLiteral("Export/Import File Report - ");
const QString kIndiv = QStringLiteral("RPTISDIN");
const QString kRelay = QStringLiteral("RPTRSDIN");
// The report tables keep dates as short-date text, whose longest form
// ("28 Sept 2024" in some locales) is longer than ten characters.
constexpr int kDateTextSize = 20;

// A null `relay` is how a caller says the report has no relay part; relayTitle is then left as it
// was.
void setTitles(FileReportTitles &titles, const char *indiv, const char *relay)
{
    // The prefix takes 28 of the 78 characters, which leaves 50 for the words. The longest used
    // here, "Individual Meet Entries", comes to 51 in all, so nothing is cut today.
    titles.indivTitle = (kPrefix + QLatin1String(indiv)).left(78);
    if (relay)
        titles.relayTitle = kPrefix + QLatin1String(relay);
}

QString trimmed(const QString &text)
{
    return TrimBlanks(text).toString();
}

} // namespace

// Codes other than 41, 42 and 43, a blank one included, get the results titles. The result only
// tells entries files apart: 42 and 43 give false just as results do.
bool GetSdifReportTitles(const SdifFileDescriptionRecord &a0, FileReportTitles &titles)
{
    const QString &purpose = a0.ContentCode;
    if (purpose == QLatin1String("41")) {
        setTitles(titles, "Individual Meet Entries", "Relay Entries");
        return true;
    }
    if (purpose == QLatin1String("42"))
        setTitles(titles, "Best Times", "Relays");
    else if (purpose == QLatin1String("43"))
        setTitles(titles, "Athletes Only", nullptr);
    else
        setTitles(titles, "Individual Results", "Relay Results");
    return false;
}

// The result is true whatever the code. A code without a branch, such as "05", leaves both titles
// as they were.
bool GetOb3ReportTitles(const QString &purpose, FileReportTitles &titles)
{
    if (purpose == QLatin1String("01") || purpose == QLatin1String("02"))
        setTitles(titles, "Meet Entries", "Relay Entries");
    else if (purpose == QLatin1String("03"))
        setTitles(titles, "Rosters Only", nullptr);
    else if (purpose == QLatin1String("04"))
        setTitles(titles, "Exported Results", "Relay Results");
    else if (purpose == QLatin1String("07"))
        setTitles(titles, "Best Marks", "Relays");
    else if (purpose == QLatin1String("08"))
        setTitles(titles, "Records Transfer", nullptr);
    else if (purpose == QLatin1String("09"))
        setTitles(titles, "Exported Results", nullptr);
    return true;
}

// `athletesOnly` wins over `byEvent`, and it leaves relayLayout untouched because there is no
// relay part to lay out.
QString GetReportFileNames(bool byEvent, bool athletesOnly, bool athPunct1, FileReportTitles &titles)
{
    const QString prefix = QStringLiteral("SXSDIF");
    QString code;
    if (athletesOnly) {
        titles.indivLayout = prefix + QLatin1String("Athletes");
        code = QStringLiteral("AN1R");
    } else if (byEvent) {
        titles.indivLayout = prefix + QLatin1String("IndbyEvent");
        titles.relayLayout = prefix + QLatin1String("RelaybyEvent");
        code = QStringLiteral("AE1R");
    } else {
        titles.indivLayout = prefix + QLatin1String("IndbyName");
        titles.relayLayout = prefix + QLatin1String("RelaybyName");
        code = QStringLiteral("AN1R");
    }
    // Only the first letter changes, so "AE1R" becomes "YE1R". Callers replace the fourth letter
    // in the same way, so the code has to stay four letters long.
    if (athPunct1)
        code[0] = QLatin1Char('Y');
    return code;
}

FileReportRows::FileReportRows(db::Database &work, InterchangeContext &ctx, ReportWords words)
    : m_work(work), m_ctx(ctx), m_words(std::move(words))
{ }

void FileReportRows::open()
{
    // Drops a fill that an earlier run left without commit(), so the new transaction does not
    // start while the old one is still held.
    m_fill.reset();
    m_fill.emplace(m_work);
    // The deletes run after the transaction has begun, so the emptying stands or falls together
    // with the rows that follow.
    m_work.execute(QStringLiteral("DELETE FROM RPTISDIN"));
    m_work.execute(QStringLiteral("DELETE FROM RPTRSDIN"));
    // Zero means that no relay row exists yet, which both swimmer fillers test. A key kept from
    // the last run would point into the table just emptied.
    m_lastRelay = 0;
}

void FileReportRows::commit()
{
    // Without an open fill this does nothing, so a second call is harmless.
    if (!m_fill)
        return;
    m_fill->commit();
    // Reached only when the commit did not throw; after a failure the transaction is still held
    // and commit() can be called again.
    m_fill.reset();
}

// Neither the no-date value nor a blank date field (the zero date before a
// certification pass, 1 January 1800 after one).
bool FileReportRows::realDate(const QDate &date) const
{
    // The dates compared here are valid QDate values that stand for "no date", so isValid() alone
    // would let them print as real days.
    return date.isValid() && date != kInterchangeBaseDate && date != m_ctx.emptyDate && date != kZeroDate
        && date != kCertifiedEmptyDate;
}

QString FileReportRows::dateText(const QDate &date) const
{
    return realDate(date) ? FormatShortDate(date) : QString();
}

void FileReportRows::insert(const QString &table, const QList<Value> &values)
{
    // The three lists grow in step, so the nth placeholder belongs to the nth column and takes the
    // nth value.
    QStringList names, marks;
    QVariantList params;
    for (const Value &v : values) {
        names << db::quoteIdent(QLatin1String(v.field));
        marks << QStringLiteral("?");
        // A size above 0 turns the value into text and cuts it without notice: a last name of 24
        // letters keeps its first 20. A size of 0 passes the value through unchanged, which keeps
        // numbers as numbers.
        params << (v.size > 0 && !v.value.isNull() ? QVariant(v.value.toString().left(v.size)) : v.value);
    }
    m_work.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
                   params);
}

QList<FileReportRows::Value> FileReportRows::meetValues(bool withReason, const QString &reason, const QString &meet,
                                                        const QDate &start, const QDate &end) const
{
    QList<Value> v;
    // Without `withReason` the REASON column is not named in the INSERT at all, which differs from
    // writing an empty reason. Only the D1 athlete row does this.
    if (withReason)
        v << Value{"REASON", reason, 1};
    v << Value{"MEETNAME", meet, 45} << Value{"MEETBEG", dateText(start), kDateTextSize}
      << Value{"MEETEND", dateText(end), kDateTextSize};
    v << teamValues();
    return v;
}

// Reads whichever team the context holds at that moment, so the team line has to be loaded before
// the rows of its athletes and relays.
QList<FileReportRows::Value> FileReportRows::teamValues() const
{
    const ImportTeamRecord &t = m_ctx.team;
    return {{"LSC", t.Lsc, 2}, {"TEAMCODE", t.FullTeamCode, 5}, {"TEAMNAME", t.TeamName, 30}};
}

bool FileReportRows::addD1Athlete()
{
    const SdifIndividualAdminRecord &d = m_ctx.d1;
    QString first, last, initial;
    // The name is split before anything is written, so a false result leaves no partial row
    // behind.
    if (!SplitSdifName(d.SwimmerName, first, last, initial))
        return false;
    const SdifMeetRecord &b = m_ctx.b1;
    QList<Value> v = meetValues(false, QString(), b.MeetName, b.StartDate, b.EndDate);
    v << Value{"AGE", d.AgeOrClass, 2}
      << Value{"BIRTH", d.BirthDate.isValid() ? FormatShortDate(d.BirthDate) : QString(), kDateTextSize}
      << Value{"LN", last, 20} << Value{"FN", first, 20} << Value{"MI", initial, 1} << Value{"ID_NO", d.RegNo, 17}
      << Value{"SEX", d.Sex, 1};
    insert(kIndiv, v);
    return true;
}

bool FileReportRows::addD0Swim(bool entries, const QString &reason)
{
    const SdifIndividualEventRecord &d = m_ctx.d0;
    QString first, last, initial;
    if (!SplitSdifName(d.SwimmerName, first, last, initial))
        return false;
    const SdifMeetRecord &b = m_ctx.b1;
    QList<Value> v = meetValues(true, reason, b.MeetName, b.StartDate, b.EndDate);
    const QString stroke = trimmed(d.Stroke);
    // Strokes 6 and 7 both print as "Diving", but only 6 has its distance shifted and its seed
    // time left out below.
    const bool diving = stroke == QLatin1String("6") || stroke == QLatin1String("7");
    const int strokeNo = int(WholeNumber(d.Stroke));
    // For stroke 6 the word is looked up under the distance plus 9990, so a distance of 6 asks for
    // the word of 9996. IntDIST still stores the plain 6.
    const QString dist =
        stroke == QLatin1String("6") ? m_words.distance(d.Distance + 9990) : m_words.distance(d.Distance);
    // With `fileHasD3` set the number comes from ctx.d3 and not from the D0 record, so the D3 line
    // that belongs to the swim must be loaded before this call.
    v << Value{"AGE", d.AgeOrClass, 2} << Value{"BIRTH", dateText(d.BirthDate), kDateTextSize} << Value{"LN", last, 20}
      << Value{"FN", first, 20} << Value{"MI", initial, 1}
      << Value{"ID_NO", m_ctx.fileHasD3 ? m_ctx.d3.RegNo : d.RegNo, 17} << Value{"SEX", d.Sex, 1}
      << Value{"EVSEX", d.EventSex, 1} << Value{"IntDIST", d.Distance, 0} << Value{"DIST", dist, 12}
      << Value{"IntSTROKE", strokeNo, 0}
      << Value{"STROKE", diving ? QStringLiteral("Diving") : m_words.stroke(strokeNo, QStringLiteral("I")), 15}
      << Value{"LO_HI", d.EventAge, 0};
    // An entry has one time, the seed, and it goes into the F_ columns that hold the finals of a
    // results file. The P_ columns are then not written.
    if (entries) {
        if (stroke != QLatin1String("6"))
            v << Value{"F_TIME", d.SeedText, 8} << Value{"F_CORS", d.SeedCourse, 1};
    } else {
        v << Value{"P_TIME", d.PrelimText, 8} << Value{"P_CORS", d.PrelimCourse, 1} << Value{"F_TIME", d.FinalsText, 8}
          << Value{"F_CORS", d.FinalsCourse, 1};
    }
    insert(kIndiv, v);
    return true;
}

// Gives true in every case, since OB3 athletes arrive with their names already in separate fields
// and there is no split to fail. The athlete and the meet have to be loaded first; before a B1
// line the meet name and dates come out blank.
bool FileReportRows::addOb3Event(const ImportEventRecord &e, bool entries, const QString &reason, bool relayOnly)
{
    const ImportAthleteRecord &a = m_ctx.athlete;
    QList<Value> v = meetValues(true, reason, ob3Meet.name, ob3Meet.start, ob3Meet.end);
    v << Value{"AGE", QString::number(a.ath_age), 2} << Value{"BIRTH", dateText(a.birth_date), kDateTextSize}
      << Value{"LN", a.last_name, 20} << Value{"FN", a.first_name, 20} << Value{"MI", a.Initial, 1}
      << Value{"ID_NO", a.reg_id, 17} << Value{"SEX", a.ath_sex, 1};
    if (relayOnly) {
        // An athlete without a swim still gets a row. DIST and STROKE together read "Relay Only",
        // the event sex is the athlete's own, and `e` is not looked at.
        v << Value{"EVSEX", a.ath_sex, 1} << Value{"IntDIST", 0, 0} << Value{"IntSTROKE", 0, 0}
          << Value{"STROKE", QStringLiteral("Only"), 15} << Value{"DIST", QStringLiteral("Relay"), 12}
          << Value{"LO_HI", 0, 0};
    } else {
        // An age range of 99 is stored as 9999; other values go in as they are.
        v << Value{"EVSEX", e.EventSex, 1} << Value{"IntDIST", e.Distance, 0}
          << Value{"DIST", m_words.distance(e.Distance), 12} << Value{"IntSTROKE", e.Stroke, 0}
          << Value{"STROKE", m_words.stroke(e.Stroke, QStringLiteral("I")), 15}
          << Value{"LO_HI", e.AgeRange == 99 ? 9999 : int(e.AgeRange), 0};
        if (entries) {
            // In an entries file strokes above 5 get neither time nor course.
            if (e.Stroke <= 5)
                v << Value{"F_TIME", e.Time1Text, 8} << Value{"F_CORS", e.Course1, 1};
        } else {
            // In results the first time is the finals and the second the prelims. A time of zero
            // leaves its columns out of the row instead of printing an empty swim.
            if (e.Time1 > 0)
                v << Value{"F_TIME", e.Time1Text, 8} << Value{"F_CORS", e.Course1, 1};
            if (e.Time2 > 0)
                v << Value{"P_TIME", e.Time2Text, 8} << Value{"P_CORS", e.Course2, 1};
        }
    }
    insert(kIndiv, v);
    return true;
}

void FileReportRows::addE0Relay(bool entries, const QString &reason)
{
    const SdifRelayEventRecord &e = m_ctx.e0;
    const SdifMeetRecord &b = m_ctx.b1;
    QList<Value> v = meetValues(true, reason, b.MeetName, b.StartDate, b.EndDate);
    const int stroke = int(WholeNumber(e.Stroke));
    // Relay rows print the distance as plain digits, at most four, where individual rows use the
    // distance words. STROKE joins the stroke word and the relay word and is cut at 15 characters
    // as a whole.
    v << Value{"EVSEX", e.EventSex, 1} << Value{"IntDIST", e.Distance, 0}
      << Value{"DIST", QString::number(e.Distance), 4} << Value{"IntSTROKE", stroke, 0}
      << Value{"STROKE", m_words.stroke(stroke, QStringLiteral("R")) + u' ' + m_words.relay, 15}
      << Value{"LO_HI", e.EventAge, 0} << Value{"LETTER", e.RelayLetter, 1};
    if (entries) {
        v << Value{"F_TIME", e.SeedText, 8} << Value{"F_CORS", e.SeedCourse, 1};
    } else {
        v << Value{"P_TIME", e.PrelimText, 8} << Value{"P_CORS", e.PrelimCourse, 1} << Value{"F_TIME", e.FinalsText, 8}
          << Value{"F_CORS", e.FinalsCourse, 1};
    }
    insert(kRelay, v);
    // Has to follow the insert directly, as another insert on this database would change the id.
    // fillSlot() finds the row by comparing it with the RELAY column.
    m_lastRelay = m_work.lastInsertRowId();
}

void FileReportRows::addOb3Relay(const ImportRelayRecord &r, bool entries, const QString &reason)
{
    QList<Value> v = meetValues(true, reason, ob3Meet.name, ob3Meet.start, ob3Meet.end);
    v << Value{"EVSEX", r.EventSex, 1} << Value{"IntDIST", r.Distance, 0}
      << Value{"DIST", QString::number(r.Distance), 4} << Value{"IntSTROKE", r.Stroke, 0}
      << Value{"STROKE", m_words.stroke(r.Stroke, QStringLiteral("R")) + u' ' + m_words.relay, 15}
      << Value{"LO_HI", r.AgeRange, 0} << Value{"LETTER", r.RelayLetter, 1};
    // Entries write the first time as it is. Round "F" writes each time that is at least 1, round
    // "P" puts the second time into the F_ columns, and another round code writes a row without
    // times.
    if (entries) {
        v << Value{"F_TIME", r.Time1Text, 8} << Value{"F_CORS", r.Course1, 1};
    } else if (r.RoundCode == QLatin1String("F")) {
        if (r.Time1 >= 1)
            v << Value{"F_TIME", r.Time1Text, 8} << Value{"F_CORS", r.Course1, 1};
        if (r.Time2 >= 1)
            v << Value{"P_TIME", r.Time2Text, 8} << Value{"P_CORS", r.Course2, 1};
    } else if (r.RoundCode == QLatin1String("P")) {
        v << Value{"F_TIME", r.Time2Text, 8} << Value{"F_CORS", r.Course2, 1};
    }
    insert(kRelay, v);
    m_lastRelay = m_work.lastInsertRowId();
}

// Writes one swimmer into the numbered columns of the current relay row, unless that slot already
// has a name.
void FileReportRows::fillSlot(int slot, const QString &name, const QString &sex, const QString &age, const QDate &birth,
                              const QString &regNo)
{
    // The slot becomes part of the column names, so it is checked before any SQL is built from it.
    if (slot < 1 || slot > 8)
        throw db::DbError(3265, QStringLiteral("Item not found in this collection."));
    const QString n = QString::number(slot);
    // The base ends with an open bracket and this adds the number and the closing one: slot 3
    // turns "ANAME(" into the column ANAME(3). The brackets are why the name must be quoted.
    auto field = [&](const char *base) { return db::quoteIdent(QLatin1String(base) + n + u')'); };
    const QVariant held =
        m_work.scalar(QStringLiteral("SELECT %1 FROM RPTRSDIN WHERE RELAY = ?").arg(field("ANAME(")), {m_lastRelay});
    if (!held.isNull() && !held.toString().isEmpty())
        return;
    QString sets = QStringLiteral("%1 = ?, %2 = ?, %3 = ?, %4 = ?")
                       .arg(field("ANAME("), field("ASEX("), field("AAGE("), field("AID_NO("));
    QVariantList params = {name.left(41), sex.left(1), age.left(2), regNo.left(17)};
    // A birth date that counts as blank leaves the ABIRTH column out of the update, so it keeps
    // what the row already has.
    if (realDate(birth)) {
        sets += QStringLiteral(", %1 = ?").arg(field("ABIRTH("));
        params << FormatShortDate(birth);
    }
    // The key is bound last because the WHERE placeholder follows those of the SET list, whether
    // or not a birth date was added.
    params << m_lastRelay;
    m_work.execute(QStringLiteral("UPDATE RPTRSDIN SET %1 WHERE RELAY = ?").arg(sets), params);
}

namespace {

// "SMITH J. JOHN": last name, the initial with a point when there is one, first name.
QString slotName(const QString &last, const QString &first, const QString &initial)
{
    QString name = trimmed(last) + u' ';
    if (!trimmed(initial).isEmpty())
        name += trimmed(initial) + QLatin1String(". ");
    return name + trimmed(first);
}

} // namespace

bool FileReportRows::addF0Swimmer(int slot)
{
    // Comes before the name is split, so a swimmer ahead of the first relay counts as handled even
    // when the name could not be split.
    if (m_lastRelay == 0)
        return true;
    const SdifRelayNameRecord &f = m_ctx.f0;
    QString first, last, initial;
    if (!SplitSdifName(f.SwimmerName, first, last, initial))
        return false;
    // The RegNo14 number is preferred, and RegNo is used when it is blank.
    fillSlot(slot, slotName(last, first, initial), f.Sex, f.AgeOrClass, f.BirthDate,
             trimmed(f.RegNo14).isEmpty() ? f.RegNo : f.RegNo14);
    return true;
}

void FileReportRows::addOb3Swimmer(int slot)
{
    // Stricter than addF0Swimmer(): an OB3 swimmer ahead of the first relay is an error, not a
    // line to pass over.
    if (m_lastRelay == 0)
        throw db::DbError(3021, QStringLiteral("No current record."));
    const ImportAthleteRecord &a = m_ctx.athlete;
    fillSlot(slot, slotName(a.last_name, a.first_name, a.Initial), a.ath_sex, QString::number(a.ath_age), a.birth_date,
             a.reg_id);
}

} // namespace zt
