/*
 * Builds table definitions in memory from three small helpers, which the two table functions
 * combine into field and index lists. Nothing here touches a database. Each call returns a fresh
 * value, so a test can alter its copy without affecting another test.
 */
#pragma once
// Small table definitions shared by the database layer's tests.
#include "platform/db/table_def.h"

namespace zt::db::test {

// An omitted def leaves an invalid QVariant, which differs from a default of 0 or an empty string.
// The zeroLength flag is stored for whatever type is given, not just text.
inline FieldDef field(const QString &name, JetType type, int size = 0, QVariant def = {}, bool zeroLength = true)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.allowZeroLength = zeroLength;
    f.defaultValue = def;
    return f;
}

// Goes through field(), so the column is a Long with size 0 and no default, and only the
// autoIncrement flag sets it apart.
inline FieldDef autoNumber(const QString &name)
{
    FieldDef f = field(name, JetType::Long);
    f.autoIncrement = true;
    return f;
}

inline IndexDef index(const QString &name, QList<IndexField> fields, bool primary = false, bool unique = false)
{
    // Values are matched by position, and swapping the two adjacent bools would still compile.
    return IndexDef{name, fields, primary, unique};
}

// An account table much like the club's: AutoNumber key as primary index,
// text name fields, a descending date in an index, money and a Yes/No flag.
inline TableDef accountsDef(const QString &name = QStringLiteral("Family"))
{
    TableDef t;
    t.name = name;
    t.fields = {autoNumber(QStringLiteral("family_no")),
                field(QStringLiteral("last_name"), JetType::Text, 20),
                field(QStringLiteral("first_name"), JetType::Text, 20),
                field(QStringLiteral("facility_abbr"), JetType::Text, 3),
                field(QStringLiteral("start_date"), JetType::Date),
                field(QStringLiteral("curbal_1"), JetType::Currency),
                field(QStringLiteral("is_inactive"), JetType::Boolean),
                field(QStringLiteral("acct_no"), JetType::Long),
                field(QStringLiteral("comment_1"), JetType::Memo)};
    // Indexes refer to columns by name and nothing here checks the match, so rename a field in
    // both lists. The primary flag does not imply unique in index(), hence both are passed as
    // true.
    t.indexes = {index(QStringLiteral("familyno"), {{QStringLiteral("family_no"), false}}, true, true),
                 index(QStringLiteral("LastName"),
                       {{QStringLiteral("last_name"), false}, {QStringLiteral("first_name"), false}}),
                 index(QStringLiteral("AcctNo"), {{QStringLiteral("acct_no"), false}})};
    return t;
}

// A posting table named like an SQL keyword, with no primary key.
inline TableDef transactionDef()
{
    TableDef t;
    t.name = QStringLiteral("Transaction");
    t.fields = {field(QStringLiteral("family_no"), JetType::Long),
                field(QStringLiteral("posting_date"), JetType::Date),
                field(QStringLiteral("trans_abbr"), JetType::Text, 1),
                autoNumber(QStringLiteral("invtran_ptr")),
                field(QStringLiteral("trans_description"), JetType::Text, 50),
                field(QStringLiteral("debit_amount"), JetType::Currency),
                field(QStringLiteral("yes_include"), JetType::Boolean)};
    // No index sets primary or unique, not even tranptr on the AutoNumber column. In familynodate
    // the flags differ per column: false for family_no, true for posting_date.
    t.indexes = {index(QStringLiteral("familyno"), {{QStringLiteral("family_no"), false}}),
                 index(QStringLiteral("tranptr"), {{QStringLiteral("invtran_ptr"), false}}),
                 index(QStringLiteral("familynodate"),
                       {{QStringLiteral("family_no"), false}, {QStringLiteral("posting_date"), true}})};
    return t;
}

} // namespace zt::db::test
