#include "platform/db/table_cursor.h"

#include "platform/db/sqlite_support.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <algorithm>
#include <array>
#include <QHash>
#include <sqlite3.h>

namespace zt::db {

namespace {

enum class Pos {
    Bof,
    Row,
    Eof
};
enum class EditMode {
    None,
    Edit,
    Add
};

// One key component with its direction in the walk at hand.
struct KeyPart
{
    QString column; // quoted, or "rowid"
    bool descending = false;
};

} // namespace

struct TableCursor::Impl
{
    Database &db;
    QString table;
    QString quotedTable;
    QList<FieldDef> fields;
    QHash<QString, int> fieldIndex; // lower-case name -> position in fields
    // Names as callers spelled them: most spell a field the same way on
    // every row, and a look-up of the spelling needs no lower-cased copy.
    mutable QHash<QString, int> spelledIndex;
    struct NameSlot
    {
        QString name;
        int index = -1;
    };
    static constexpr size_t kNameSlots = 128;
    mutable std::array<NameSlot, kNameSlots> nameSlots;
    QList<IndexField> keyFields; // empty: stored (rowid) order
    QString autoField;

    Pos pos = Pos::Bof;
    bool deleted = false;
    bool noMatch = false;
    Statement *live = nullptr; // positioned on the current row
    bool liveForward = true;
    QVariantList rowCopy; // the current row's values when no statement stays on it
    QVariantList curKey;  // key field values then rowid, of the current row
    bool keyValid = false;
    QHash<QString, std::shared_ptr<Statement>> statements;

    // After a write the written row is current, but the cursor is put on it
    // only when something reads or moves: a run of writes (a work table
    // filled row by row) then never looks its rows up again.
    bool pendingPosition = false;
    qint64 pendingRowid = 0;

    EditMode editMode = EditMode::None;
    qint64 editRowid = 0;
    // The values set in the row being added or edited, by field position.
    struct EditBuffer
    {
        // A value stays in its slot after the row is written or dropped (it
        // only counts while its flag is set), so a row filled after another
        // overwrites the slots instead of emptying them first.
        std::vector<QVariant> values;
        std::vector<char> set;
        // The positions set, in the order first set. A vector of its own
        // (never shared with a copy), so that emptying it keeps its room.
        std::vector<int> touched;

        void clear()
        {
            for (int i : std::as_const(touched))
                set[size_t(i)] = 0;
            touched.clear();
        }
        template <class Value> void put(int i, Value &&v)
        {
            if (!set[size_t(i)]) {
                set[size_t(i)] = 1;
                touched.push_back(i);
            }
            values[size_t(i)] = std::forward<Value>(v);
        }
        const QVariant *find(int i) const { return set[size_t(i)] ? &values[size_t(i)] : nullptr; }
    } buffer;
    // The INSERT and UPDATE statements by the set of columns they write.
    QHash<QByteArray, std::shared_ptr<Statement>> writes;
    // The write used last, by the fields set in the order they were set: a
    // table filled row by row sets the same fields in the same order each
    // time, and then finds its statement without building a key.
    struct LastWrite
    {
        bool insert = false;
        std::vector<int> touched;
        std::vector<int> columns;
        Statement *statement = nullptr;
    } lastWrite;

    explicit Impl(Database &d) : db(d) { }

    // Puts the cursor on the row written last, when that is still to be done.
    void settle()
    {
        if (!pendingPosition)
            return;
        pendingPosition = false;
        positionOn(pendingRowid);
    }

    // The statement writing the buffer's columns: an INSERT for an added
    // row, an UPDATE by rowid for an edited one; prepared once per set of
    // columns. lastWrite.columns then gives the positions it binds, in order.
    Statement &writeStatement(bool insert)
    {
        if (lastWrite.statement && lastWrite.insert == insert && lastWrite.touched == buffer.touched)
            return *lastWrite.statement;
        std::vector<int> columns = buffer.touched;
        std::sort(columns.begin(), columns.end());
        Statement &s = findWriteStatement(insert, columns);
        lastWrite.insert = insert;
        lastWrite.touched = buffer.touched;
        lastWrite.columns = std::move(columns);
        lastWrite.statement = &s;
        return s;
    }

    Statement &findWriteStatement(bool insert, const std::vector<int> &columns)
    {
        QByteArray key(1, insert ? 'I' : 'U');
        key.reserve(qsizetype(1 + 2 * columns.size()));
        for (int c : columns)
            key.append(char(c & 0xff)).append(char(c >> 8));
        auto it = writes.find(key);
        if (it != writes.end())
            return **it;
        QStringList names;
        for (int c : columns)
            names << quoteIdent(fields[c].name);
        QString sql;
        if (insert) {
            if (names.isEmpty())
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable);
            else
                sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                          .arg(quotedTable, names.join(QLatin1Char(',')),
                               QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        } else {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quotedTable, sets.join(QLatin1Char(',')));
        }
        return **writes.insert(key, std::make_shared<Statement>(db, sql));
    }

    Statement &prepared(const QString &sql)
    {
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements.insert(sql, std::make_shared<Statement>(db, sql));
        Statement &s = **it;
        if (&s == live)
            dropLive();
        s.reset();
        return s;
    }

    QString orderBy(bool forward) const
    {
        QStringList parts;
        for (const IndexField &f : keyFields)
            parts << quoteIdent(f.name) + ((f.descending != !forward) ? QStringLiteral(" DESC") : QString());
        parts << (forward ? QStringLiteral("rowid") : QStringLiteral("rowid DESC"));
        return parts.join(QStringLiteral(", "));
    }

    QList<KeyPart> keyParts(bool withRowid, bool forward) const
    {
        QList<KeyPart> parts;
        for (const IndexField &f : keyFields)
            parts << KeyPart{quoteIdent(f.name), f.descending != !forward};
        if (withRowid)
            parts << KeyPart{QStringLiteral("rowid"), !forward};
        return parts;
    }

    static bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

    // The condition "row key comes after values" (or at-or-after when
    // inclusive) in the order given by parts; Nulls sort first as in SQLite.
    // `binds` gets, for each parameter in turn, the position of the value it
    // takes: the text depends only on which values are Null, so it serves
    // every look-up of that shape.
    static QString afterCondition(const QList<KeyPart> &parts, const QVariantList &values, bool inclusive,
                                  QList<int> &binds)
    {
        QStringList ors;
        QStringList equalPrefix;
        QList<int> prefixBinds;
        const int n = int(std::min(parts.size(), values.size()));
        for (int i = 0; i < n; ++i) {
            const KeyPart &p = parts[i];
            const bool isNull = isNullValue(values[i]);
            QString strict;
            QList<int> strictBinds;
            if (isNull) {
                strict = p.descending ? QString() : p.column + QStringLiteral(" IS NOT NULL");
            } else {
                strict = p.descending ? QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(p.column)
                                      : p.column + QStringLiteral(" > ?");
                strictBinds << i;
            }
            if (!strict.isEmpty()) {
                QStringList terms = equalPrefix;
                terms << strict;
                ors << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
                binds << prefixBinds << strictBinds;
            }
            if (isNull) {
                equalPrefix << p.column + QStringLiteral(" IS NULL");
            } else {
                equalPrefix << p.column + QStringLiteral(" = ?");
                prefixBinds << i;
            }
        }
        if (inclusive) {
            ors << QLatin1Char('(') + equalPrefix.join(QStringLiteral(" AND ")) + QLatin1Char(')');
            binds << prefixBinds;
        }
        if (ors.isEmpty())
            return QStringLiteral("0");
        QString cond = ors.join(QStringLiteral(" OR "));
        // A plain range on the leading field lets the planner start the scan
        // in the index instead of at its beginning.
        if (n > 0 && !parts[0].descending && !isNullValue(values[0])) {
            cond = QStringLiteral("%1 >= ? AND (%2)").arg(parts[0].column, cond);
            binds.prepend(0);
        }
        return cond;
    }

    // A look-up's statement by its shape: what it does (seek "=", seek ">="
    // or walk on), the direction, whether the values' own row counts, how
    // many values and which of them are Null. Its text depends on nothing
    // else, so it is built and prepared once per shape and then only bound.
    enum class Lookup : quint64 {
        Equal,
        AtOrAfter,
        Walk
    };
    struct Plan
    {
        Statement *statement = nullptr;
        QList<int> binds; // per parameter, the position of its value
    };
    QHash<quint64, Plan> plans;

    // The plan of the shape, made by `build` (which gives the SQL text and
    // fills the bind positions) the first time; bound to `values`.
    template <class Build>
    Statement &planned(Lookup kind, bool forward, bool inclusive, const QVariantList &values, Build &&build)
    {
        // Shapes of more values than the key can hold are not cached (they
        // cannot occur: callers cut the values to the key's width).
        constexpr qsizetype kMaxCached = 48;
        const Plan *plan = nullptr;
        Plan uncached;
        if (values.size() <= kMaxCached) {
            quint64 key = quint64(kind) | (forward ? 4u : 0u) | (inclusive ? 8u : 0u) | (quint64(values.size()) << 4);
            for (qsizetype i = 0; i < values.size(); ++i)
                if (isNullValue(values[i]))
                    key |= quint64(1) << (10 + i);
            auto it = plans.find(key);
            if (it == plans.end()) {
                Plan made;
                made.statement = &prepared(build(made.binds));
                it = plans.insert(key, made);
            }
            plan = &*it;
        } else {
            uncached.statement = &prepared(build(uncached.binds));
            plan = &uncached;
        }
        Statement &s = *plan->statement;
        if (&s == live)
            dropLive();
        s.reset();
        int position = 1;
        for (int i : plan->binds)
            s.bind(position++, values[i]);
        return s;
    }

    QString selectSql(const QString &where, bool forward) const
    {
        return QStringLiteral("SELECT rowid, * FROM %1%2 ORDER BY %3")
            .arg(quotedTable, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, orderBy(forward));
    }

    void captureKey()
    {
        if (keyValid || !live || pos != Pos::Row)
            return;
        curKey.clear();
        for (const IndexField &f : keyFields)
            curKey << live->value(fieldIndex.value(f.name.toLower()) + 1);
        curKey << live->value(0);
        keyValid = true;
    }

    void dropLive()
    {
        captureKey();
        if (live)
            live->reset();
        live = nullptr;
        rowCopy.clear();
    }

    // Steps s; on a row makes it current, else leaves pos at the given end.
    void stepInto(Statement &s, bool forward, Pos atEnd)
    {
        rowCopy.clear();
        if (s.next()) {
            live = &s;
            liveForward = forward;
            pos = Pos::Row;
            keyValid = false;
            if (db.mode() == OpenMode::Shared && !db.inTransaction()) {
                // A statement left on a row keeps a read lock that would hold
                // up the other workstations' writes: keep a copy instead.
                captureKey();
                const int n = int(fields.size()) + 1;
                for (int c = 0; c < n; ++c)
                    rowCopy << s.value(c);
                s.reset();
                live = nullptr;
            }
        } else {
            live = nullptr;
            pos = atEnd;
            keyValid = false;
        }
        deleted = false;
    }

    void walkFrom(bool forward, bool inclusive, const QVariantList &key)
    {
        Statement &s = planned(Lookup::Walk, forward, inclusive, key, [&](QList<int> &binds) {
            return selectSql(afterCondition(keyParts(true, forward), key, inclusive, binds), forward);
        });
        stepInto(s, forward, forward ? Pos::Eof : Pos::Bof);
    }

    void first(bool forward)
    {
        dropLive();
        Statement &s = prepared(selectSql({}, forward));
        stepInto(s, forward, forward ? Pos::Eof : Pos::Bof);
    }

    void move(bool forward)
    {
        requireNoEdit();
        if (pos == (forward ? Pos::Eof : Pos::Bof))
            throw DbError(dberr::NoCurrentRecord, QStringLiteral("No current record."));
        if (pos == (forward ? Pos::Bof : Pos::Eof)) {
            first(forward);
            return;
        }
        if (live && liveForward == forward && !deleted) {
            stepInto(*live, forward, forward ? Pos::Eof : Pos::Bof);
            return;
        }
        dropLive();
        const QVariantList key = curKey;
        walkFrom(forward, false, key);
    }

    void requireNoEdit() const
    {
        if (editMode != EditMode::None)
            throw DbError(dberr::UpdateWithoutEdit,
                          QStringLiteral("Update or CancelUpdate without AddNew or Edit is pending."));
    }

    int requireField(const QString &name) const
    {
        // Most names are literals handed in again and again: a slot by the
        // text's address finds them without hashing the text. The slot
        // keeps a copy, so the text it stands for cannot go away meanwhile.
        NameSlot &slot = nameSlots[(quintptr(name.constData()) >> 4) % kNameSlots];
        if (slot.index >= 0 && slot.name.constData() == name.constData() && slot.name.size() == name.size()
            && slot.name == name)
            return slot.index;
        const int index = spelledField(name);
        slot = {name, index};
        return index;
    }

    int spelledField(const QString &name) const
    {
        const auto spelled = spelledIndex.constFind(name);
        if (spelled != spelledIndex.constEnd())
            return *spelled;
        auto it = fieldIndex.find(name.toLower());
        if (it == fieldIndex.end())
            throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection: %1").arg(name));
        // Spellings are few (a caller names the table's fields); the bound
        // only keeps names made up at run time from growing the table.
        if (spelledIndex.size() < 4 * fields.size() + 64)
            spelledIndex.insert(name, *it);
        return *it;
    }

    // The position of a field the row being added or edited may set.
    int writableField(int field) const
    {
        if (editMode == EditMode::None)
            throw DbError(dberr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
        const int i = checkedField(field);
        if (editMode == EditMode::Edit && fields[i].autoIncrement)
            throw DbError(dberr::FieldNotUpdatable,
                          QStringLiteral("Field '%1' cannot be updated.").arg(fields[i].name));
        return i;
    }

    // A position given by a caller, checked as a name is.
    int checkedField(int field) const
    {
        if (field < 0 || field >= fields.size()) [[unlikely]]
            noSuchPosition(field);
        return field;
    }
    [[noreturn, gnu::noinline]] static void noSuchPosition(int field)
    {
        throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection: %1").arg(field));
    }

    // The statement standing on the current stored row, for reads without a
    // QVariant in between; null while editing or when no statement stays on it.
    const Statement *liveRow()
    {
        if (editMode == EditMode::None)
            settle();
        return editMode == EditMode::None && live && pos == Pos::Row && !deleted ? live : nullptr;
    }

    void requireRow() const
    {
        if (pos != Pos::Row)
            throw DbError(dberr::NoCurrentRecord, QStringLiteral("No current record."));
        if (deleted)
            throw DbError(dberr::RecordDeleted, QStringLiteral("Record is deleted."));
    }

    QVariant storedValue(int field)
    {
        settle();
        requireRow();
        if (!live && !rowCopy.isEmpty())
            return rowCopy.value(field + 1);
        if (!live) {
            // After a write the row is re-read by its key.
            Statement s(
                db,
                QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(quoteIdent(fields[field].name), quotedTable));
            s.bind(1, curKey.last());
            return s.next() ? s.value(0) : QVariant();
        }
        return live->value(field + 1);
    }

    QVariant currentValue(int field)
    {
        if (editMode != EditMode::None) {
            if (const QVariant *set = buffer.find(field))
                return *set;
            if (editMode == EditMode::Add) {
                const FieldDef &f = fields[field];
                if (f.type == JetType::Boolean)
                    return f.defaultValue.isValid() ? f.defaultValue : QVariant(false);
                return f.defaultValue;
            }
        }
        return storedValue(field);
    }

    // Gives the next AutoNumber key and records it as used, so that no
    // other writer takes it; a cancelled add leaves the number unused.
    qint64 reserveKey()
    {
        std::optional<Transaction> tx;
        std::optional<Savepoint> sp;
        if (db.inTransaction())
            sp.emplace(db);
        else
            tx.emplace(db);
        const QVariant seq = db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
        const qint64 maxRow = db.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(quotedTable)).toLongLong();
        const qint64 next = std::max(seq.toLongLong(), maxRow) + 1;
        if (seq.isValid())
            db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {next, table});
        else
            db.execute(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES(?, ?)"), {table, next});
        if (tx)
            tx->commit();
        else
            sp->release();
        return next;
    }

    // Makes the stored row with that rowid current, in index order.
    void positionOn(qint64 rowid)
    {
        pendingPosition = false;
        live = nullptr;
        QVariantList key;
        if (!keyFields.isEmpty()) {
            QStringList cols;
            for (const IndexField &f : keyFields)
                cols << quoteIdent(f.name);
            Statement s(
                db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QLatin1Char(',')), quotedTable));
            s.bind(1, rowid);
            if (!s.next()) {
                pos = Pos::Eof;
                return;
            }
            for (int i = 0; i < keyFields.size(); ++i)
                key << s.value(i);
        }
        key << rowid;
        walkFrom(true, true, key);
    }
};

TableCursor::TableCursor(Database &db, const QString &table, const QString &index) : d(std::make_unique<Impl>(db))
{
    const TableDef def = db.tableDef(table); // throws 3078 for a missing table
    d->table = def.name;
    d->quotedTable = quoteIdent(def.name);
    d->fields = def.fields;
    d->buffer.values.resize(size_t(d->fields.size()));
    d->buffer.set.assign(size_t(d->fields.size()), 0);
    for (int i = 0; i < d->fields.size(); ++i) {
        d->fieldIndex.insert(d->fields[i].name.toLower(), i);
        if (d->fields[i].autoIncrement)
            d->autoField = d->fields[i].name;
    }
    if (!index.isEmpty()) {
        const IndexDef *idx = def.index(index);
        if (!idx)
            throw DbError(
                dberr::NoSuchItem,
                QStringLiteral("Item not found in this collection: index '%1' of '%2'.").arg(index, def.name));
        d->keyFields = idx->fields;
        // The key index over the AutoNumber field is the rowid order itself.
        if (d->keyFields.size() == 1 && !d->keyFields[0].descending
            && d->keyFields[0].name.compare(d->autoField, Qt::CaseInsensitive) == 0)
            d->keyFields.clear();
    }
    d->first(true);
}

TableCursor::~TableCursor() = default;

QString TableCursor::table() const
{
    return d->table;
}

QStringList TableCursor::fieldNames() const
{
    QStringList names;
    for (const FieldDef &f : d->fields)
        names << f.name;
    return names;
}

bool TableCursor::seek(SeekOp op, const QVariantList &keyValues)
{
    d->requireNoEdit();
    d->pendingPosition = false;
    d->dropLive();
    QVariantList values = keyValues;
    const int width = d->keyFields.isEmpty() ? 1 : int(d->keyFields.size());
    if (values.size() > width)
        values.resize(width);
    if (values.isEmpty())
        throw DbError(dberr::General, QStringLiteral("Seek needs at least one key value."));
    if (op == SeekOp::Equal) {
        Statement &s = d->planned(Impl::Lookup::Equal, true, true, values, [&](QList<int> &binds) {
            const QList<KeyPart> parts = d->keyParts(d->keyFields.isEmpty(), true);
            QStringList terms;
            for (int i = 0; i < values.size(); ++i) {
                if (Impl::isNullValue(values[i])) {
                    terms << parts[i].column + QStringLiteral(" IS NULL");
                } else {
                    terms << parts[i].column + QStringLiteral(" = ?");
                    binds << i;
                }
            }
            // The first match's key comes with it, so the walk from it
            // needs no second look-up of the row.
            QStringList keyColumns;
            for (const IndexField &f : d->keyFields)
                keyColumns << quoteIdent(f.name);
            keyColumns << QStringLiteral("rowid");
            return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                .arg(keyColumns.join(QLatin1Char(',')), d->quotedTable, terms.join(QStringLiteral(" AND ")),
                     d->orderBy(true));
        });
        if (!s.next()) {
            d->pos = Pos::Eof;
            d->live = nullptr;
            d->noMatch = true;
            return false;
        }
        const int keyColumns = int(d->keyFields.size()) + 1;
        QVariantList key;
        key.reserve(keyColumns);
        for (int i = 0; i < keyColumns; ++i)
            key << s.value(i);
        s.reset();
        d->live = nullptr;
        d->walkFrom(true, true, key);
    } else {
        Statement &s = d->planned(Impl::Lookup::AtOrAfter, true, true, values, [&](QList<int> &binds) {
            return d->selectSql(Impl::afterCondition(d->keyParts(d->keyFields.isEmpty(), true), values, true, binds),
                                true);
        });
        d->stepInto(s, true, Pos::Eof);
    }
    d->noMatch = d->pos != Pos::Row;
    return !d->noMatch;
}

bool TableCursor::noMatch() const
{
    return d->noMatch;
}

void TableCursor::moveFirst()
{
    d->requireNoEdit();
    d->pendingPosition = false;
    d->first(true);
}

void TableCursor::moveLast()
{
    d->requireNoEdit();
    d->pendingPosition = false;
    d->first(false);
}

void TableCursor::moveNext()
{
    d->requireNoEdit();
    d->settle();
    d->move(true);
}
void TableCursor::movePrevious()
{
    d->requireNoEdit();
    d->settle();
    d->move(false);
}
bool TableCursor::eof() const
{
    d->settle();
    return d->pos == Pos::Eof;
}
bool TableCursor::bof() const
{
    d->settle();
    return d->pos == Pos::Bof;
}

int TableCursor::fieldIndex(const QString &field) const
{
    return d->requireField(field);
}

QVariant TableCursor::value(const QString &field) const
{
    return d->currentValue(d->requireField(field));
}

QVariant TableCursor::value(int field) const
{
    return d->currentValue(d->checkedField(field));
}

QString TableCursor::text(const QString &field) const
{
    return text(d->requireField(field));
}

QString TableCursor::text(int field) const
{
    const int i = d->checkedField(field);
    if (const Statement *row = d->liveRow())
        return row->text(i + 1);
    const QVariant v = d->currentValue(i);
    return v.isValid() ? v.toString() : QString();
}

qint64 TableCursor::int64(const QString &field) const
{
    return int64(d->requireField(field));
}

qint64 TableCursor::int64(int field) const
{
    const int i = d->checkedField(field);
    if (const Statement *row = d->liveRow())
        return row->int64(i + 1);
    return d->currentValue(i).toLongLong();
}

double TableCursor::real(const QString &field) const
{
    return value(field).toDouble();
}

Money TableCursor::money(const QString &field) const
{
    return money(d->requireField(field));
}

Money TableCursor::money(int field) const
{
    const int i = d->checkedField(field);
    if (const Statement *row = d->liveRow())
        return row->money(i + 1);
    const QVariant v = d->currentValue(i);
    if (v.typeId() == qMetaTypeId<zt::Money>())
        return v.value<zt::Money>();
    if (v.typeId() == QMetaType::Double)
        return Money::fromRaw(qRound64(v.toDouble()));
    return Money::fromRaw(v.toLongLong());
}

bool TableCursor::boolean(const QString &field) const
{
    const int i = d->requireField(field);
    if (const Statement *row = d->liveRow())
        return row->boolean(i + 1);
    const QVariant v = d->currentValue(i);
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0;
}

QDate TableCursor::date(const QString &field) const
{
    return date(d->requireField(field));
}

QDate TableCursor::date(int field) const
{
    const int i = d->checkedField(field);
    if (const Statement *row = d->liveRow())
        return row->date(i + 1);
    const QVariant v = d->currentValue(i);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() != QMetaType::QString)
        return {};
    return dateFromText(v.toString());
}

QDateTime TableCursor::dateTime(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() != QMetaType::QString)
        return {};
    return dateTimeFromText(v.toString());
}

qint64 TableCursor::rowId() const
{
    if (d->editMode == EditMode::Add)
        return 0;
    d->settle();
    d->requireRow();
    d->captureKey();
    return d->curKey.last().toLongLong();
}

void TableCursor::edit()
{
    d->requireNoEdit();
    d->settle();
    d->requireRow();
    d->captureKey();
    d->editRowid = d->curKey.last().toLongLong();
    d->buffer.clear();
    d->editMode = EditMode::Edit;
}

qint64 TableCursor::addNew()
{
    d->requireNoEdit();
    d->buffer.clear();
    qint64 key = 0;
    if (!d->autoField.isEmpty()) {
        key = d->reserveKey();
        d->buffer.put(d->fieldIndex.value(d->autoField.toLower()), key);
    }
    d->editMode = EditMode::Add;
    return key;
}

void TableCursor::setValue(const QString &field, const QVariant &value)
{
    if (d->editMode == EditMode::None)
        throw DbError(dberr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    setValue(d->requireField(field), value);
}

void TableCursor::setValue(const QString &field, QVariant &&value)
{
    if (d->editMode == EditMode::None)
        throw DbError(dberr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    setValue(d->requireField(field), std::move(value));
}

void TableCursor::setValue(int field, const QVariant &value)
{
    d->buffer.put(d->writableField(field), value);
}

void TableCursor::setValue(int field, QVariant &&value)
{
    d->buffer.put(d->writableField(field), std::move(value));
}

qint64 TableCursor::update()
{
    if (d->editMode == EditMode::None)
        throw DbError(dberr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const bool adding = d->editMode == EditMode::Add;
    if (!adding && d->buffer.touched.empty()) {
        // Nothing set: nothing to write, and the edited row stays current.
        d->editMode = EditMode::None;
        d->pendingPosition = true;
        d->pendingRowid = d->editRowid;
        d->dropLive();
        return d->editRowid;
    }
    Statement &write = d->writeStatement(adding);
    d->dropLive();
    int position = 1;
    for (int c : d->lastWrite.columns)
        write.bind(position++, d->buffer.values[size_t(c)]);
    qint64 rowid = 0;
    if (adding) {
        write.execute();
        rowid = d->db.lastInsertRowId();
    } else {
        rowid = d->editRowid;
        write.bind(position, rowid);
        write.execute();
    }
    d->editMode = EditMode::None;
    d->buffer.clear();
    // The written row is current; the cursor goes on it when it is next used.
    d->pos = Pos::Row;
    d->deleted = false;
    d->keyValid = false;
    d->pendingPosition = true;
    d->pendingRowid = rowid;
    return rowid;
}

void TableCursor::cancelUpdate()
{
    d->editMode = EditMode::None;
    d->buffer.clear();
}

bool TableCursor::isEditing() const
{
    return d->editMode != EditMode::None;
}

void TableCursor::remove()
{
    d->requireNoEdit();
    d->settle();
    d->requireRow();
    d->dropLive();
    d->db.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(d->quotedTable), {d->curKey.last()});
    d->deleted = true;
}

} // namespace zt::db
