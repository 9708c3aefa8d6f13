#pragma once
// A cursor over one table in the order of one of its indexes: seek "=" or
// ">=" on a key prefix, walk forward and back, read fields by name, and
// edit, delete or add the current row. Text keys compare without regard to
// case, as the index does.
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace zt::db {

enum class SeekOp {
    Equal,          // the first row, in index order, whose key starts with the values
    GreaterOrEqual, // the first row whose key is at or after the values
};

class TableCursor
{
public:
    // Opens over table in the order of the named index (case-blind); an empty
    // name walks in stored (key) order. Positioned on the first row (EOF and
    // BOF when the table is empty). Throws 3078 for a missing table, 3265 for
    // a missing index.
    TableCursor(Database &db, const QString &table, const QString &index = {});
    ~TableCursor();
    TableCursor(const TableCursor &) = delete;
    TableCursor &operator=(const TableCursor &) = delete;

    QString table() const;
    QStringList fieldNames() const;

    // Seeks on the first values of the index key (fewer values than index
    // fields: a prefix). True when found, and the row is current; false
    // (noMatch()) leaves the cursor at EOF.
    bool seek(SeekOp op, const QVariantList &keyValues);
    bool noMatch() const;

    void moveFirst();
    void moveLast();
    void moveNext();     // past the last row: EOF
    void movePrevious(); // before the first row: BOF
    bool eof() const;
    bool bof() const;
    bool hasRow() const { return !eof() && !bof(); }

    // Values of the current row (or of the row being added/edited, with the
    // values set so far). Throw 3021 without a current row, 3265 for an unknown field.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    qint64 int64(const QString &field) const;
    double real(const QString &field) const;
    Money money(const QString &field) const;
    bool boolean(const QString &field) const;
    QDate date(const QString &field) const;
    QDateTime dateTime(const QString &field) const;
    qint64 rowId() const; // the stored row's key (rowid); 0 while adding

    // The position of a field (case-blind; 3265 for an unknown one), for the
    // reads and writes by position below: a loop that touches the same fields
    // row after row looks their names up once.
    int fieldIndex(const QString &field) const;
    QVariant value(int field) const;
    QString text(int field) const;
    qint64 int64(int field) const;
    Money money(int field) const;
    QDate date(int field) const;
    void setValue(int field, const QVariant &value);
    void setValue(int field, QVariant &&value); // takes the value over

    // Editing. edit() starts a change of the current row, addNew() a new row;
    // setValue() sets a field of it; update() writes it (error 3163, 3022...
    // on refusal, the edit then stays open) and makes the stored row current;
    // cancelUpdate() drops it. addNew() gives at once the AutoNumber key the
    // row will get (0 when the table has none); update() gives the row's key.
    void edit();
    qint64 addNew();
    void setValue(const QString &field, const QVariant &value);
    void setValue(const QString &field, QVariant &&value);
    qint64 update();
    void cancelUpdate();
    bool isEditing() const;
    // Deletes the current row; moveNext() then goes on with the row after it.
    void remove();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zt::db
