/*
 * Keeps one program-wide set of look-up tables, spread over a system database connection it owns
 * and a club database it only borrows. Opening probes each table in its own guarded step and
 * records success in a flag; the code look-ups then consult the flag before they query. Closing
 * the look-up lists merely clears flags, while closing the set also drops the connection.
 */
#include "interchange/read/import_tables.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/program_folder.h"
#include "interchange/read/field_kinds.h"

namespace zt {

namespace {

const QString kSystemDbFile = QStringLiteral("ZentallySys.db");

// Fails (throws) when the table is not there, as opening it would.
void requireTable(db::Database &database, const QString &table)
{
    // The probe needs the statement to run, not to find a row, so an empty table passes. Quoting
    // matters because "Transaction" is also an SQL keyword.
    database.select(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(db::quoteIdent(table)));
}

} // namespace

bool ImportTables::open(db::Database *club, const QString &systemDbPath)
{
    // Clears the flags of an earlier set first: a step that fails below leaves its flag as it was,
    // which must therefore be false.
    close();
    ErrorGuard guard(QStringLiteral("basImpDX.OpenTables"));
    guard.step([&] {
        auto sys = std::make_unique<db::Database>(systemDbPath, db::OpenMode::Shared);
        // Look-ups only: this connection can never change the reference lists.
        sys->execute(QStringLiteral("PRAGMA query_only = ON"));
        m_sysDb = std::move(sys);
    });
    // Once the user has abandoned, the remaining tables are passed over without another question.
    // A null database throws inside the step, so it is reported and can be retried like a missing
    // table.
    auto table = [&](db::Database *database, const QString &name, bool &flag) {
        if (guard.abandoned())
            return;
        if (guard.step([&] {
                if (!database)
                    throw db::DbError(3420, QStringLiteral("Object invalid or no longer set."));
                requireTable(*database, name);
            })
            == ErrorGuard::Outcome::Done)
            flag = true;
    };
    table(m_sysDb.get(), QStringLiteral("Country"), m_country);
    table(m_sysDb.get(), QStringLiteral("States"), m_states);
    table(m_sysDb.get(), QStringLiteral("LSC"), m_lsc);
    m_club = club;
    table(club, QStringLiteral("athletezt"), m_athletes);
    table(club, QStringLiteral("Family"), m_accounts);
    table(club, QStringLiteral("Transaction"), m_transactions);
    return !guard.abandoned();
}

void ImportTables::closeLookups() noexcept
{
    // The connection stays open, but nameOf() now answers null for all three lists.
    m_states = m_country = m_lsc = false;
}

void ImportTables::close() noexcept
{
    if (m_sysDb)
        m_sysDb->close();
    m_sysDb.reset();
    closeLookups();
    m_athletes = m_accounts = m_transactions = false;
    // The club database belongs to the caller, so it is forgotten here and not closed.
    m_club = nullptr;
}

QString ImportTables::nameOf(bool present, const QString &table, const QString &code) const
{
    if (!present || !m_sysDb)
        return {};
    try {
        // Null and empty differ here: an invalid result gives a null string, a stored NULL name
        // gives an empty one that is not null. The isKnown look-ups test isNull(), so a code
        // listed without a name still counts as known.
        const QVariant name =
            m_sysDb->scalar(QStringLiteral("SELECT Name FROM %1 WHERE Code = ?").arg(db::quoteIdent(table)),
                            {TrimBlanks(code).toString()});
        return name.isValid() ? (name.isNull() ? QStringLiteral("") : name.toString()) : QString();
    } catch (const std::exception &) {
        // A failed query makes the code look unknown instead of interrupting the import.
        return {};
    }
}

bool ImportTables::isKnownCountry(const QString &code) const
{
    return !countryName(code).isNull();
}

bool ImportTables::isKnownState(const QString &code) const
{
    return !stateName(code).isNull();
}

bool ImportTables::isKnownLsc(const QString &code) const
{
    return !lscName(code).isNull();
}

QString ImportTables::countryName(const QString &code) const
{
    return nameOf(m_country, QStringLiteral("Country"), code);
}

QString ImportTables::stateName(const QString &code) const
{
    return nameOf(m_states, QStringLiteral("States"), code);
}

QString ImportTables::lscName(const QString &code) const
{
    return nameOf(m_lsc, QStringLiteral("LSC"), code);
}

ImportTables &importTables()
{
    static ImportTables set;
    return set;
}

bool OpenTables()
{
    // Without an open club database the pointer is null, and the three club steps fail while the
    // reference lists can still open.
    return importTables().open(gDataDB.get(), programFile(kSystemDbFile));
}

void CloseImportLookupTables()
{
    importTables().closeLookups();
}

void CloseImportTables()
{
    importTables().close();
}

} // namespace zt
