// The 28 club tables as their creators make them: fields (order, type, size,
// AutoNumber, defaults, zero length) and indexes (order, flags, descending
// fields), read back from the file and compared with the layouts written out
// below independently of the definitions in the code.
#include "club_test_support.h"

#include "platform/db/statement.h"
#include "schema/club_table_creators.h"
#include "schema/club_tables.h"

#include <QRegularExpression>

namespace zt::test {
namespace {

using db::JetType;

// Field notation: "name T", T one of Y B I L L+ C D S Tn; "=T"/"=F" after a
// Yes/No gives its default. "stem# T*a-b" repeats a field for a..b, and
// "[x# T, y# T]*a-b" repeats a group, number by number.
struct ExpectedField
{
    QString name;
    JetType type;
    // Stays 0 for types other than Text, and the file is expected to report 0 for them as well.
    int size = 0;
    bool autoIncrement = false;
    QVariant yesNoDefault; // invalid: none
};

// Turns one item such as "ShowMI Y=T" into a field. The item needs exactly one space between name
// and type, since the split keeps empty parts and the second part is taken as the type. Numbering
// has to be resolved before, as '#' and "*a-b" are not understood here.
ExpectedField parseField(const QString &item)
{
    const QStringList parts = item.trimmed().split(' ');
    ExpectedField f;
    f.name = parts.at(0);
    QString type = parts.at(1);
    // The default is cut off first, so that "Y=T" reaches the comparisons below as plain "Y".
    // Without a suffix yesNoDefault stays invalid, which the layout test tells apart from a
    // default of No.
    if (type.endsWith("=T") || type.endsWith("=F")) {
        f.yesNoDefault = type.endsWith("=T");
        type.chop(2);
    }
    if (type == "Y")
        f.type = JetType::Boolean;
    else if (type == "B")
        f.type = JetType::Byte;
    else if (type == "I")
        f.type = JetType::Integer;
    else if (type == "L")
        f.type = JetType::Long;
    else if (type == "L+") {
        f.type = JetType::Long;
        f.autoIncrement = true;
    } else if (type == "C")
        f.type = JetType::Currency;
    else if (type == "D")
        f.type = JetType::Date;
    else if (type == "S")
        f.type = JetType::Single;
    else if (type == "M")
        f.type = JetType::Memo;
    else if (type.startsWith('T')) {
        // What follows the T is the size: "T40" gives a Text field of 40.
        f.type = JetType::Text;
        f.size = type.mid(1).toInt();
    } else
        ADD_FAILURE() << "bad notation " << item.toStdString();
    return f;
}

// Expands a layout into single fields in table order, which matters because the layout test
// compares field by field at the same position.
QList<ExpectedField> parseFields(const QString &layoutText)
{
    QList<ExpectedField> out;
    // The first alternative takes a bracketed group with its range (captures 1 to 3), the second a
    // run without commas or brackets (capture 4). Commas between items match neither and are
    // stepped over, while those inside a group stay in capture 1.
    static const QRegularExpression item(R"(\[([^\]]*)\]\*(\d+)-(\d+)|([^,\[]+))");
    auto it = item.globalMatch(layoutText);
    while (it.hasNext()) {
        const auto m = it.next();
        // In "zt2003 Y, [prevbal_# C" the blank between the comma and the bracket matches as an
        // item of its own; it is dropped here, or parseField would look for a type that is not
        // there.
        if (m.captured(4).trimmed().isEmpty() && m.captured(1).isEmpty())
            continue;
        QStringList group;
        // A range of 1 to 1 sends an item without repetition through the loop below exactly once.
        int first = 1, last = 1;
        bool numbered = false;
        if (!m.captured(1).isEmpty()) {
            group = m.captured(1).split(',');
            first = m.captured(2).toInt();
            last = m.captured(3).toInt();
            numbered = true;
        } else {
            QString one = m.captured(4).trimmed();
            // The range is taken off the end of the item: "isselected_# Y*1-9" leaves
            // "isselected_# Y" with 1 and 9, and so gives nine fields.
            static const QRegularExpression rep(R"(^(.*)\*(\d+)-(\d+)$)");
            const auto r = rep.match(one);
            if (r.hasMatch()) {
                one = r.captured(1);
                first = r.captured(2).toInt();
                last = r.captured(3).toInt();
                numbered = true;
            }
            group = {one};
        }
        // The number is the outer loop, so a group comes out as prevbal_1, curbal_1,
        // prevbaldayone_1, prevbal_2 and so on; the three fields over 1 to 7 make 21. Each name is
        // copied for its pass because replace changes the string in place, and the next number
        // needs the '#' again.
        for (int n = first; n <= last; ++n)
            for (QString g : group)
                out << parseField(numbered ? g.replace('#', QString::number(n)) : g);
    }
    return out;
}

// Index notation: "name(f1, f2 DESC) PK; other(f) U; plain(f)".
QList<db::IndexDef> parseIndexes(const QString &layoutText)
{
    QList<db::IndexDef> out;
    // Captures the name, the field list between the parentheses and the optional flag; blanks
    // around the parts are allowed, so the layouts can be broken over several lines.
    static const QRegularExpression index(R"(\s*(\w+)\(([^)]*)\)\s*(PK|U)?\s*)");
    for (const QString &part : layoutText.split(';', Qt::SkipEmptyParts)) {
        const auto m = index.match(part);
        EXPECT_TRUE(m.hasMatch()) << part.toStdString();
        db::IndexDef i;
        i.name = m.captured(1);
        for (const QString &f : m.captured(2).split(',')) {
            // The second word is there only for a descending field. value(1) gives an empty string
            // when it is missing, where at(1) would be out of range.
            const QStringList words = f.trimmed().split(' ');
            i.fields << db::IndexField{words.at(0), words.value(1) == "DESC"};
        }
        i.primary = m.captured(3) == "PK";
        // Either flag makes the index unique, so a primary key is expected to be reported as
        // unique as well as primary.
        i.unique = !m.captured(3).isEmpty();
        out << i;
    }
    return out;
}

// One table of the expected layout. The texts are plain pointers, so whatever they point to has to
// live as long as the list that holds them.
struct ExpectedTable
{
    const char *name;
    // Written by hand beside the notation, so that a slip in the notation shows up as such before
    // the table itself is compared.
    int fieldCount;
    const char *fields;
    const char *indexes;
};

// The ten fields that History and CloseOutHistory begin with. invtran_ptr is a plain Long here,
// not an AutoNumber as in Transaction, so these tables can hold a key that was given out
// elsewhere.
const char *const kHistory10 = "family_no L, posting_date D, trans_abbr T1, trans_abbrdesc T25, invtran_ptr L, "
                               "trans_description T50, tax_amount C, debit_amount C, credit_amount C, entered_date D";

// Built on the first call and kept from then on. The order of the entries is part of the
// expectation, since the table names are compared as an ordered list.
const QList<ExpectedTable> &expectedTables()
{
    // Seven fields after the common ten make 17: tran_ptr, closeout_date and prevbal_1 to
    // prevbal_5. tran_ptr is a plain Long here, while History below numbers its own.
    static const QString closeOut = QString(kHistory10) + ", tran_ptr L, closeout_date D, prevbal_# C*1-5";
    static const QString history = QString(kHistory10) + ", tran_ptr L+";
    // Static, because the entries keep the pointer from constData(); the bytes of a temporary
    // would be gone once the list is built.
    static const QByteArray closeOutBytes = closeOut.toLatin1();
    static const QByteArray historyBytes = history.toLatin1();
    static const QList<ExpectedTable> tables = {
        {"AGEGROUPS", 2, "low_age I, high_age I", "LowHigh(high_age, low_age) PK"},
        {"Family", 92,
         "family_no L+, start_date D, primary_mailto T40, primary_lastname T20, primary_firstname1 T20, "
         "primary_firstname2 T20, primary_address1 T30, primary_address2 T30, primary_city T30, "
         "primary_state T3, primary_zip T10, primary_country T3, primary_email T50, primary_homephone T20, "
         "primary_offphone T20, primary_faxphone T20, sec_mailto T40, sec_lastname T20, sec_firstname1 T20, "
         "sec_firstname2 T20, sec_address1 T30, sec_address2 T30, sec_city T30, sec_state T3, sec_zip T10, "
         "sec_country T3, sec_email T50, sec_homephone T20, sec_offphone T20, sec_faxphone T20, "
         "facility_abbr T3, is_inactive Y, entryfee_escrow C, closeout_date D, invoice_date D, "
         "comment_1 T240, reference_no T10, acct_no L, datachanged_date D, use_secondaryforbilling Y, "
         "zt2003 Y, [prevbal_# C, curbal_# C, prevbaldayone_# C]*1-7, isselected_# Y*1-9, "
         "speedaddamount_# C*1-9, primary_offphonep2 T20, primary_cellphone T20, primary_cellphonep2 T20, "
         "primary_emailp2 T50, sec_offphonep2 T20, sec_cellphone T20, sec_cellphonep2 T20, sec_emailp2 T50, "
         "email_billing Y, primary_lastname2 T20, useprimarymother_email Y, usesecmother_email Y",
         "familyno(family_no) PK; LastName(primary_lastname, primary_firstname1); "
         "facility(facility_abbr, primary_lastname, primary_firstname1); AcctNo(acct_no); "
         "speedadd1(speedaddamount_1); speedadd2(speedaddamount_2); speedadd3(speedaddamount_3); "
         "speedadd4(speedaddamount_4); speedadd5(speedaddamount_5); speedadd6(speedaddamount_6); "
         "speedadd7(speedaddamount_7); speedadd8(speedaddamount_8); speedadd9(speedaddamount_9)"},
        {"AthleteZT", 70,
         "ath_no L+, family_no L, team_no L, facility_abbr T3, last_name T20, first_name T20, initial T1, "
         "pref_name T20, ath_sex T1, birth_date D, ath_Age I, class_year T3, reg_id T17, group_abbr T3, "
         "subgroup_abbr T3, sxgroup_abbr T3, sxsubgroup_abbr T3, citizen_of T3, is_inactive Y, "
         "begin_date D, pay_code T4, use_secondary Y, batch_no I, reg_date D, seasonal_code T1, "
         "is_FinaFed Y, NRCDX_status T1, dual_citizen Y, ethnic_choice B, is_blind Y, is_deaf Y, "
         "has_physicaldisab Y, is_cognitive Y, school_name T30, MedCondition T120, Medication T120, "
         "DoctorName T30, DoctorPhone T20, EmerContact T30, EmerPhone T20, CusPrompt1 T20, CusValue1 T20, "
         "CusPrompt2 T20, CusValue2 T20, CusPrompt3 T20, CusValue3 T20, comment_1 T240, "
         "datachanged_date D, reg_type T1, isselected_# Y*1-9, ath_email T50, ath_phone T20, "
         "middle_name T20, FinaFedCntry T3, USSDonation Y, USSNewsLetter Y, RegEMail T50, HSGrad_Year L, "
         "FINACompeted Y, last_name_key M, first_name_key M, reg_id_key M",
         "athno(ath_no) PK; familyno(family_no, birth_date DESC); lastname(last_name, first_name, initial); "
         "faciltygroup(facility_abbr, group_abbr, last_name, first_name, initial); "
         "faciltygroupsub(facility_abbr, group_abbr, subgroup_abbr, last_name, first_name, initial); "
         "athgroup(group_abbr, last_name, first_name, initial); "
         "athgroupsub(group_abbr, subgroup_abbr, last_name, first_name, initial); regid(reg_id); "
         "namekey(last_name_key, first_name_key); regidkey(reg_id_key)"},
        {"Transaction", 10,
         "family_no L, posting_date D, trans_abbr T1, invtran_ptr L+, trans_description T50, "
         "tax_amount C, debit_amount C, credit_amount C, entered_date D, yes_include Y",
         "familyno(family_no); tranptr(invtran_ptr); abbrdate(trans_abbr, posting_date); "
         "familynodate(family_no, posting_date); familynoabbrdate(family_no, trans_abbr, posting_date); "
         "entrydateabbr(entered_date, trans_abbr); postingdate(posting_date)"},
        {"History", 11, historyBytes.constData(),
         "familyno(family_no); tranptr(tran_ptr); abbrdate(trans_abbr, posting_date); "
         "familynodate(family_no, posting_date); familynoabbrdate(family_no, trans_abbr, posting_date)"},
        {"CloseOutHistory", 17, closeOutBytes.constData(),
         "familyno(family_no); closeoutdate(closeout_date, family_no, trans_abbr, posting_date); "
         "abbrdate(trans_abbr, posting_date); familynoabbrdate(family_no, trans_abbr, posting_date)"},
        {"TranEdit", 11,
         "family_no L, posting_date D, trans_abbr T1, trans_description T50, tax_amount C, "
         "debit_amount C, credit_amount C, edit_date D, was_printed Y, old_new T6, transcat_abbr T1",
         "familyno(family_no)"},
        {"GroupCodes", 4, "ABBR T3, DESC T30, CODE L+, TYPE B", "ZID(ABBR, TYPE) PK"},
        {"GroupPayCodes", 7, "group_abbr T3, subgroup_abbr T3, std_# C*1-5",
         "groupsubgroup(group_abbr, subgroup_abbr) PK"},
        {"SpecialPayCodes", 6, "pay_code T4, std_# C*1-5", "paycode(pay_code) PK"},
        {"InvoiceMsg", 15, "msg_name T20, msgline_# T79*1-12, msg_selected Y, msg_ptr L+",
         "msgname(msg_name) PK; msgptr(msg_ptr)"},
        {"InvoiceEmailMsg", 11, "msg_name T60, msgline_# T79*1-8, msg_selected Y, msg_ptr L+",
         "msgname(msg_name) PK; msgptr(msg_ptr)"},
        {"ItemCodes", 3, "item_no I, item_name T35, item_cost C", "itemno(item_no) PK"},
        {"PoolCodes", 6,
         "pool_abbr T3, pool_name T23, pool_returnaddrname T30, pool_payck1 T30, pool_payck2 T30, "
         "pool_codeno L+",
         "poolabbr(pool_abbr) PK"},
        {"InvoiceCodes", 8,
         "row_no I, invoice_abbr T1, invoice_desc T25, invoice_reportname1 T10, invoice_reportname2 T10, "
         "is_escrow Y, use_payck2 Y, order_no I",
         "rowno(row_no) PK"},
        {"InvoiceSplitTran", 4, "invtran_ptr L, split_order L, invsub_ptr L, split_amount C",
         "invtranptr(invtran_ptr, split_order)"},
        {"InvoiceSubCategories", 4, "invsub_ptr L+, invsub_desc T17, invsubrept_desc T35, yes_include Y",
         "invsubptr(invsub_ptr) PK; invsubdesc(invsub_desc) U"},
        {"Descriptions", 1, "desc_name T50", "descname(desc_name) PK"},
        {"ChkAccount", 8,
         "acct_no L+, acct_name T35, acct_type T1, begin_date D, curbal_date D, begin_balance C, "
         "cur_balance C, yes_include Y",
         "acctno(acct_no) PK; acctname(acct_name)"},
        {"ChkTrans", 10,
         "acct_no L, splittran_ptr L+, check_date D, check_number L, check_desc T35, debit_amount C, "
         "credit_amount C, check_stat T1, check_note T35, check_balance C",
         "acctno(acct_no, check_date, check_number); splittranptr(splittran_ptr); "
         "acctorder(acct_no, check_date, check_number, check_desc)"},
        {"ChkSplitTran", 8,
         "acct_no L, splittran_ptr L, split_order L, cat_ptr L, sub_ptr L, split_amount C, trans_fer Y, "
         "trans_link L",
         "acctno(acct_no, splittran_ptr, split_order); splittranptr(splittran_ptr); "
         "acctnotranslink(acct_no, trans_link)"},
        {"ChkCategories", 17,
         "cat_ptr L+, cat_desc T17, catrept_desc T35, income_expense T1, yes_include Y, month_# C*1-12",
         "catptr(cat_ptr) PK; catdesc(cat_desc, income_expense) U"},
        {"ChkSubCategories", 4, "sub_ptr L+, sub_desc T17, subrept_desc T35, yes_include Y",
         "subptr(sub_ptr) PK; subdesc(sub_desc) U"},
        {"ChkMemorizedTran", 52,
         "acct_no L, check_desc T35, debit_amount C, credit_amount C, check_stat T1, check_note T35, "
         "[cat_ptr# L, sub_ptr# L, split_amt# C]*1-15, mem_ptr L+",
         "acctnodesc(acct_no, check_desc); desc(check_desc); memptr(mem_ptr)"},
        {"ChkEmployeeList", 3, "employee_name T35, social_sec T11, yes_include Y", "employeename(employee_name) PK"},
        {"ChkPayrollPercentages", 3, "cat_ptr L, sub_ptr L, per_cent C", "catsubptr(cat_ptr, sub_ptr)"},
        {"OPTIONS", 79,
         "Line1 T40, Line2 T40, RptUCase Y=F, SysAgeUp D, FavSex B, NoAge B, Language T8, LabelOption B, "
         "ShowMI Y=T, ShowAges Y=T, ShowBirth Y=T, ShowClass Y=T, ShowFirstFirst Y=F, Favorite T8, "
         "ToScreen Y=T, NumCopies B, PaperSize B, CusPrompt# T20*1-3, RegDate D, LabelType B, "
         "ImportDir T60, ExportDir T60, BackupDir T60, ReportDir T60, LSCFee C, RegAddr T50, RegCity T20, "
         "RegState T3, RegZIP T10, RegMailTo T40, RegPayTo T40, default_sport B, base_country T3, "
         "team_abbr T5, team_name T30, default_city T20, default_state T3, default_country T3, "
         "default_RegType T4, default_LSC T3, invoice_addr# T30*1-3, invoice_phone T20, "
         "entryfee_trigger C, salestax_rate C, invoice_number L, show_invoicenumber Y, "
         "two_invoicepayto Y, ath_punctuation I, Secnd_paytoabbr T7, msgline_# T79*1-12, "
         "LSCSeasonalFee C, UseAth_PrefName Y=T, invoice_smtpserver T60, invoice_email T60, "
         "invoice_emailusername T60, invoice_emailpassword T60, invoice_emailpop3server T60, "
         "invoice_emailusebuiltinsmtp Y=T, invoice_emailusebuiltinlogin Y, invoice_emaillogin Y, "
         "invoice_emailpoplogin Y, invoice_emailport T4, invoice_addressindent I, EntryFeeEscrow_row I",
         ""},
        {"FAVORITES", 6, "FavName T8, FavGroup T3, FavSubGr T3, FavClass T3, FavSXGroup T3, FavSXSubGr T3",
         "PrimaryKey(FavName) PK"},
    };
    return tables;
}

// The creators are reached through the same name lookup that callers use, and ClubDbTest supplies
// the database, the prompter and the row count that the tests work with.
class ClubTablesTest : public ClubDbTest
{
protected:
    // Returns nothing because the ASSERT macros need a void function. Tables are made in the order
    // of ClubTableDefs, and the lookup is checked for null before the creator is called.
    void createAll()
    {
        for (const db::TableDef &t : ClubTableDefs()) {
            ClubTableCreator create = ClubTableCreatorFor(t.name);
            ASSERT_NE(create, nullptr) << t.name.toStdString();
            ASSERT_TRUE(create(*db)) << t.name.toStdString();
        }
    }
};

// Compares in both directions: equal counts together with a match for each expected entry leave no
// room for a field or index that the layout does not name.
TEST_F(ClubTablesTest, EveryCreatorMakesItsTableExactlyAsLaidOut)
{
    createAll();
    QStringList expectedNames;
    for (const ExpectedTable &e : expectedTables())
        expectedNames << e.name;
    // An ordered comparison. The list is not alphabetical (AGEGROUPS, Family, AthleteZT), so a
    // table added to the definitions has to be added here at the same place.
    EXPECT_EQ(db->tableNames(), expectedNames);

    for (const ExpectedTable &e : expectedTables()) {
        SCOPED_TRACE(e.name);
        const QList<ExpectedField> want = parseFields(e.fields);
        // Checks the notation against its own count. Together with the next ASSERT it also keeps
        // the loop below from indexing past the end of either list.
        ASSERT_EQ(want.size(), e.fieldCount) << "layout notation";
        const QList<db::FieldDef> got = db->fields(e.name);
        ASSERT_EQ(got.size(), e.fieldCount);
        // The one table whose Integer fields carry no default, so that a missing age stays Null.
        const bool ageGroups = QString(e.name) == "AGEGROUPS";
        for (int i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].name.toStdString());
            EXPECT_EQ(got[i].name, want[i].name);
            EXPECT_EQ(got[i].type, want[i].type);
            EXPECT_EQ(got[i].size, want[i].size);
            EXPECT_EQ(got[i].autoIncrement, want[i].autoIncrement);
            // Zero length is asked of Text fields; Memo fields, such as last_name_key, are not
            // checked for it.
            if (want[i].type == JetType::Text) {
                EXPECT_TRUE(got[i].allowZeroLength);
            }
            // Byte and Integer fields default to 0, but Long, Currency and Single do not: in
            // OPTIONS, NumCopies starts at 0 while invoice_number starts as Null. Because this is
            // a rule of the type, the notation has no sign for it.
            const bool numberDefault =
                !ageGroups && (want[i].type == JetType::Byte || want[i].type == JetType::Integer);
            if (numberDefault) {
                EXPECT_EQ(got[i].defaultValue.toInt(), 0) << "default 0";
            } else if (want[i].yesNoDefault.isValid()) {
                // Reached for a Yes/No field with "=T" or "=F". One without a suffix passes
                // through this chain with no claim about its default.
                EXPECT_EQ(got[i].defaultValue.toBool(), want[i].yesNoDefault.toBool());
            } else if (want[i].type != JetType::Boolean) {
                EXPECT_FALSE(got[i].defaultValue.isValid()) << "no default";
            }
        }

        const QList<db::IndexDef> wantIdx = parseIndexes(e.indexes);
        const QList<db::IndexDef> gotIdx = db->indexes(e.name);
        // Indexes are looked up by name, whatever their order in the file, so the equal number is
        // what rules out an extra one.
        ASSERT_EQ(gotIdx.size(), wantIdx.size());
        for (const db::IndexDef &w : wantIdx) {
            SCOPED_TRACE(w.name.toStdString());
            const db::IndexDef *g = nullptr;
            for (const db::IndexDef &x : gotIdx)
                if (x.name.compare(w.name, Qt::CaseInsensitive) == 0)
                    g = &x;
            // ASSERT, as the pointer is followed right below.
            ASSERT_NE(g, nullptr) << "index missing";
            EXPECT_EQ(g->primary, w.primary);
            EXPECT_EQ(g->unique, w.unique);
            ASSERT_EQ(g->fields.size(), w.fields.size());
            // The position of each field counts: LowHigh has to start with high_age and not
            // low_age. The names themselves are compared without regard to case.
            for (int k = 0; k < w.fields.size(); ++k) {
                EXPECT_EQ(g->fields[k].name.toLower(), w.fields[k].name.toLower());
                EXPECT_EQ(g->fields[k].descending, w.fields[k].descending);
            }
        }
    }
}

// Reads the defaults back from a stored row, where the layout test looks at the definitions.
TEST_F(ClubTablesTest, NewOptionsRowTakesTheDefaults)
{
    ASSERT_TRUE(CreateZTOPtionsTable(*db));
    // Names a single field, so every other value in the row comes from the table itself.
    db->execute(R"(INSERT INTO "OPTIONS" ("Language") VALUES (?))", {"English"});
    const db::ResultSet rs = db->select(R"(SELECT * FROM "OPTIONS")");
    ASSERT_EQ(rs.size(), 1);
    for (const char *yes :
         {"ShowMI", "ShowAges", "ShowBirth", "ShowClass", "ToScreen", "UseAth_PrefName", "invoice_emailusebuiltinsmtp"})
        EXPECT_EQ(rs.value(0, yes).toInt(), 1) << yes;
    // The first two have "=F" in the layout, the other two no suffix; both kinds read as 0 in a
    // new row.
    for (const char *no : {"RptUCase", "ShowFirstFirst", "show_invoicenumber", "invoice_emaillogin"})
        EXPECT_EQ(rs.value(0, no).toInt(), 0) << no;
    for (const char *zero : {"FavSex", "NoAge", "LabelOption", "NumCopies", "PaperSize", "LabelType", "default_sport",
                             "ath_punctuation", "invoice_addressindent", "EntryFeeEscrow_row"}) {
        // Asked first because toInt() gives 0 for a Null too, so the next check alone could not
        // show that a default was stored.
        EXPECT_FALSE(rs.value(0, zero).isNull()) << zero;
        EXPECT_EQ(rs.value(0, zero).toInt(), 0) << zero;
    }
    // One field each of Text, Date, Currency and Long, and the last of a numbered run: these types
    // take no default and stay Null.
    for (const char *empty : {"Line1", "SysAgeUp", "LSCFee", "invoice_number", "msgline_12"})
        EXPECT_TRUE(rs.value(0, empty).isNull()) << empty;
}

TEST_F(ClubTablesTest, AgeGroupsHaveNoDefaultsAndAKeyOnBothAges)
{
    ASSERT_TRUE(CreateZTAgeGroupsTable(*db));
    // 9-10 and 9-12 share the low age, 9-12 and 11-12 the high one. All three are accepted, so
    // neither age is a key by itself.
    db->execute(R"(INSERT INTO "AGEGROUPS" (low_age, high_age) VALUES (9, 10), (9, 12), (11, 12))");
    try {
        // Caught by hand and not with EXPECT_THROW, so that the error number can be checked; the
        // line after it is reached only if the insert went through.
        db->execute(R"(INSERT INTO "AGEGROUPS" (low_age, high_age) VALUES (9, 10))");
        ADD_FAILURE() << "a second 9-10 group was accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::DuplicateKey);
    }
    // No default 0: a row without an age leaves Null in a key field and is refused.
    EXPECT_THROW(db->execute(R"(INSERT INTO "AGEGROUPS" (high_age) VALUES (20))"), DbError);
    // The three rows of the first insert: neither refused write left anything behind.
    EXPECT_EQ(count("AGEGROUPS"), 3);
}

TEST_F(ClubTablesTest, KeysRefuseDuplicatesOnlyWhereTheLayoutSaysUnique)
{
    createAll();
    // A code may stand once in each list.
    db->execute(R"(INSERT INTO "GroupCodes" ("ABBR", "DESC", "TYPE") VALUES ('SR', 'Senior', 1), ('SR', 'Senior', 4))");
    // Abbreviation and type form the key and case does not count in it, so 'sr' in list 4 collides
    // with the 'SR' already there.
    EXPECT_THROW(db->execute(R"(INSERT INTO "GroupCodes" ("ABBR", "TYPE") VALUES ('sr', 4))"), DbError);
    // Categories may share a description across income and expense only.
    db->execute(R"(INSERT INTO "ChkCategories" (cat_desc, income_expense) VALUES ('Dues', 'I'), ('Dues', 'X'))");
    // The pair of description and type is what must be unique; 'Dues' with 'I' is already stored.
    EXPECT_THROW(db->execute(R"(INSERT INTO "ChkCategories" (cat_desc, income_expense) VALUES ('Dues', 'I'))"),
                 DbError);
    // Account numbers and registration ids are not unique.
    db->execute(R"(INSERT INTO "Family" (acct_no) VALUES (7), (7))");
    db->execute(R"(INSERT INTO "AthleteZT" (reg_id) VALUES ('X1'), ('X1'))");
    // Both rows agree in every field of the invtranptr index, which has no flag in the layout and
    // so lets them stand.
    db->execute(R"(INSERT INTO "InvoiceSplitTran" (invtran_ptr, split_order) VALUES (1, 1), (1, 1))");
    EXPECT_EQ(count("Family"), 2);
    EXPECT_EQ(count("AthleteZT"), 2);
    EXPECT_EQ(count("InvoiceSplitTran"), 2);
}

TEST_F(ClubTablesTest, AutoNumberKeysAreNeverReused)
{
    createAll();
    // Split lines stay keyed by invtran_ptr after close-out empties Transaction:
    // a new transaction must never take a key that was handed out before.
    db->execute(R"(INSERT INTO "Transaction" (family_no, trans_abbr) VALUES (1, 'D'), (1, 'D'))");
    // Kept before the table is emptied. With keys 1 and 2 given out, the next one has to be 3 or
    // more; a key worked out from the rows present would start again at 1.
    const qlonglong highest = db->scalar(R"(SELECT MAX(invtran_ptr) FROM "Transaction")").toLongLong();
    db->execute(R"(DELETE FROM "Transaction")");
    db->execute(R"(INSERT INTO "Transaction" (family_no, trans_abbr) VALUES (1, 'D'))");
    // Needs no WHERE, as the new row is the only one left after the DELETE.
    EXPECT_GT(db->scalar(R"(SELECT invtran_ptr FROM "Transaction")").toLongLong(), highest);

    for (const char *table : {"Family", "AthleteZT", "ChkTrans"}) {
        SCOPED_TRACE(table);
        // The AutoNumber is the first field of Family and AthleteZT but the second of ChkTrans,
        // where acct_no comes first. A table added to this loop needs its position here.
        const db::FieldDef key = db->fields(table).at(QString(table) == "ChkTrans" ? 1 : 0);
        // A row made of defaults alone is enough, since no other field of these tables has to be
        // filled.
        db->execute(QString("INSERT INTO %1 DEFAULT VALUES").arg(db::quoteIdent(table)));
        const qlonglong first =
            db->scalar(QString("SELECT MAX(%1) FROM %2").arg(db::quoteIdent(key.name), db::quoteIdent(table)))
                .toLongLong();
        db->execute(QString("DELETE FROM %1").arg(db::quoteIdent(table)));
        db->execute(QString("INSERT INTO %1 DEFAULT VALUES").arg(db::quoteIdent(table)));
        // The table was emptied in between, so the maximum is the key of the new row, and it has
        // to lie above the deleted one.
        EXPECT_GT(db->scalar(QString("SELECT MAX(%1) FROM %2").arg(db::quoteIdent(key.name), db::quoteIdent(table)))
                      .toLongLong(),
                  first);
    }
}

TEST_F(ClubTablesTest, TextSizesAreEnforcedAndEmptyTextIsAccepted)
{
    createAll();
    struct Case
    {
        const char *table;
        const char *field;
        int size;
        const char *key; // a key field that must be filled, or null
    };
    // Each size repeats the one in the layout above, so a changed field size has to be changed in
    // both places. OPTIONS comes twice, with two different fields.
    for (const Case &c : {Case{"OPTIONS", "team_abbr", 5, nullptr}, Case{"OPTIONS", "invoice_emailport", 4, nullptr},
                          Case{"FAVORITES", "FavName", 8, nullptr}, Case{"PoolCodes", "pool_name", 23, "pool_abbr"},
                          Case{"InvoiceMsg", "msgline_12", 79, "msg_name"}, Case{"TranEdit", "old_new", 6, nullptr}}) {
        SCOPED_TRACE(c.field);
        int row = 0;
        // Stores a value in the field under test. Where the table has a separate key, the running
        // number fills it with '1', '2' and '3', so the third insert can fail for its length but
        // not for a duplicate key.
        auto insert = [&](const QString &value) {
            ++row;
            if (!c.key)
                return db->execute(
                    QString("INSERT INTO %1 (%2) VALUES (?)").arg(db::quoteIdent(c.table), db::quoteIdent(c.field)),
                    {value});
            return db->execute(QString("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                   .arg(db::quoteIdent(c.table), db::quoteIdent(c.field), db::quoteIdent(c.key)),
                               {value, QString::number(row)});
        };
        // Text of exactly the declared size is the longest that must be accepted, 5 characters for
        // team_abbr; one more is refused below.
        insert(QString(c.size, 'x'));
        insert(QString(""));
        try {
            insert(QString(c.size + 1, 'y'));
            ADD_FAILURE() << "an over-long value was stored";
        } catch (const DbError &e) {
            // The number tells a refusal for length from any other failure of the insert.
            EXPECT_EQ(e.number(), dberr::FieldTooSmall);
        }
        // The two accepted rows; the refused value was not cut to size and stored.
        EXPECT_EQ(count(c.table), 2);
        // Without this the second OPTIONS case would find the two rows of the first and count 4.
        db->execute(QString("DELETE FROM %1").arg(db::quoteIdent(c.table)));
    }
}

TEST_F(ClubTablesTest, CreatorOfAnExistingTableReportsOnceAndLeavesItAlone)
{
    ASSERT_TRUE(CreateZTFamilyTable(*db));
    ASSERT_TRUE(CreateZTDescriptionsTable(*db));
    db->execute(R"(INSERT INTO "Family" (acct_no, primary_lastname) VALUES (12, 'Ames'))");
    // Taken after both tables are made and compared again at the end, to show that the failed
    // creators changed nothing in the schema.
    const QStringList schemaBefore = schemaOf(*db);

    // Whatever the answer, a creator that failed gives false.
    prompter.press(ui::Button::Retry).press(ui::Button::Abort);
    // The table exists, so creating it fails. The two calls get the two different answers queued
    // above, Retry and then Abort.
    EXPECT_FALSE(CreateZTFamilyTable(*db));
    EXPECT_FALSE(CreateZTDescriptionsTable(*db));

    // Two calls, two messages: Retry does not make the creator try again, which would have brought
    // up a further one.
    ASSERT_EQ(prompter.shown().size(), 2);
    EXPECT_EQ(prompter.shown()[0].title, "Program Error");
    // The text names the creator with its context, and the prefix differs between the two:
    // basSetup here, basKXUtil for Descriptions.
    EXPECT_TRUE(prompter.shown()[0].text.contains("basSetup.CreateZTFamilyTable"));
    EXPECT_TRUE(prompter.shown()[1].text.contains("basKXUtil.CreateZTDescriptionsTable"));
    EXPECT_EQ(schemaOf(*db), schemaBefore);
    // The row is still there, so the existing table was not dropped and made anew.
    EXPECT_EQ(db->scalar(R"(SELECT primary_lastname FROM "Family" WHERE acct_no = 12)").toString(), "Ames");
}

TEST(ClubTableNames, CreatorsAndContextsAreFoundByAnyCase)
{
    EXPECT_EQ(ClubTableCreatorFor("athletezt"), &CreateZTAthleteTable);
    // The creator's name need not follow the table's: PoolCodes is made by
    // CreateZTFacilityCodesTable, so the lookup cannot build one from the other.
    EXPECT_EQ(ClubTableCreatorFor("POOLCODES"), &CreateZTFacilityCodesTable);
    // An unknown name gives null and not an error, which is why createAll checks before it calls.
    EXPECT_EQ(ClubTableCreatorFor("TEAM"), nullptr);
    // Case is ignored in the name asked for but not in the answer: the context has to keep its own
    // spelling, here with a small i in "CreateZTinvoiceCodesTable".
    EXPECT_EQ(ClubTableCreatorContext("invoicecodes"), "basSetup.CreateZTinvoiceCodesTable");
    EXPECT_EQ(ClubTableCreatorContext("ChkSubCategories"), "basSetup.CreateZTChksubCategoriesTable");
    EXPECT_EQ(ClubTableCreatorContext("descriptions"), "basKXUtil.CreateZTDescriptionsTable");
}

} // namespace
} // namespace zt::test
