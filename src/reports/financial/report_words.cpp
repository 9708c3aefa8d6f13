/*
 * Finds a text by column name, first in the loaded translation row and then in the built-in
 * English vocabulary; words and phrases share the same search.
 */
#include "reports/financial/report_words.h"

#include "languages/translation_db.h"
#include "languages/vocabulary.h"

namespace zt::reports {

namespace {

QString languageText(const lang::LanguageRow &row, lang::Vocabulary vocabulary, const QString &column)
{
    if (!row.isEmpty()) {
        const QVariant v = row.value(column);
        // A translation that is empty but not Null is returned as it stands; only a Null or absent
        // one falls through to English.
        if (v.isValid() && !v.isNull())
            return v.toString();
    }
    for (const lang::VocabularyColumn &c : lang::vocabularyColumns(vocabulary))
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.english);
    return QString();
}

} // namespace

QString FinancialWord(const QString &column)
{
    return languageText(lang::gWordsRS, lang::Vocabulary::Words, column);
}

QString FinancialPhrase(const QString &column)
{
    return languageText(lang::gPhrasesRS, lang::Vocabulary::Phrases, column);
}

} // namespace zt::reports
