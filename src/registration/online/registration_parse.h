#pragma once
// Reading a downloaded registrations file into the registrant arrays: the
// service's element names become columns, values are cut to the club's
// field sizes, state and country names become codes, flags and ethnicity
// letters take their stored forms. Removed registrations and the rows of a
// file that is not a registrations file never reach the arrays.
#include "registration/online/registrant_array.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::online {

// The (Code, Name) rows of the system database's States and Country tables,
// read once when the window opens.
struct RegionLookups
{
    QList<QPair<QString, QString>> states;
    QList<QPair<QString, QString>> countries;
};
// Reads both tables; throws DbError when one cannot be read.
RegionLookups LoadRegionLookups(db::Database &sysDb);

// A state (country) name turned into its code: "" for fewer than 2
// characters, the text upper-cased for 2 or 3 (taken as a code unchecked),
// else the Code of the row whose Name equals the text without regard to
// case, or "" when there is none.
QString GetState(const RegionLookups &lookups, const QString &FullName);
QString GetCountry(const RegionLookups &lookups, const QString &FullName);

// The stored form of an ETHNIC value: the digits of the first letter of
// "XQRSTUVW" found and of the character after it ("XQ" gives "12", "XZQ"
// "10"); the number 0 when no such letter is in the value.
QVariant EthnicityCode(const QString &value);

// Whether the club database holds the athlete of grid row `row`: an
// athlete with the same last name, first name and sex (compared apart from
// letter case, db::sameApartFromCase) whose initial, when both are set, equals the first character of
// the row's middle name exactly. Throws DbError.
bool AthleteExists(db::Database &club, const RegistrantRun &run, int row);

// The same test for many rows: the club's athletes are read once, so that
// a download of thousands of registrants costs one pass over the athletes.
class ClubAthleteNames
{
public:
    explicit ClubAthleteNames(db::Database &club); // throws DbError
    bool exists(const RegistrantRun &run, int row) const;

private:
    // "last|first|sex" (case-folded) -> the initial of the first athlete so named.
    QHash<QString, QString> m_initial;
};

// Reads one registrations document (the bytes of the registrations file)
// and adds its registrants after the rows already in `run`, each ticked for
// import and marked when `club` (may be null) holds the athlete already.
// Returns true when the file listed registrants and carried at least one
// DAYP1 element. An empty list sets isEmpty and changes nothing. A document
// that is not well-formed, or has no DAYP1, adds no row (isEmpty stays
// false). RegFileCount is the number of registrant elements read.
bool ParseRegistrations(RegistrantRun &run, const QByteArray &document, const RegionLookups &lookups,
                        db::Database *club, bool &isEmpty);

// The same for the registrations file at `path` (a missing file reads as
// not well-formed).
bool ParseXMLFileActive(RegistrantRun &run, const QString &path, const RegionLookups &lookups, db::Database *club,
                        bool &isEmpty);

} // namespace zt::online
