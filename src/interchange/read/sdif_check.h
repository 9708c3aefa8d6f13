#pragma once
// The certification pass of DX2 and SDIF files: every line after the first
// is loaded with its record's loader, the fields of plain SDIF records are
// validated, meets, teams, individual swims, relays and splits are counted,
// and the terminator's counts are compared with what was counted. The first
// bad line refuses the file with a message showing that line and the
// problem. The counts and the file's description go to an observer; the
// status text and how far the pass is go to a Progress, which can also
// cancel the pass.
#include "interchange/read/interchange_context.h"
#include "platform/progress/progress.h"

#include <QString>
#include <QStringList>

namespace zt {

// Told of what the pass finds as it runs (the file report screen shows it).
class CertificationObserver
{
public:
    virtual ~CertificationObserver() = default;
    // Count `index` of ctx.recordCounts changed to `count`.
    virtual void checkedCount(int index, int count)
    {
        Q_UNUSED(index);
        Q_UNUSED(count);
    }
    // The two lines describing the file (software and date; its contents).
    virtual void description(const QString &software, const QString &contents)
    {
        Q_UNUSED(software);
        Q_UNUSED(contents);
    }
};

// Certifies the line array of a DX2 or SDIF file (a DX2 file when its A0
// line carries a check value: its records are loaded and counted but not
// validated). `fileName` is the name of
// the file when it is known (the file report screen): an .SD3 file with more
// than one individual swim must then have D3 lines. `progress` gets the
// status texts (" Import File Checked - ...") as stages and the lines done in
// percent while the pass runs (no total once it has ended); it is asked after
// every line whether to go on ("Checking canceled by user."). Returns false
// after a refusal, which has been shown. The counts stay in ctx for the reports.
bool SDIFCheck(InterchangeContext &ctx, const QStringList &lines, bool forReports, const QString &fileName = {},
               CertificationObserver *observer = nullptr, const Progress &progress = {});

// Whether `code` (trimmed) is empty or one of the codes of `list`: the
// codes of a list with commas are the parts between them, otherwise each
// character. On refusal ctx.message = `label`.
bool IsCodeInList(InterchangeContext &ctx, QStringView code, QStringView list, const QString &label);

// The time and course test: a time above 0 needs a course of the course
// list; no time needs a time text of NT, NS, DQ, SCR, DNF (or blank) and a
// course of the list. On refusal ctx.message = "Course Code".
bool CheckTimeCourse(InterchangeContext &ctx, qint32 hundredths, QStringView timeText, QStringView course);

// The validators of plain SDIF records (kind 1); kind 0 accepts at once.
bool CheckB1Rec(InterchangeContext &ctx, int kind);
bool CheckC1Rec(InterchangeContext &ctx, int kind);
bool CheckD0Rec(InterchangeContext &ctx, int kind);
bool CheckD1Rec(InterchangeContext &ctx, int kind);
bool CheckD2Rec(InterchangeContext &ctx, int kind);
bool CheckE0Rec(InterchangeContext &ctx, int kind);
bool CheckF0Rec(InterchangeContext &ctx, int kind);
bool CheckG0Rec(InterchangeContext &ctx, int kind);
bool CheckJ0Rec(InterchangeContext &ctx, int kind);
bool CheckJ2Rec(InterchangeContext &ctx, int kind);

// Compares the loaded terminator's counts with ctx.recordCounts; a mismatch
// is shown ("Mismatched D0 records") and gives false.
bool CheckZ0Counts(InterchangeContext &ctx);

} // namespace zt
