#pragma once
// The import table set: what every import and file report of an interchange
// file looks things up in. A second connection to the system database,
// read-only, for the country, state and LSC lists, and the club database's
// athlete, account and transaction tables. Opened before a file is imported
// or reported on, and closed by the file report screen (the imports leave it
// open for the next one to replace).
#include "platform/db/database.h"

#include <QString>

#include <memory>

namespace zt {

class ImportTables
{
public:
    // The system database connection (null when it could not be opened or
    // the set is closed). Writes through it are refused.
    db::Database *systemDb() const { return m_sysDb.get(); }
    // The club database the set was opened on (null when closed).
    db::Database *club() const { return m_club; }

    // Which tables the set holds; a table whose opening failed and was
    // passed over is missing.
    bool hasCountries() const { return m_country; }
    bool hasStates() const { return m_states; }
    bool hasLscs() const { return m_lsc; }
    bool hasAthletes() const { return m_athletes; }
    bool hasAccounts() const { return m_accounts; }
    bool hasTransactions() const { return m_transactions; }

    // Look-ups in the reference lists by code (trailing blanks of `code`
    // ignored, letters compared as stored); false when the list is missing.
    bool isKnownCountry(const QString &code) const;
    bool isKnownState(const QString &code) const;
    bool isKnownLsc(const QString &code) const;
    // The name of the country, state or LSC with that code; empty when unknown.
    QString countryName(const QString &code) const;
    QString stateName(const QString &code) const;
    QString lscName(const QString &code) const;

    // Opens the whole set as OpenTables() does, on the given databases (a
    // null club fails the steps of the club tables).
    bool open(db::Database *club, const QString &systemDbPath);
    void closeLookups() noexcept;
    // The state and country lists only (a stopped file report).
    void closeCountryAndStates() noexcept { m_states = m_country = false; }
    void close() noexcept;

private:
    QString nameOf(bool present, const QString &table, const QString &code) const;

    std::unique_ptr<db::Database> m_sysDb;
    db::Database *m_club = nullptr;
    bool m_country = false, m_states = false, m_lsc = false;
    bool m_athletes = false, m_accounts = false, m_transactions = false;
};

// The one import table set of the program.
ImportTables &importTables();

// Opens the import table set on the open club database and the system
// database "ZentallySys.db" of the program folder, replacing any earlier
// set. A step that fails is reported under "basImpDX.OpenTables": retry
// repeats it, going on leaves that table out, abandoning gives false (the
// callers then show "Error opening tables" and stop).
bool OpenTables();

// Closes the country, state and LSC lists and nothing else; never fails.
void CloseImportLookupTables();

// Closes the whole set; never fails.
void CloseImportTables();

} // namespace zt
