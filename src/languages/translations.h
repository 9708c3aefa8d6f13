#pragma once
// The work of the translation editor and of the new-language dialog: one
// language's words or phrases beside the English texts, saved back, and a
// new language made as a copy of another. Names and texts are always bound.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zt::db {
class Database;
}

namespace zt::lang {

// One word or phrase: its English text, its translation, its column and the
// column's size.
struct TranslationEntry
{
    QString english;
    QString translation;
    QString column;
    int size = 0; // 0 when the language's table lacks the column
};

// The vocabulary table ("Words" or "Phrases") and its English master table.
QString vocabularyTable(bool forWords);
QString masterTable(bool forWords);

// The languages of the vocabulary table, in table order.
QStringList LanguageNames(db::Database &langDb, bool forWords);

// The entries of `language`, in English order. Throws DbError; throws
// std::runtime_error when the master table or the language's row is missing.
QList<TranslationEntry> LoadTranslations(db::Database &langDb, bool forWords, const QString &language);

// Writes every entry's translation (cut to its size) into the row of
// `language`, in one statement.
void SaveTranslations(db::Database &langDb, bool forWords, const QString &language,
                      const QList<TranslationEntry> &entries);

// Why a new language's name cannot be used, or an empty text when it can:
// it must hold 1 to 8 characters once trimmed (the club settings keep 8),
// no quote, and must differ (letter case aside) from every listed language.
QString LanguageNameProblem(const QString &name, const QStringList &existing);

// Adds rows for `name` (trimmed) to Words and Phrases, copies of the rows
// of `templateLanguage`, in one transaction: both rows land or neither.
// Throws DbError, or std::runtime_error when the template has no row.
// `status`, when given, hears "Adding new Words for <name>" before the words
// row and "Adding new Phrases for <name>" before the phrases row.
void AddNewLanguage(db::Database &langDb, const QString &name, const QString &templateLanguage,
                    const std::function<void(const QString &)> &status = {});

} // namespace zt::lang
