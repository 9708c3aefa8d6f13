#pragma once
// The report vocabulary: the words table (Language and 107 word columns) and
// the phrases table (Language and 80 phrase columns), one text column of a
// fixed width per word or phrase, named "l_" plus the word, with the
// program's English texts. Every words table (the translation database's
// Words and English, the report work database's Words) has the same
// definition, and likewise every phrases table.
#include "platform/db/database.h"
#include "platform/db/table_def.h"

#include <QList>
#include <QString>

namespace zt::lang {

struct VocabularyColumn
{
    const char *name;
    int width;
    const char *english;
};

enum class Vocabulary {
    Words,
    Phrases
};

// The columns in creation order, Language first.
QList<VocabularyColumn> vocabularyColumns(Vocabulary v);
// The table definition under the given table name: text columns of their
// widths, zero-length text refused, no index.
db::TableDef vocabularyTableDef(Vocabulary v, const QString &tableName);

// Creates an empty words (phrases) table named tableName in db. On failure
// shows "Problem creating Language Table: " and the reason (OK only) and
// returns false; nothing is left behind.
bool CreateWordsTable(db::Database &db, const QString &tableName);
bool CreatePhrasesTable(db::Database &db, const QString &tableName);
// Adds the English row to a words (phrases) table. On failure shows
// "Problem: " and the reason and returns false; no row is added.
bool FillEnglishWords(db::Database &db, const QString &tableName);
bool FillEnglishPhrases(db::Database &db, const QString &tableName);

} // namespace zt::lang
