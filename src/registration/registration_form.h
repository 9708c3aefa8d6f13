#pragma once
// One athlete's registration with the sports body, without its window: the
// values the registration form shows (read from the athlete row and the
// club's defaults), the checks its buttons make, and the save that writes
// them back. The form window (ui/registration_form_dialog.h) only moves
// these values between its controls and these functions.
#include "platform/db/row_image.h"

#include <array>
#include <optional>
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace zt::registration {

// The values of the form's controls.
struct RegistrationEntries
{
    QString citizenOf; // country code chosen; empty when none is
    bool finaFed = false;
    QString finaCountry; // federation country code; empty when none is chosen
    bool finaCompeted = false;
    int season = 0;                   // 0 "N - Year Round", 1 to 3 the seasons
    QDate regDate;                    // invalid when the box holds no valid date
    int status = 0;                   // 0 New, 1 Renewal, 2 Change, 3 Delete, 4 No Reg; -1 none chosen
    std::array<bool, 9> ethnic{};     // boxes 2 to 8 (0 and 1 unused)
    std::array<bool, 4> disability{}; // blind, deaf, physical, cognitive
    bool donation = false;
    bool newsletter = false;
    QString regEmail;
    QString gradYear; // the graduation year as typed
};

// The club's defaults that the form falls back on.
struct RegistrationDefaults
{
    QDate regDate;          // OPTIONS.RegDate when it holds a date, else today
    QString defaultCountry; // OPTIONS.default_country when not blank
};

// The two year options of the registration and report windows: "Year N" and
// "Year N+1" for the year of `today`. January to May: the first is chosen
// and the second disabled; June to August: the second is chosen, both
// enabled; September to December: the second is chosen and the first
// disabled.
struct YearOptions
{
    int month = 1;     // the month of the opening day
    int firstYear = 0; // N
    bool firstChosen = true;
    bool firstEnabled = true;
    bool secondEnabled = true;
    int keptYear = 0; // N, or N+1 from September
    QString caption(int option) const { return QStringLiteral("Year %1").arg(firstYear + option); }
};
YearOptions YearOptionsFor(const QDate &today);
// The registration year a print takes: in June to August (by the month of
// the opening) this year of `today`, plus one when the second option is
// chosen; otherwise the year kept at opening.
int RegistrationYearAtPrint(const YearOptions &options, bool secondChosen, const QDate &today);

// OPTIONS' registration date and default country (no row: today and none).
// Throws DbError.
RegistrationDefaults ReadRegistrationDefaults(db::Database &club, const QDate &today);

// The registration fields of athlete `athNo` (names in lower case), or
// nothing when there is no such athlete. Throws DbError.
std::optional<QVariantMap> ReadRegistrationRow(db::Database &club, qint32 athNo);
// The registration fields of athlete `athNo` as the form loads them, read
// in one read with the image of them that the save checks: no other
// workstation (a status update, a registration export, another form) may
// have changed them since. Throws DbError.
struct StoredRegistration
{
    std::optional<QVariantMap> row; // nothing when there is no such athlete
    db::RowImage image;
};
StoredRegistration ReadStoredRegistration(db::Database &club, qint32 athNo);

// "Last, First Middle" (the initial when the middle name is blank).
QString RegistrationHeading(const QVariantMap &row);
// The entries the form shows for a stored row.
RegistrationEntries EntriesOfRow(const QVariantMap &row, const RegistrationDefaults &defaults);
// The batch number shown ("Exported in Batch:"): empty unless above 0.
QString BatchText(const QVariantMap &row);

// The stored codes of the option groups.
QString SeasonCode(int season);    // "N", "1", "2", else "3"
QString StatusCode(int status);    // "N", "R", "C", "D", "X"; empty for none
QString StatusCaption(int status); // "New" ... "X - No Reg"
QString SeasonCaption(int season); // "N - Year Round" ...

// The checks of Print and OK, in their order; the message of the first that
// fails, or nothing. `withEthnic` adds the two-code limit of OK.
enum class EntryRefusal {
    None,
    Federation,
    Newsletter,
    Ethnicity
};
EntryRefusal CheckEntries(const RegistrationEntries &entries, bool withEthnic);
QString RefusalMessage(EntryRefusal refusal);
// How many ethnicity boxes are ticked.
int TickedEthnicCount(const RegistrationEntries &entries);
// The stored `ethnic_choice` of the ticked boxes (at most two).
int EthnicChoiceOf(const RegistrationEntries &entries);

// Whether a typed graduation year passes: empty, 0, or 1980 to this year + 20.
bool GraduationYearValid(const QString &text, int currentYear);
inline const QString kGradYearRefused = QStringLiteral("Year of high school graduation is not valid");

// The batch question of OK when nothing that counts was changed.
inline const QString kBatchQuestion = QStringLiteral("Renew Registration batch to 0 to be included on the next Export");

// Writes the entries into the athlete row, field by field in one
// transaction, with the error protocol under "frmRegis.cmdSave" (retry a
// field, skip it, or abandon: nothing is stored). `resetBatch` sets a batch
// number above 0 back to 0. With `loaded` (what the form showed), a row whose
// registration fields were changed or that was deleted since is not written.
enum class SaveOutcome {
    Saved,
    NotSaved,  // a failed step was passed over and the row could not be stored
    Abandoned, // the user abandoned after an error: nothing is stored
    Changed,   // another workstation changed the registration since it was loaded: nothing is stored
    Gone,      // another workstation deleted the athlete since it was loaded: nothing is stored
};
SaveOutcome SaveRegistration(db::Database &club, qint32 athNo, const RegistrationEntries &entries, bool resetBatch,
                             const db::RowImage *loaded = nullptr);

// The e-mail address of option 0 to 4 of the family e-mail choice (the
// athlete's own, then the account's four); empty for option 5 or when the
// athlete or its account is missing. Throws DbError.
QString FamilyEmailChoice(db::Database &club, qint32 athNo, int option);

} // namespace zt::registration
