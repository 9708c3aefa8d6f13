/*
 * Loads and saves the report preferences, which lie in one row of the club database and one of the
 * system database, and copies the stored result into program-wide values. EnsureReportPrefsRows
 * has to come first, since loading throws when either row is missing. A save turns the loaded,
 * typed and shown preferences into field lists with the same two helpers, so that they can be
 * compared field by field, and then reads both rows again.
 */
#include "settings/report_prefs.h"

#include "core/club_options.h"
#include "core/printer_state.h"
#include "core/workstation_options.h"
#include "platform/db/database.h"
#include "schema/club_tables.h"
#include "schema/system_db.h"
#include "settings/options_row.h"

namespace zt::settings {

void EnsureReportPrefsRows(db::Database &dataDb, db::Database &sysDb)
{
    // Only missing rows are added; an existing row is left as it is, whatever its fields hold.
    if (!HasSettingsRow(dataDb, club::Options))
        AddSettingsRow(dataDb, club::Options, {{QStringLiteral("Language"), QStringLiteral("English")}});
    if (!HasSettingsRow(sysDb, sys::LocalOptions))
        AddSettingsRow(sysDb, sys::LocalOptions, {});
}

ReportPrefs LoadReportPrefs(db::Database &dataDb, db::Database &sysDb)
{
    const QVariantMap options = ReadSettingsRow(dataDb, club::Options);
    const QVariantMap local = ReadSettingsRow(sysDb, sys::LocalOptions);
    ReportPrefs p;
    p.line1 = TextOf(FieldOf(options, QStringLiteral("Line1")));
    p.line2 = TextOf(FieldOf(options, QStringLiteral("Line2")));
    const QVariant storedPunct = FieldOf(options, QStringLiteral("ath_punctuation"));
    const qint64 punct = WholeOf(storedPunct);
    p.punctuation = punct >= 0 && punct <= 2 ? int(punct) : -1;
    // Null reads as 0 above, the same as a stored 0; this flag keeps the two apart for the save.
    p.punctuationEmpty = storedPunct.isNull();
    p.showMI = FlagOf(FieldOf(options, QStringLiteral("ShowMI")));
    p.showClass = FlagOf(FieldOf(options, QStringLiteral("ShowClass")));
    p.usePrefName = FlagOf(FieldOf(options, QStringLiteral("UseAth_PrefName")));
    const QVariant preview = FieldOf(local, QStringLiteral("Preview_First"));
    // An empty field means preview on. FlagOf alone would read Null as off.
    p.previewFirst = preview.isNull() || FlagOf(preview);
    const QVariant storedPaper = FieldOf(local, QStringLiteral("Paper_size"));
    const qint64 paper = WholeOf(storedPaper);
    p.paperSize = paper >= 0 && paper <= 2 ? int(paper) : -1;
    p.paperEmpty = storedPaper.isNull();
    return p;
}

namespace {

// The fields of the OPTIONS row that the preferences are written into, with their values.
db::FieldList clubFields(const ReportPrefs &prefs)
{
    // Both 0 and -1 become 0 here, so a punctuation out of range gives the same field value as the
    // first option.
    const int punct = prefs.punctuation == 1 || prefs.punctuation == 2 ? prefs.punctuation : 0;
    // While the empty flag is set the value is Null and not 0, so choosing the first option for an
    // empty field still differs from what was loaded.
    return {{QStringLiteral("Line1"), prefs.line1},
            {QStringLiteral("Line2"), prefs.line2},
            {QStringLiteral("ShowMI"), prefs.showMI},
            {QStringLiteral("ShowClass"), prefs.showClass},
            {QStringLiteral("UseAth_PrefName"), prefs.usePrefName},
            {QStringLiteral("ath_punctuation"), prefs.punctuationEmpty ? QVariant() : QVariant(punct)}};
}

// The same for the LocalOptions row (no paper size when none is chosen).
db::FieldList localFields(const ReportPrefs &prefs)
{
    db::FieldList local = {{QStringLiteral("Preview_First"), prefs.previewFirst}};
    // An empty choice gives Null, 0 to 2 gives the number, and -1 leaves the field out of the
    // list, so that the write does not touch Paper_size.
    if (prefs.paperEmpty)
        local.append({QStringLiteral("Paper_size"), QVariant()});
    else if (prefs.paperSize >= 0 && prefs.paperSize <= 2)
        local.append({QStringLiteral("Paper_size"), prefs.paperSize});
    return local;
}

} // namespace

void SaveReportPrefs(db::Database &dataDb, db::Database &sysDb, const ReportPrefs &loaded, const ReportPrefs &prefs,
                     const ReportPrefs &shown)
{
    // The club row goes first. If its write throws, the workstation row and the program-wide
    // values stay as they were.
    WriteSettingsRow(dataDb, club::Options,
                     db::KeepStoredOverProposals(dataDb, club::Options,
                                                 db::EditedFields(clubFields(loaded), clubFields(prefs)),
                                                 clubFields(loaded), clubFields(shown)));
    WriteSettingsRow(sysDb, sys::LocalOptions,
                     db::KeepStoredOverProposals(sysDb, sys::LocalOptions,
                                                 db::EditedFields(localFields(loaded), localFields(prefs)),
                                                 localFields(loaded), localFields(shown)));
    // The rows are read again because they may hold values from another workstation that differ
    // from `prefs`.
    const ReportPrefs stored = LoadReportPrefs(dataDb, sysDb);
    gShowMI = stored.showMI;
    gShowClass = stored.showClass;
    gUseAthPrefName = stored.usePrefName;
    // Punctuation 2 and -1 leave both gAthPunct0 and gAthPunct1 false.
    gAthPunct0 = stored.punctuation == 0;
    gAthPunct1 = stored.punctuation == 1;
    gPreviewFirst = stored.previewFirst;
    // An empty field reads as 0 and sets the size to 0; only a stored value out of range (-1)
    // keeps the present gPaperSize.
    if (stored.paperSize >= 0)
        gPaperSize = qint16(stored.paperSize);
}

void ForgetDefaultPrinterChoices()
{
    // Both names must match: if only one of them is the system default, neither is cleared.
    if (gLblPrinter == gWinDefaultPrinter && gRptPrinter == gWinDefaultPrinter) {
        gRptPrinter.clear();
        gLblPrinter.clear();
    }
}

} // namespace zt::settings
