/*
 * Builds the table definitions that the start-up check creates and compares in the report work
 * database. Each builder sets a name, a field list and in some cases indexes, then passes the
 * result through withReportDefaults; scratch() adds the description used in messages, and
 * reportTables() gathers everything into one list made on first use. CheckReportTables holds every
 * stored table against its definition, fields in order, and drops and remakes one that differs. An
 * edit to a width, default, index or field position therefore empties that table at the next
 * check. reportTableDef() hands out single definitions from the same list.
 */
#include "reports/engine/report_tables.h"

#include "platform/db/table_builders.h"

#include <stdexcept>

// The tables below are laid out by hand, one entry a line, to read as tables.
// clang-format off

namespace zt::reports {

namespace {

using db::autoNumber;
using db::byteField;
using db::currency;
using db::date;
using db::FieldDef;
using db::index;
using db::integer;
using db::JetType;
using db::longField;
using db::primaryKey;
using db::single;
using db::text;
using db::yesNo;

// Every report table: text fields take the empty string, Integer fields default to 0.
db::TableDef withReportDefaults(db::TableDef t)
{
    // The defaults are part of what sameField compares, zero-length permission included, so a
    // builder that skipped this step would describe a different table. IntegerOnly leaves Long
    // fields out, which is why ATHLETE in RATHINFO gets its 0 separately.
    return db::withFieldDefaults(std::move(t), db::ZeroDefaults::IntegerOnly);
}

// One wide row carries an athlete together with both mailing addresses, the family's contacts and
// the medical and custom entries, so a layout can print them from a single table. New fields go at
// the end, because the default for ATHLETE is set by position.
db::TableDef rathinfoTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RATHINFO");
    t.fields = {
        text("TEAM1", 5),
        longField("TEAMID"),
        text("TEAM2", 5),
        text("TEAM3", 5),
        text("GROUPCODES", 7),
        text("NAME", 62),
        text("SEX", 1),
        date("BIRTH"),
        integer("AGE"),
        text("CLASS", 3),
        text("ID_NO", 17),
        text("CITIZEN", 3),
        text("MAILTO", 40),
        text("ADDR", 30),
        text("SECADDR", 30),
        text("CITYSTZIP", 46),
        text("CNTRY", 20),
        text("EMAIL", 50),
        text("MAILTO2", 40),
        text("ADDR2", 30),
        text("SECADDR2", 30),
        text("CITYSTZIP2", 46),
        text("CNTRY2", 20),
        text("EMAIL2", 50),
        text("DAYP1", 20),
        text("EVEP1", 20),
        text("FAXP1", 20),
        text("DAYP2", 20),
        text("EVEP2", 20),
        text("FAXP2", 20),
        longField("ATHLETE"),
        yesNo("INACTIVE"),
        text("Seasonal", 1),
        yesNo("FinaFed"),
        date("RegDate"),
        text("NRCD", 1),
        yesNo("Member"),
        text("Ethnic", 2),
        yesNo("BLIND"),
        yesNo("DEAF"),
        yesNo("PHYSICAL"),
        yesNo("COGNITIVE"),
        text("PREF", 20),
        text("LSC", 3),
        text("TNAME", 30),
        text("MEDCONDITION", 120),
        text("MEDICATION", 120),
        text("DOCTORNAME", 30),
        text("DOCTORPHONE", 20),
        text("EMERCONTACT", 30),
        text("EMERPHONE", 20),
        text("CUSPROMPT1", 20),
        text("CUSVALUE1", 20),
        text("CUSPROMPT2", 20),
        text("CUSVALUE2", 20),
        text("CUSPROMPT3", 20),
        text("CUSVALUE3", 20),
        text("LAST", 20),
        text("FIRST", 20),
        text("INITIAL", 1),
        text("CITY", 30),
        text("STATE", 3),
        text("ZIP", 10),
        text("primary_lastname", 20),
        text("primary_firstname1", 20),
        text("primary_firstname2", 20),
        text("sec_lastname", 20),
        text("sec_firstname1", 20),
        text("sec_firstname2", 20),
        text("famfacility_abbr", 3),
        yesNo("familyis_inactive"),
        currency("entryfee_escrow"),
        date("closeout_date"),
        date("invoice_date"),
        text("reference_no", 10),
        text("acct_no", 10),
        text("athfacility_abbr", 3),
        yesNo("dual"),
        text("athlete_list1", 90),
        text("athlete_list2", 90),
        text("athlete_list3", 90),
        text("group_name", 90),
        text("group_sort", 120),
        currency("bal_due"),
        text("birth_label", 30),
        yesNo("yes_include"),
        text("primary_offphonep2", 20),
        text("primary_cellphone", 20),
        text("primary_cellphonep2", 20),
        text("primary_emailp2", 50),
        text("sec_offphonep2", 20),
        text("sec_cellphone", 20),
        text("sec_cellphonep2", 20),
        text("sec_emailp2", 50),
        text("athlete_list4", 90),
        text("athlete_list5", 90),
        text("middle_name", 20),
        text("ath_phone", 20),
        text("ath_email", 50),
        date("athbegin_date"),
        text("FinaFedCntry", 3),
        text("primary_lastname2", 20),
        yesNo("USSDonation"),
        yesNo("USSNewsLetter"),
        text("RegEMail", 50),
        text("HSGrad_Year", 4),
        yesNo("FINACompeted"),
    };
    t.indexes = {index("ATHLETE", {"ATHLETE"})};
    // The position counts from 0: TEAM1 is 0, FAXP2 is 29 and ATHLETE is 30. A field inserted
    // anywhere before it shifts the count; one more after TEAM1 would put FAXP2 at 30 and give the
    // zero to that text field instead.
    t.fields[30].defaultValue = 0; // ATHLETE
    return withReportDefaults(t);
}

// Holds a family's account as one flat row. The balances repeat in seven numbered sets of six
// currency fields (prevbal, curbal, prevbaldayone, totcharges, totcredits, baldue), 42 in all,
// beside the totals for the whole account. The athname and athbirth fields also run from 1 to 7.
db::TableDef raccountTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RACCOUNT");
    t.fields = {
        longField("family_no"),
        text("acct_no", 10),
        text("mail_to", 50),
        text("address_1", 40),
        text("address_2", 40),
        text("city_statezip", 55),
        text("e_mail", 50),
        text("home_phone", 20),
        text("off_phone", 20),
        text("fax_phone", 20),
        text("facility_abbr", 3),
        text("facility_name", 23),
        yesNo("is_inactive"),
        currency("entryfee_escrow"),
        date("closeout_date"),
        date("invoice_date"),
        text("reference_no", 10),
        currency("prevbal_total"),
        currency("curbal_total"),
        currency("finalbaldue_total"),
        currency("finalbaldue_2ndCktotal"),
        text("PayCheckTo_1", 80),
        text("PayCheckTo_2", 80),
        currency("prevbal_1"),
        currency("curbal_1"),
        currency("prevbaldayone_1"),
        currency("totcharges_1"),
        currency("totcredits_1"),
        currency("baldue_1"),
        currency("prevbal_2"),
        currency("curbal_2"),
        currency("prevbaldayone_2"),
        currency("totcharges_2"),
        currency("totcredits_2"),
        currency("baldue_2"),
        currency("prevbal_3"),
        currency("curbal_3"),
        currency("prevbaldayone_3"),
        currency("totcharges_3"),
        currency("totcredits_3"),
        currency("baldue_3"),
        currency("prevbal_4"),
        currency("curbal_4"),
        currency("prevbaldayone_4"),
        currency("totcharges_4"),
        currency("totcredits_4"),
        currency("baldue_4"),
        currency("prevbal_5"),
        currency("curbal_5"),
        currency("prevbaldayone_5"),
        currency("totcharges_5"),
        currency("totcredits_5"),
        currency("baldue_5"),
        currency("prevbal_6"),
        currency("curbal_6"),
        currency("prevbaldayone_6"),
        currency("totcharges_6"),
        currency("totcredits_6"),
        currency("baldue_6"),
        currency("prevbal_7"),
        currency("curbal_7"),
        currency("prevbaldayone_7"),
        currency("totcharges_7"),
        currency("totcredits_7"),
        currency("baldue_7"),
        text("sort_field", 80),
        currency("escrow_amount"),
        text("athname_1", 76),
        text("athname_2", 76),
        text("athname_3", 76),
        text("athname_4", 76),
        text("athname_5", 76),
        text("athname_6", 76),
        text("athname_7", 76),
        date("athbirth_1"),
        date("athbirth_2"),
        date("athbirth_3"),
        date("athbirth_4"),
        date("athbirth_5"),
        date("athbirth_6"),
        date("athbirth_7"),
        date("lastpayment_date"),
        currency("lastpayment_amount"),
        text("ReturnAddress_Name", 40),
        longField("lastpayment_agingdays"),
        longField("invoice_no"), // 0 when the club does not number its invoices
    };
    // As the primary key, family_no allows one row per family: a producer has to add up a family's
    // figures before inserting, since a second insert for the same number is refused. RTRANSACTION
    // carries the same column, which ties its lines to this row.
    t.indexes = {primaryKey("familyno", {"family_no"})};
    return withReportDefaults(t);
}

// The numbered sets run from 1 to 7 as in RACCOUNT, but with four fields each (totcharges,
// totcredits, baldue, escrow), giving 28 amounts per facility row. The single sales_tax stands
// outside the sets.
db::TableDef rbalancesTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RBALANCES");
    t.fields = {
        text("facility_abbr", 3),
        text("facility_name", 23),
        currency("totcharges_1"),
        currency("totcredits_1"),
        currency("baldue_1"),
        currency("escrow_1"),
        currency("totcharges_2"),
        currency("totcredits_2"),
        currency("baldue_2"),
        currency("escrow_2"),
        currency("totcharges_3"),
        currency("totcredits_3"),
        currency("baldue_3"),
        currency("escrow_3"),
        currency("totcharges_4"),
        currency("totcredits_4"),
        currency("baldue_4"),
        currency("escrow_4"),
        currency("totcharges_5"),
        currency("totcredits_5"),
        currency("baldue_5"),
        currency("escrow_5"),
        currency("totcharges_6"),
        currency("totcredits_6"),
        currency("baldue_6"),
        currency("escrow_6"),
        currency("totcharges_7"),
        currency("totcredits_7"),
        currency("baldue_7"),
        currency("escrow_7"),
        currency("sales_tax"),
        text("sort_field", 80),
    };
    // One row per facility code: two facilities that share a name (or two
    // codes missing from the facility list) keep a row each.
    t.indexes = {index("facilityabbr", {"facility_abbr"})};
    return withReportDefaults(t);
}

// The three fields follow the columns of the PlainLines request: text, bold flag, and the number
// of lines to keep together. look_ahead counts its own line, so a heading that must stay with the
// two lines below it holds 3. There is no key or sort field, so nothing in a row records its place
// among the lines. Text is limited to 140 characters, and longer lines have to be split or cut
// before they are written.
db::TableDef rplainTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RPLAIN");
    t.fields = {
        text("text_line", 140),
        yesNo("is_bold"),
        integer("look_ahead"),
    };
    return withReportDefaults(t);
}

// Debits and credits have a column each instead of one signed amount, so a layout can print and
// total them separately. mail_to takes 40 characters here but 50 in RACCOUNT: a 45-character name
// fits there and not here.
db::TableDef rtransactionTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RTRANSACTION");
    t.fields = {
        longField("family_no"),
        date("posting_date"),
        text("trans_abbr", 1),
        text("trans_abbrdesc", 63),
        text("trans_description", 50),
        currency("tax_amount"),
        currency("debit_amount"),
        currency("credit_amount"),
        date("entered_date"),
        text("old_new", 6),
        text("acct_no", 10),
        text("mail_to", 40),
        text("curr_hist", 1),
        text("sort_field", 100),
    };
    // An ordinary index and not a key, because a family has a row for each of its transactions. It
    // serves finding the lines that belong to one RACCOUNT row.
    t.indexes = {index("familyno", {"family_no"})};
    return withReportDefaults(t);
}

db::TableDef rquickbillTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RQUICKBILL");
    t.fields = {
        text("acct_no", 10),
        currency("charge_amount"),
        text("acct_name", 65),
        text("group_abbr", 10),
        text("pay_code", 4),
        text("acct_remarks", 65),
        text("sort_field", 100),
    };
    // matchesDefinition looks up stored indexes by name, so the spelling here counts as part of
    // the layout. Changing it makes the table in an existing file differ, and the next check drops
    // and remakes it.
    t.indexes = {index("sortfileld", {"sort_field"})};
    return withReportDefaults(t);
}

// The mixed-case name needs no special handling: reportTableDef compares without regard to case,
// and creatorNames is searched with the upper-cased name, here RCHKSUMMARY, to find the procedure
// named in an error.
db::TableDef rchksummaryTable()
{
    db::TableDef t;
    t.name = QStringLiteral("rChkSummary");
    t.fields = {
        text("tran_type", 35),
        text("cat_name", 71),
        text("sub_name", 35),
        currency("sub_amount"),
        currency("subtotal_amount"),
        currency("total_amount"),
        integer("add_line"),
        text("sort_field", 100),
    };
    // The sort key is text and compares character by character, so a number placed in it needs
    // leading zeros: "10" sorts before "9", but "010" after "009". The composed key has to fit the
    // 100 characters of the field.
    t.indexes = {index("sortfield", {"sort_field"})};
    return withReportDefaults(t);
}

// check_number is text, so it keeps leading zeros and can hold entries that are not numbers. As in
// RTRANSACTION, debit and credit stand in separate columns, and row order comes from sort_field.
db::TableDef rchktransactionTable()
{
    db::TableDef t;
    t.name = QStringLiteral("rChkTransaction");
    t.fields = {
        date("check_date"),
        text("check_number", 10),
        text("check_desc", 35),
        text("check_note", 35),
        text("cat_name", 71),
        text("check_stat", 1),
        currency("debit_amount"),
        currency("credit_amount"),
        text("sort_field", 100),
    };
    t.indexes = {index("sortfield", {"sort_field"})};
    return withReportDefaults(t);
}

db::TableDef codeTable()
{
    db::TableDef t;
    t.name = QStringLiteral("CODE");
    t.fields = {
        text("ABBR", 3),
        text("DESC", 30),
        autoNumber("CODE"),
        byteField("TYPE"),
    };
    // The key is the pair, so one abbreviation may appear under several types but once within
    // each: "A" with type 1 and "A" with type 2 are two rows, while a second "A" with type 1 is
    // refused. The automatic number in CODE is not part of the key.
    t.indexes = {primaryKey("ZID", {"ABBR", "TYPE"})};
    return withReportDefaults(t);
}

// Stroke and distance are stored twice, as text for printing and as the Integer fields IntSTROKE
// and IntDIST, which compare by value where the text would not. REASON has the one-character size
// of the IMPRULES key. No creator name is listed for this table, so createScratch shows a failure
// in a plain message box and not through ReportError.
db::TableDef rptisdinTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RPTISDIN");
    // Dates are short-date text, twenty characters for the longest of any locale.
    t.fields = {
        text("REASON", 1),
        text("MEETNAME", 45),
        text("MEETBEG", 20),
        text("MEETEND", 20),
        text("LSC", 3),
        text("TEAMCODE", 5),
        text("TEAMNAME", 30),
        text("EVSEX", 1),
        text("DIST", 12),
        text("STROKE", 15),
        integer("LO_HI"),
        text("P_TIME", 8),
        text("P_CORS", 1),
        text("F_TIME", 8),
        text("F_CORS", 1),
        text("AGE", 2),
        text("SEX", 1),
        text("BIRTH", 20),
        text("LN", 20),
        text("FN", 20),
        text("MI", 1),
        text("ID_NO", 17),
        integer("IntSTROKE"),
        integer("IntDIST"),
    };
    return withReportDefaults(t);
}

// Flattens a relay into one row: name, age, sex, birth date and ID number each repeat for eight
// swimmers, 40 fields in all. The parentheses are part of the field names, so SQL must quote them,
// as in "ANAME(1)"; unquoted, it reads as a function call. LSC and DIST are narrower than in
// RPTISDIN, 2 and 4 characters against 3 and 12.
db::TableDef rptrsdinTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RPTRSDIN");
    // Dates are short-date text, twenty characters for the longest of any locale.
    t.fields = {
        text("REASON", 1),
        text("MEETNAME", 45),
        text("MEETBEG", 20),
        text("MEETEND", 20),
        text("LSC", 2),
        text("TEAMCODE", 5),
        text("TEAMNAME", 30),
        text("EVSEX", 1),
        text("DIST", 4),
        text("STROKE", 15),
        integer("LO_HI"),
        text("P_TIME", 8),
        text("P_CORS", 1),
        text("F_TIME", 8),
        text("F_CORS", 1),
        text("ANAME(1)", 41),
        text("ANAME(2)", 41),
        text("ANAME(3)", 41),
        text("ANAME(4)", 41),
        text("ANAME(5)", 41),
        text("ANAME(6)", 41),
        text("ANAME(7)", 41),
        text("ANAME(8)", 41),
        text("AAGE(1)", 2),
        text("AAGE(2)", 2),
        text("AAGE(3)", 2),
        text("AAGE(4)", 2),
        text("AAGE(5)", 2),
        text("AAGE(6)", 2),
        text("AAGE(7)", 2),
        text("AAGE(8)", 2),
        text("ASEX(1)", 1),
        text("ASEX(2)", 1),
        text("ASEX(3)", 1),
        text("ASEX(4)", 1),
        text("ASEX(5)", 1),
        text("ASEX(6)", 1),
        text("ASEX(7)", 1),
        text("ASEX(8)", 1),
        text("ABIRTH(1)", 20),
        text("ABIRTH(2)", 20),
        text("ABIRTH(3)", 20),
        text("ABIRTH(4)", 20),
        text("ABIRTH(5)", 20),
        text("ABIRTH(6)", 20),
        text("ABIRTH(7)", 20),
        text("ABIRTH(8)", 20),
        text("AID_NO(1)", 17),
        text("AID_NO(2)", 17),
        text("AID_NO(3)", 17),
        text("AID_NO(4)", 17),
        text("AID_NO(5)", 17),
        text("AID_NO(6)", 17),
        text("AID_NO(7)", 17),
        text("AID_NO(8)", 17),
        text("LETTER", 1),
        autoNumber("RELAY"),
        integer("IntSTROKE"),
        integer("IntDIST"),
    };
    // The automatic number is the key, so two relays alike in team, event and letter still keep a
    // row each.
    t.indexes = {primaryKey("ZID", {"RELAY"})};
    return withReportDefaults(t);
}

// Puts two descriptions of an event side by side: the Curr and Imp fields repeat the same five
// items (sex, distance, stroke, LO_HI, division) with equal types and sizes, so a change to one
// set belongs in the other as well.
db::TableDef rptentimpTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RPTENTIMP");
    t.fields = {
        text("REASON", 1),
        text("LSC", 3),
        text("TEAMCODE", 5),
        text("TEAMNAME", 30),
        integer("MtEv"),
        text("MtEvX", 1),
        text("CurrSEX", 1),
        text("CurrDIST", 12),
        text("CurrSTROKE", 15),
        integer("CurrLO_HI"),
        text("CurrDIV", 3),
        text("ImpSEX", 1),
        text("ImpDIST", 12),
        text("ImpSTROKE", 15),
        integer("ImpLO_HI"),
        text("ImpDIV", 3),
        text("AGE", 2),
        text("SEX", 1),
        text("BIRTH", 10),
        text("LN", 20),
        text("FN", 20),
        text("MI", 1),
        text("ID_NO", 17),
    };
    return withReportDefaults(t);
}

db::TableDef imprulesTable()
{
    db::TableDef t;
    // CheckReportTables compares this name exactly, upper case included, to decide that the reason
    // file must be loaded after the table is made. In another spelling the table would be created
    // and left empty.
    t.name = QStringLiteral("IMPRULES");
    t.fields = {
        text("REASON", 1),
        text("DESC", 50),
    };
    // One text per reason code. When the file lists a code twice, the second insert fails with a
    // message and the first text stays. A text over the 50 characters of DESC is also reported,
    // and its code is then stored without it.
    t.indexes = {primaryKey("REASON", {"REASON"})};
    return withReportDefaults(t);
}

// Carries the values that belong to a whole report and not to its rows: titles, switches, the
// return address, twelve invoice and eight e-mail message lines of 79 characters, and the headings
// of five invoice columns, each split into a description, a top and a bottom part. A plain report
// run with headingsWritten relies on what an earlier run left here, so the row must outlast a
// single report.
db::TableDef rptwinsxTable()
{
    db::TableDef t;
    t.name = QStringLiteral("RPTWINSX");
    t.fields = {
        date("rev_date"),
        text("header1", 78),
        text("header2", 78),
        text("DateLine", 78),
        text("Title", 88),
        text("SortBy", 10),
        text("Language", 8),
        integer("Total1"),
        integer("Total2"),
        text("TeamLine", 108),
        text("MeetLine", 78),
        text("MiscLine", 78),
        yesNo("Double_space"),
        yesNo("Incl_phones"),
        text("invoice_addr1", 40),
        text("invoice_addr2", 40),
        text("invoice_addr3", 40),
        text("invoice_phone", 30),
        text("msgline_1", 79),
        text("msgline_2", 79),
        text("msgline_3", 79),
        text("msgline_4", 79),
        text("msgline_5", 79),
        text("msgline_6", 79),
        text("msgline_7", 79),
        text("msgline_8", 79),
        text("msgline_9", 79),
        text("msgline_10", 79),
        text("msgline_11", 79),
        text("msgline_12", 79),
        text("invoice_abbrdesc1", 25),
        text("invoice_abbrdesc2", 25),
        text("invoice_abbrdesc3", 25),
        text("invoice_abbrdesc4", 25),
        text("invoice_abbrdesc5", 25),
        text("invoice_desctop1", 10),
        text("invoice_desctop2", 10),
        text("invoice_desctop3", 10),
        text("invoice_desctop4", 10),
        text("invoice_desctop5", 10),
        text("invoice_descbott1", 10),
        text("invoice_descbott2", 10),
        text("invoice_descbott3", 10),
        text("invoice_descbott4", 10),
        text("invoice_descbott5", 10),
        integer("Incl_lastpayment"),
        yesNo("escrow_rept"),
        yesNo("show_schoolyear"),
        text("emailmsgline_1", 79),
        text("emailmsgline_2", 79),
        text("emailmsgline_3", 79),
        text("emailmsgline_4", 79),
        text("emailmsgline_5", 79),
        text("emailmsgline_6", 79),
        text("emailmsgline_7", 79),
        text("emailmsgline_8", 79),
        text("invoice_emailsubject", 60),
        yesNo("Incl_AthBeginDate"),
    };
    return withReportDefaults(t);
}

// Comes last in the checking order, after Words and Phrases. If it cannot be made in a new file,
// the check ends before the schema version is written, and the next start treats the file as
// stale.
db::TableDef registrationTable()
{
    db::TableDef t;
    t.name = QStringLiteral("REGISTRATION");
    t.fields = {
        single("LSCFee"),
        text("RegAddr", 50),
        text("RegCity", 20),
        text("RegState", 3),
        text("RegZIP", 10),
        text("RegMailTo", 40),
        text("RegPayTo", 40),
        single("LSCSeasonalFee"),
    };
    return withReportDefaults(t);
}

// Leaves kind at its initial value, Scratch, which makes definitionOf use the definition given
// here and lets reportTableDef find the table.
ReportTable scratch(const char *description, db::TableDef def)
{
    ReportTable t;
    // The name has to be copied before def is moved from below; afterwards def no longer reliably
    // holds it.
    t.name = def.name;
    t.description = QString::fromLatin1(description);
    t.def = std::move(def);
    return t;
}

} // namespace

// The list is built once, on the first call, and stays unchanged until the program ends, so
// references into it remain valid. Its order matters: the check stops at the first table it cannot
// create, and the first entry's description also names the failure when the database itself cannot
// be opened. That use needs the list to be non-empty.
const QList<ReportTable> &reportTables()
{
    static const QList<ReportTable> tables = [] {
        QList<ReportTable> l = {
            scratch("Report Athlete Information", rathinfoTable()),
            scratch("Report Account Information", raccountTable()),
            scratch("Report Balances Information", rbalancesTable()),
            scratch("Report Plain", rplainTable()),
            scratch("Report Transaction Information", rtransactionTable()),
            scratch("Report ZudurArorera", rquickbillTable()),
            scratch("Checkbook Summary Information", rchksummaryTable()),
            scratch("Checkbook Transaction Information", rchktransactionTable()),
            scratch("Report Code", codeTable()),
            scratch("Report SDIF", rptisdinTable()),
            scratch("Report SDIF Relay", rptrsdinTable()),
            scratch("Report Entry Import", rptentimpTable()),
            scratch("Report IMPRULES", imprulesTable()),
            scratch("Report Parameters", rptwinsxTable()),
        };
        // Words and Phrases keep an empty def, since definitionOf takes theirs from the
        // vocabulary. Their kind must be set: left at Scratch, they would be compared with and
        // created from that empty definition.
        ReportTable words;
        words.name = QStringLiteral("Words");
        words.description = QStringLiteral("Words");
        words.kind = ReportTable::Words;
        ReportTable phrases;
        phrases.name = QStringLiteral("Phrases");
        phrases.description = QStringLiteral("Phrases");
        phrases.kind = ReportTable::Phrases;
        // Appends the last three entries to the fourteen above, making seventeen. The English
        // words and phrases are filled in only after the check has gone through the whole list.
        l << words << phrases << scratch("Report Registration", registrationTable());
        return l;
    }();
    return tables;
}

const db::TableDef &reportTableDef(const QString &name)
{
    // Words and Phrases are passed over although they are listed, because their def is empty.
    // "rptwinsx" finds RPTWINSX, while "words" ends in the exception.
    for (const ReportTable &t : reportTables())
        if (t.kind == ReportTable::Scratch && t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t.def;
    // This is not a DbError, so handlers for database errors let it pass. A caller working with
    // names that may be unknown has to catch it separately.
    throw std::out_of_range(("no report table " + name).toStdString());
}

} // namespace zt::reports
// clang-format on
