#pragma once
// Short builders for table definitions, so that a table reads as its list of
// fields and indexes: text("last_name", 20), yesNo("is_inactive"),
// primaryKey("familyno", {"family_no"}).
#include "platform/db/table_def.h"

#include <QStringList>

namespace zt::db {

// A field of the type; size counts for Text only.
inline FieldDef field(const QString &name, JetType type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = type == JetType::Text ? size : 0;
    return f;
}

inline FieldDef text(const QString &name, int size)
{
    return field(name, JetType::Text, size);
}
inline FieldDef memo(const QString &name)
{
    return field(name, JetType::Memo);
}
inline FieldDef yesNo(const QString &name)
{
    return field(name, JetType::Boolean);
}
inline FieldDef byteField(const QString &name)
{
    return field(name, JetType::Byte);
}
inline FieldDef integer(const QString &name)
{
    return field(name, JetType::Integer);
}
inline FieldDef longField(const QString &name)
{
    return field(name, JetType::Long);
}
inline FieldDef currency(const QString &name)
{
    return field(name, JetType::Currency);
}
inline FieldDef single(const QString &name)
{
    return field(name, JetType::Single);
}
inline FieldDef doubleField(const QString &name)
{
    return field(name, JetType::Double);
}
inline FieldDef date(const QString &name)
{
    return field(name, JetType::Date);
}

// A Long AutoNumber field: numbered by the file, numbers never reused.
inline FieldDef autoNumber(const QString &name)
{
    FieldDef f = field(name, JetType::Long);
    f.autoIncrement = true;
    return f;
}

inline FieldDef withDefault(FieldDef f, const QVariant &value)
{
    f.defaultValue = value;
    return f;
}

// An ascending index over the fields in order. A primary index is unique too.
inline IndexDef index(const QString &name, const QStringList &fieldNames, bool primary = false, bool unique = false)
{
    IndexDef i;
    i.name = name;
    for (const QString &f : fieldNames)
        i.fields.append(IndexField{f, false});
    i.primary = primary;
    i.unique = primary || unique;
    return i;
}

inline IndexDef primaryKey(const QString &name, const QStringList &fieldNames)
{
    return index(name, fieldNames, true);
}

inline IndexDef uniqueIndex(const QString &name, const QStringList &fieldNames)
{
    return index(name, fieldNames, false, true);
}

// Which whole-number fields the default step gives a default of 0.
enum class ZeroDefaults {
    ByteAndInteger,
    IntegerOnly,
    None,
};

// The default step the creators run after making a table: every Text field
// accepts the empty string, and the chosen whole-number fields default to 0
// (replacing any default they had).
inline TableDef withFieldDefaults(TableDef t, ZeroDefaults zero = ZeroDefaults::ByteAndInteger)
{
    for (FieldDef &f : t.fields) {
        if (f.type == JetType::Text)
            f.allowZeroLength = true;
        else if ((f.type == JetType::Integer && zero != ZeroDefaults::None)
                 || (f.type == JetType::Byte && zero == ZeroDefaults::ByteAndInteger))
            f.defaultValue = 0;
    }
    return t;
}

} // namespace zt::db
