#pragma once
// Table layouts as data. One TableDef per table: the fields in creation
// order with their engine type and size, defaults and zero-length rule, and
// the indexes with their flags. Creation, the table check at open, the
// upgrade and the width checks all read the same definitions.
#include <QList>
#include <QString>
#include <QVariant>

namespace zt::db {

// Field types, numbered as the club files' original engine numbered them
// (the upgrade and the set-up code speak in these numbers).
enum class JetType : int {
    Boolean = 1, // Yes/No: stored 0/1, NOT NULL DEFAULT 0
    Byte = 2,
    Integer = 3,  // 16-bit
    Long = 4,     // 32-bit; with autoIncrement an AUTOINCREMENT key
    Currency = 5, // int64 count of 1/10,000
    Single = 6,
    Double = 7,
    Date = 8,  // text "YYYY-MM-DD HH:MM:SS"
    Text = 10, // Text(size), enforced on write (error 3163)
    Memo = 12,
};

struct FieldDef
{
    QString name;
    JetType type = JetType::Text;
    int size = 0;                 // characters, Text only
    bool autoIncrement = false;   // Long only
    bool allowZeroLength = false; // Text and Memo only
    QVariant defaultValue;        // null: no default
};

struct IndexField
{
    QString name;
    bool descending = false;
};

struct IndexDef
{
    QString name;
    QList<IndexField> fields;
    bool primary = false; // a primary index is always unique too
    bool unique = false;
};

struct TableDef
{
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    // The field or index of that name, compared without regard to case; null when absent.
    // Not on a temporary: the pointer would outlive the definition it points into.
    const FieldDef *field(const QString &fieldName) const && = delete;
    const IndexDef *index(const QString &indexName) const && = delete;
    const FieldDef *field(const QString &fieldName) const &
    {
        for (const FieldDef &f : fields)
            if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }
    const IndexDef *index(const QString &indexName) const &
    {
        for (const IndexDef &i : indexes)
            if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
                return &i;
        return nullptr;
    }
};

} // namespace zt::db
