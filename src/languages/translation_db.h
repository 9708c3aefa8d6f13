#pragma once
// The translation database "ztTranslation.db" in the program folder: the
// words and phrases of every report language, its check at start-up (the
// columns of this program version, the English master tables rebuilt), and
// the copies of a language's rows into the report work database, from which
// every layout takes its captions.
#include "core/state_reset.h"
#include "platform/db/database.h"

#include <functional>
#include <memory>
#include <QList>
#include <QString>
#include <QVariant>

namespace zt::lang {

// One column of a master column list: name, size, value in the master row,
// and a mark (" " as built, "X" once the column was added to a translation table).
struct MasterColumn
{
    QString name;
    int size = 0;
    QVariant value;
    QString mark = QStringLiteral(" ");
};
using MasterColumnList = QList<MasterColumn>;

// A row of a words or phrases table held in memory: the language whose words
// screens and plain reports read. Column names are matched without regard to case.
struct LanguageRow
{
    QStringList columns;
    QVariantList values;
    QVariant value(const QString &column) const;
    bool isEmpty() const { return columns.isEmpty(); }
};

// The open translation database (for the whole run). The chosen language is
// the shell's gLanguage.
inline std::unique_ptr<db::Database> gLangDB;
// The current rows of the translation database's Words and Phrases.
inline LanguageRow gWordsRS;
inline LanguageRow gPhrasesRS;
// The current report language's phrase `column`, trimmed; `english` when
// the phrase row is not loaded or holds nothing there.
QString ReportPhrase(const QString &column, const QString &english);
// Closes the translation database and empties the rows (a test's fresh start).
inline void resetLanguageState()
{
    gLangDB.reset();
    gWordsRS = {};
    gPhrasesRS = {};
}
inline const bool kLanguageStateResets = registerStateReset(&resetLanguageState);

// File name of the translation database in the program folder.
QString translationDbPath(const QString &programFolder);

// Opens the translation database (creating it on first use) into gLangDB,
// brings Words and Phrases to this version's columns (obsolete ones dropped,
// missing ones added with the English text in the first row), and rebuilds
// English and englishphrases. Every problem is shown ("Problem: ..." or the
// creators' own message); a step that fails is passed over and the check
// goes on. False only when the database cannot be opened or a table or its
// English row cannot be made (the check stops there).
// `status` receives "Checking Language tables...".
bool CheckLanguageTables(const QString &programFolder, const std::function<void(const QString &)> &status = {});

// Copies the translation database's first Words row into the report work
// database's Words row, field by field where the texts differ other than in
// letter case (Null on either side leaves the field). False after showing
// "Problem: ..." when either row is missing.
bool CopyLanguageToReportDatabase(db::Database &reportDb);

// Reloads gWordsRS and gPhrasesRS on the first row of each translation table.
void LoadLanguageRows();

// Fills the report work database's Phrases, then Words row from the chosen
// language when a table has no row. False when an update gave up.
bool CheckReportLanguage(db::Database &reportDb);
// Overwrites the report work database's first Words (Phrases) row, or adds
// one, with the row of gLanguage ("English" when empty; the first row when
// the language is missing), and leaves gWordsRS (gPhrasesRS) on that row.
bool UpdateReportWords(db::Database &reportDb);
bool UpdateReportPhrases(db::Database &reportDb);

// Makes the report work database's rows hold the chosen language, so that
// every layout prints its captions in it: both rows are rewritten when
// either is missing or names another language than gLanguage (or, for a
// language the translation database lacks, than its first row). Run after
// a club database opens and after the language is changed.
bool ApplyChosenLanguage(db::Database &reportDb);

} // namespace zt::lang
