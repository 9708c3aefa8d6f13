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
    const qint64 punct = WholeOf(FieldOf(options, QStringLiteral("ath_punctuation")));
    p.punctuation = punct >= 0 && punct <= 2 ? int(punct) : -1;
    p.showMI = FlagOf(FieldOf(options, QStringLiteral("ShowMI")));
    p.showClass = FlagOf(FieldOf(options, QStringLiteral("ShowClass")));
    p.usePrefName = FlagOf(FieldOf(options, QStringLiteral("UseAth_PrefName")));
    const QVariant preview = FieldOf(local, QStringLiteral("Preview_First"));
    p.previewFirst = preview.isNull() || FlagOf(preview);
    const qint64 paper = WholeOf(FieldOf(local, QStringLiteral("Paper_size")));
    p.paperSize = paper >= 0 && paper <= 2 ? int(paper) : -1;
    return p;
}

void SaveReportPrefs(db::Database &dataDb, db::Database &sysDb, const ReportPrefs &prefs)
{
    const int punct = prefs.punctuation == 1 || prefs.punctuation == 2 ? prefs.punctuation : 0;
    WriteSettingsRow(dataDb, club::Options,
                     {{QStringLiteral("Line1"), prefs.line1},
                      {QStringLiteral("Line2"), prefs.line2},
                      {QStringLiteral("ShowMI"), prefs.showMI},
                      {QStringLiteral("ShowClass"), prefs.showClass},
                      {QStringLiteral("UseAth_PrefName"), prefs.usePrefName},
                      {QStringLiteral("ath_punctuation"), punct}});
    gShowMI = prefs.showMI;
    gShowClass = prefs.showClass;
    gUseAthPrefName = prefs.usePrefName;
    gAthPunct0 = prefs.punctuation == 0;
    gAthPunct1 = prefs.punctuation == 1;

    FieldValues local = {{QStringLiteral("Preview_First"), prefs.previewFirst}};
    if (prefs.paperSize >= 0 && prefs.paperSize <= 2)
        local.append({QStringLiteral("Paper_size"), prefs.paperSize});
    WriteSettingsRow(sysDb, sys::LocalOptions, local);
    gPreviewFirst = prefs.previewFirst;
    if (prefs.paperSize >= 0 && prefs.paperSize <= 2)
        gPaperSize = qint16(prefs.paperSize);
}

void ForgetDefaultPrinterChoices()
{
    if (gLblPrinter == gWinDefaultPrinter && gRptPrinter == gWinDefaultPrinter) {
        gRptPrinter.clear();
        gLblPrinter.clear();
    }
}

} // namespace zt::settings
