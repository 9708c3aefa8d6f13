#pragma once
// Moves one athlete of a roster file (the import athlete record that the
// roster readers fill) into the club database: the shared conversions of
// its fields, the take-over of the file's custom prompts, the update of a
// matched athlete and its account, and the addition of a new athlete to a
// chosen or a new account. Every value is bound; every text is cut to its
// column's width on purpose, so a long file value never fails a write.
#include "interchange/read/records.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>

#include <memory>

namespace zt::db {
class Statement;
} // namespace zt::db

namespace zt {

// What a roster's blank date field becomes in the record.
inline const QDate kImportBlankDate{1800, 1, 1};
// What a date field that is not a date becomes (the readers' base date).
inline const QDate kImportBaseDate{1900, 1, 1};

// A date of the record that may be taken over: valid and neither the blank
// nor the base date.
bool IsAcceptedImportDate(const QDate &date);
// A yes/no field of a roster: true exactly for an upper-case "Y" alone.
bool ImportYes(const QString &field);
// A registration flag at `position` (1-based) of the positional flags: "T".
bool ImportRegFlag(const QString &flags, int position);
// The high-school graduation year as far as the field has digits; 0 for none.
int ImportHsGradYear(const QString &field);
// `value` cut to the width of `table`.`column` (Text columns only; any
// other column gives the value unchanged).
QString FitClubColumn(const QString &table, const QString &column, const QString &value);

// The statements of the rows an import writes, prepared once for the whole
// scan: while one lives, the account and athlete writes on its connection
// run through them instead of finding their SQL text among the connection's
// statements on every row, and bind again only the values that differ from
// the row before. One at a time per connection; it must not outlive the
// connection.
class ImportStatements
{
public:
    explicit ImportStatements(db::Database &club);
    ~ImportStatements();
    ImportStatements(const ImportStatements &) = delete;
    ImportStatements &operator=(const ImportStatements &) = delete;

    // One statement held for the scan (defined where the writers use it).
    class Held;
    // The statement of `sql` on `club` held by the innermost scan of that
    // connection; nullptr when no scan holds statements for it. The text
    // must live as long as the program (the writers' made texts do): its
    // characters are the key.
    static Held *statementFor(db::Database &club, const QString &sql);

private:
    struct Scope;
    std::unique_ptr<Scope> m_scope;
    ImportStatements *m_outer = nullptr;
};

// What the import's dialogs settled for the whole scan.
struct ImportSettings
{
    QString maker;             // "SX" or "ZT"
    bool updateGroups = false; // an update also writes the group codes
    bool saveCustom = false;   // the file's custom fields are stored
    int sport = 0;             // the club's sport; 0 swimming
    QDate today = QDate::currentDate();
};

// Compares the file's three custom prompts with the club's (OPTIONS): true
// when the club had none (the file's then become the club's and every
// athlete's, in one transaction) or when all three agree without regard to
// case; false when the file has none or any differs. Throws DbError.
bool UpdateCustomPrompts(db::Database &club, const QString &prompt1, const QString &prompt2, const QString &prompt3);

// Brings a matched athlete (`athNo`) and its account (`familyNo`) up to date
// from `rec`: "if set" fields only when the file's value is not empty. The
// account part is skipped when the file names no contact or the account row
// does not exist. Both rows change together or not at all (inside a larger
// transaction, a failed write undoes the ones before it). Throws DbError.
void UpdateImportedAthlete(db::Database &club, const ImportAthleteRecord &rec, qint32 familyNo, qint32 athNo,
                           const ImportSettings &settings);

// The user's choices in the account-choice dialog for an unmatched athlete.
struct NewAthleteChoice
{
    QString facility;             // the athlete's facility code
    qint32 familyNo = 0;          // the ticked account; 0 for none
    bool toTickedAccount = false; // "Add new athlete to account selected below"
    QString clubPrompts[3];       // the club's custom prompts
};

enum class AddRefusal {
    None,
    NoFacility,      // "Please select a facility for the athlete."
    NoTickedAccount, // the second choice without a ticked account
    NoAccountName,   // a new account without mail-to and last name
};

// The message shown for a refusal (empty for None).
QString addRefusalText(AddRefusal refusal);

struct AddResult
{
    AddRefusal refusal = AddRefusal::None;
    qint32 familyNo = 0; // the account the athlete joined (new or ticked)
    qint32 athNo = 0;
};

// Adds the unmatched athlete of `rec`: to the ticked account, or with a new
// account made from the file's contact data. A new account takes the next
// account number inside the same transaction as its insert and the
// athlete's, so no two workstations get the same number and no account
// lands without its athlete (inside a larger transaction, an athlete that
// fails takes its new account and group codes with it). A refusal writes
// nothing. Throws DbError.
AddResult AddImportedAthlete(db::Database &club, const ImportAthleteRecord &rec, const NewAthleteChoice &choice,
                             const ImportSettings &settings);

} // namespace zt
