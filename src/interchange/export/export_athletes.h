#pragma once
// The athletes of an export and the lines written for them: the export
// query over the dialog's filters, the OB3 and TDX roster files, the
// registration batch file with its batch stamping, and the runs that write,
// pack and report them. Nothing here shows a window; the runs speak to the
// user through the prompter only.
#include "platform/db/database.h"
#include "platform/progress/progress.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zt::exp {

enum class StatusFilter {
    ActiveOnly,
    InactiveOnly,
    Both
};

// The filters of the export dialog.
struct ExportFilters
{
    StatusFilter status = StatusFilter::ActiveOnly;
    QString sex; // "M", "F" or empty for both
    // Codes chosen in the group lists; empty adds no condition.
    QString group, subgroup, sxGroup, sxSubgroup, classYear;
    // Registration mode: the batch to export (0 = not yet exported).
    bool registration = false;
    int batch = 0;
};

// What the files say of the club.
struct ClubInfo
{
    QString teamAbbr, teamName, lsc, organisation;
    bool ussRegistration = true; // the registration body is "USS": addresses are checked
    // From the program's settings (gTeamAbbr, gTeamName, gDefaultLSC, gRegBody).
    static ClubInfo fromSettings();
};

// One athlete of the export with the fields of its account.
// The columns of one export query by name, in either spelling. A name the
// writers give as a literal is resolved once per query, not once per row.
class ExportColumns
{
public:
    void add(const QString &name, int index);
    int index(const QString &name) const; // -1 when the query has no such column
    int index(const char *literal) const;

private:
    QHash<QString, int> m_byName;
    mutable std::unordered_map<const char *, int> m_byLiteral;
};

class ExportRow
{
public:
    // An athletezt column, or "f_" + a Family column; a name given as
    // `const char *` must be a literal (it is remembered by its address).
    QVariant value(const QString &column) const;
    QVariant value(const char *column) const;
    QString text(const QString &column) const; // Null gives ""
    QString text(const char *column) const;
    bool flag(const QString &column) const { return value(column).toLongLong() != 0; }
    qint64 number(const QString &column) const { return value(column).toLongLong(); }
    QDate date(const QString &column) const;

    std::shared_ptr<const ExportColumns> columns;
    QVariantList values;

private:
    QVariant at(int index) const { return index < 0 ? QVariant() : values.value(index); }
};

// The athletes that the filters select, each with its account, ordered by
// last name, first name and initial. Throws DbError.
std::vector<ExportRow> LoadExportAthletes(db::Database &db, const ExportFilters &filters);

// ---- roster files ----

struct RosterOptions
{
    ClubInfo club;
    bool includeAddresses = true;
    QDateTime runTime = QDateTime::currentDateTime();
};

QString Ob3A1Line(const RosterOptions &o);
QString Ob3C1Line(const ClubInfo &club);
// The athlete's D1 line and, with addresses, its D2 to DF lines that hold
// something in columns 1 to 120.
QStringList Ob3AthleteLines(const ExportRow &row, const RosterOptions &o);
QStringList Ob3RosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o);

QString TdxA1Line(const RosterOptions &o);
QString TdxC1Line(const ClubInfo &club);
QStringList TdxAthleteLines(const ExportRow &row, const RosterOptions &o);
QStringList TdxRosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o);

// ---- registration batch ----

struct RegistrationOptions
{
    ClubInfo club;
    QString statuses; // the ticked letters among "NRCD"
    int nextBatch = 1;
    bool resetBatches = false;
    QDate today = QDate::currentDate();
};

struct RegistrationBatch
{
    QStringList lines;
    QList<qint32> exported; // ath_no of every athlete written
    int refused = 0;        // athletes refused for an incomplete primary address
};

// Whether the account's primary contact has address, city, state, zip and
// home phone (always true when the club does not register with "USS").
bool RegistrationAddressComplete(const ExportRow &row, const ClubInfo &club);

// The lines of the batch: A0, C1, D1 to D4 per athlete taken, Z0.
RegistrationBatch BuildRegistrationBatch(const std::vector<ExportRow> &rows, const RegistrationOptions &o);

// ---- runs ----

struct RunResult
{
    bool written = false; // the archive is complete in the chosen folder
    QString archive;
    int exported = 0;
};

// Writes the roster of the selected athletes as OFILE001.OB3 (swimming) or
// TFILE001.TDX (any other sport), packs it into the next free
// "<team>-[<LSC>-]SwimRoster" or "<team>-TrackRoster" zip of `folder` and
// tells the user. The file is built in a private scratch folder that is
// removed afterwards. `progress` is told the athletes written of the total
// (the runs are short: the window only shows it).
RunResult ExportRoster(db::Database &db, const ExportFilters &filters, const RosterOptions &o, bool swimming,
                       const QString &folder, const Progress &progress = {});

// Writes the registration batch into the next free
// "[<LSC>-]<team>-RegBatch" zip of `folder`. The batch numbers are stamped
// (and, after a reset, the older batches renumbered) in one transaction that
// commits only when the archive is complete; any failure leaves every batch
// number as it was.
RunResult ExportRegistration(db::Database &db, const ExportFilters &filters, const RegistrationOptions &o,
                             const QString &folder, const Progress &progress = {});

// The archive stems.
QString SwimRosterStem(const ClubInfo &club);
QString TrackRosterStem(const ClubInfo &club);
QString RegBatchStem(const ClubInfo &club);

} // namespace zt::exp
