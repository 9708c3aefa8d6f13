/*
 * Describes the club's tables in memory: for each one a name, its fields in creation order and its
 * indexes. One small builder makes each definition, buildClubTables gathers them into a list, and
 * ClubTableDefs keeps that list from its first call on. FindClubTableDef and ClubTextFieldSize
 * read from the kept list, so a table's creator and a check on a text's length work from the same
 * definition. Nothing here opens or changes a database; the creators hand a definition to
 * db::createTable.
 */
#include "schema/club_tables.h"

#include "platform/db/table_builders.h"

// The tables below are laid out by hand, one entry a line, to read as tables.
// clang-format off

namespace zt {

using db::autoNumber;
using db::byteField;
using db::currency;
using db::date;
using db::FieldDef;
using db::index;
using db::IndexDef;
using db::IndexField;
using db::integer;
using db::JetType;
using db::longField;
using db::primaryKey;
using db::TableDef;
using db::text;
using db::uniqueIndex;
using db::withDefault;
using db::withFieldDefaults;
using db::yesNo;

namespace {

// A numbered family: stem followed by first..last in plain decimal.
void addFamily(QList<FieldDef> &fields, const QString &stem, int first, int last,
               FieldDef (*make)(const QString &))
{
    // Both ends are included and no zeros are padded in: "isselected_" with 1 and 9 gives
    // isselected_1 to isselected_9. A first above last adds nothing.
    for (int n = first; n <= last; ++n)
        fields.append(make(stem + QString::number(n)));
}

// A stored look-up key: Memo that takes the empty text of an empty name.
FieldDef matchKey(const QString &name)
{
    // Being a Memo and not a sized text field, a key has no length limit to report:
    // ClubTextFieldSize gives 0 for it.
    FieldDef f = db::memo(name);
    f.allowZeroLength = true;
    return f;
}

// Stands beside addFamily because a text field needs a size, which the one-argument maker that
// addFamily takes cannot be given. Every field of the family gets the same size.
void addTextFamily(QList<FieldDef> &fields, const QString &stem, int first, int last, int size)
{
    for (int n = first; n <= last; ++n)
        fields.append(text(stem + QString::number(n), size));
}

// The key is the pair of ages, so two groups may end at the same high_age as long as their low_age
// differs. With high_age first, the key's order runs by upper age and then by lower age.
TableDef ageGroups()
{
    TableDef t;
    t.name = club::AgeGroups;
    t.fields = {integer("low_age"), integer("high_age")};
    t.indexes = {primaryKey("LowHigh", {"high_age", "low_age"})};
    // The other builders pass their table through withFieldDefaults; this one hands it back as
    // laid out.
    return t; // no field-defaults step
}

// The fields come in four runs: the fixed ones, the balances, the two numbered families and a
// closing group. The order they are appended in is the order they are created in, so moving a run
// moves its columns in a newly made table.
TableDef family()
{
    TableDef t;
    t.name = club::Family;
    t.fields = {
        autoNumber("family_no"),
        date("start_date"),
        text("primary_mailto", 40),
        text("primary_lastname", 20),
        text("primary_firstname1", 20),
        text("primary_firstname2", 20),
        text("primary_address1", 30),
        text("primary_address2", 30),
        text("primary_city", 30),
        text("primary_state", 3),
        text("primary_zip", 10),
        text("primary_country", 3),
        text("primary_email", 50),
        text("primary_homephone", 20),
        text("primary_offphone", 20),
        text("primary_faxphone", 20),
        text("sec_mailto", 40),
        text("sec_lastname", 20),
        text("sec_firstname1", 20),
        text("sec_firstname2", 20),
        text("sec_address1", 30),
        text("sec_address2", 30),
        text("sec_city", 30),
        text("sec_state", 3),
        text("sec_zip", 10),
        text("sec_country", 3),
        text("sec_email", 50),
        text("sec_homephone", 20),
        text("sec_offphone", 20),
        text("sec_faxphone", 20),
        text("facility_abbr", 3),
        yesNo("is_inactive"),
        currency("entryfee_escrow"),
        date("closeout_date"),
        date("invoice_date"),
        text("comment_1", 240),
        text("reference_no", 10),
        longField("acct_no"),
        date("datachanged_date"),
        yesNo("use_secondaryforbilling"),
        yesNo("zt2003"),
    };
    // The three balances of one number are kept side by side: prevbal_1, curbal_1,
    // prevbaldayone_1, then prevbal_2 and so on, 21 fields in all. Three calls of addFamily would
    // make the same fields but in another order.
    for (int n = 1; n <= 7; ++n) {
        t.fields.append(currency("prevbal_" + QString::number(n)));
        t.fields.append(currency("curbal_" + QString::number(n)));
        t.fields.append(currency("prevbaldayone_" + QString::number(n)));
    }
    // Two whole families one after the other, unlike the balances above: isselected_1 to
    // isselected_9 first, then speedaddamount_1 to speedaddamount_9. The speedadd indexes below
    // name these amount fields, so their loop has to keep the same range.
    addFamily(t.fields, "isselected_", 1, 9, yesNo);
    addFamily(t.fields, "speedaddamount_", 1, 9, currency);
    t.fields += {
        text("primary_offphonep2", 20),
        text("primary_cellphone", 20),
        text("primary_cellphonep2", 20),
        text("primary_emailp2", 50),
        text("sec_offphonep2", 20),
        text("sec_cellphone", 20),
        text("sec_cellphonep2", 20),
        text("sec_emailp2", 50),
        yesNo("email_billing"),
        text("primary_lastname2", 20),
        yesNo("useprimarymother_email"),
        yesNo("usesecmother_email"),
    };
    // Only family_no is held unique. Names, facilities and acct_no have plain indexes, so several
    // families may share any of them.
    t.indexes = {
        primaryKey("familyno", {"family_no"}),
        index("LastName", {"primary_lastname", "primary_firstname1"}),
        index("facility", {"facility_abbr", "primary_lastname", "primary_firstname1"}),
        index("AcctNo", {"acct_no"}),
    };
    // Whether a user's Speed Add column holds any amount, found without
    // reading every account (Speed Add clears the column as it opens).
    for (int n = 1; n <= 9; ++n)
        t.indexes.append(index("speedadd" + QString::number(n), {"speedaddamount_" + QString::number(n)}));
    // This comes last so that the table handed over already holds the fields the loops and later
    // runs added; a field appended afterwards would miss the step.
    return withFieldDefaults(t);
}

// Rows carry the number of their family in family_no, a plain long, while ath_no is the number the
// database gives out and the primary key.
TableDef athlete()
{
    TableDef t;
    t.name = club::AthleteZT;
    t.fields = {
        autoNumber("ath_no"),
        longField("family_no"),
        longField("team_no"),
        text("facility_abbr", 3),
        text("last_name", 20),
        text("first_name", 20),
        text("initial", 1),
        text("pref_name", 20),
        text("ath_sex", 1),
        date("birth_date"),
        integer("ath_Age"),
        text("class_year", 3),
        text("reg_id", 17),
        text("group_abbr", 3),
        text("subgroup_abbr", 3),
        text("sxgroup_abbr", 3),
        text("sxsubgroup_abbr", 3),
        text("citizen_of", 3),
        yesNo("is_inactive"),
        date("begin_date"),
        text("pay_code", 4),
        yesNo("use_secondary"),
        integer("batch_no"),
        date("reg_date"),
        text("seasonal_code", 1),
        yesNo("is_FinaFed"),
        text("NRCDX_status", 1),
        yesNo("dual_citizen"),
        byteField("ethnic_choice"),
        yesNo("is_blind"),
        yesNo("is_deaf"),
        yesNo("has_physicaldisab"),
        yesNo("is_cognitive"),
        text("school_name", 30),
        text("MedCondition", 120),
        text("Medication", 120),
        text("DoctorName", 30),
        text("DoctorPhone", 20),
        text("EmerContact", 30),
        text("EmerPhone", 20),
        text("CusPrompt1", 20),
        text("CusValue1", 20),
        text("CusPrompt2", 20),
        text("CusValue2", 20),
        text("CusPrompt3", 20),
        text("CusValue3", 20),
        text("comment_1", 240),
        date("datachanged_date"),
        text("reg_type", 1),
    };
    // The same nine isselected_ names as in the family table, so code that picks a column by its
    // number can build the name alike for both.
    addFamily(t.fields, "isselected_", 1, 9, yesNo);
    t.fields += {
        text("ath_email", 50),
        text("ath_phone", 20),
        text("middle_name", 20),
        text("FinaFedCntry", 3),
        yesNo("USSDonation"),
        yesNo("USSNewsLetter"),
        text("RegEMail", 50),
        longField("HSGrad_Year"),
        yesNo("FINACompeted"),
        // The athlete matcher's keys: trimmed and upper-cased copies of the
        // names and the registration identifier (Memo: upper case may be
        // longer than the name), so a match is an index seek.
        matchKey("last_name_key"),
        matchKey("first_name_key"),
        matchKey("reg_id_key"),
    };
    // The other indexes here are made from field names alone. This one needs a flag on birth_date,
    // so it starts with family_no and the flagged field is appended as an IndexField, which makes
    // it the second field of the index.
    IndexDef familyNo = index("familyno", {"family_no"});
    familyNo.fields.append(IndexField{"birth_date", true});
    // The pairs with and without "sub" differ in where subgroup_abbr stands: without it a group's
    // athletes run by name across its subgroups, with it they run by name inside each subgroup. In
    // namekey the last name leads, so a seek may give the last name alone, but not the first name
    // alone.
    t.indexes = {
        primaryKey("athno", {"ath_no"}),
        familyNo,
        index("lastname", {"last_name", "first_name", "initial"}),
        index("faciltygroup", {"facility_abbr", "group_abbr", "last_name", "first_name", "initial"}),
        index("faciltygroupsub",
              {"facility_abbr", "group_abbr", "subgroup_abbr", "last_name", "first_name", "initial"}),
        index("athgroup", {"group_abbr", "last_name", "first_name", "initial"}),
        index("athgroupsub", {"group_abbr", "subgroup_abbr", "last_name", "first_name", "initial"}),
        index("regid", {"reg_id"}),
        index("namekey", {"last_name_key", "first_name_key"}),
        index("regidkey", {"reg_id_key"}),
    };
    return withFieldDefaults(t);
}

// There is no primary key. invtran_ptr is numbered by the database and found through the plain
// index tranptr, which does not itself refuse a repeated value.
TableDef transaction()
{
    TableDef t;
    t.name = club::Transaction;
    t.fields = {
        longField("family_no"),
        date("posting_date"),
        text("trans_abbr", 1),
        autoNumber("invtran_ptr"),
        text("trans_description", 50),
        currency("tax_amount"),
        currency("debit_amount"),
        currency("credit_amount"),
        date("entered_date"),
        yesNo("yes_include"),
    };
    // The order of fields decides what each index can answer. familynodate gives one family's
    // postings by date whatever their trans_abbr; familynoabbrdate gives them by date only within
    // one trans_abbr. In the other indexes posting_date stands second or third, so a bare date
    // range needs postingdate.
    t.indexes = {
        index("familyno", {"family_no"}),
        index("tranptr", {"invtran_ptr"}),
        index("abbrdate", {"trans_abbr", "posting_date"}),
        index("familynodate", {"family_no", "posting_date"}),
        index("familynoabbrdate", {"family_no", "trans_abbr", "posting_date"}),
        index("entrydateabbr", {"entered_date", "trans_abbr"}),
        // The postings of a date range (global deletion) without a walk over all of them.
        index("postingdate", {"posting_date"}),
    };
    return withFieldDefaults(t);
}

// The ten fields History and CloseOutHistory share, in their order.
QList<FieldDef> historyFields()
{
    // invtran_ptr is a plain long here though it is the auto-number in Transaction, so a row holds
    // the number it is given and does not draw a new one. Both users append their own fields after
    // these, so a field added here shifts the later columns of two tables.
    return {
        longField("family_no"),
        date("posting_date"),
        text("trans_abbr", 1),
        text("trans_abbrdesc", 25),
        longField("invtran_ptr"),
        text("trans_description", 50),
        currency("tax_amount"),
        currency("debit_amount"),
        currency("credit_amount"),
        date("entered_date"),
    };
}

// tran_ptr, the eleventh field, is numbered by the database and is apart from invtran_ptr, which
// is merely stored. It has a plain index and the table has no primary key.
TableDef history()
{
    TableDef t;
    t.name = club::History;
    t.fields = historyFields();
    t.fields.append(autoNumber("tran_ptr"));
    t.indexes = {
        index("familyno", {"family_no"}),
        index("tranptr", {"tran_ptr"}),
        index("abbrdate", {"trans_abbr", "posting_date"}),
        index("familynodate", {"family_no", "posting_date"}),
        index("familynoabbrdate", {"family_no", "trans_abbr", "posting_date"}),
    };
    return withFieldDefaults(t);
}

// Starts with the same ten fields as History and goes on with its own, 17 in all: the ten,
// tran_ptr, closeout_date and five balances.
TableDef closeOutHistory()
{
    TableDef t;
    t.name = club::CloseOutHistory;
    t.fields = historyFields();
    // A plain long in the place where History has its auto-number: the writer supplies the value,
    // and the database makes none.
    t.fields.append(longField("tran_ptr"));
    t.fields.append(date("closeout_date"));
    // Five balances, prevbal_1 to prevbal_5, where the family table has seven under the same stem;
    // a loop over the family's seven would ask for fields that are not here.
    addFamily(t.fields, "prevbal_", 1, 5, currency);
    // closeoutdate leads with closeout_date, so the rows of one close-out can be read together, by
    // family, then trans_abbr, then posting date.
    t.indexes = {
        index("familyno", {"family_no"}),
        index("closeoutdate", {"closeout_date", "family_no", "trans_abbr", "posting_date"}),
        index("abbrdate", {"trans_abbr", "posting_date"}),
        index("familynoabbrdate", {"family_no", "trans_abbr", "posting_date"}),
    };
    return withFieldDefaults(t);
}

// Rows have neither a number of their own nor invtran_ptr, so nothing in the table ties an entry
// to one posting by number; family_no is what they are looked up by.
TableDef tranEdit()
{
    TableDef t;
    t.name = club::TranEdit;
    t.fields = {
        longField("family_no"),
        date("posting_date"),
        text("trans_abbr", 1),
        text("trans_description", 50),
        currency("tax_amount"),
        currency("debit_amount"),
        currency("credit_amount"),
        date("edit_date"),
        yesNo("was_printed"),
        text("old_new", 6),
        text("transcat_abbr", 1),
    };
    // Not unique, so a family may have any number of entries. Their order within the family is not
    // set by this index; a reader that needs edit_date order has to sort.
    t.indexes = {index("familyno", {"family_no"})};
    return withFieldDefaults(t);
}

// invtran_ptr repeats for the several splits of one transaction. The index puts split_order after
// it, so those splits come back in their order, but it does not refuse two splits with the same
// split_order.
TableDef invoiceSplitTran()
{
    TableDef t;
    t.name = club::InvoiceSplitTran;
    t.fields = {
        longField("invtran_ptr"),
        longField("split_order"),
        longField("invsub_ptr"),
        currency("split_amount"),
    };
    t.indexes = {index("invtranptr", {"invtran_ptr", "split_order"})};
    return withFieldDefaults(t);
}

// The key joins ABBR with TYPE, so one abbreviation may appear once under each type, and a look-up
// by ABBR alone may meet several rows. CODE is numbered by the database but is not indexed.
TableDef groupCodes()
{
    TableDef t;
    t.name = club::GroupCodes;
    t.fields = {text("ABBR", 3), text("DESC", 30), autoNumber("CODE"), byteField("TYPE")};
    t.indexes = {primaryKey("ZID", {"ABBR", "TYPE"})};
    return withFieldDefaults(t);
}

// One row of five amounts, std_1 to std_5, for a group and subgroup together: a group with two
// subgroups has two rows, and a second row for the same pair is refused.
TableDef groupPayCodes()
{
    TableDef t;
    t.name = club::GroupPayCodes;
    t.fields = {text("group_abbr", 3), text("subgroup_abbr", 3)};
    addFamily(t.fields, "std_", 1, 5, currency);
    t.indexes = {primaryKey("groupsubgroup", {"group_abbr", "subgroup_abbr"})};
    return withFieldDefaults(t);
}

// Holds the same five std_ amounts as GroupPayCodes, but under a pay_code in place of a group and
// subgroup. The code has size 4, as pay_code has in the athlete table.
TableDef specialPayCodes()
{
    TableDef t;
    t.name = club::SpecialPayCodes;
    t.fields = {text("pay_code", 4)};
    addFamily(t.fields, "std_", 1, 5, currency);
    t.indexes = {primaryKey("paycode", {"pay_code"})};
    return withFieldDefaults(t);
}

// The abbreviation is the key; pool_codeno is numbered by the database but has no index, so
// finding a row by that number means reading through the table.
TableDef poolCodes()
{
    TableDef t;
    t.name = club::PoolCodes;
    t.fields = {
        text("pool_abbr", 3),
        text("pool_name", 23),
        text("pool_returnaddrname", 30),
        text("pool_payck1", 30),
        text("pool_payck2", 30),
        autoNumber("pool_codeno"),
    };
    t.indexes = {primaryKey("poolabbr", {"pool_abbr"})};
    return withFieldDefaults(t);
}

// The text is the whole row and also its key, so the same description cannot be stored twice and
// changing the wording changes the key.
TableDef descriptions()
{
    TableDef t;
    t.name = club::Descriptions;
    t.fields = {text("desc_name", 50)};
    t.indexes = {primaryKey("descname", {"desc_name"})};
    return withFieldDefaults(t);
}

// item_no is an ordinary integer, so whoever adds an item has to supply a number that is not taken
// yet.
TableDef itemCodes()
{
    TableDef t;
    t.name = club::ItemCodes;
    t.fields = {integer("item_no"), text("item_name", 35), currency("item_cost")};
    t.indexes = {primaryKey("itemno", {"item_no"})};
    return withFieldDefaults(t);
}

// The name is the key, so a favorite is replaced by updating its row, not by inserting a second
// one of the same name. FavName has size 8, as the Favorite field of the options table has.
TableDef favorites()
{
    TableDef t;
    t.name = club::Favorites;
    t.fields = {
        text("FavName", 8),
        text("FavGroup", 3),
        text("FavSubGr", 3),
        text("FavClass", 3),
        text("FavSXGroup", 3),
        text("FavSXSubGr", 3),
    };
    t.indexes = {primaryKey("PrimaryKey", {"FavName"})};
    return withFieldDefaults(t);
}

// row_no is the key and is supplied by the writer. order_no is a separate number without an index,
// so nothing here stops two rows from having the same one.
TableDef invoiceCodes()
{
    TableDef t;
    t.name = club::InvoiceCodes;
    t.fields = {
        integer("row_no"),
        text("invoice_abbr", 1),
        text("invoice_desc", 25),
        text("invoice_reportname1", 10),
        text("invoice_reportname2", 10),
        yesNo("is_escrow"),
        yesNo("use_payck2"),
        integer("order_no"),
    };
    t.indexes = {primaryKey("rowno", {"row_no"})};
    return withFieldDefaults(t);
}

TableDef invoiceSubCategories()
{
    TableDef t;
    t.name = club::InvoiceSubCategories;
    t.fields = {
        autoNumber("invsub_ptr"),
        text("invsub_desc", 17),
        text("invsubrept_desc", 35),
        yesNo("yes_include"),
    };
    // Two rules hold at once: the number is the key, and the description must be unique too. A row
    // with a fresh invsub_ptr is still refused when its invsub_desc is already there.
    t.indexes = {
        primaryKey("invsubptr", {"invsub_ptr"}),
        uniqueIndex("invsubdesc", {"invsub_desc"}),
    };
    return withFieldDefaults(t);
}

// Shared by the two message tables, which differ in the size of msg_name and the number of lines:
// 20 and 12 for InvoiceMsg, 60 and 8 for InvoiceEmailMsg. That makes 15 fields for the first
// (name, 12 lines, two closing fields) and 11 for the second.
TableDef messageTable(const QString &name, int nameSize, int lines)
{
    TableDef t;
    t.name = name;
    t.fields = {text("msg_name", nameSize)};
    // Every line has size 79 in both tables. The highest line differs, so code that works on
    // either must not assume msgline_9 to msgline_12 exist.
    addTextFamily(t.fields, "msgline_", 1, lines, 79);
    t.fields.append(yesNo("msg_selected"));
    t.fields.append(autoNumber("msg_ptr"));
    t.indexes = {
        primaryKey("msgname", {"msg_name"}),
        index("msgptr", {"msg_ptr"}),
    };
    return withFieldDefaults(t);
}

// The club's settings, one column for each. withDefault marks the switches whose starting value is
// spelled out, some true and some false; changing one here affects tables made from then on, not
// one that already exists.
TableDef options()
{
    TableDef t;
    t.name = club::Options;
    t.fields = {
        text("Line1", 40),
        text("Line2", 40),
        withDefault(yesNo("RptUCase"), false),
        date("SysAgeUp"),
        byteField("FavSex"),
        byteField("NoAge"),
        text("Language", 8),
        byteField("LabelOption"),
        withDefault(yesNo("ShowMI"), true),
        withDefault(yesNo("ShowAges"), true),
        withDefault(yesNo("ShowBirth"), true),
        withDefault(yesNo("ShowClass"), true),
        withDefault(yesNo("ShowFirstFirst"), false),
        text("Favorite", 8),
        withDefault(yesNo("ToScreen"), true),
        byteField("NumCopies"),
        byteField("PaperSize"),
        text("CusPrompt1", 20),
        text("CusPrompt2", 20),
        text("CusPrompt3", 20),
        date("RegDate"),
        byteField("LabelType"),
        text("ImportDir", 60),
        text("ExportDir", 60),
        text("BackupDir", 60),
        text("ReportDir", 60),
        currency("LSCFee"),
        text("RegAddr", 50),
        text("RegCity", 20),
        text("RegState", 3),
        text("RegZIP", 10),
        text("RegMailTo", 40),
        text("RegPayTo", 40),
        byteField("default_sport"),
        text("base_country", 3),
        text("team_abbr", 5),
        text("team_name", 30),
        text("default_city", 20),
        text("default_state", 3),
        text("default_country", 3),
        text("default_RegType", 4),
        text("default_LSC", 3),
        text("invoice_addr1", 30),
        text("invoice_addr2", 30),
        text("invoice_addr3", 30),
        text("invoice_phone", 20),
        currency("entryfee_trigger"),
        currency("salestax_rate"),
        longField("invoice_number"),
        yesNo("show_invoicenumber"),
        yesNo("two_invoicepayto"),
        integer("ath_punctuation"),
        text("Secnd_paytoabbr", 7),
    };
    // Twelve lines of size 79, the same names and size as in InvoiceMsg, placed between
    // Secnd_paytoabbr and LSCSeasonalFee.
    addTextFamily(t.fields, "msgline_", 1, 12, 79);
    t.fields += {
        currency("LSCSeasonalFee"),
        withDefault(yesNo("UseAth_PrefName"), true),
        text("invoice_smtpserver", 60),
        text("invoice_email", 60),
        text("invoice_emailusername", 60),
        text("invoice_emailpassword", 60),
        text("invoice_emailpop3server", 60),
        withDefault(yesNo("invoice_emailusebuiltinsmtp"), true),
        yesNo("invoice_emailusebuiltinlogin"),
        yesNo("invoice_emaillogin"),
        yesNo("invoice_emailpoplogin"),
        text("invoice_emailport", 4),
        integer("invoice_addressindent"),
        integer("EntryFeeEscrow_row"),
    };
    // Without a key or unique index, the definition does not hold the table to a single row; that
    // is left to the code that writes it.
    return withFieldDefaults(t); // no index
}

// acct_no is the number the checkbook rows and splits store in their own acct_no. The index on
// acct_name is a plain one, so two accounts may bear the same name.
TableDef chkAccount()
{
    TableDef t;
    t.name = club::ChkAccount;
    t.fields = {
        autoNumber("acct_no"),
        text("acct_name", 35),
        text("acct_type", 1),
        date("begin_date"),
        date("curbal_date"),
        currency("begin_balance"),
        currency("cur_balance"),
        yesNo("yes_include"),
    };
    t.indexes = {primaryKey("acctno", {"acct_no"}), index("acctname", {"acct_name"})};
    return withFieldDefaults(t);
}

// splittran_ptr is numbered by the database here and stored as a plain long in the split table,
// which is how splits refer to their row. It has no primary key, only the plain index
// splittranptr.
TableDef chkTrans()
{
    TableDef t;
    t.name = club::ChkTrans;
    t.fields = {
        longField("acct_no"),
        autoNumber("splittran_ptr"),
        date("check_date"),
        longField("check_number"),
        text("check_desc", 35),
        currency("debit_amount"),
        currency("credit_amount"),
        text("check_stat", 1),
        text("check_note", 35),
        currency("check_balance"),
    };
    // acctno holds the first three fields of acctorder. splittranptr is needed beside them because
    // both others lead with acct_no and cannot find a row from its number alone.
    t.indexes = {
        index("acctno", {"acct_no", "check_date", "check_number"}),
        index("splittranptr", {"splittran_ptr"}),
        // The register's order whole (the key follows every entry): an
        // account's rows are read from either end in that order, and the
        // order of its rows is known, without looking up a row.
        index("acctorder", {"acct_no", "check_date", "check_number", "check_desc"}),
    };
    return withFieldDefaults(t);
}

// A split has an acct_no of its own as well as the splittran_ptr of its row. The change counts are
// moved for the split's account and for its row's, so code must not take the two accounts to be
// the same.
TableDef chkSplitTran()
{
    TableDef t;
    t.name = club::ChkSplitTran;
    t.fields = {
        longField("acct_no"),
        longField("splittran_ptr"),
        longField("split_order"),
        longField("cat_ptr"),
        longField("sub_ptr"),
        currency("split_amount"),
        yesNo("trans_fer"),
        longField("trans_link"),
    };
    // acctno gives the splits of an account row by row in split_order; splittranptr finds a row's
    // splits when their account is not known. None of the three is unique, so a repeated
    // split_order or trans_link is accepted.
    t.indexes = {
        index("acctno", {"acct_no", "splittran_ptr", "split_order"}),
        index("splittranptr", {"splittran_ptr"}),
        index("acctnotranslink", {"acct_no", "trans_link"}),
    };
    return withFieldDefaults(t);
}

TableDef chkCategories()
{
    TableDef t;
    t.name = club::ChkCategories;
    t.fields = {
        autoNumber("cat_ptr"),
        text("cat_desc", 17),
        text("catrept_desc", 35),
        text("income_expense", 1),
        yesNo("yes_include"),
    };
    // Twelve amounts, month_1 to month_12, numbered from 1; code that counts months from 0 has to
    // add one before it builds the name.
    addFamily(t.fields, "month_", 1, 12, currency);
    // The description is unique only together with income_expense: the same cat_desc may stand
    // once for each value of that field, so a look-up by description needs both.
    t.indexes = {
        primaryKey("catptr", {"cat_ptr"}),
        uniqueIndex("catdesc", {"cat_desc", "income_expense"}),
    };
    return withFieldDefaults(t);
}

TableDef chkSubCategories()
{
    TableDef t;
    t.name = club::ChkSubCategories;
    t.fields = {
        autoNumber("sub_ptr"),
        text("sub_desc", 17),
        text("subrept_desc", 35),
        yesNo("yes_include"),
    };
    // Here the description alone is unique, unlike in the categories, so sub_desc is enough to
    // find one row.
    t.indexes = {
        primaryKey("subptr", {"sub_ptr"}),
        uniqueIndex("subdesc", {"sub_desc"}),
    };
    return withFieldDefaults(t);
}

// One row holds a whole memorized entry with its splits laid out as columns, 52 fields: 6 fixed
// ones, 15 splits of three fields and mem_ptr.
TableDef chkMemorizedTran()
{
    TableDef t;
    t.name = club::ChkMemorizedTran;
    t.fields = {
        longField("acct_no"),
        text("check_desc", 35),
        currency("debit_amount"),
        currency("credit_amount"),
        text("check_stat", 1),
        text("check_note", 35),
    };
    // The three fields of a split stay together: cat_ptr1, sub_ptr1, split_amt1, then cat_ptr2 and
    // so on. 15 is therefore the most splits a memorized entry can hold; a ChkSplitTran row set
    // has no such limit.
    for (int n = 1; n <= 15; ++n) {
        t.fields.append(longField("cat_ptr" + QString::number(n)));
        t.fields.append(longField("sub_ptr" + QString::number(n)));
        t.fields.append(currency("split_amt" + QString::number(n)));
    }
    t.fields.append(autoNumber("mem_ptr"));
    // acctnodesc finds a description within one account, desc finds it across accounts. Neither is
    // unique, so the same description may be memorized more than once.
    t.indexes = {
        index("acctnodesc", {"acct_no", "check_desc"}),
        index("desc", {"check_desc"}),
        index("memptr", {"mem_ptr"}),
    };
    return withFieldDefaults(t);
}

// The employee's name is the key and there is no number beside it, so two employees cannot be
// stored under the same name.
TableDef chkEmployeeList()
{
    TableDef t;
    t.name = club::ChkEmployeeList;
    t.fields = {text("employee_name", 35), text("social_sec", 11), yesNo("yes_include")};
    t.indexes = {primaryKey("employeename", {"employee_name"})};
    return withFieldDefaults(t);
}

TableDef chkPayrollPercentages()
{
    TableDef t;
    t.name = club::ChkPayrollPercentages;
    t.fields = {longField("cat_ptr"), longField("sub_ptr"), currency("per_cent")};
    // A plain index: it speeds the look-up of a category and subcategory pair, but the same pair
    // may be entered twice.
    t.indexes = {index("catsubptr", {"cat_ptr", "sub_ptr"})};
    return withFieldDefaults(t);
}

// Holds 28 definitions, one for each entry in the creators' list. createClubTable uses the result
// of FindClubTableDef without testing it for null, so a table that gets a creator must be added
// here as well.
QList<TableDef> buildClubTables()
{
    return {
        ageGroups(),
        family(),
        athlete(),
        transaction(),
        history(),
        closeOutHistory(),
        tranEdit(),
        groupCodes(),
        groupPayCodes(),
        specialPayCodes(),
        messageTable(club::InvoiceMsg, 20, 12),
        messageTable(club::InvoiceEmailMsg, 60, 8),
        itemCodes(),
        poolCodes(),
        invoiceCodes(),
        invoiceSplitTran(),
        invoiceSubCategories(),
        descriptions(),
        chkAccount(),
        chkTrans(),
        chkSplitTran(),
        chkCategories(),
        chkSubCategories(),
        chkMemorizedTran(),
        chkEmployeeList(),
        chkPayrollPercentages(),
        options(),
        favorites(),
    };
}

} // namespace

const QList<TableDef> &ClubTableDefs()
{
    // Built on the first call and kept until the program ends. The language makes this happen once
    // even if two threads arrive together, and since the list is const, references and pointers
    // into it stay good.
    static const QList<TableDef> tables = buildClubTables();
    return tables;
}

// The pointer leads into the list kept by ClubTableDefs, so the caller must not delete it and may
// hold on to it. Names are compared without regard to case, one after another in list order.
const TableDef *FindClubTableDef(const QString &tableName)
{
    for (const TableDef &t : ClubTableDefs())
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    // No table has that name; ClubTextFieldSize relies on this null to answer 0.
    return nullptr;
}

int ClubTextFieldSize(const QString &tableName, const QString &fieldName)
{
    const TableDef *table = FindClubTableDef(tableName);
    const FieldDef *field = table ? table->field(fieldName) : nullptr;
    // For club::Family, "primary_zip" gives 10 and "family_no" gives 0, as it is not a text field.
    // An unknown table or field gives 0 too, so a caller must read 0 as "no size known" and not
    // cut a text down to nothing.
    return field && field->type == JetType::Text ? field->size : 0;
}

} // namespace zt
// clang-format on
