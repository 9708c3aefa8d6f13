#pragma once
// Everything one read of an interchange file leaves behind: what the header
// gates learnt of the file (producer, purpose, entries or results, the last
// problem text) and the parsed record of each line kind, which describes the
// last line of its kind loaded. One context per file read; nothing of it is
// program-wide.
#include "interchange/read/column_table.h"
#include "interchange/read/records.h"

#include <QString>

#include <array>
#include <functional>

namespace zt {

struct InterchangeContext
{
    // Set by the A1 gates: "SX" (roster program), "HD" (meet program) or a
    // third code.
    QString importProducer;
    // The purpose code of the last A1 line, its two characters as they stand.
    QString importPurpose;
    // The file holds entries (seed times) rather than results.
    bool entriesFile = false;
    // Why the A0 gate or a validator refused.
    QString message;
    // What a blank date field becomes: the zero date until a certification
    // pass starts, 1 January 1800 from then on.
    QDate emptyDate = kZeroDate;

    ImportTeamRecord team;
    ImportAthleteRecord athlete;
    SdifFileDescriptionRecord a0;
    SdifMeetRecord b1;
    SdifMeetHostRecord b2;
    SdifTeamEntryRecord c2;
    SdifIndividualEventRecord d0;
    SdifIndividualAdminRecord d1;
    SdifIndividualContactRecord d2;
    SdifIndividualInfoRecord d3;
    SdifRelayEventRecord e0;
    SdifRelayNameRecord f0;
    SdifSplitsRecord g0;
    SdifJ0Record j0;
    SdifJ2Record j2;
    SdifFileTerminatorRecord z0;

    // What a loader does with a field that fails to convert (by default: the
    // central reporter asks the user).
    LoadErrorPolicy onLoadError = reportingLoadPolicy();
    // Whether an LSC code is in the LSC list (the A0 gate of DX2 files that
    // name producer "16"); unset, every code is unknown.
    std::function<bool(const QString &code)> isKnownLsc;
    // Told of the meet as soon as a B1 line is loaded (the file report
    // screen shows it at once): the meet name and its start date.
    std::function<void(const QString &meetName, const QDate &start)> onMeetLoaded;

    // What the last certification pass counted: 0 B1 and B2 lines, 1 C1,
    // 2 D0, 3 E0, 4 G0 lines.
    std::array<int, 6> recordCounts{};
    // A D3 line was loaded in the last certification pass.
    bool fileHasD3 = false;
    // The last index of the line array the pass walked.
    qsizetype lineCount = 0;

    FieldEnv env() const { return FieldEnv{emptyDate}; }
};

} // namespace zt
