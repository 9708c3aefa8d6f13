#pragma once
// The athletes of an export and the lines written for them: the export
// query over the dialog's filters, the OB3 and TDX roster files, the
// registration batch file with its batch stamping, and the runs that write,
// pack and report them. Nothing here shows a window; the runs speak to the
// user through the prompter only.
#include "interchange/export/export_files.h"
#include "platform/db/database.h"
#include "platform/progress/progress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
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

// The fields of the export query that the writers read: the athlete's own
// under their column names, its account's under "f_" and theirs. The query
// selects these and no others, in this order.
enum class Field : int {
    // athletezt
    ath_no,
    ath_sex,
    last_name,
    first_name,
    pref_name,
    initial,
    middle_name,
    reg_id,
    birth_date,
    ath_age,
    class_year,
    sxgroup_abbr,
    sxsubgroup_abbr,
    group_abbr,
    subgroup_abbr,
    citizen_of,
    use_secondary,
    ethnic_choice,
    is_blind,
    is_deaf,
    has_physicaldisab,
    is_cognitive,
    HSGrad_Year,
    reg_date,
    is_FinaFed,
    dual_citizen,
    is_inactive,
    pay_code,
    facility_abbr,
    DoctorName,
    DoctorPhone,
    EmerContact,
    EmerPhone,
    MedCondition,
    Medication,
    CusPrompt1,
    CusValue1,
    CusPrompt2,
    CusValue2,
    CusPrompt3,
    CusValue3,
    school_name,
    begin_date,
    ath_phone,
    ath_email,
    NRCDX_status,
    FinaFedCntry,
    seasonal_code,
    USSDonation,
    FINACompeted,
    RegEMail,
    USSNewsLetter,
    // Family
    f_primary_mailto,
    f_primary_lastname,
    f_primary_firstname1,
    f_primary_firstname2,
    f_primary_lastname2,
    f_primary_address1,
    f_primary_address2,
    f_primary_city,
    f_primary_state,
    f_primary_zip,
    f_primary_country,
    f_primary_homephone,
    f_primary_offphone,
    f_primary_faxphone,
    f_primary_offphonep2,
    f_primary_cellphone,
    f_primary_cellphonep2,
    f_primary_email,
    f_primary_emailp2,
    f_sec_mailto,
    f_sec_lastname,
    f_sec_firstname1,
    f_sec_firstname2,
    f_sec_address1,
    f_sec_address2,
    f_sec_city,
    f_sec_state,
    f_sec_zip,
    f_sec_country,
    f_sec_homephone,
    f_sec_offphone,
    f_sec_faxphone,
    f_sec_offphonep2,
    f_sec_cellphone,
    f_sec_cellphonep2,
    f_sec_email,
    f_sec_emailp2,
    f_start_date,
    f_is_inactive,
    f_facility_abbr,
    f_entryfee_escrow,
};
inline constexpr int kFieldCount = int(Field::f_entryfee_escrow) + 1;

// One athlete of the export with the fields of its account, as the query
// gives them. A row can be filled again and again from a running query, so
// a whole export holds one row at a time.
class ExportRow
{
public:
    ExportRow() = default;
    // A copy holds every field (read from the query first when needed).
    ExportRow(const ExportRow &other);
    ExportRow &operator=(const ExportRow &other);

    const QString &text(Field f) const // Null gives ""
    {
        if (!m_read.test(size_t(f)))
            load(f);
        return m_text[size_t(f)];
    }
    qint64 number(Field f) const; // Null gives 0
    bool flag(Field f) const { return number(f) != 0; }
    QDate date(Field f) const; // invalid for Null

    // Takes the current row of the export query. A field is read from the
    // query when it is first asked for, so a file that writes a few of the
    // fields converts only those; the row is to be used before the query
    // moves on (a copy reads the rest at once).
    void read(const db::Statement &query);

private:
    void load(Field f) const;
    void loadAll() const;

    const db::Statement *m_query = nullptr;
    mutable std::bitset<kFieldCount> m_read;
    mutable std::array<QString, kFieldCount> m_text;
    mutable std::array<qint64, kFieldCount> m_number{};
};

// The athletes that the filters select, each with its account, ordered by
// last name, first name, initial and number; read one at a time. Throws
// DbError.
class ExportQuery
{
public:
    ExportQuery(db::Database &db, const ExportFilters &filters);
    ~ExportQuery();
    // How many athletes the query gives.
    qint64 count();
    // Fills `row` with the next athlete; false after the last.
    bool next(ExportRow &row);

private:
    db::Database &m_db;
    QString m_where;
    QVariantList m_params;
    std::unique_ptr<db::Statement> m_rows;
};

// Every athlete of the query at once (for small selections and tests).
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
void Ob3AthleteLines(const ExportRow &row, const RosterOptions &o, LineSink &out);
QStringList Ob3AthleteLines(const ExportRow &row, const RosterOptions &o);
QStringList Ob3RosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o);

QString TdxA1Line(const RosterOptions &o);
QString TdxC1Line(const ClubInfo &club);
void TdxAthleteLines(const ExportRow &row, const RosterOptions &o, LineSink &out);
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

// Writes a batch as its athletes come: A0 and C1 at once, D1 to D4 for each
// athlete taken, Z0 at the end.
class RegistrationWriter
{
public:
    RegistrationWriter(const RegistrationOptions &o, LineSink &out);
    void add(const ExportRow &row);
    void finish();

    QList<qint32> exported; // ath_no of every athlete written
    int refused = 0;        // athletes refused for an incomplete primary address

private:
    const RegistrationOptions &m_o;
    LineSink &m_out;
};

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
