#pragma once
// The club's identity settings of the OPTIONS row edited by the system
// preferences: the sport, the base country, the account defaults, the
// registration body with its default LSC, the team abbreviation and name,
// and the captions of the three custom athlete fields. The work without a
// window: the default row, the entry rules, the save (row and athletes'
// captions in one transaction), the Cancel fix-ups and which state or LSC
// list a choice switches to.
#include "settings/invoice_settings.h"

#include <QDate>
#include <QString>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt::settings {

struct SystemPrefs
{
    int sport = 0; // 0 Swimming .. 7 Other
    QString baseCountry;
    QString city;
    QString state;
    QString country;
    QString regType;
    QString lsc;
    QString teamAbbr;
    QString teamName;
    QString prompts[3];
    // No sport is stored: the window shows Swimming all the same, which a
    // save stores.
    bool sportEmpty = false;
};

// The sports in option order, and the base countries and registration
// bodies as the combos list them (code, name).
const QStringList &SportCaptions();
const QList<QPair<QString, QString>> &BaseCountries();
const QList<QPair<QString, QString>> &RegistrationBodies(); // the empty row first

// The state list a base country switches to (0 United States, 1 Canada,
// 2 Australia), or -1 when the country has none.
int StatesListFor(const QString &baseCountry);
// The LSC list a registration body switches to (0 United States, 1 South
// Africa, 2 New Zealand, 3 Australia), or -1 when the body has none.
int LscListFor(const QString &regType);

// Adds the default settings row when OPTIONS has none (sport 0, a blank
// team abbreviation and name, the age-up date `today`, English, ...).
// Returns whether a row was added. Throws DbError.
bool EnsureSystemOptionsRow(db::Database &dataDb, const QDate &today = QDate::currentDate());

// The stored settings (Null text as empty, a sport outside 0-7 as 0).
// Throws DbError 3021 when OPTIONS has no row.
SystemPrefs LoadSystemPrefs(db::Database &dataDb);

// The first failing entry rule with the control to focus (objectName of
// the combo or box); nullopt when the entries may be saved.
std::optional<EntryProblem> SystemFieldsProblem(const SystemPrefs &prefs);

// Writes the settings that differ from `loaded` (the settings as stored
// when the window loaded; a sport shown for none stored differs, and is
// stored unless another workstation stored one meanwhile, `shown` being the
// entries as the window showed them) and copies an edited caption (trimmed)
// into every athlete, in one transaction: what another workstation stored
// meanwhile in the other fields stays. Then sets gRegBody, gSport,
// gTeamAbbr, gTeamName and gDefaultLSC from the row as stored. Throws
// DbError (nothing written then).
void SaveSystemPrefs(db::Database &dataDb, const SystemPrefs &loaded, const SystemPrefs &prefs,
                     const SystemPrefs &shown);

// The Cancel fix-ups: an empty stored base country takes `baseCountry`;
// with Swimming chosen an empty stored registration body becomes "OTH".
// Returns true when the registration body was set (the caller warns).
// Throws DbError.
bool StoreCancelFixUps(db::Database &dataDb, const QString &baseCountry, bool swimmingChosen);

} // namespace zt::settings
