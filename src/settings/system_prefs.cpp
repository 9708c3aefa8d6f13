/*
 * Holds the rules behind the system preferences: the fixed choice lists, the load from the club's
 * OPTIONS row, the entry checks, the save, and the values filled in on a cancel.
 * EnsureSystemOptionsRow must run before the others that read the row, as they throw without one.
 * A save compares field lists made from the loaded, typed and shown entries, writes what is left
 * of them, copies changed prompts to the athletes and refreshes the program-wide values after the
 * commit.
 */
#include "settings/system_prefs.h"

#include "core/club_options.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "schema/club_tables.h"
#include "settings/options_row.h"

namespace zt::settings {

// The position in this list is the number stored in default_sport, so the order must not change.
// LoadSystemPrefs accepts 0 to 7, matching these eight captions, and SystemFieldsProblem relies on
// Swimming being 0; a new caption belongs at the end and needs the wider range there.
const QStringList &SportCaptions()
{
    static const QStringList captions = {QStringLiteral("Swimming"),        QStringLiteral("Diving"),
                                         QStringLiteral("Track and Field"), QStringLiteral("Gymnastics"),
                                         QStringLiteral("Taekwondo"),       QStringLiteral("Soccer"),
                                         QStringLiteral("Dance"),           QStringLiteral("Other")};
    return captions;
}

// Pairs of stored code and shown name. StatesListFor compares these codes, so a changed code must
// be changed there too.
const QList<QPair<QString, QString>> &BaseCountries()
{
    static const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("AUS"), QStringLiteral("Australia")},
        {QStringLiteral("CAN"), QStringLiteral("Canada")},
        {QStringLiteral("USA"), QStringLiteral("United States")},
        {QStringLiteral("OTH"), QStringLiteral("Other")},
    };
    return rows;
}

// The first pair is the empty choice; SystemFieldsProblem refuses it when the sport is swimming.
// LscListFor and the "USS" checks depend on the codes as spelled here.
const QList<QPair<QString, QString>> &RegistrationBodies()
{
    static const QList<QPair<QString, QString>> rows = {
        {QString(), QString()},
        {QStringLiteral("AUST"), QStringLiteral("Australia")},
        {QStringLiteral("NZSF"), QStringLiteral("New Zealand")},
        {QStringLiteral("OTH"), QStringLiteral("Other")},
        {QStringLiteral("SSA"), QStringLiteral("South Africa")},
        {QStringLiteral("UK"), QStringLiteral("United Kingdom")},
        {QStringLiteral("USS"), QStringLiteral("United States Swimming")},
    };
    return rows;
}

// The result numbers a list of states and is not the row in BaseCountries: "AUS" is row 0 there
// but gives 2 here. Outer blanks are ignored, letter case counts, and "OTH" or an empty code gives
// -1 for no list.
int StatesListFor(const QString &baseCountry)
{
    const QString code = baseCountry.trimmed();
    if (code == QLatin1String("USA"))
        return 0;
    if (code == QLatin1String("CAN"))
        return 1;
    if (code == QLatin1String("AUS"))
        return 2;
    return -1;
}

// As with the states, the number is not the row in RegistrationBodies: "AUST" is row 1 there and
// gives 3. "UK", "OTH" and the empty code have no list and give -1.
int LscListFor(const QString &regType)
{
    const QString code = regType.trimmed();
    if (code == QLatin1String("USS"))
        return 0;
    if (code == QLatin1String("SSA"))
        return 1;
    if (code == QLatin1String("NZSF"))
        return 2;
    if (code == QLatin1String("AUST"))
        return 3;
    return -1;
}

// Returns true only when it added the row. EnsureReportPrefsRows adds a shorter row to the same
// table, so whichever of the two runs first decides the starting values, and the other then leaves
// the row alone.
bool EnsureSystemOptionsRow(db::Database &dataDb, const QDate &today)
{
    if (HasSettingsRow(dataDb, club::Options))
        return false;
    // The single blanks for the team's abbreviation and name still count as missing in
    // SystemFieldsProblem, which trims them. The list gives no base_country.
    AddSettingsRow(dataDb, club::Options,
                   {{QStringLiteral("default_sport"), 0},
                    {QStringLiteral("team_abbr"), QStringLiteral(" ")},
                    {QStringLiteral("team_name"), QStringLiteral(" ")},
                    {QStringLiteral("default_RegType"), QString()},
                    {QStringLiteral("default_state"), QString()},
                    {QStringLiteral("Line1"), QString()},
                    {QStringLiteral("Line2"), QString()},
                    {QStringLiteral("SysAgeUp"), today},
                    {QStringLiteral("FavSex"), 1},
                    {QStringLiteral("NoAge"), 1},
                    {QStringLiteral("RptUCase"), false},
                    {QStringLiteral("ShowFirstFirst"), false},
                    {QStringLiteral("Language"), QStringLiteral("English")},
                    {QStringLiteral("ShowMI"), true},
                    {QStringLiteral("ShowAges"), true},
                    {QStringLiteral("ShowBirth"), true},
                    {QStringLiteral("ShowClass"), true}});
    return true;
}

SystemPrefs LoadSystemPrefs(db::Database &dataDb)
{
    const QVariantMap row = ReadSettingsRow(dataDb, club::Options);
    const auto f = [&](const char *name) { return TextOf(FieldOf(row, QString::fromLatin1(name))); };
    SystemPrefs p;
    const QVariant storedSport = FieldOf(row, QStringLiteral("default_sport"));
    const qint64 sport = WholeOf(storedSport);
    // A number outside the caption list, such as 8 or -1, is taken as 0, Swimming. Null gives 0 as
    // well, and sportEmpty records that nothing was stored.
    p.sport = sport < 0 || sport > 7 ? 0 : int(sport);
    p.sportEmpty = storedSport.isNull();
    p.teamAbbr = f("team_abbr");
    p.teamName = f("team_name");
    p.city = f("default_city");
    p.baseCountry = f("base_country");
    p.regType = f("default_RegType");
    p.state = f("default_state");
    p.country = f("default_country");
    p.lsc = f("default_LSC");
    p.prompts[0] = f("CusPrompt1");
    p.prompts[1] = f("CusPrompt2");
    p.prompts[2] = f("CusPrompt3");
    return p;
}

// Stops at the first problem, so the user sees one message at a time. The base country is needed
// for every sport; the registration and what hangs on it only for swimming (0).
std::optional<EntryProblem> SystemFieldsProblem(const SystemPrefs &prefs)
{
    const auto problem = [](const char *message, const char *control) {
        return EntryProblem{QString::fromUtf8(message), QString::fromLatin1(control)};
    };
    if (prefs.baseCountry.trimmed().isEmpty())
        return problem("You must select a Base Country.", "cboBaseCountry");
    if (prefs.sport != 0)
        return std::nullopt;
    const QString reg = prefs.regType.trimmed();
    if (reg.isEmpty())
        return problem("You must select a Team Registration.", "CSCboReg");
    if (reg == QLatin1String("USS")) {
        const bool noLsc = prefs.lsc.trimmed().isEmpty();
        const bool noAbbr = prefs.teamAbbr.trimmed().isEmpty();
        const bool noName = prefs.teamName.trimmed().isEmpty();
        // This message names all three fields and is used when the LSC and at least one of the
        // others are missing, even if the third is filled in. With the LSC chosen and both others
        // missing, the abbreviation is reported first and the name at the next check.
        if (noLsc && (noAbbr || noName))
            return problem("For USS, you must select a Default LSC and enter a Default Team Abbreviation and enter a "
                           "Default Team Name.",
                           "CSCboLSC");
        if (noLsc)
            return problem("For USS, you must select a Default LSC.", "CSCboLSC");
        if (noAbbr)
            return problem("For USS, you must enter a Default Team Abbreviation.", "txtTeamAbbr");
        if (noName)
            return problem("For USS, you must enter a Default Team Name.", "txtTeamName");
    }
    return std::nullopt;
}

namespace {

// The fields of the OPTIONS row that the entries are written into, with their values.
db::FieldList systemFields(const SystemPrefs &prefs)
{
    // Prompts are trimmed in each list made here, so blanks typed around a caption are no change.
    // The other texts are taken as typed, and a sport still marked empty goes in as Null.
    return {{QStringLiteral("default_RegType"), prefs.regType},
            {QStringLiteral("default_sport"), prefs.sportEmpty ? QVariant() : QVariant(prefs.sport)},
            {QStringLiteral("base_country"), prefs.baseCountry},
            {QStringLiteral("team_abbr"), prefs.teamAbbr},
            {QStringLiteral("team_name"), prefs.teamName},
            {QStringLiteral("default_city"), prefs.city},
            {QStringLiteral("default_state"), prefs.state},
            {QStringLiteral("default_country"), prefs.country},
            {QStringLiteral("default_LSC"), prefs.lsc},
            {QStringLiteral("CusPrompt1"), prefs.prompts[0].trimmed()},
            {QStringLiteral("CusPrompt2"), prefs.prompts[1].trimmed()},
            {QStringLiteral("CusPrompt3"), prefs.prompts[2].trimmed()}};
}

} // namespace

void SaveSystemPrefs(db::Database &dataDb, const SystemPrefs &loaded, const SystemPrefs &prefs,
                     const SystemPrefs &shown)
{
    // One transaction covers the settings row and the athletes' copies of the prompts, so that
    // neither is committed without the other.
    db::Transaction tx(dataDb);
    // The list is kept because the prompt copy below must use just the fields that are really
    // written, not everything that was typed.
    const db::FieldList written =
        db::KeepStoredOverProposals(dataDb, club::Options, db::EditedFields(systemFields(loaded), systemFields(prefs)),
                                    systemFields(loaded), systemFields(shown));
    WriteSettingsRow(dataDb, club::Options, written);
    // An edited caption is copied into every athlete.
    db::FieldList prompts;
    for (const auto &field : written)
        if (field.first.startsWith(QLatin1String("CusPrompt")))
            prompts.append(field);
    // Without a changed prompt the SET part would be empty and the statement invalid. If only
    // CusPrompt2 changed, it reads SET CusPrompt2 = ? with one value; there is no WHERE, so all
    // rows are updated.
    if (!prompts.isEmpty()) {
        QStringList sets;
        QVariantList values;
        // Names and values are added in the same pass, which keeps each value in step with its
        // question mark.
        for (const auto &[field, value] : prompts) {
            sets << db::quoteIdent(field) + QStringLiteral(" = ?");
            values << value;
        }
        dataDb.execute(
            QStringLiteral("UPDATE %1 SET %2").arg(db::quoteIdent(club::AthleteZT), sets.join(QStringLiteral(", "))),
            values);
    }
    // Read before the commit, so that a failed read still stops the save. The row may also hold
    // fields that another workstation stored.
    const SystemPrefs stored = LoadSystemPrefs(dataDb);
    tx.commit();
    // The program-wide values change only once the commit has gone through; an error before it
    // leaves them as they were.
    gRegBody = stored.regType;
    gSport = stored.sport;
    gTeamAbbr = stored.teamAbbr;
    gTeamName = stored.teamName;
    gDefaultLSC = stored.lsc;
}

// Fills gaps in the stored row and never replaces a value that is there. The result tells whether
// the registration was set to "OTH"; gRegBody is not changed here.
bool StoreCancelFixUps(db::Database &dataDb, const QString &baseCountry, bool swimmingChosen)
{
    const QVariantMap row = ReadSettingsRow(dataDb, club::Options);
    db::FieldList values;
    if (TextOf(FieldOf(row, QStringLiteral("base_country"))).trimmed().isEmpty())
        values.append({QStringLiteral("base_country"), baseCountry});
    // The stored registration decides, not one typed in the window. With swimming chosen and a
    // blank field "OTH" is stored; with "USS" stored, or another sport chosen, the field stays.
    const bool setReg = swimmingChosen && TextOf(FieldOf(row, QStringLiteral("default_RegType"))).trimmed().isEmpty();
    if (setReg)
        values.append({QStringLiteral("default_RegType"), QStringLiteral("OTH")});
    // When neither gap exists the list is empty and nothing is written.
    WriteSettingsRow(dataDb, club::Options, values);
    return setReg;
}

} // namespace zt::settings
