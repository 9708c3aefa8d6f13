#pragma once
// Validation and saving of one account (a row of Family) as the account
// editor delivers it. No window here: the editor copies its boxes into
// FamilyEntries and shows the messages these functions return.
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace zt::db {
class Database;
class RowImage;
} // namespace zt::db

namespace zt {

// The entries of the account editor, as typed (no trimming, no change of case).
struct FamilyEntries
{
    // Primary block: the father's and mother's names, one address.
    QString primary_lastname, primary_firstname1, primary_lastname2, primary_firstname2;
    QString primary_mailto, primary_address1, primary_address2, primary_city, primary_zip;
    QString primary_state, primary_country; // codes chosen in the lists
    QString primary_email, primary_offphone, primary_homephone, primary_faxphone;
    QString primary_emailp2, primary_offphonep2, primary_cellphone, primary_cellphonep2;
    // Secondary block: one last name, two first names, its own address.
    QString sec_lastname, sec_firstname1, sec_firstname2;
    QString sec_mailto, sec_address1, sec_address2, sec_city, sec_zip;
    QString sec_state, sec_country;
    QString sec_email, sec_offphone, sec_homephone, sec_faxphone;
    QString sec_emailp2, sec_offphonep2, sec_cellphone, sec_cellphonep2;
    // Account data.
    bool is_inactive = false;
    bool use_secondaryforbilling = false;
    bool email_billing = false;
    bool useprimarymother_email = false;
    bool usesecmother_email = false;
    QString facility_abbr;
    QString comment_1;
    QString entryfee_escrow; // text of the escrow box ("12.50")
    QString acct_no;         // text of the account-number box
    QString reference_no;
};

// Messages of the account editor's rules and checks.
QString FatherLastNameMessage();    // "You must enter a Father's Last Name." CR "Make it the same as ..."
QString FacilityRequiredMessage();  // "You must select a facility code."
QString AccountNumberZeroMessage(); // "Account Number cannot be zero !"
// "Account Number already assigned to another account !" CR "The next available account number is <next>".
QString AccountNumberTakenMessage(qint32 nextNumber);

// The entry rules of OK, in order; the first broken one decides.
enum class FamilyRule {
    Passed,
    FatherLastName,
    Facility
};
FamilyRule CheckFamilyRules(const FamilyEntries &entries);

// The escrow box's text when an account is loaded: "0.00" for 0 or Null,
// otherwise the stored amount with at least two decimals ("7.5" -> "7.50").
QString LoadedEscrowText(const QVariant &stored);

// What the account-number check finds for a number: free, zero, or held by
// an account other than `ownFamilyNo` (0 when adding).
enum class AccountNumberCheck {
    Free,
    Zero,
    Taken
};
AccountNumberCheck CheckAccountNumber(db::Database &dataDb, const QString &text, qint32 ownFamilyNo);

// The outcome of a write.
struct FamilySaveResult
{
    enum class Status {
        Saved,
        ZeroNumber,
        NumberTaken
    };
    Status status = Status::Saved;
    qint32 family_no = 0;  // the row written (Saved)
    qint32 nextNumber = 0; // highest account number + 1 (NumberTaken)
};

// Writes the account in one transaction: a new row (forEdit false; start
// date `today`, zero balances in categories 1 to 5, the other columns at
// their defaults) or the row `familyNo` (forEdit true; only the editor's
// fields change). Inside the transaction the account number is checked
// again, so a number taken meanwhile by another workstation, or one the
// leave-the-box check never saw, is refused and nothing is written. Throws
// DbError / NumberedError when a value cannot be stored (3421 for an account
// number that is not a number, 3163 for a text too long) or when the row to
// edit is missing (3021). An edit given `loaded` (ReadFamilyImage when the
// editor loaded the account) first checks, inside the transaction, that
// another workstation has not changed what the editor writes: when it has,
// nothing is written and db::RowChangedError is thrown.
FamilySaveResult WriteFamily(db::Database &dataDb, const FamilyEntries &entries, bool forEdit, qint32 familyNo,
                             const QDate &today = QDate::currentDate(), const db::RowImage *loaded = nullptr);

// The stored values of every column that the editor writes, for WriteFamily's
// check. Throws DbError.
db::RowImage ReadFamilyImage(db::Database &dataDb, qint32 familyNo);

// One stored account as the editor loads it: its entries (escrow as the
// box shows it, LoadedEscrowText) and the three dates shown read-only.
struct LoadedFamily
{
    FamilyEntries entries;
    QDate start_date, closeout_date, invoice_date; // invalid when Null
};

// Reads the account `familyNo`; nullopt when there is none. Null texts read
// as empty. Throws DbError.
std::optional<LoadedFamily> ReadFamily(db::Database &dataDb, qint32 familyNo);

// The club's defaults that a new account starts with (OPTIONS default_State,
// default_country and default_city; Null reads as empty).
struct AddressDefaults
{
    QString state, country, city;
};

// Reads the defaults from the first OPTIONS row; nullopt when there is none.
// Throws DbError.
std::optional<AddressDefaults> ReadAddressDefaults(db::Database &dataDb);

} // namespace zt
