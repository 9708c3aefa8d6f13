#include "shell/ui/report_language.h"

#include "core/club_options.h"
#include "core/lookups.h"
#include "languages/translation_db.h"
#include "platform/db/database.h"
#include "reports/engine/report_work_db.h"

namespace zt {

namespace {

// The row of `table` in the translation database whose Language is the
// chosen one, else its first row; empty when the table has no row.
lang::LanguageRow chosenLanguageRow(db::Database &langDb, const QString &table, const QString &language)
{
    const QString sql = QStringLiteral("SELECT * FROM %1").arg(db::quoteIdent(table));
    db::ResultSet rs =
        langDb.select(sql + QStringLiteral(" WHERE \"Language\" = ? ORDER BY rowid LIMIT 1"), {language});
    if (rs.isEmpty())
        rs = langDb.select(sql + QStringLiteral(" ORDER BY rowid LIMIT 1"));
    lang::LanguageRow row;
    if (!rs.isEmpty()) {
        row.columns = rs.columns;
        row.values = rs.rows.first();
    }
    return row;
}

} // namespace

bool ApplyReportLanguage()
{
    if (!reports::gRptDB || !lang::gLangDB)
        return false;
    const bool applied = lang::ApplyChosenLanguage(*reports::gRptDB);
    // The report rows may already have held the language, in which case the
    // translation rows were not moved: put them on it here as well, so that
    // screens and layouts speak the same language.
    const QString language = gLanguage.isEmpty() ? QStringLiteral("English") : gLanguage;
    try {
        lang::gWordsRS = chosenLanguageRow(*lang::gLangDB, QStringLiteral("Words"), language);
        lang::gPhrasesRS = chosenLanguageRow(*lang::gLangDB, QStringLiteral("Phrases"), language);
    } catch (const DbError &) {
        return false;
    }
    return applied;
}

void InstallReportWordReader()
{
    gReportWordReader = [](const QString &column) { return lang::gWordsRS.value(column).toString(); };
}

} // namespace zt
