/*
 * Lists a language's texts beside the English master texts, writes edited ones back and makes a
 * new language by copying another one's rows. The flag forWords picks the tables for loading and
 * saving. The entries LoadTranslations builds carry column and size, which SaveTranslations needs
 * to decide what to write and where to cut. Failures leave as exceptions for the caller to show.
 */
#include "languages/translations.h"

#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <algorithm>
#include <stdexcept>

namespace zt::lang {

QString vocabularyTable(bool forWords)
{
    return forWords ? QStringLiteral("Words") : QStringLiteral("Phrases");
}

QString masterTable(bool forWords)
{
    return forWords ? QStringLiteral("English") : QStringLiteral("englishphrases");
}

QStringList LanguageNames(db::Database &langDb, bool forWords)
{
    QStringList names;
    const db::ResultSet rows = langDb.select(
        QStringLiteral("SELECT Language FROM %1 ORDER BY rowid").arg(db::quoteIdent(vocabularyTable(forWords))));
    for (const QVariantList &r : rows.rows)
        names.append(r.at(0).toString());
    return names;
}

QList<TranslationEntry> LoadTranslations(db::Database &langDb, bool forWords, const QString &language)
{
    const db::ResultSet master =
        langDb.select(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(db::quoteIdent(masterTable(forWords))));
    if (master.isEmpty())
        throw std::runtime_error(QStringLiteral("Problem: %1 table is empty...cannot proceed !")
                                     .arg(vocabularyTable(forWords))
                                     .toStdString());
    const QString table = vocabularyTable(forWords);
    const db::ResultSet row = langDb.select(
        QStringLiteral("SELECT * FROM %1 WHERE Language = ? LIMIT 1").arg(db::quoteIdent(table)), {language});
    if (row.isEmpty())
        throw std::runtime_error(QStringLiteral("The language %1 has no %2.").arg(language, table).toStdString());
    QHash<QString, int> sizes;
    for (const db::FieldDef &f : langDb.fields(table))
        sizes.insert(f.name, f.size);
    QList<TranslationEntry> entries;
    // Column 0 is left out, here and by the index > 0 test on the language's own row. An entry
    // whose column that row lacks is kept with size 0 and no translation, so its English text can
    // still be shown but SaveTranslations passes it over.
    for (int c = 1; c < master.columns.size(); ++c) {
        TranslationEntry e;
        e.column = master.columns.at(c);
        e.english = master.rows.first().at(c).toString();
        const int index = row.columns.indexOf(e.column);
        if (index > 0) {
            e.translation = row.rows.first().at(index).toString();
            e.size = sizes.value(e.column);
        }
        entries.append(e);
    }
    // Equal English texts keep their column order. The comparison goes by character code, so
    // "Zone" comes before "age".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TranslationEntry &a, const TranslationEntry &b) { return a.english < b.english; });
    return entries;
}

void SaveTranslations(db::Database &langDb, bool forWords, const QString &language,
                      const QList<TranslationEntry> &entries)
{
    QStringList sets;
    QVariantList values;
    for (const TranslationEntry &e : entries) {
        if (e.size <= 0)
            continue;
        sets.append(db::quoteIdent(e.column) + QStringLiteral(" = ?"));
        // A size of 10 turns "Competition" into "Competitio" before it is bound.
        values.append(e.translation.left(e.size));
    }
    // Without any column the statement would have an empty SET, which is not valid SQL.
    if (sets.isEmpty())
        return;
    values.append(language);
    langDb.execute(QStringLiteral("UPDATE %1 SET %2 WHERE Language = ?")
                       .arg(db::quoteIdent(vocabularyTable(forWords)), sets.join(QStringLiteral(", "))),
                   values);
}

QString LanguageNameProblem(const QString &name, const QStringList &existing)
{
    // Everything is judged on the trimmed name, as AddNewLanguage stores it: " Français " counts
    // as 8 characters and passes the length test.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("You must enter a Language.");
    if (trimmed.size() > 8)
        return QStringLiteral("A Language name may have at most 8 characters.");
    if (trimmed.contains(QLatin1Char('\'')) || trimmed.contains(QLatin1Char('"')))
        return QStringLiteral("A Language name may not hold quotes.");
    for (const QString &other : existing)
        if (db::sameApartFromCase(other.trimmed(), trimmed))
            return QStringLiteral("That Language already is available.");
    return {};
}

namespace {

void copyRow(db::Database &langDb, const QString &table, const QString &name, const QString &templateLanguage)
{
    QStringList columns;
    for (const db::FieldDef &f : langDb.fields(table))
        if (f.name.compare(QStringLiteral("Language"), Qt::CaseInsensitive) != 0)
            columns.append(db::quoteIdent(f.name));
    const QString list = columns.join(QStringLiteral(", "));
    // Both column lists are the same text, so each value lands in its own column and only Language
    // is replaced. For columns Language, Club and Date this reads INSERT INTO "Words" (Language,
    // "Club", "Date") SELECT ?, "Club", "Date" FROM "Words" WHERE Language = ? LIMIT 1.
    const int added = langDb.execute(QStringLiteral("INSERT INTO %1 (Language, %2) SELECT ?, %2 FROM %1 "
                                                    "WHERE Language = ? LIMIT 1")
                                         .arg(db::quoteIdent(table), list),
                                     {name, templateLanguage});
    // No row added means the template has none. The exception leaves AddNewLanguage before its
    // commit, so a Words row already copied goes too when Phrases fails.
    if (added != 1)
        throw std::runtime_error(
            QStringLiteral("The language %1 has no %2 to copy.").arg(templateLanguage, table).toStdString());
}

} // namespace

void AddNewLanguage(db::Database &langDb, const QString &name, const QString &templateLanguage,
                    const std::function<void(const QString &)> &status)
{
    // The name is trimmed below but not checked; frmNewLang runs LanguageNameProblem first.
    db::Transaction tx(langDb);
    if (status)
        status(QStringLiteral("Adding new Words for ") + name);
    copyRow(langDb, QStringLiteral("Words"), name.trimmed(), templateLanguage);
    if (status)
        status(QStringLiteral("Adding new Phrases for ") + name);
    copyRow(langDb, QStringLiteral("Phrases"), name.trimmed(), templateLanguage);
    tx.commit();
}

} // namespace zt::lang
