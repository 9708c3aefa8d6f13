/*
 * Decides whether an SDIF file may be imported or reported, by reading it line by line and
 * stopping at the first line that fails. SDIFCheck picks a loader by the first two characters of a
 * line, and the loader fills the matching record in the context; for most kinds a check then reads
 * that record, so loading has to come first. A failing test leaves its reason in ctx.message and
 * returns false, which lets the tests be chained with && and lets SDIFCheck show the reason beside
 * the line. The kind, taken once from the first line, switches the field tests on (1) or off (0).
 * Accepted B, C1, D0, E0 and G0 lines are counted in ctx.recordCounts, and the Z0 line is held
 * against these counts.
 */
#include "interchange/read/sdif_check.h"

#include "interchange/read/file_report_rows.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "platform/prompt/prompter.h"
#include "platform/text/date_form.h"
#include "platform/text/val.h"

#include <algorithm>

namespace zt {

namespace {

// These lists have no comma, so IsCodeInList takes each character as one code. A comma added to
// one of them would turn it into a list of whole items.
const QString kOrganizations = QStringLiteral("123456789");
const QString kCourses = QStringLiteral("123SYLX");
// U and O are both listed, but timeClasses allows U only as the lower bound and O only as the
// upper.
const QString kTimeClasses = QStringLiteral("UO1P23456JS");
const QString kStrokes = QStringLiteral("1234567H");
const QString kMissing = QStringLiteral("Required fields missing");

// Returns false so that a test can be written as "condition || fail(...)". A later call replaces
// the message of an earlier one, which CheckTimeCourse relies on.
bool fail(InterchangeContext &ctx, const QString &message)
{
    ctx.message = message;
    return false;
}

// Fixed-width record fields hold blanks when unset, so isEmpty alone would not recognise them.
bool blank(QStringView text)
{
    return TrimBlanks(text).isEmpty();
}

bool nameSplits(InterchangeContext &ctx, const QString &name)
{
    return SdifNameSplits(name) || fail(ctx, QStringLiteral("Swimmer's Name"));
}

bool timeClasses(InterchangeContext &ctx, const QString &lower, const QString &upper)
{
    // A lower class of U with an upper of O passes, while a lower of O or an upper of U is refused
    // although it is in the list. Blank classes pass, since IsCodeInList accepts them and they
    // equal neither letter.
    const QString label = QStringLiteral("Event Time Code");
    if (!IsCodeInList(ctx, lower, kTimeClasses, label) || TrimBlanks(lower) == QLatin1String("O"))
        return fail(ctx, label);
    if (!IsCodeInList(ctx, upper, kTimeClasses, label) || TrimBlanks(upper) == QLatin1String("U"))
        return fail(ctx, label);
    return true;
}

// Finals, then prelim, then swim-off, each when its text is not blank.
bool eventTimes(InterchangeContext &ctx, qint32 finals, const QString &finalsText, const QString &finalsCourse,
                qint32 prelim, const QString &prelimText, const QString &prelimCourse, qint32 swimOff,
                const QString &swimOffText, const QString &swimOffCourse)
{
    // The text decides whether a time is present, because the number is no guide: 0 also goes with
    // codes such as NT. For a blank text the course is not looked at either.
    if (!blank(finalsText) && !CheckTimeCourse(ctx, finals, finalsText, finalsCourse))
        return false;
    if (!blank(prelimText) && !CheckTimeCourse(ctx, prelim, prelimText, prelimCourse))
        return false;
    if (!blank(swimOffText) && !CheckTimeCourse(ctx, swimOff, swimOffText, swimOffCourse))
        return false;
    return true;
}

QString contentsOf(const SdifFileDescriptionRecord &a0)
{
    if (a0.FileCode == QLatin1String("02"))
        return QStringLiteral("Meet Results");
    if (a0.FileCode == QLatin1String("16"))
        return QStringLiteral("Top 16");
    // From here on the file code is 20, the only one for which the content code counts. File code
    // 02 gives "Meet Results" whatever the content code is.
    if (a0.FileCode != QLatin1String("20"))
        return QStringLiteral("Contents Unknown");
    if (a0.ContentCode == QLatin1String("42"))
        return QStringLiteral("Best Times");
    if (a0.ContentCode == QLatin1String("41"))
        return QStringLiteral("Meet Entries");
    if (a0.ContentCode == QLatin1String("43")) {
        if (Val(a0.SoftwareVersion) < 2 && a0.ProducerCode == QLatin1String("SX"))
            return QStringLiteral("WINSX Athlete Roster");
        // The box only informs. The function still returns a text for the observer, and the pass
        // goes on with the next lines.
        ui::msgBox(QStringLiteral("This file is an Athlete Roster file.\n"
                                  "Use the Import Athlete Roster Menu Option for this file."));
        return QStringLiteral("No Valid for Import");
    }
    return QStringLiteral("Contents Unknown");
}

QString refusalText(const QString &line, qsizetype index, const QString &problem)
{
    // index counts from 0 and the user sees lines from 1. arg() is applied before the line itself
    // is added, so a "%1" inside the file's text stays as it is.
    QString text = QStringLiteral("This file did not pass the initial SDIF certification check that is required "
                                  "for importing.  \r\nThe error is on line: %1\r\n"
                                  "The problem line is listed below in two parts: \r\n")
                       .arg(index + 1);
    // Shows columns 1-80 and 81-160. A line of 80 characters or fewer gives an empty second part,
    // ">><<", and anything behind column 160 is not shown.
    text +=
        QStringLiteral(">>") + line.left(80) + QStringLiteral("<<\r\n>>") + line.mid(80, 80) + QStringLiteral("<<\r\n");
    if (!problem.isEmpty())
        text += QStringLiteral("Problem: ") + problem;
    return text;
}

void showError(const QString &text)
{
    ui::msgBox(text, ui::Buttons::Ok, ui::Icon::Stop, QStringLiteral("error"));
}

} // namespace

// A blank code passes, so a field that must be filled needs a test of its own, such as blank().
// The comparison is case-sensitive. On failure the label becomes ctx.message.
bool IsCodeInList(InterchangeContext &ctx, QStringView code, QStringView list, const QString &label)
{
    const QStringView wanted = TrimBlanks(code);
    if (wanted.isEmpty())
        return true;
    // Plain loops: these tests run a dozen times on every line of a file.
    const bool commaList = std::find(list.begin(), list.end(), QLatin1Char(',')) != list.end();
    if (commaList) {
        // Items are trimmed like the code, so the padded "RED " in the colour list matches a field
        // holding "RED ".
        for (QStringView item : list.split(QLatin1Char(',')))
            if (TrimBlanks(item) == wanted)
                return true;
    } else if (wanted.size() == 1 && std::find(list.begin(), list.end(), wanted[0]) != list.end()) {
        // Without commas only a single character can match: against "MF" the code "M " passes
        // after trimming, but "MF" itself fails.
        return true;
    }
    return fail(ctx, label);
}

bool CheckTimeCourse(InterchangeContext &ctx, qint32 hundredths, QStringView timeText, QStringView course)
{
    bool ok;
    // A positive number is a real time and needs only a valid course. With 0 or less the text must
    // be one of the no-time codes or blank: 6012 with course Y passes, 0 with "NT" and a blank
    // course passes, 0 with "ABC" fails.
    if (hundredths > 0) {
        ok = IsCodeInList(ctx, course, kCourses, QString());
    } else {
        const bool textOk = IsCodeInList(ctx, timeText, u"NT,NS,DQ,SCR,DNF", QString());
        const bool courseOk = IsCodeInList(ctx, course, kCourses, QString());
        ok = textOk && courseOk;
    }
    // The empty labels given above are replaced here, so a bad text and a bad course are both
    // reported as "Course Code".
    return ok || fail(ctx, QStringLiteral("Course Code"));
}

bool CheckB1Rec(InterchangeContext &ctx, int kind)
{
    // Kind 0 skips the field tests, so such a line has only to load. The other checks below that
    // take a kind begin the same way.
    if (kind == 0)
        return true;
    const SdifMeetRecord &b = ctx.b1;
    if (blank(b.MeetName))
        return fail(ctx, kMissing);
    return IsCodeInList(ctx, b.Course, kCourses, QStringLiteral("Course Code"));
}

bool CheckC1Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    // ctx.team is the record that the OB3 team lines fill too; here it holds what LoadC1Rec has
    // just read.
    if (blank(ctx.team.TeamCode) || blank(ctx.team.TeamName))
        return fail(ctx, kMissing);
    return true;
}

bool CheckD0Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifIndividualEventRecord &d = ctx.d0;
    // A D0 line without event data names a swimmer but no swim. It is accepted before the tests
    // below, so its sex, dates and name are not examined.
    if (blank(d.EventSex) && blank(d.Stroke) && d.Distance == 0 && d.EventNumber == 0 && d.EventAge == 0
        && blank(d.EventLetter))
        return true;
    // The first failing test ends the chain and its message is the one shown, so the order decides
    // which of several problems the user sees. Distance and event age must not be 0, and neither
    // date may equal kInterchangeBaseDate; blank codes pass.
    return IsCodeInList(ctx, d.Sex, u"MF", QStringLiteral("Sex Code"))
        && IsCodeInList(ctx, d.EventSex, u"MFX", QStringLiteral("Event Sex Code"))
        && IsCodeInList(ctx, d.Stroke, kStrokes, QStringLiteral("Stroke Code"))
        && eventTimes(ctx, d.FinalsTime, d.FinalsText, d.FinalsCourse, d.PrelimTime, d.PrelimText, d.PrelimCourse,
                      d.SwimOffTime, d.SwimOffText, d.SwimOffCourse)
        && ((d.Distance != 0 && d.EventAge != 0) || fail(ctx, kMissing))
        && ((d.BirthDate != kInterchangeBaseDate && d.SwimDate != kInterchangeBaseDate)
            || fail(ctx, QStringLiteral("Date")))
        && timeClasses(ctx, d.TimeClassLower, d.TimeClassUpper)
        && IsCodeInList(ctx, d.OrgCode, kOrganizations, QStringLiteral("Organization Code"))
        && IsCodeInList(ctx, d.AttachCode, u"AU", QStringLiteral("Attach Code")) && nameSplits(ctx, d.SwimmerName);
}

bool CheckD1Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifIndividualAdminRecord &d = ctx.d1;
    // Both the birth date and the registration date must differ from kInterchangeBaseDate. They
    // are tested last, so a bad code or name is reported before a bad date.
    return IsCodeInList(ctx, d.OrgCode, kOrganizations, QStringLiteral("Organization Code"))
        && IsCodeInList(ctx, d.Sex, u"MF", QStringLiteral("Sex Code"))
        && IsCodeInList(ctx, d.MemberCode, u"RNCD", QStringLiteral("Member Code")) && nameSplits(ctx, d.SwimmerName)
        && ((d.BirthDate != kInterchangeBaseDate && d.RegistrationDate != kInterchangeBaseDate)
            || fail(ctx, QStringLiteral("Date")));
}

bool CheckD2Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifIndividualContactRecord &d = ctx.d2;
    return IsCodeInList(ctx, d.OrgCode, kOrganizations, QStringLiteral("Organization Code"))
        && IsCodeInList(ctx, d.Region, u"123456789ABCDE", QStringLiteral("Region Code"))
        && IsCodeInList(ctx, d.Season, u"12N", QStringLiteral("Season Code")) && nameSplits(ctx, d.SwimmerName);
}

bool CheckE0Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifRelayEventRecord &e = ctx.e0;
    // The loader has already turned stroke 6 into 1 and 7 into 5. The team code has a blank test
    // of its own because a relay must belong to a team and IsCodeInList would let a blank through.
    return IsCodeInList(ctx, e.EventSex, u"MFX", QStringLiteral("Event Sex Code"))
        && ((e.Distance != 0 && e.EventAge != 0) || fail(ctx, kMissing))
        && IsCodeInList(ctx, e.Stroke, u"1567", QStringLiteral("Stroke Code"))
        && (!blank(e.TeamCode) || fail(ctx, kMissing))
        && eventTimes(ctx, e.FinalsTime, e.FinalsText, e.FinalsCourse, e.PrelimTime, e.PrelimText, e.PrelimCourse,
                      e.SwimOffTime, e.SwimOffText, e.SwimOffCourse)
        && timeClasses(ctx, e.TimeClassLower, e.TimeClassUpper);
}

bool CheckF0Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifRelayNameRecord &f = ctx.f0;
    const QString order = QStringLiteral("Order Code");
    // The three order fields may be blank. The leg time is tested even when its text is blank, so
    // a wrong course fails here, whereas eventTimes would pass over it.
    return IsCodeInList(ctx, f.Sex, u"MF", QStringLiteral("Sex Code"))
        && IsCodeInList(ctx, f.PrelimOrder, u"01234A", order) && IsCodeInList(ctx, f.SwimOffOrder, u"01234A", order)
        && IsCodeInList(ctx, f.FinalsOrder, u"01234A", order) && (!blank(f.TeamCode) || fail(ctx, kMissing))
        && (f.BirthDate != kInterchangeBaseDate || fail(ctx, QStringLiteral("Date"))) && nameSplits(ctx, f.SwimmerName)
        && CheckTimeCourse(ctx, f.LegTime, f.LegText, f.Course);
}

bool CheckG0Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifSplitsRecord &g = ctx.g0;
    // A sequence, split count or split distance of 0 is refused under the same label as a wrong
    // split code.
    return IsCodeInList(ctx, g.OrgCode, kOrganizations, QStringLiteral("Organization Code"))
        && nameSplits(ctx, g.SwimmerName)
        && ((g.Sequence != 0 && g.SplitCount != 0 && g.SplitDistance != 0) || fail(ctx, QStringLiteral("Split Code")))
        && IsCodeInList(ctx, g.SplitCode, u"CI", QStringLiteral("Split Code"))
        && IsCodeInList(ctx, g.PrelimFinal, u"PFS", QStringLiteral("Prelim/Final Code"));
}

bool CheckJ0Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifJ0Record &j = ctx.j0;
    return IsCodeInList(ctx, j.MeetType, u"1234567890ABC", QStringLiteral("Meet Code"))
        && IsCodeInList(ctx, j.EventSex, u"MFX", QStringLiteral("Event Sex Code"))
        && ((j.Distance != 0 && j.AgeCode != 0) || fail(ctx, kMissing))
        && IsCodeInList(ctx, j.Stroke, kStrokes, QStringLiteral("Stroke Code"));
}

bool CheckJ2Rec(InterchangeContext &ctx, int kind)
{
    if (kind == 0)
        return true;
    const SdifJ2Record &j = ctx.j2;
    // The colour is the one code here longer than a character, hence its comma list; the other
    // lists are read character by character.
    return IsCodeInList(ctx, j.EventSex, u"MFX", QStringLiteral("Event Sex Code"))
        && (j.Distance != 0 || fail(ctx, kMissing))
        && IsCodeInList(ctx, j.Stroke, kStrokes, QStringLiteral("Stroke Code"))
        && IsCodeInList(ctx, j.Color, u"GOLD,SILV,BRNZ,BLUE,RED ,WHIT", QStringLiteral("Color Code"))
        && (j.Date != kInterchangeBaseDate || fail(ctx, QStringLiteral("Date")));
}

bool CheckZ0Counts(InterchangeContext &ctx)
{
    // Takes no kind, so the counts are compared in files of either kind. They cover the lines
    // accepted up to this Z0 line.
    const SdifFileTerminatorRecord &z = ctx.z0;
    const struct
    {
        int counted;
        int stated;
        const char *text;
    } checks[] = {
        {ctx.recordCounts[0], z.BRecords, "Mismatched B1 records"},
        {ctx.recordCounts[1], z.CRecords, "Mismatched C1 records"},
        {ctx.recordCounts[2], z.DRecords, "Mismatched D0 records"},
        {ctx.recordCounts[3], z.ERecords, "Mismatched E0 records"},
        {ctx.recordCounts[4], z.GRecords, "Mismatched G0 records"},
    };
    for (const auto &c : checks) {
        // With three D0 lines counted and 4 stated, the pass ends with "Mismatched D0 records".
        // The text goes to ShowImportError and not into ctx.message, so the refusal that SDIFCheck
        // shows afterwards does not carry it.
        if (c.counted != c.stated) {
            ShowImportError(QString::fromLatin1(c.text));
            return false;
        }
    }
    return true;
}

bool SDIFCheck(InterchangeContext &ctx, const QStringList &lines, bool forReports, const QString &fileName,
               CertificationObserver *observer, const Progress &progress)
{
    // Stands in when the caller passes no observer, so the calls below need no null test.
    CertificationObserver quiet;
    CertificationObserver &obs = observer ? *observer : quiet;
    ctx.fileHasD3 = false;
    progress.stage(QStringLiteral(" Checking Import File "));
    // Set before the first load, so that the records of this pass are read with one and the same
    // empty date.
    ctx.emptyDate = kCertifiedEmptyDate;
    ctx.recordCounts.fill(0);
    // The first line is not visited by the loop, so this is also the index of the last line, and
    // progress reaches 100 there.
    ctx.lineCount = lines.size() - 1;
    // The kind comes from the first line's A0 record, loaded here again so
    // that the pass never works from a record of another file.
    if (!lines.isEmpty() && !LoadA0Rec(ctx, lines[0]))
        return false;
    // Only a field of exactly two blanks gives kind 1. The value is fixed here: a later A0 line
    // replaces ctx.a0, and with it what the reference below shows, but not the kind.
    const int kind = ctx.a0.CheckValue == QLatin1String("  ") ? 1 : 0;
    const SdifFileDescriptionRecord &a0 = ctx.a0;
    // The file report titles follow the purpose, which also tells entries from results.
    if (!lines.isEmpty())
        ctx.entriesFile = GetSdifReportTitles(a0);
    obs.description(TrimBlanks(a0.SoftwareName).toString() + QStringLiteral("   version: ")
                        + TrimBlanks(a0.SoftwareVersion).toString() + QStringLiteral(" on ")
                        + FormatShortDate(a0.CreationDate),
                    contentsOf(a0));
    // Removes what the steps above or an earlier use of the context left, so that it cannot appear
    // as the problem of a line.
    ctx.message.clear();
    progress.step(0, 100);
    const bool sd3Name = fileName.toUpper().endsWith(QLatin1String("SD3"));

    auto count = [&](int index) {
        ++ctx.recordCounts[index];
        obs.checkedCount(index, ctx.recordCounts[index]);
    };
    // For refusals that are not about the content of one line: the text is shown without the line.
    // Returns false so that the caller can return the result directly.
    auto refuseAlone = [&](const QString &text) {
        progress.stage(QStringLiteral("Error Checking Import File "));
        showError(text);
        return false;
    };

    // Every line after the first is visited, the terminator included, so
    // that its counts are compared.
    int lastPercent = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // Widened to 64 bits before the multiplication by 100. With 201 lines lineCount is 200,
        // and line index 50 gives 25 percent.
        const int percent = ctx.lineCount > 0 ? int(qint64(i) * 100 / ctx.lineCount) : 100;
        // Progress is reported only when the whole percent changes, not on each line.
        if (percent != lastPercent) {
            progress.step(percent, 100);
            lastPercent = percent;
        }
        bool ok = true;
        const QStringView column158 = columns(line, 158, 1);
        // In a kind 1 file column 158 must be there and be blank; a line that yields no character
        // for it is refused too.
        if (kind == 1 && (column158.size() != 1 || column158[0] != QLatin1Char(' '))) {
            ctx.message = QStringLiteral("Improper non-blank field encountered.");
            ok = false;
        }
        const QStringView code = QStringView(line).left(2);
        // The record code compared by its two characters: this runs on every line.
        auto is = [&code](char first, char second) {
            // The size test protects the two index reads. A line of fewer than two characters, an
            // empty one included, matches no code and ends in the refusing branch.
            return code.size() == 2 && code[0] == QLatin1Char(first) && code[1] == QLatin1Char(second);
        };
        // Empty on purpose: a line refused above must not be loaded, and its message has to
        // survive until it is shown.
        if (!ok) {
        } else if (is('A', '0')) {
            ok = LoadA0Rec(ctx, line) && CheckA0Rec(ctx, kind, forReports);
            if (ok)
                ctx.entriesFile = GetSdifReportTitles(ctx.a0);
        } else if (is('B', '1')) {
            ok = LoadB1Rec(ctx, line) && CheckB1Rec(ctx, kind);
            if (ok)
                count(0);
        } else if (is('B', '2')) {
            // A B2 line goes into the same counter as B1, because Z0 states one number for the B
            // records. Its fields are not checked.
            ok = LoadB2Rec(ctx, line);
            if (ok)
                count(0);
        } else if (is('C', '1')) {
            ok = LoadC1Rec(ctx, line) && CheckC1Rec(ctx, kind);
            if (ok)
                count(1);
        } else if (is('C', '2')) {
            ok = LoadC2Rec(ctx, line);
        } else if (is('D', '0')) {
            ok = LoadD0Rec(ctx, line) && CheckD0Rec(ctx, kind);
            if (ok) {
                count(2);
                // Tested when the second D0 line has been counted, so in a file whose name ends in
                // SD3, in either case, a D3 must come before it. D0, D3, D0 passes; D0, D0 is
                // refused at the second one.
                if (ctx.recordCounts[2] > 1 && !ctx.fileHasD3 && sd3Name)
                    return refuseAlone(QStringLiteral("Invalid SD3 file.  Missing required D3 records for Athletes."));
            }
        } else if (is('D', '1')) {
            ok = LoadD1Rec(ctx, line) && CheckD1Rec(ctx, kind);
        } else if (is('D', '2')) {
            ok = LoadD2Rec(ctx, line) && CheckD2Rec(ctx, kind);
        } else if (is('D', '3')) {
            ok = LoadD3Rec(ctx, line);
            // Kept in the context after the pass, where it tells whether the file carries D3
            // lines.
            ctx.fileHasD3 = true;
        } else if (is('E', '0')) {
            ok = LoadE0Rec(ctx, line) && CheckE0Rec(ctx, kind);
            if (ok)
                count(3);
        } else if (is('F', '0')) {
            ok = LoadF0Rec(ctx, line) && CheckF0Rec(ctx, kind);
        } else if (is('G', '0')) {
            ok = LoadG0Rec(ctx, line) && CheckG0Rec(ctx, kind);
            if (ok)
                count(4);
        } else if (is('J', '0')) {
            ok = LoadJ0Rec(ctx, line) && CheckJ0Rec(ctx, kind);
        } else if (is('J', '1')) {
            // No layout of its own is known: the line is passed over.
        } else if (is('J', '2')) {
            ok = LoadJ2Rec(ctx, line) && CheckJ2Rec(ctx, kind);
        } else if (is('Z', '0')) {
            // Z0 must load before the comparison, which reads the stated numbers from ctx.z0.
            ok = LoadZ0Rec(ctx, line) && CheckZ0Counts(ctx);
        } else {
            // An unknown record code refuses the whole file. No message is set for it here, so the
            // text may show the line without a stated problem.
            ok = false;
        }
        if (!ok) {
            progress.stage(QStringLiteral("Error Checking Import File "));
            showError(refusalText(line, i, ctx.message));
            return false;
        }
        // Asked only after the line has been accepted, so an error in the current line is reported
        // ahead of a cancel. A canceled pass returns false, just as a failed one does.
        if (!progress.keepGoing())
            return refuseAlone(QStringLiteral("Checking canceled by user."));
    }
    // recordCounts[3] counts the E0 lines, so the note on the relay report appears only for a
    // report on a file that has relays.
    progress.stage(
        QStringLiteral(" Import File Checked - Click OK to ")
        + (forReports ? QStringLiteral("Format Report ")
                   + (ctx.recordCounts[3] > 0 ? QStringLiteral("  A Relay Report will also be Printed.") : QString())
                      : QStringLiteral("Import ")));
    return true;
}

} // namespace zt
