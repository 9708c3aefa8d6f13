#pragma once
// Validation and saving of one athlete (a row of AthleteZT) as the athlete
// editor delivers it, with the two duplicate tests that search the whole
// table across all accounts. No window here: the editor copies its entries
// into AthleteEntries and shows the refusal these functions return.
#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace zt::db {
class Database;
class RowImage;
} // namespace zt::db

namespace zt {

enum class AthleteSex {
    None,
    Male,
    Female
};

// The entries of the athlete editor. Codes are the texts the lists show.
struct AthleteEntries
{
    QString last_name, first_name, middle_name, pref_name;
    QString ath_email, ath_phone, reg_id;
    QString age; // the age box's text; empty stores 0
    AthleteSex sex = AthleteSex::None;
    bool is_inactive = false;
    bool use_secondary = false;
    QString facility_abbr, pay_code;
    // group_abbr, subgroup_abbr, sxgroup_abbr, sxsubgroup_abbr, class_year
    std::array<QString, 5> groups;
    QDate birth_date; // invalid: the box holds no valid date
    QDate begin_date; // invalid: the box holds no valid date
    // DoctorName, DoctorPhone, EmerContact, EmerPhone
    std::array<QString, 4> med;
    QString MedCondition, Medication;
    QString comment_1;
    // CusValue1 to CusValue3
    std::array<QString, 3> custom;
    QString school_name;
};

// Another athlete found by a duplicate test.
struct ExistingAthlete
{
    qint32 ath_no = 0;
    QString name; // first name, a blank, initial, a blank, last name (each trimmed)
    QString ath_sex;
};

// The athlete holding the identifier `regId` (compared trimmed, as the
// database compares index keys), the first in identifier order that is not
// `currentAthlete` when editing; nullopt when none counts.
std::optional<ExistingAthlete> isDuplicateID(db::Database &dataDb, const QString &regId, bool forEdit,
                                             qint32 currentAthlete);

// The athlete with the same last name, first name and middle initial (each
// trimmed and upper-cased), the first in name order that is not
// `currentAthlete` when editing; nullopt when none counts.
std::optional<ExistingAthlete> IsDuplicateName(db::Database &dataDb, const QString &lastName, const QString &firstName,
                                               const QString &middleName, bool forEdit, qint32 currentAthlete);

// A refused save: the message to show and the box that gets the focus.
struct AthleteRefusal
{
    enum class Focus {
        Stay,
        LastName,
        ID
    };
    QString message;
    Focus focus = Focus::Stay;
};

// Applies the save's rules in order (sex, names, facility, duplicate
// identifier, duplicate name) and gives the first refusal; nullopt when the
// athlete may be written. `existingId` receives the ath_no of another
// athlete found by a duplicate test. Throws DbError when the table cannot be read.
std::optional<AthleteRefusal> CheckAthleteRules(db::Database &dataDb, const AthleteEntries &entries, bool forEdit,
                                                qint32 currentAthlete, qint32 *existingId = nullptr);

// Writes the athlete in one transaction: a new row of account `familyNo`
// (forEdit false) or the row `currentAthlete` (forEdit true), the club's
// three custom-field prompts with it. Dates left invalid are not written; a
// blank pay code is written as "STD" for a new athlete only. Returns the row's ath_no. Throws DbError (3163 for a text
// too long, 3021 when the row to edit is missing). An edit given `loaded` (ReadAthleteImage when the editor loaded the
// athlete) first checks, inside the transaction, that another workstation has not changed what the editor writes: when
// it has, nothing is written and db::RowChangedError is thrown.
qint32 WriteAthlete(db::Database &dataDb, const AthleteEntries &entries, bool forEdit, qint32 currentAthlete,
                    qint32 familyNo, const std::array<QString, 3> &customPrompts, const db::RowImage *loaded = nullptr);

// The stored values of every column that the editor writes, for
// WriteAthlete's check. Throws DbError.
db::RowImage ReadAthleteImage(db::Database &dataDb, qint32 athNo);

// One stored athlete as the editor loads it.
struct LoadedAthlete
{
    AthleteEntries entries; // middle_name holds middle_name, else initial
    QVariant birth_date;    // as stored (Null, or a date)
    qint16 storedAge = 0;   // ath_Age
    bool hasBeginDate = false;
    std::array<QString, 3> prompts; // CusPrompt1 to CusPrompt3
    qint32 family_no = 0;
};

// Reads the athlete `athNo`; nullopt when there is none. Throws DbError.
std::optional<LoadedAthlete> ReadAthlete(db::Database &dataDb, qint32 athNo);

} // namespace zt
