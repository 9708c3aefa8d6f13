#include "club_tables.h"

#include "platform/db/table_schema.h"

namespace zt::bench {

namespace {

db::FieldDef f(const char *name, db::JetType type, int size = 0)
{
    db::FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    d.allowZeroLength = true;
    if (type == db::JetType::Byte || type == db::JetType::Integer)
        d.defaultValue = 0;
    return d;
}

db::FieldDef key(const char *name)
{
    db::FieldDef d = f(name, db::JetType::Long);
    d.autoIncrement = true;
    return d;
}

db::IndexDef idx(const char *name, const QStringList &fields, bool primary = false)
{
    db::IndexDef i;
    i.name = QString::fromLatin1(name);
    for (const QString &field : fields) {
        const bool desc = field.endsWith(QLatin1String(" DESC"));
        i.fields << db::IndexField{desc ? field.chopped(5) : field, desc};
    }
    i.primary = primary;
    i.unique = primary;
    return i;
}

} // namespace

QList<db::TableDef> clubTableDefs()
{
    using db::JetType;
    db::TableDef family;
    family.name = QStringLiteral("Family");
    family.fields = {key("family_no"),
                     f("start_date", JetType::Date),
                     f("primary_mailto", JetType::Text, 40),
                     f("primary_lastname", JetType::Text, 20),
                     f("primary_firstname1", JetType::Text, 20),
                     f("primary_address1", JetType::Text, 30),
                     f("primary_city", JetType::Text, 30),
                     f("primary_state", JetType::Text, 3),
                     f("primary_zip", JetType::Text, 10),
                     f("primary_email", JetType::Text, 50),
                     f("primary_homephone", JetType::Text, 20),
                     f("facility_abbr", JetType::Text, 3),
                     f("is_inactive", JetType::Boolean),
                     f("acct_no", JetType::Long),
                     f("curbal_1", JetType::Currency),
                     f("curbal_2", JetType::Currency),
                     f("prevbal_1", JetType::Currency),
                     f("comment_1", JetType::Text, 240)};
    family.indexes = {idx("familyno", {"family_no"}, true),
                      idx("LastName", {"primary_lastname", "primary_firstname1"}),
                      idx("facility", {"facility_abbr", "primary_lastname", "primary_firstname1"}),
                      idx("AcctNo", {"acct_no"})};

    db::TableDef athlete;
    athlete.name = QStringLiteral("AthleteZT");
    athlete.fields = {key("ath_no"),
                      f("family_no", JetType::Long),
                      f("facility_abbr", JetType::Text, 3),
                      f("last_name", JetType::Text, 20),
                      f("first_name", JetType::Text, 20),
                      f("initial", JetType::Text, 1),
                      f("ath_sex", JetType::Text, 1),
                      f("birth_date", JetType::Date),
                      f("ath_Age", JetType::Integer),
                      f("group_abbr", JetType::Text, 3),
                      f("subgroup_abbr", JetType::Text, 3),
                      f("reg_id", JetType::Text, 17),
                      f("is_inactive", JetType::Boolean),
                      f("pay_code", JetType::Text, 4),
                      f("MedCondition", JetType::Text, 120)};
    athlete.indexes = {idx("athno", {"ath_no"}, true), idx("familyno", {"family_no", "birth_date DESC"}),
                       idx("lastname", {"last_name", "first_name", "initial"}),
                       idx("athgroup", {"group_abbr", "last_name", "first_name", "initial"}),
                       idx("regid", {"reg_id"})};

    db::TableDef posting;
    posting.name = QStringLiteral("Transaction");
    posting.fields = {f("family_no", JetType::Long),
                      f("posting_date", JetType::Date),
                      f("trans_abbr", JetType::Text, 1),
                      key("invtran_ptr"),
                      f("trans_description", JetType::Text, 50),
                      f("tax_amount", JetType::Currency),
                      f("debit_amount", JetType::Currency),
                      f("credit_amount", JetType::Currency),
                      f("entered_date", JetType::Date),
                      f("yes_include", JetType::Boolean)};
    posting.indexes = {idx("familyno", {"family_no"}),
                       idx("tranptr", {"invtran_ptr"}),
                       idx("abbrdate", {"trans_abbr", "posting_date"}),
                       idx("familynodate", {"family_no", "posting_date"}),
                       idx("familynoabbrdate", {"family_no", "trans_abbr", "posting_date"}),
                       idx("entrydateabbr", {"entered_date", "trans_abbr"})};
    return {family, athlete, posting};
}

void createClubTables(db::Database &db)
{
    for (const db::TableDef &def : clubTableDefs())
        db::createTable(db, def);
}

} // namespace zt::bench
