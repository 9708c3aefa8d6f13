/*
 * Walks the lines of an OB3 or SDIF file in order, loads each known record into the interchange
 * context and has FileReportRows write the matching report row. OB3Report() leaves the walk to
 * Ob3Walk, which takes a line together with its continuation lines, while SDIFReport() handles the
 * records in its own loop. Both open the rows, fill them, commit and only then print, with the
 * titles and layouts passed on through gFileReportTitles. The risky steps run under an ErrorGuard,
 * and a report ends early once the guard is abandoned or the user stops it.
 */
#include "interchange/read/file_reports.h"

#include "core/club_options.h"
#include "core/error_guard.h"
#include "interchange/read/field_kinds.h"
#include "interchange/read/import_tables.h"
#include "interchange/read/record_loaders.h"
#include "platform/db/case_fold.h"
#include "platform/prompt/prompter.h"

namespace zt {

namespace {

// Stands in when the caller passes no observer, so the counting code never has to test for null.
class NullObserver : public FileReportObserver
{ };

// Counts what a report met and shows each count as it changes.
class Counter
{
public:
    // The counts live in the context and outlast a run, so each report starts by clearing them.
    // The walks below use 0 for meets, 1 for teams, 2 for athletes and swims, and 3 for relays.
    Counter(InterchangeContext &ctx, FileReportObserver &observer) : m_ctx(ctx), m_observer(observer)
    {
        for (int i = 0; i <= 4; ++i)
            m_ctx.recordCounts[i] = 0;
    }
    // The count goes up before it is shown, so the first meet is reported as 1.
    void add(int index) { m_observer.processedCount(index, ++m_ctx.recordCounts[index]); }

private:
    InterchangeContext &m_ctx;
    FileReportObserver &m_observer;
};

// A line shorter than two characters comes back whole and matches none of the record codes.
QString codeOf(const QString &line)
{
    return line.left(2);
}

void showError(const QString &text)
{
    ui::msgBox(text, ui::Buttons::Ok, ui::Icon::Stop, QStringLiteral("error"));
}

// A loader or filler that gave up: stops the step it belongs to.
[[noreturn]] void recordFailed(qsizetype index)
{
    throw NumberedError(5, QStringLiteral("The record on line %1 could not be reported.").arg(index + 1));
}

// Prints the individual layout, then the relay layout when the file had relays.
void printLayouts(const FileReportPrinter &printer, const QString &code, const QString &path, bool relays)
{
    // Without a print function the rows are still built and the report still succeeds.
    if (!printer.run)
        return;
    printer.run(gFileReportTitles.indivLayout, gFileReportTitles.indivTitle, code, path);
    if (relays)
        printer.run(gFileReportTitles.relayLayout, gFileReportTitles.relayTitle, code, path);
}

// The OB3 walk of one run; `index` is the line it is on.
class Ob3Walk
{
public:
    // Keeps references only, so the context, rows, lines and counter have to outlive the walk.
    Ob3Walk(InterchangeContext &ctx, FileReportRows &rows, const QStringList &lines, Counter &counter)
        : m_ctx(ctx), m_rows(rows), m_lines(lines), m_counter(counter)
    { }

    // After a group this rests on the last line the group took, so the caller's next increment
    // lands on the first line after it.
    qsizetype index = 0;
    bool hasRelays = false;
    QString processingError; // set when the walk must stop on a line out of place

    // Handles the line at `index` (and the lines of its group). False stops
    // the walk with the processing error.
    bool handle()
    {
        const QString &line = m_lines[index];
        const QString code = codeOf(line);
        if (code == QLatin1String("B1")) {
            loadMeet(line);
            m_counter.add(0);
        } else if (code == QLatin1String("C1")) {
            return teamGroup(line);
        } else if (code == QLatin1String("C2") || code == QLatin1String("C3") || code == QLatin1String("C4")
                   || code == QLatin1String("C5")) {
            // A continuation line gets here only when its group did not take it. With C1 followed
            // directly by C3, teamGroup() finds no C2 and ends, and the C3 then stops the walk.
            return outOfPlace(QStringLiteral("Processing error on Team/Coaches Records."));
        } else if (code == QLatin1String("D1")) {
            return athleteGroup(line);
        } else if (code == QLatin1String("D2") || code == QLatin1String("D3") || code == QLatin1String("D4")
                   || code == QLatin1String("D5")) {
            return outOfPlace(QStringLiteral("Processing error on Athlete Records."));
        } else if (code == QLatin1String("E1")) {
            if (!LoadOB3EventRec(m_ctx, m_records, line, u"E1"))
                return false;
            // The E2 lines add to the same event record as the E1 line, so they are all read
            // before the single row is written. F1 and F2 work the same way below.
            while (!isLast() && codeOf(m_lines[index + 1]) == QLatin1String("E2")) {
                ++index;
                if (!LoadOB3EventRec(m_ctx, m_records, m_lines[index], u"E2"))
                    return false;
            }
            // The row is written for the athlete the context holds, so the D1 group has to come
            // before its events.
            if (!m_rows.addOb3Event(m_records.event, m_ctx.entriesFile, QString(), false))
                return false;
            m_counter.add(2);
        } else if (code == QLatin1String("E2")) {
            return outOfPlace(QStringLiteral("Processing error on Event Records."));
        } else if (code == QLatin1String("F1")) {
            if (!LoadOB3RelayRec(m_ctx, m_records, line, u"F1"))
                return false;
            while (!isLast() && codeOf(m_lines[index + 1]) == QLatin1String("F2")) {
                ++index;
                if (!LoadOB3RelayRec(m_ctx, m_records, m_lines[index], u"F2"))
                    return false;
            }
            hasRelays = true;
            m_rows.addOb3Relay(m_records.relay, m_ctx.entriesFile, QString());
            m_counter.add(3);
        } else if (code == QLatin1String("F2")) {
            return outOfPlace(QStringLiteral("Processing error on Relay Records."));
        } else if (code == QLatin1String("F3")) {
            // Fills the relay row added last, so an F3 line has to follow its F1 group.
            swimmers(line);
        }
        // Codes without a branch are passed over and do not stop the walk.
        return true;
    }

private:
    bool isLast() const { return index + 1 >= m_lines.size(); }

    // False on the last line, so a `++index` made after this test stays inside the list.
    bool nextIs(const char *code) const { return !isLast() && codeOf(m_lines[index + 1]) == QLatin1String(code); }

    // Gives false in every case, so that handle() can return the call directly and stop the walk.
    bool outOfPlace(const QString &text)
    {
        ui::msgBox(text);
        return false;
    }

    // The meet of a B1 line: its name and dates go on the rows that follow.
    void loadMeet(const QString &line)
    {
        m_rows.ob3Meet.name = TrimBlanks(columns(line, 3, 45)).toString();
        // The two dates sit side by side, eight characters each from columns 93 and 101.
        // ctx.emptyDate is among the dates the rows print as blank.
        m_rows.ob3Meet.start = SdifDateValue(columns(line, 93, 8), m_ctx.emptyDate);
        m_rows.ob3Meet.end = SdifDateValue(columns(line, 101, 8), m_ctx.emptyDate);
    }

    // The lines C2 to C5 are optional but nested: each is looked for only after the one before it
    // was found.
    bool teamGroup(const QString &line)
    {
        if (!LoadOb3C1Rec(m_ctx, line))
            return false;
        if (isLast())
            return true;
        if (nextIs("C2")) {
            // The index moves before the line is loaded, so when loading fails it already points
            // at the line the error text must show.
            if (!LoadOb3C2Rec(m_ctx, m_lines[++index]))
                return false;
            if (isLast())
                return true;
            if (nextIs("C3")) {
                if (!LoadOb3C3Rec(m_ctx, m_lines[++index]))
                    return false;
                if (isLast())
                    return true;
                if (nextIs("C4")) {
                    // C4 and C5 are stepped over without being loaded, which keeps them from
                    // reaching handle() as lines out of place.
                    ++index;
                    if (isLast())
                        return true;
                    if (nextIs("C5")) {
                        ++index;
                        if (isLast())
                            return true;
                    }
                }
            }
        }
        m_counter.add(1);
        return true;
    }

    bool athleteGroup(const QString &line)
    {
        if (!LoadOB3AthleteRec(m_ctx, line, u"D1"))
            return false;
        // Each code is tried once and in this order. A gap is fine, as in D1, D3, D5, but after
        // D1, D3 a D2 stays behind and stops the walk as out of place.
        for (const char *code : {"D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "DA"}) {
            if (isLast())
                break;
            // The index moves only when the code matches, because && skips the load otherwise.
            if (nextIs(code) && !LoadOB3AthleteRec(m_ctx, m_lines[++index], QString::fromLatin1(code)))
                return false;
        }
        m_counter.add(2);
        return true;
    }

    // The swimmers of an F3 line into the slots of the current relay row.
    void swimmers(const QString &line)
    {
        // The line holds eight groups of 13 characters, each with a number, the start of a name
        // and a slot digit. The first group has them at columns 4, 9 and 15, the second at 17, 22
        // and 28.
        for (int k = 0; k < 8; ++k) {
            const QString namePart = columns(line, 9 + 13 * k, 5).toString();
            if (TrimBlanks(namePart).isEmpty())
                continue;
            // The slot comes from the file and not from the position in the line. A 0 or a 9 makes
            // addOb3Swimmer() throw.
            const int slot = int(WholeNumber(columns(line, 15 + 13 * k, 1)));
            const qsizetype d1 = FindSwimmerD1Line(m_lines, columns(line, 4 + 13 * k, 5).toString(), namePart);
            if (d1 == 0)
                continue;
            // Replaces the athlete held in the context, because addOb3Swimmer() takes the name,
            // sex, age and number from there.
            LoadOB3AthleteRec(m_ctx, m_lines[d1], u"D1");
            m_rows.addOb3Swimmer(slot);
        }
    }

    InterchangeContext &m_ctx;
    FileReportRows &m_rows;
    const QStringList &m_lines;
    Counter &m_counter;
    Ob3EventContext m_records;
};

QString processingErrorText(const QString &path, qsizetype index, const QString &line)
{
    // The line is shown as its first 80 characters and up to 82 more. A line of 80 or fewer leaves
    // the second pair of marks empty.
    return QStringLiteral("File processing error for file: ") + path + u'\r' + QStringLiteral("The error is on line: ")
        + QString::number(index) + u'\r' + QStringLiteral("The problem line is listed below in two parts: ") + u'\r'
        + QStringLiteral(">>") + line.left(80) + QStringLiteral("<<") + u'\r' + QStringLiteral(">>") + line.mid(80, 82)
        + QStringLiteral("<<") + u'\r';
}

} // namespace

qsizetype FindSwimmerD1Line(const QStringList &lines, const QString &athleteNumber, const QString &namePart)
{
    const QString name = db::foldCase(namePart);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (codeOf(line) == QLatin1String("D1") && columns(line, 4, 5) == athleteNumber
            && db::foldCase(columns(line, 9, 5).toString()) == name)
            return i;
    }
    return 0;
}

bool OB3Report(InterchangeContext &ctx, FileReportRows &rows, const QString &path, const QStringList &lines,
               const FileReportPrinter &printer, FileReportObserver *observer, const Progress &progress)
{
    NullObserver none;
    FileReportObserver &screen = observer ? *observer : none;
    ErrorGuard guard(QStringLiteral("basImpDX.OB3Report"));
    Counter counter(ctx, screen);
    Ob3Walk walk(ctx, rows, lines, counter);
    // Keeps the meet of an earlier file off the rows when this one has no B1 line or has it late.
    rows.ob3Meet = {};
    progress.step(0, 100);

    // Shared ending for a bad line and a user stop. The rows are not committed on this path, so
    // what was written since open() does not land.
    auto stop = [&](const QString &message) {
        showError(message);
        importTables().closeCountryAndStates();
        progress.stage(QStringLiteral(" Report Incomplete "));
        return false;
    };

    guard.step([&] { rows.open(); });
    if (guard.abandoned())
        return false;
    const qsizetype lineCount = lines.size();
    while (walk.index + 1 < lineCount) {
        ++walk.index;
        progress.step(int(double(walk.index) / double(lineCount) * 100), 100);
        const qsizetype start = walk.index;
        bool ok = true;
        guard.step([&] {
            walk.index = start; // a retried step takes its group again
            ok = walk.handle();
        });
        if (guard.abandoned())
            return false;
        if (!ok)
            return stop(processingErrorText(path, walk.index, lines[walk.index]));
        // Asked once per group, after its rows are written, so a stop never splits a group.
        if (!progress.keepGoing())
            return stop(QStringLiteral("Import aborted by user.\r\n"));
    }
    progress.step(100, 100);
    guard.step([&] { rows.commit(); });
    if (guard.abandoned())
        return false;

    QString code;
    guard.step([&] {
        // Has to come before printLayouts(), which reads the titles and layouts from
        // gFileReportTitles.
        GetOb3ReportTitles(ctx.importPurpose);
        code = GetReportFileNames(true, false, gAthPunct1);
        // An entries file turns "AE1R" into "AE1E"; results keep the R.
        code[3] = ctx.entriesFile ? QLatin1Char('E') : QLatin1Char('R');
    });
    if (guard.abandoned())
        return false;
    guard.step([&] { printLayouts(printer, code, path, walk.hasRelays); });
    if (guard.abandoned())
        return false;
    progress.stage(QStringLiteral(" Report Successful "));
    return true;
}

bool SDIFReport(InterchangeContext &ctx, FileReportRows &rows, const QString &path, const QStringList &lines,
                const FileReportPrinter &printer, FileReportObserver *observer, const Progress &progress)
{
    NullObserver none;
    FileReportObserver &screen = observer ? *observer : none;
    Counter counter(ctx, screen);
    progress.step(0, 100);

    // Called this early because the check below needs the layout names it sets.
    QString code = GetReportFileNames(true, false, gAthPunct1);
    // The check runs before rows.open(), so a missing layout leaves the tables of the last report
    // untouched. The relay layout must exist even when the file turns out to have no relays.
    if (printer.layoutExists) {
        QString missing;
        if (!printer.layoutExists(gFileReportTitles.indivLayout))
            missing = QStringLiteral("Couldn't find report file: ") + gFileReportTitles.indivLayout;
        else if (!printer.layoutExists(gFileReportTitles.relayLayout))
            missing = QStringLiteral("Couldn't find Relay report file: ") + gFileReportTitles.relayLayout;
        if (!missing.isEmpty()) {
            ui::msgBox(missing);
            progress.stage(progress.state().stage); // the bar goes, the status stays
            return false;
        }
    }

    ErrorGuard guard(QStringLiteral("basImpDx.SDIFReport"));
    bool hasRelays = false;
    bool userStop = false;
    int slot = 0;
    auto finish = [&](bool result) {
        progress.stage(userStop ? QStringLiteral(" Report Incomplete ") : QStringLiteral(" Report Build Successful "));
        return result;
    };

    guard.step([&] { rows.open(); });
    if (guard.abandoned())
        return finish(false);
    const qsizetype lineCount = ctx.lineCount;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype record = i + 1;
        // The total comes from the context and not from `lines`, so the record number can reach or
        // pass it. The bar is then held at 100, which also avoids dividing by a total of 0.
        progress.step(record < lineCount ? int(double(record) / double(lineCount) * 100) : 100, 100);
        const QString &line = lines[i];
        const QString kind = codeOf(line);
        guard.step([&] {
            if (kind == QLatin1String("B1")) {
                if (!LoadB1Rec(ctx, line))
                    recordFailed(i);
                counter.add(0);
            } else if (kind == QLatin1String("C1")) {
                if (!LoadC1Rec(ctx, line))
                    recordFailed(i);
                counter.add(1);
            } else if (kind == QLatin1String("D0")) {
                if (!LoadD0Rec(ctx, line))
                    recordFailed(i);
                // The D3 line is taken together with its D0 because addD0Swim() reads the number
                // from it. Moving `i` keeps the loop from visiting that line again.
                if (ctx.fileHasD3 && i + 1 < lines.size() && codeOf(lines[i + 1]) == QLatin1String("D3")) {
                    ++i;
                    if (!LoadD3Rec(ctx, lines[i]))
                        recordFailed(i);
                }
                if (!rows.addD0Swim(ctx.entriesFile, QStringLiteral("Y")))
                    recordFailed(i);
                counter.add(2);
            } else if (kind == QLatin1String("D1")) {
                // The || tries the row only after the record has loaded; a failure of either ends
                // the step. These athletes are not counted.
                if (!LoadD1Rec(ctx, line) || !rows.addD1Athlete())
                    recordFailed(i);
            } else if (kind == QLatin1String("E0")) {
                if (!LoadE0Rec(ctx, line))
                    recordFailed(i);
                hasRelays = true;
                rows.addE0Relay(ctx.entriesFile, QStringLiteral("Y"));
                // F0 lines carry no slot that is used here, so swimmers are numbered by their
                // order after each E0.
                slot = 0;
                counter.add(3);
            } else if (kind == QLatin1String("F0")) {
                if (!LoadF0Rec(ctx, line))
                    recordFailed(i);
                // A ninth swimmer stays at slot 8, which fillSlot() leaves alone if it already has
                // a name. Without the limit slot 9 would throw.
                slot = qMin(slot + 1, 8);
                // The slot is used up even when the name cannot be split, so the swimmers after it
                // keep their places.
                rows.addF0Swimmer(slot);
            }
        });
        if (guard.abandoned())
            return finish(false);
        if (!progress.keepGoing()) {
            userStop = true;
            showError(QStringLiteral("Report aborted by user."));
            return finish(false);
        }
    }

    guard.step([&] { rows.commit(); });
    if (guard.abandoned())
        return finish(false);
    if (ctx.entriesFile)
        code[3] = QLatin1Char('E');
    // The loop has no branch for the A0 line, so ctx.a0 must be filled before this function is
    // called. The same goes for the entriesFile and fileHasD3 settings.
    GetSdifReportTitles(ctx.a0);
    guard.step([&] { printLayouts(printer, code, path, hasRelays); });
    return finish(!guard.abandoned());
}

} // namespace zt
