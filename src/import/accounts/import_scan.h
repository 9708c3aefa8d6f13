#pragma once
// The account and athlete import scan: walks the athletes of the chosen
// team of a roster file in file order, matches each against the club's
// athletes, and skips it, updates the club's athlete and account, or hands
// it to the account choice (which adds it or skips it), as the chosen
// option says. Counts and lists what happened to each athlete.
#include "import/accounts/athlete_import.h"
#include "interchange/read/records.h"
#include "platform/db/database.h"
#include "platform/progress/progress.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zt {

enum class ImportOption {
    AddNew = 0,     // "Add New Athletes"
    UpdateOnly = 1, // "Update existing address and administrative information"
    AddAndUpdate = 2,
};

// How the account choice for one unmatched athlete ended.
enum class ChoiceOutcome {
    Added,
    Skipped,
    Quit, // the user stopped the import
    None, // closed after an error the user abandoned
};

struct ImportResultRow
{
    QString name;    // "Last, First I"
    QString action;  // what happened
    QString sortKey; // the full-width last and first names in upper case
};

struct ImportScanResult
{
    qsizetype scanned = 0, added = 0, updated = 0, skipped = 0;
    QList<ImportResultRow> rows;
    bool cancelled = false; // the progress display's Cancel stopped the walk
    bool abandoned = false; // an error answer abandoned the scan
    // Abandoned because a step kept failing through every Retry it is given
    // (a batch whose commit kept failing scanned again, or a statement tried
    // again).
    bool givenUp = false;
};

// The most athletes one write batch of the scan holds.
inline constexpr qsizetype kImportBatchAthletes = 10000;

struct ImportScanInput
{
    QStringList lines;
    QString teamAbbr;
    ImportOption option = ImportOption::AddNew;
    ImportSettings settings; // maker, updateGroups and sport; saveCustom is settled by the scan
    // The account choice shows a dialog and waits for the user's answer. On
    // a shared club the scan then commits its writes before each choice, so
    // no lock is held while the user decides; a choice answered at once
    // (false) adds its athlete inside the scan's open batch.
    bool choiceAsksUser = true;
    // The most athletes a batch holds before it is committed.
    qsizetype batchAthletes = kImportBatchAthletes;
};

// Shown the athlete (loaded into `rec`) and asked where it goes; writes
// through AddImportedAthlete itself.
using AccountChooser = std::function<ChoiceOutcome(const ImportAthleteRecord &rec, const ImportSettings &settings)>;

// The action texts of the result list.
namespace import_action {
inline const QString AlreadyThere = QStringLiteral("Skipped because already in database");
inline const QString UpdateOnly = QStringLiteral("Not added because Update Only selected");
inline const QString Added = QStringLiteral("Added to database");
inline const QString UserSkipped = QStringLiteral("Not added because User chose to skip");
inline const QString Updated = QStringLiteral("Administrative data updated");
inline const QString UpdateFailed = QStringLiteral("Not updated because of an error");
inline const QString AddFailed = QStringLiteral("Not added because of an error");
} // namespace import_action

// Runs the scan, telling `progress` after each line how far the walk is; a
// stop there ends the walk (cancelled) and the results so far are given.
// Errors of an update are reported through the central reporter under
// "frmImpAccounts.StartScan", each box saying how many athletes had been
// stored before it; "abandon" ends the scan, whose results then count what
// was stored by then.
ImportScanResult RunAccountImportScan(db::Database &club, const ImportScanInput &input, const AccountChooser &choose,
                                      const Progress &progress = {});

// The results message with its question, or "No athletes found in the
// import file." when none was counted. A scan that an error stopped says so
// first (the rest of the file was not imported) and always gives its counts;
// with none counted it asks nothing.
QString importResultsMessage(const ImportScanResult &result);

// The import report's lines: sorted by the sort key, each name cut or
// padded to 40 characters, then the action.
QStringList importReportLines(QList<ImportResultRow> rows);

} // namespace zt
