/*
 * Turns TableDef layouts into SQLite tables and reads them back from the stored schema. On the way
 * in, createTable() runs the text from createTableSql() and columnSql(), then createIndex() adds
 * the indexes. On the way back, tableDef() joins fields() and indexes(), and compareTable() sets
 * the result against a wanted definition so that completeTable() can add what is absent. The
 * primary flag and indexes served by the rowid key have no place in SQLite's schema; they live in
 * the side table _zt_indexes, which must change together with the tables it describes.
 */
#include "platform/db/table_schema.h"

#include "platform/db/sqlite_support.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace zt::db {

namespace {

// Bound as a value in hasIndexTable(); the other statements spell the table name out, so the two
// have to agree.
const QString IndexTable = QString::fromLatin1(detail::IndexTable);

// A NULL key_field marks a primary index that exists in SQLite; a field name there marks one that
// the rowid key stands in for. The NOCASE columns make lookups by tbl case-blind and let the
// primary key refuse two index names that differ only in case.
void ensureIndexTable(Database &db)
{
    db.executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS \"_zt_indexes\"("
                                    "tbl TEXT NOT NULL COLLATE NOCASE, idx TEXT NOT NULL COLLATE NOCASE, "
                                    "key_field TEXT COLLATE NOCASE, is_primary INTEGER NOT NULL DEFAULT 0, "
                                    "PRIMARY KEY(tbl, idx))"));
}

// The side table is created with the first primary index, so a file may lack it. Code that reads
// or deletes its rows asks here first, since a statement on a missing table fails.
bool hasIndexTable(Database &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {IndexTable})
               .toInt()
        > 0;
}

// The table's name as stored, or a null string when there is none.
QString storedTableName(Database &db, const QString &table)
{
    // NOCASE folds only the letters A to Z; other letters in a table name must match exactly.
    return db
        .scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"), {table})
        .toString();
}

// Gives the name in its stored spelling, so callers can go on with exact comparisons such as
// name=? on sqlite_master.
QString requireTable(Database &db, const QString &table)
{
    const QString stored = storedTableName(db, table);
    if (stored.isNull())
        throw DbError(dberr::NoSuchTable,
                      QStringLiteral("The database engine could not find the object '%1'.").arg(table));
    return stored;
}

// SQLite index names are global to the file; the layer's index names are per table.
QString sqliteIndexName(const QString &table, const QString &index)
{
    // Table "Members" and index "ByName" give "Members.ByName". Database::indexes() strips the
    // same prefix, so the two must change together.
    return table + QLatin1Char('.') + index;
}

// Writes a default as SQL text; parseDefault() is its counterpart. The column type matters because
// Currency is stored as a scaled integer and Boolean as 0 or 1.
QString sqlLiteral(const QVariant &v, JetType type)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    // The id of a declared metatype is assigned at run time and cannot be a case label, so Money
    // is tested before the switch. Its raw count is already in stored form.
    if (v.typeId() == qMetaTypeId<zt::Money>())
        return QString::number(v.value<zt::Money>().raw());
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // A plain number meant for a Currency column is in whole units: 5 is written as 5 *
        // Money::Scale.
        if (type == JetType::Currency)
            return QString::number(v.toLongLong() * Money::Scale);
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        if (type == JetType::Currency)
            return QString::number(Money::fromDouble(v.toDouble()).raw());
        // 17 significant digits are enough for a double to read back as the same value; 0.1 is
        // written as 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate: return QLatin1Char('\'') + dateToText(v.toDate()) + QLatin1Char('\'');
    case QMetaType::QDateTime: return QLatin1Char('\'') + dateTimeToText(v.toDateTime()) + QLatin1Char('\'');
    default: {
        // Text for a Yes/No field counts as true only for these four spellings, after trimming and
        // lowering; other text gives 0.
        if (type == JetType::Boolean) {
            const QString s = v.toString().trimmed().toLower();
            return (s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("-1")
                    || s == QLatin1String("1"))
                ? QStringLiteral("1")
                : QStringLiteral("0");
        }
        QString s = v.toString();
        // A quote inside an SQL string is written twice, or it would end the literal early: it's
        // becomes 'it''s'.
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

QVariant parseDefault(const QVariant &stored, JetType type)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    QString s = stored.toString().trimmed();
    // Peels nested pairs: "(( 5 ))" becomes "( 5 )" and then "5".
    while (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        s = s.mid(1, s.size() - 2).trimmed();
    if (s.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    // Quoted text comes back as a string whatever the column type, so a Date default is returned
    // as its stored text. The size test keeps a lone quote from counting as both the opening and
    // the closing one.
    if (s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')) && s.size() >= 2) {
        s = s.mid(1, s.size() - 2);
        s.replace(QStringLiteral("''"), QStringLiteral("'"));
        return s;
    }
    switch (type) {
    case JetType::Boolean: return QVariant(s.toLongLong() != 0);
    // The stored number is already the scaled count, so it goes in raw; scaling it again would
    // multiply the amount.
    case JetType::Currency: return QVariant::fromValue(Money::fromRaw(s.toLongLong()));
    case JetType::Single:
    case JetType::Double: return QVariant(s.toDouble());
    default: {
        // Whole numbers are tried first, then fractions, then plain text: "3" gives an integer,
        // "2.5" a double, and CURRENT_TIMESTAMP stays a string.
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (ok)
            return QVariant(n);
        const double x = s.toDouble(&ok);
        return ok ? QVariant(x) : QVariant(s);
    }
    }
}

// The declared type is the only record of the field type in the file: typeFromSql() recognises
// these same words, so a change here needs its match there.
QString typeSql(const FieldDef &f)
{
    switch (f.type) {
    case JetType::Boolean: return QStringLiteral("BOOLEAN");
    case JetType::Byte: return QStringLiteral("BYTE");
    case JetType::Integer: return QStringLiteral("SHORT");
    // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY. The
    // separate word LONG keeps ordinary 32-bit fields apart from the key.
    case JetType::Long: return f.autoIncrement ? QStringLiteral("INTEGER") : QStringLiteral("LONG");
    case JetType::Currency: return QStringLiteral("CURRENCY");
    case JetType::Single: return QStringLiteral("FLOAT");
    case JetType::Double: return QStringLiteral("REAL");
    case JetType::Date: return QStringLiteral("DATETIME");
    case JetType::Text: return QStringLiteral("TEXT(%1)").arg(f.size > 0 ? f.size : 255);
    // The word TEXT gives the column text affinity. MEMO alone would get numeric affinity, and a
    // note "007" would be stored as the number 7.
    case JetType::Memo: return QStringLiteral("MEMO TEXT");
    }
    return QStringLiteral("TEXT");
}

// Type and size of a column from its declared type.
void typeFromSql(const QString &declared, bool primaryKey, FieldDef &f)
{
    // "TEXT(30)" gives Text of size 30, while a bare TEXT carries no limit and is read as Memo.
    // The sized form therefore has to be tested first.
    const QString t = declared.trimmed().toUpper();
    f.size = 0;
    if (t.startsWith(QLatin1String("TEXT(")) || t.startsWith(QLatin1String("TEXT ("))) {
        f.type = JetType::Text;
        static const QRegularExpression num(QStringLiteral("\\((\\d+)\\)"));
        const auto m = num.match(t);
        f.size = m.hasMatch() ? m.captured(1).toInt() : 255;
    } else if (t.startsWith(QLatin1String("MEMO")) || t == QLatin1String("TEXT") || t.isEmpty()) {
        f.type = JetType::Memo;
    } else if (t == QLatin1String("BOOLEAN")) {
        f.type = JetType::Boolean;
    } else if (t == QLatin1String("BYTE")) {
        f.type = JetType::Byte;
    } else if (t == QLatin1String("SHORT")) {
        f.type = JetType::Integer;
    } else if (t == QLatin1String("CURRENCY")) {
        f.type = JetType::Currency;
    } else if (t == QLatin1String("FLOAT")) {
        f.type = JetType::Single;
    } else if (t == QLatin1String("REAL") || t == QLatin1String("DOUBLE")) {
        f.type = JetType::Double;
    } else if (t == QLatin1String("DATETIME")) {
        f.type = JetType::Date;
    } else {
        // Unrecognised names end here as well as LONG and INTEGER. Only INTEGER can be an
        // AutoNumber, and only when the caller has found the column to be the key.
        f.type = JetType::Long;
        f.autoIncrement = primaryKey && t == QLatin1String("INTEGER");
    }
}

// One row of the side table. With keyField set, no SQLite index exists and the rowid key does the
// work; with it empty, the row only adds the primary flag to a real index.
struct KeyIndexInfo
{
    QString name;
    QString keyField; // empty for a real index
    bool primary = false;
};

QList<KeyIndexInfo> layerIndexRows(Database &db, const QString &table)
{
    QList<KeyIndexInfo> out;
    if (!hasIndexTable(db))
        return out;
    // Ordered by rowid, the records come back in the order they were inserted. A NULL key_field
    // reads as an empty string.
    const ResultSet rs = db.select(
        QStringLiteral("SELECT idx, key_field, is_primary FROM \"_zt_indexes\" WHERE tbl=? ORDER BY rowid"), {table});
    for (const QVariantList &r : rs.rows)
        out.append({r[0].toString(), r[1].toString(), r[2].toInt() != 0});
    return out;
}

// The first AutoNumber field, or a null string when there is none; isKeyIndex() takes that as "no
// key".
QString autoField(const QList<FieldDef> &fields)
{
    for (const FieldDef &f : fields)
        if (f.autoIncrement)
            return f.name;
    return {};
}

// True for a primary index over just the AutoNumber field, ascending. The rowid already keeps that
// order and uniqueness, so a second index would only repeat it. A descending one, one with two
// fields, or one that is merely unique gets a real index.
bool isKeyIndex(const IndexDef &index, const QString &keyField)
{
    return index.primary && !keyField.isEmpty() && index.fields.size() == 1 && !index.fields[0].descending
        && index.fields[0].name.compare(keyField, Qt::CaseInsensitive) == 0;
}

// Creates one index (or records the key index) inside the caller's transaction.
void createIndex(Database &db, const QString &table, const IndexDef &index, const QList<FieldDef> &fields)
{
    if (index.fields.isEmpty())
        throw DbError(dberr::General, QStringLiteral("The index '%1' has no fields.").arg(index.name));
    // Checked before anything is written, so an unknown field is reported with the layer's own
    // error, naming field, index and table.
    for (const IndexField &f : index.fields) {
        bool found = false;
        for (const FieldDef &fd : fields)
            found = found || fd.name.compare(f.name, Qt::CaseInsensitive) == 0;
        if (!found)
            throw DbError(dberr::NoSuchItem,
                          QStringLiteral("Item not found in this collection: field '%1' of index '%2' on '%3'.")
                              .arg(f.name, index.name, table));
    }
    const QString key = autoField(fields);
    if (isKeyIndex(index, key)) {
        ensureIndexTable(db);
        db.execute(QStringLiteral("INSERT INTO \"_zt_indexes\"(tbl, idx, key_field, is_primary) VALUES(?,?,?,1)"),
                   {table, index.name, key});
        return;
    }
    QStringList cols;
    for (const IndexField &f : index.fields)
        cols << quoteIdent(f.name) + (f.descending ? QStringLiteral(" DESC") : QString());
    // SQLite has no primary flag for a created index: it is made UNIQUE here, and the record below
    // remembers that it was primary.
    const bool unique = index.unique || index.primary;
    db.executeScript(QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                         .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                              quoteIdent(sqliteIndexName(table, index.name)), quoteIdent(table),
                              cols.join(QStringLiteral(", "))));
    if (index.primary) {
        ensureIndexTable(db);
        db.execute(QStringLiteral("INSERT INTO \"_zt_indexes\"(tbl, idx, key_field, is_primary) VALUES(?,?,NULL,1)"),
                   {table, index.name});
    }
}

// Fields of a primary index are made NOT NULL, because a unique index in SQLite counts NULLs as
// different and would let several through. Names are lowered as an index may spell a field in
// another case than its definition.
QString createTableSql(const TableDef &def)
{
    QSet<QString> primaryFields;
    for (const IndexDef &i : def.indexes)
        if (i.primary)
            for (const IndexField &f : i.fields)
                primaryFields.insert(f.name.toLower());
    QStringList cols;
    for (const FieldDef &f : def.fields)
        cols << columnSql(f, primaryFields.contains(f.name.toLower()));
    // Both values go into one arg() call, which replaces in a single pass; a "%2" inside a quoted
    // name or default is left alone.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoteIdent(def.name), cols.join(QStringLiteral(",\n  ")));
}

} // namespace

// Builds one column definition, for a new table as well as for ADD COLUMN. fields() later recovers
// the layout from this text, so type words and constraint names are part of the stored format.
QString columnSql(const FieldDef &f, bool inPrimaryIndex)
{
    const QString name = quoteIdent(f.name);
    QString sql = name + QLatin1Char(' ') + typeSql(f);
    // Returns early: the key needs no default, check or NOT NULL. AUTOINCREMENT keeps SQLite from
    // giving out the number of a deleted row again.
    if (f.type == JetType::Long && f.autoIncrement)
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (f.type == JetType::Boolean) {
        // A Null written to a Yes/No field becomes its default: it never reads Null.
        return sql + QStringLiteral(" NOT NULL ON CONFLICT REPLACE DEFAULT ")
            + sqlLiteral(f.defaultValue.isValid() ? f.defaultValue : QVariant(false), f.type);
    }
    // Comparisons, sorting and indexes on the column take this collation, which makes text keys
    // case-blind for A to Z.
    if (f.type == JetType::Text || f.type == JetType::Memo)
        sql += QStringLiteral(" COLLATE NOCASE");
    if (inPrimaryIndex)
        sql += QStringLiteral(" NOT NULL");
    if (f.defaultValue.isValid() && !f.defaultValue.isNull())
        sql += QStringLiteral(" DEFAULT ") + sqlLiteral(f.defaultValue, f.type);
    // A size of 0 or less means 255, as in typeSql(). NULL passes this check and the next one,
    // since a CHECK refuses only a false result and a comparison with NULL is NULL.
    if (f.type == JetType::Text) {
        const int size = f.size > 0 ? f.size : 255;
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(length(%2) <= %3)")
                   .arg(quoteIdent(QLatin1String(detail::SizeCheckPrefix) + f.name), name)
                   .arg(size);
    }
    // fields() searches the table's text for this constraint name to set allowZeroLength. With
    // another prefix, tables already created would read as allowing empty text.
    if ((f.type == JetType::Text || f.type == JetType::Memo) && !f.allowZeroLength)
        sql += QStringLiteral(" CONSTRAINT %1 CHECK(%2 <> '')")
                   .arg(quoteIdent(QLatin1String(detail::NonEmptyCheckPrefix) + f.name), name);
    return sql;
}

// ---- introspection -------------------------------------------------------

namespace {

// The comma-separated parts of the outermost parenthesised list of a
// CREATE TABLE text, each trimmed; quotes and nested parentheses are kept whole.
QStringList tableBodyParts(const QString &sql)
{
    // Given CREATE TABLE "A" ("x" TEXT(5), "y" LONG), the parts are "x" TEXT(5) and "y" LONG. Only
    // a comma at depth 1 outside quotes separates.
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A doubled quote closes the quoted run and opens it again on the next character, so it
        // needs no case of its own.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            // The outermost parenthesis is skipped; deeper ones fall through and stay in the part.
            if (++depth == 1)
                continue;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                parts << current.trimmed();
                return parts;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        // Text ahead of the list, such as the table name, has depth 0 and is dropped.
        if (depth >= 1)
            current += c;
    }
    // Reached when the list never closes, as with an empty text; an unfinished last part is not
    // included.
    return parts;
}

// The name a column definition starts with, quotes removed.
QString leadingName(const QString &part)
{
    // Undoes the quoting: "a""b" LONG gives a"b. An unquoted name runs to the first white space.
    if (part.startsWith(QLatin1Char('"'))) {
        QString name;
        for (qsizetype i = 1; i < part.size(); ++i) {
            if (part[i] == QLatin1Char('"')) {
                if (i + 1 < part.size() && part[i + 1] == QLatin1Char('"')) {
                    name += QLatin1Char('"');
                    ++i;
                    continue;
                }
                break;
            }
            name += part[i];
        }
        return name;
    }
    static const QRegularExpression space(QStringLiteral("\\s"));
    const qsizetype end = part.indexOf(space);
    return end < 0 ? part : part.left(end);
}

} // namespace

// Returns the definition as SQLite keeps it, checks and default included. Columns added by ALTER
// TABLE are found too, because SQLite writes them into the stored text.
QString storedColumnSql(Database &db, const QString &table, const QString &field)
{
    const QString stored = requireTable(db, table);
    const QString sql =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {stored}).toString();
    for (const QString &part : tableBodyParts(sql))
        if (leadingName(part).compare(field, Qt::CaseInsensitive) == 0)
            return part;
    throw DbError(dberr::NoSuchItem,
                  QStringLiteral("Item not found in this collection: field '%1' of '%2'.").arg(field, stored));
}

void dropTable(Database &db, const QString &table)
{
    const QString stored = requireTable(db, table);
    // SQLite drops the table's own indexes with it but knows nothing of the side table's records,
    // so both removals share one transaction.
    Transaction tx(db);
    db.executeScript(QStringLiteral("DROP TABLE %1").arg(quoteIdent(stored)));
    if (hasIndexTable(db))
        db.execute(QStringLiteral("DELETE FROM \"_zt_indexes\" WHERE tbl=?"), {stored});
    tx.commit();
}

QStringList Database::tableNames()
{
    QStringList names;
    // An underscore is a wildcard in LIKE, hence the escapes; without them a table named
    // "sqliteXlog" would be hidden too. The layer's own _zt_ tables are left out as well.
    const ResultSet rs = select(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                       "AND name NOT LIKE '\\_zt\\_%' ESCAPE '\\' ORDER BY rowid"));
    for (const QVariantList &r : rs.rows)
        names << r[0].toString();
    return names;
}

bool Database::hasTable(const QString &table)
{
    return !storedTableName(*this, table).isNull();
}

QList<FieldDef> Database::fields(const QString &table)
{
    const QString stored = requireTable(*this, table);
    const QString tableSql =
        scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), {stored}).toString();
    const bool hasAutoIncrement = tableSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    // Every text field looks for its non-empty check in the table's text:
    // folded once here, each look is a plain search instead of one that
    // folds the whole text again for every field.
    const QString foldedSql = tableSql.toCaseFolded();
    const ResultSet rs =
        select(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"), {stored});
    QList<FieldDef> out;
    for (const QVariantList &r : rs.rows) {
        FieldDef f;
        f.name = r[0].toString();
        // pk is the column's place in the primary key, counted from 1, and 0 for a column outside
        // it.
        typeFromSql(r[1].toString(), r[3].toInt() == 1 && hasAutoIncrement, f);
        f.defaultValue = parseDefault(r[2], f.type);
        // columnSql() writes DEFAULT 0 for a Yes/No field without a default. Dropping it here lets
        // such a field read back as it was defined; a default of true is kept.
        if (f.type == JetType::Boolean && f.defaultValue.isValid() && !f.defaultValue.toBool())
            f.defaultValue = QVariant(); // the built-in default of every Yes/No field
        if (f.type == JetType::Text || f.type == JetType::Memo)
            f.allowZeroLength =
                !foldedSql.contains(quoteIdent(QLatin1String(detail::NonEmptyCheckPrefix) + f.name).toCaseFolded());
        out << f;
    }
    return out;
}

// Merges two sources: indexes served by the rowid key, known only from the side table, come first,
// followed by the real SQLite indexes.
QList<IndexDef> Database::indexes(const QString &table)
{
    const QString stored = requireTable(*this, table);
    const QList<KeyIndexInfo> layer = layerIndexRows(*this, stored);
    QList<IndexDef> out;
    for (const KeyIndexInfo &k : layer) {
        if (k.keyField.isEmpty())
            continue;
        IndexDef i;
        i.name = k.name;
        i.primary = true;
        i.unique = true;
        i.fields << IndexField{k.keyField, false};
        out << i;
    }
    // Indexes that SQLite makes by itself for a constraint have no SQL text and are left out.
    const ResultSet list =
        select(QStringLiteral(
                   "SELECT m.name, l.\"unique\" FROM sqlite_master m JOIN pragma_index_list(?) l ON l.name = m.name "
                   "WHERE m.type='index' AND m.sql IS NOT NULL ORDER BY m.rowid"),
               {stored});
    const QString prefix = stored + QLatin1Char('.');
    for (const QVariantList &r : list.rows) {
        const QString sqliteName = r[0].toString();
        IndexDef i;
        // "Members.ByName" becomes "ByName"; an index without the table's prefix keeps its whole
        // name.
        i.name = sqliteName.startsWith(prefix, Qt::CaseInsensitive) ? sqliteName.mid(prefix.size()) : sqliteName;
        i.unique = r[1].toInt() != 0;
        for (const KeyIndexInfo &k : layer)
            if (k.keyField.isEmpty() && k.primary && k.name.compare(i.name, Qt::CaseInsensitive) == 0)
                i.primary = true;
        const ResultSet cols =
            select(QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key=1 ORDER BY seqno"),
                   {sqliteName});
        for (const QVariantList &c : cols.rows)
            i.fields << IndexField{c[0].toString(), c[1].toInt() != 0};
        out << i;
    }
    return out;
}

TableDef Database::tableDef(const QString &table)
{
    TableDef def;
    def.name = requireTable(*this, table);
    def.fields = fields(def.name);
    def.indexes = indexes(def.name);
    return def;
}

// ---- creation, comparison, completion ------------------------------------

void createTable(Database &db, const TableDef &def)
{
    if (db.hasTable(def.name))
        throw DbError(dberr::TableExists, QStringLiteral("Table '%1' already exists.").arg(def.name));
    // Spans the table, its records and its indexes; release() is reached only when the last index
    // has been made. SQLite savepoints nest, so completeTable() can call this inside its own.
    Savepoint sp(db);
    db.executeScript(createTableSql(def));
    // Index records of a table of that name that was removed without them
    // (by hand, or by another program) would refuse the new ones as duplicates.
    if (hasIndexTable(db))
        db.execute(QStringLiteral("DELETE FROM \"_zt_indexes\" WHERE tbl=?"), {def.name});
    for (const IndexDef &index : def.indexes)
        createIndex(db, def.name, index, def.fields);
    sp.release();
}

// Compares by name only: a field with another type or size, or an index over other fields, is not
// reported. For a missing table just the flag is set and both lists stay empty.
TableDiff compareTable(Database &db, const TableDef &def)
{
    TableDiff diff;
    if (!db.hasTable(def.name)) {
        diff.tableMissing = true;
        return diff;
    }
    // Kept in a named variable because field() and index() return pointers into it and are deleted
    // for temporaries.
    const TableDef existing = db.tableDef(def.name);
    for (const FieldDef &f : def.fields)
        if (!existing.field(f.name))
            diff.missingFields << f;
    for (const IndexDef &i : def.indexes)
        if (!existing.index(i.name))
            diff.missingIndexes << i;
    return diff;
}

// The returned diff was taken before the work, so it tells the caller what has been added.
TableDiff completeTable(Database &db, const TableDef &def)
{
    const TableDiff diff = compareTable(db, def);
    if (diff.isEmpty())
        return diff;
    Savepoint sp(db);
    if (diff.tableMissing) {
        createTable(db, def);
    } else {
        // Fields go first: a missing index may use a missing field, and createIndex() refuses
        // fields it cannot find.
        for (const FieldDef &f : diff.missingFields)
            addField(db, def.name, f);
        for (const IndexDef &i : diff.missingIndexes)
            addIndex(db, def.name, i);
    }
    sp.release();
    return diff;
}

namespace {

// Adds an AutoNumber field by rebuilding the table: the rows keep their
// stored order and are numbered from 1 in it.
void rebuildWithAutoNumber(Database &db, const QString &table, const FieldDef &field)
{
    // ADD COLUMN in SQLite refuses a PRIMARY KEY column, so the rows are copied into a new table.
    // The old layout must be read now, since its indexes vanish with the DROP below.
    const TableDef old = db.tableDef(table);
    if (!autoField(old.fields).isEmpty())
        throw DbError(dberr::General, QStringLiteral("The table '%1' already has an AutoNumber field.").arg(table));
    TableDef next = old;
    next.fields << field;
    const QString temp = QStringLiteral("_zt_rebuild_") + table;
    TableDef tempDef = next;
    tempDef.name = temp;
    tempDef.indexes.clear();
    QStringList cols;
    for (const FieldDef &f : old.fields)
        cols << quoteIdent(f.name);
    Savepoint sp(db);
    db.executeScript(createTableSql(tempDef));
    // Rows with rowids 3, 7 and 12 get the numbers 1, 2 and 3. The column list is named on both
    // sides, with the new field last.
    db.executeScript(
        QStringLiteral("INSERT INTO %1(%2, %3) SELECT %2, row_number() OVER (ORDER BY rowid) FROM %4")
            .arg(quoteIdent(temp), cols.join(QLatin1Char(',')), quoteIdent(field.name), quoteIdent(table)));
    // Frees both the table name for the rename and the file-wide index names for createIndex().
    db.executeScript(QStringLiteral("DROP TABLE %1").arg(quoteIdent(table)));
    db.executeScript(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(temp), quoteIdent(table)));
    // Records of the old primary index would collide with those createIndex() is about to insert.
    if (hasIndexTable(db))
        db.execute(QStringLiteral("DELETE FROM \"_zt_indexes\" WHERE tbl=?"), {table});
    for (const IndexDef &i : old.indexes)
        createIndex(db, table, i, next.fields);
    sp.release();
}

} // namespace

void addField(Database &db, const QString &table, const FieldDef &field)
{
    const QString stored = requireTable(db, table);
    for (const FieldDef &f : db.fields(stored))
        if (f.name.compare(field.name, Qt::CaseInsensitive) == 0)
            throw DbError(dberr::TableExists,
                          QStringLiteral("Field '%1' already exists in table '%2'.").arg(field.name, stored));
    if (field.type == JetType::Long && field.autoIncrement) {
        rebuildWithAutoNumber(db, stored, field);
        return;
    }
    // Existing rows read the new field's default, or NULL without one. SQLite adds a NOT NULL
    // column only with a non-null default, which columnSql() supplies for Yes/No fields.
    db.executeScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(stored), columnSql(field)));
}

void addIndex(Database &db, const QString &table, const IndexDef &index)
{
    const QString stored = requireTable(db, table);
    const TableDef existing = db.tableDef(stored);
    if (existing.index(index.name))
        throw DbError(dberr::TableExists,
                      QStringLiteral("Index '%1' already exists on table '%2'.").arg(index.name, stored));
    // Making a unique index fails when rows already hold duplicate keys; release() is then not
    // reached.
    Savepoint sp(db);
    createIndex(db, stored, index, existing.fields);
    sp.release();
}

bool addFieldIfMissing(Database &db, const QString &table, JetType type, const QString &fieldName, int size,
                       bool autoIncrement)
{
    const QString stored = requireTable(db, table);
    // Only the names are compared: the upgrade asks this for many fields of
    // the same tables at every start.
    for (const QVariantList &r : db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {stored}).rows)
        if (r.value(0).toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return false;
    FieldDef f;
    f.name = fieldName;
    f.type = type;
    // Text and Memo fields added here accept empty text, unlike a plain FieldDef. The size counts
    // for Text only, and 0 ends up as 255 in columnSql().
    if (type == JetType::Text) {
        f.size = size;
        f.allowZeroLength = true;
    } else {
        // The AutoNumber flag is ignored for types other than Long; when kept, addField() rebuilds
        // the whole table.
        f.autoIncrement = autoIncrement && type == JetType::Long;
    }
    if (type == JetType::Memo)
        f.allowZeroLength = true;
    addField(db, stored, f);
    return true;
}

// Returns true whether the index was there or has just been made, unlike addFieldIfMissing(),
// which returns false for an existing field. An index of that name counts as present whatever
// fields it covers.
bool addIndexIfMissing(Database &db, const QString &table, const QString &indexName, const QStringList &indexFields)
{
    const QString stored = requireTable(db, table);
    for (const IndexDef &i : db.indexes(stored))
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return true;
    IndexDef index;
    index.name = indexName;
    for (int k = 0; k < indexFields.size(); ++k) {
        const QString name = indexFields[k].trimmed();
        // Blank names after the first are skipped and the others trimmed: "Name", " Year ", ""
        // gives an index on Name and Year. The first is passed on as given, so a blank one is
        // refused by createIndex(), as is an empty list.
        if (k > 0 && name.isEmpty())
            continue;
        index.fields << IndexField{k == 0 ? indexFields[k] : name, false};
    }
    addIndex(db, stored, index);
    return true;
}

} // namespace zt::db
