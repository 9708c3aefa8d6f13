/*
 * Keeps the translation tables in line with the compiled-in vocabulary and copies a language's
 * rows from them into the report work database. CheckLanguageTables comes first in a run, because
 * it opens gLangDB, which the loading and copying functions read. A row travels as two parallel
 * lists, names and values, so copies match columns by name, not by position. The UpdateReport
 * functions also leave the row they read in gWordsRS or gPhrasesRS, where ReportPhrase looks up
 * its texts.
 */
#include "languages/translation_db.h"

#include "core/club_options.h"
#include "core/error_guard.h"
#include "languages/vocabulary.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace zt::lang {

namespace {

void showProblem(const QString &description)
{
    ui::msgBox(QStringLiteral("Problem: ") + description);
}

// The compiled-in column list of a vocabulary as a master list with its English texts.
MasterColumnList masterOf(Vocabulary v)
{
    MasterColumnList list;
    for (const VocabularyColumn &c : vocabularyColumns(v))
        list.append({QString::fromLatin1(c.name), c.width, QString::fromUtf8(c.english), QStringLiteral(" ")});
    return list;
}

bool namedIn(const MasterColumnList &list, const QString &name)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const MasterColumn &m) { return m.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void DropObsoleteColumns(db::Database &db, const QString &table, const MasterColumnList &list)
{
    // Language is spared by name, because readRow finds a language's row by it. A drop that throws
    // ends the loop.
    for (const db::FieldDef &f : db.fields(table))
        if (!namedIn(list, f.name) && f.name.compare("Language", Qt::CaseInsensitive) != 0)
            db.execute(
                QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(db::quoteIdent(table), db::quoteIdent(f.name)));
}

// Marks the columns it adds in the caller's list, which tells FillAddedColumns what to fill. With
// a master of Club, Date and Total and a table holding club and Total, only Date is added, since
// letter case is ignored.
bool AddMissingColumns(db::Database &db, const QString &table, MasterColumnList &list)
{
    bool added = false;
    const QList<db::FieldDef> existing = db.fields(table);
    for (MasterColumn &m : list) {
        const bool present = std::any_of(existing.begin(), existing.end(), [&](const db::FieldDef &f) {
            return f.name.compare(m.name, Qt::CaseInsensitive) == 0;
        });
        if (present)
            continue;
        db::FieldDef f;
        f.name = m.name;
        f.type = db::JetType::Text;
        f.size = m.size;
        db::addField(db, table, f);
        m.mark = QStringLiteral("X");
        added = true;
    }
    return added;
}

// Only the row with the lowest rowid gets the English text; the rows of other languages keep what
// addField gave them.
void FillAddedColumns(db::Database &db, const QString &table, const MasterColumnList &list)
{
    for (const MasterColumn &m : list) {
        if (m.mark != QStringLiteral("X"))
            continue;
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)")
                       .arg(db::quoteIdent(table), db::quoteIdent(m.name)),
                   {m.value});
    }
}

// Brings one translation table (Words or Phrases) to the master's columns,
// creating it with its English row when it is missing, then rebuilds its
// English master table. A failing step is shown and passed over: dropping
// an obsolete column that cannot go does not keep the new columns out.
// False only when a table or its English row could not be made.
bool checkVocabulary(db::Database &db, Vocabulary v, const QString &table, const QString &englishTable)
{
    auto guarded = [&](const std::function<void()> &step) {
        try {
            step();
        } catch (const DbError &e) {
            showProblem(e.description());
        }
    };
    // The creators and fillers have shown their own reason already.
    auto stopped = [] {
        showProblem(QString());
        return false;
    };
    bool exists = false;
    // When this lookup fails, exists stays false and the table is created below; if that fails
    // too, the check stops.
    guarded([&] { exists = db.hasTable(table); });
    guarded([&] {
        if (db.hasTable(englishTable))
            db::dropTable(db, englishTable);
    });
    const bool words = v == Vocabulary::Words;
    if (!exists) {
        // The || stops at the first failure, so a table that could not be made is never filled.
        if (!(words ? CreateWordsTable(db, table) : CreatePhrasesTable(db, table))
            || !(words ? FillEnglishWords(db, table) : FillEnglishPhrases(db, table)))
            return stopped();
    } else {
        MasterColumnList master = masterOf(v);
        // One failing drop skips the commit, so the drops before it do not stay either; the
        // additions have a transaction of their own.
        guarded([&] {
            db::Transaction tx(db);
            DropObsoleteColumns(db, table, master);
            tx.commit();
        });
        // Adding and filling must be committed together. Were the columns committed alone and the
        // filling then failed, the next run would find them present, leave them unmarked and never
        // put the English text in.
        guarded([&] {
            db::Transaction tx(db);
            if (AddMissingColumns(db, table, master))
                FillAddedColumns(db, table, master);
            tx.commit();
        });
    }
    if (!(words ? CreateWordsTable(db, englishTable) : CreatePhrasesTable(db, englishTable))
        || !(words ? FillEnglishWords(db, englishTable) : FillEnglishPhrases(db, englishTable)))
        return stopped();
    return true;
}

// An absent row is no error: it comes back as a LanguageRow for which isEmpty is true. The
// language argument counts only when byLanguage is set.
LanguageRow readRow(db::Database &db, const QString &table, const QString &language, bool byLanguage)
{
    db::ResultSet rs = byLanguage
        ? db.select(
            QStringLiteral("SELECT * FROM %1 WHERE \"Language\" = ? ORDER BY rowid LIMIT 1").arg(db::quoteIdent(table)),
            {language})
        : db.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(db::quoteIdent(table)));
    LanguageRow row;
    if (rs.isEmpty())
        return row;
    row.columns = rs.columns;
    row.values = rs.rows.first();
    return row;
}

// The row of the chosen language, else the first row (as the recordsets'
// search fell back to their first row).
LanguageRow chosenRow(const QString &table)
{
    LanguageRow row = readRow(*gLangDB, table, gLanguage, true);
    if (row.isEmpty())
        row = readRow(*gLangDB, table, {}, false);
    return row;
}

// Works in two guarded steps: the chosen language's row is read into current, then its values are
// written to the report table's first row. The callers pass gWordsRS or gPhrasesRS as current, so
// the row in memory changes even when the writing fails afterwards.
bool updateReportRow(db::Database &reportDb, const QString &table, LanguageRow &current, const QString &context)
{
    ErrorGuard guard(context);
    if (gLanguage.isEmpty())
        gLanguage = QStringLiteral("English");
    guard.step([&] {
        if (!gLangDB)
            throw DbError(dberr::NoCurrentRecord, QStringLiteral("The translation database is not open."));
        current = chosenRow(table);
    });
    if (guard.abandoned())
        return false;
    guard.step([&] {
        // Only columns present on both sides are copied. If the report table has Language, Club
        // and Extra and the translation row has Language, Club and Date, cols becomes Language and
        // Club: Extra keeps its value on an update and Date is left out. Each ? meets its value
        // because cols and values grow together.
        const QList<db::FieldDef> fields = reportDb.fields(table);
        QStringList cols;
        QVariantList values;
        for (const db::FieldDef &f : fields) {
            // Namesakes are matched exactly, as the copy walked the fields by name.
            const qsizetype at = current.columns.indexOf(f.name);
            if (at < 0)
                continue;
            cols.append(f.name);
            values.append(current.values.at(at));
        }
        db::Transaction tx(reportDb);
        // On an empty table min(rowid) gives Null instead of no row, which tells adding a row from
        // overwriting one.
        const QVariant first = reportDb.scalar(QStringLiteral("SELECT min(rowid) FROM %1").arg(db::quoteIdent(table)));
        if (first.isNull()) {
            QStringList marks(cols.size(), QStringLiteral("?"));
            QStringList quoted;
            for (const QString &c : cols)
                quoted.append(db::quoteIdent(c));
            reportDb.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(db::quoteIdent(table), quoted.join(','), marks.join(',')),
                             values);
        } else {
            QStringList sets;
            for (const QString &c : cols)
                sets.append(db::quoteIdent(c) + QStringLiteral(" = ?"));
            values.append(first);
            reportDb.execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(db::quoteIdent(table), sets.join(',')), values);
        }
        tx.commit();
    });
    return !guard.abandoned();
}

} // namespace

QVariant LanguageRow::value(const QString &column) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return values.at(i);
    return {};
}

QString ReportPhrase(const QString &column, const QString &english)
{
    const QString text = gPhrasesRS.value(column).toString().trimmed();
    return text.isEmpty() ? english : text;
}

QString translationDbPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("ztTranslation.db"));
}

bool CheckLanguageTables(const QString &programFolder, const std::function<void(const QString &)> &status)
{
    if (status)
        status(QStringLiteral("Checking Language tables..."));
    const QString path = translationDbPath(programFolder);
    try {
        // The old connection is closed first. The assignment below alone would open the file a
        // second time before it let go of the old Database.
        gLangDB.reset();
        gLangDB =
            std::make_unique<db::Database>(QFileInfo::exists(path) ? db::Database(path, db::OpenMode::Shared)
                                                                   : db::Database::create(path, db::OpenMode::Shared));
    } catch (const DbError &e) {
        showProblem(e.description());
        gLangDB.reset();
        return false;
    }
    // A failure from here on leaves gLangDB open, and Phrases is not checked once Words has
    // failed.
    if (!checkVocabulary(*gLangDB, Vocabulary::Words, QStringLiteral("Words"), QStringLiteral("English")))
        return false;
    return checkVocabulary(*gLangDB, Vocabulary::Phrases, QStringLiteral("Phrases"), QStringLiteral("englishphrases"));
}

bool CopyLanguageToReportDatabase(db::Database &reportDb)
{
    try {
        if (!gLangDB)
            throw DbError(dberr::NoCurrentRecord, QStringLiteral("The translation database is not open."));
        const LanguageRow report = readRow(reportDb, QStringLiteral("Words"), {}, false);
        const LanguageRow source = readRow(*gLangDB, QStringLiteral("Words"), {}, false);
        if (report.isEmpty() || source.isEmpty())
            throw DbError(dberr::NoCurrentRecord, QStringLiteral("No current record."));
        db::Transaction tx(reportDb);
        // A column only the translation has is ignored, while one only the report has ends the
        // copy before the commit, undoing the fields already written. Language is copied like the
        // other columns.
        for (qsizetype i = 0; i < report.columns.size(); ++i) {
            const QString &name = report.columns.at(i);
            const qsizetype at = [&] {
                for (qsizetype k = 0; k < source.columns.size(); ++k)
                    if (source.columns.at(k).compare(name, Qt::CaseInsensitive) == 0)
                        return k;
                return qsizetype(-1);
            }();
            if (at < 0)
                throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection."));
            const QVariant mine = report.values.at(i), theirs = source.values.at(at);
            if (mine.isNull() || theirs.isNull())
                continue;
            // "Club" against "CLUB" leaves the field as it is, "Club" against "Verein" writes the
            // new text.
            if (mine.toString().toUpper() == theirs.toString().toUpper())
                continue;
            reportDb.execute(
                QStringLiteral("UPDATE \"Words\" SET %1 = ? WHERE rowid = (SELECT min(rowid) FROM \"Words\")")
                    .arg(db::quoteIdent(name)),
                {theirs});
        }
        tx.commit();
        return true;
    } catch (const DbError &e) {
        showProblem(e.description());
        return false;
    }
}

void LoadLanguageRows()
{
    if (!gLangDB)
        return;
    try {
        // The first row is read whatever gLanguage says. If either read fails both rows are
        // emptied, so a half-finished load is not kept.
        gWordsRS = readRow(*gLangDB, QStringLiteral("Words"), {}, false);
        gPhrasesRS = readRow(*gLangDB, QStringLiteral("Phrases"), {}, false);
    } catch (const DbError &) {
        gWordsRS = {};
        gPhrasesRS = {};
    }
}

bool UpdateReportWords(db::Database &reportDb)
{
    return updateReportRow(reportDb, QStringLiteral("Words"), gWordsRS, QStringLiteral("basUtil.UpdateReportWords"));
}

bool UpdateReportPhrases(db::Database &reportDb)
{
    return updateReportRow(reportDb, QStringLiteral("Phrases"), gPhrasesRS,
                           QStringLiteral("basUtil.UpdateReportPhrases"));
}

bool ApplyChosenLanguage(db::Database &reportDb)
{
    if (!gLangDB)
        return false;
    QString wanted = gLanguage.isEmpty() ? QStringLiteral("English") : gLanguage;
    try {
        // This is the same fallback as in chosenRow. Suppose gLanguage is Welsh, no such row
        // exists and the first row is English: wanted becomes English, so report rows already
        // named English pass the test below. Without it they would be rewritten on every call.
        if (readRow(*gLangDB, QStringLiteral("Words"), wanted, true).isEmpty())
            wanted = readRow(*gLangDB, QStringLiteral("Words"), {}, false).value(QStringLiteral("Language")).toString();
        const LanguageRow words = readRow(reportDb, QStringLiteral("Words"), {}, false);
        const LanguageRow phrases = readRow(reportDb, QStringLiteral("Phrases"), {}, false);
        // Only the language names are compared, so texts edited under the same name do not count
        // as a difference. This early return leaves gWordsRS and gPhrasesRS as they were.
        if (!words.isEmpty() && !phrases.isEmpty() && words.value(QStringLiteral("Language")).toString() == wanted
            && phrases.value(QStringLiteral("Language")).toString() == wanted)
            return true;
    } catch (const DbError &) {
        // The updates below report what is wrong.
    }
    // Both results are taken before they are joined; a && between the calls would skip the words
    // after a failure in the phrases.
    const bool phrasesDone = UpdateReportPhrases(reportDb);
    const bool wordsDone = UpdateReportWords(reportDb);
    return phrasesDone && wordsDone;
}

bool CheckReportLanguage(db::Database &reportDb)
{
    ErrorGuard guard(QStringLiteral("basUtil.CheckReportLanguage"));
    // A count that yields no value is taken as an empty table, so the update is tried and has the
    // last word.
    auto empty = [&](const QString &table) {
        return guard
            .value<bool>([&] {
                return reportDb.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteIdent(table)))
                           .toLongLong()
                    == 0;
            })
            .value_or(true);
    };
    if (empty(QStringLiteral("Phrases")) && !UpdateReportPhrases(reportDb))
        return false;
    if (guard.abandoned())
        return false;
    if (empty(QStringLiteral("Words")) && !UpdateReportWords(reportDb))
        return false;
    return !guard.abandoned();
}

} // namespace zt::lang
