/*
 * Describes the three tables of a generated club as data and creates them from that description.
 * clubTableDefs builds each definition from field and index helpers and passes it through the
 * field defaults; createClubTables then creates them one by one. The tables must exist before
 * fillClub runs, and its column lists name these fields, so a renamed field must change in both
 * places.
 */
#include "club_tables.h"

#include "platform/db/table_builders.h"
#include "platform/db/table_schema.h"

namespace zt::bench {

namespace {

// An index with its last field descending.
db::IndexDef lastDescending(db::IndexDef i)
{
    // Works on its own copy of the definition, which must have at least one field.
    i.fields.last().descending = true;
    return i;
}

} // namespace

QList<db::TableDef> clubTableDefs()
{
    using namespace db;
    TableDef family;
    family.name = QStringLiteral("Family");
    // Some of these widths are repeated as cuts in ClubRows::account (40 for primary_mailto, 30
    // for primary_address1, 50 for primary_email); change them together.
    family.fields = {autoNumber("family_no"),        date("start_date"),
                     text("primary_mailto", 40),     text("primary_lastname", 20),
                     text("primary_firstname1", 20), text("primary_address1", 30),
                     text("primary_city", 30),       text("primary_state", 3),
                     text("primary_zip", 10),        text("primary_email", 50),
                     text("primary_homephone", 20),  text("facility_abbr", 3),
                     yesNo("is_inactive"),           longField("acct_no"),
                     currency("curbal_1"),           currency("curbal_2"),
                     currency("prevbal_1"),          text("comment_1", 240)};
    family.indexes = {
        primaryKey("familyno", {"family_no"}), index("LastName", {"primary_lastname", "primary_firstname1"}),
        index("facility", {"facility_abbr", "primary_lastname", "primary_firstname1"}), index("AcctNo", {"acct_no"})};

    TableDef athlete;
    athlete.name = QStringLiteral("AthleteZT");
    athlete.fields = {autoNumber("ath_no"),   longField("family_no"), text("facility_abbr", 3), text("last_name", 20),
                      text("first_name", 20), text("initial", 1),     text("ath_sex", 1),       date("birth_date"),
                      integer("ath_Age"),     text("group_abbr", 3),  text("subgroup_abbr", 3), text("reg_id", 17),
                      yesNo("is_inactive"),   text("pay_code", 4),    text("MedCondition", 120)};
    // In familyno the birth date runs downwards, so within a family the youngest athlete comes
    // first. Family and Transaction have an index of that name too, so the name alone does not
    // tell which index is meant.
    athlete.indexes = {primaryKey("athno", {"ath_no"}), lastDescending(index("familyno", {"family_no", "birth_date"})),
                       index("lastname", {"last_name", "first_name", "initial"}),
                       index("athgroup", {"group_abbr", "last_name", "first_name", "initial"}),
                       index("regid", {"reg_id"})};

    TableDef posting;
    posting.name = QStringLiteral("Transaction");
    // entered_date is declared like posting_date, but the generated rows put a time of day in it
    // as well. invtran_ptr is numbered by the table and so is missing from the posting columns
    // that are inserted.
    posting.fields = {longField("family_no"),    date("posting_date"),          text("trans_abbr", 1),
                      autoNumber("invtran_ptr"), text("trans_description", 50), currency("tax_amount"),
                      currency("debit_amount"),  currency("credit_amount"),     date("entered_date"),
                      yesNo("yes_include")};
    // Unlike the other two tables, this one declares no primary key: invtran_ptr has an ordinary
    // index.
    posting.indexes = {index("familyno", {"family_no"}),
                       index("tranptr", {"invtran_ptr"}),
                       index("abbrdate", {"trans_abbr", "posting_date"}),
                       index("familynodate", {"family_no", "posting_date"}),
                       index("familynoabbrdate", {"family_no", "trans_abbr", "posting_date"}),
                       index("entrydateabbr", {"entered_date", "trans_abbr"})};
    // Text fields take the empty string; Byte and Integer fields default to 0.
    return {withFieldDefaults(family), withFieldDefaults(athlete), withFieldDefaults(posting)};
}

// Follows the order of the list: Family, AthleteZT, Transaction.
void createClubTables(db::Database &db)
{
    for (const db::TableDef &def : clubTableDefs())
        db::createTable(db, def);
}

} // namespace zt::bench
