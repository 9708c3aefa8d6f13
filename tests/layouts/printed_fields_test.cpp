// The printed fields check. Every layout has a row below: the stored fields
// its report prints (its report rows, its report-parameter row), each with
// the switches under which it prints, written down from what the report is
// for and never read from the layout itself. The layout is filled with a
// distinct marker in each listed field, rendered to a PDF once for each set
// of switches, and the PDF's text, as pdftotext reads it, must hold every
// marker. Every other stored field that the layout reads (a sort or group
// key, a switch, a flag printed as a tick) needs a reason in the table
// beside it; a field the report leaves out on purpose has its reason in a
// third table. The other fields hold the widest values they can carry.
#include "layouts/layout_rules.h"
#include "platform/db/table_def.h"
#include "platform/report/report_output.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_tables.h"
#include "schema/club_tables.h"
#include "schema/resources_path.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace zt::test {

namespace {

using db::JetType;
using Switches = QList<std::pair<QString, QVariant>>;

QStringList numbered(const QString &stem, int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << stem + QString::number(n);
    return out;
}

QStringList prefixed(const QString &table, const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << table + QLatin1Char('.') + f;
    return out;
}

QStringList rathinfo(const QStringList &fields)
{
    return prefixed("rathinfo", fields);
}

// Fields ("param.<field>" for the report-parameter row, "<table>.<field>"
// for the main and joined tables) that print with the switches set as
// given; the switches that are not named stay as the widest values have
// them (off).
struct Printed
{
    Switches switches;
    QStringList fields;
};

// A layout and what its report prints.
struct PrintedLayout
{
    QString layout;
    QList<Printed> printed;
};

Printed always(const QStringList &fields)
{
    return {{}, fields};
}

// The report heading every banded report prints from the parameter row,
// with and without the team line (the group filters, a posting's
// description) under the title.
QStringList reportHeading()
{
    return {"param.header1", "param.header2", "param.Title"};
}
QStringList headingAndTeamLine()
{
    return reportHeading() << "param.TeamLine";
}
// The interchange file reports: the club's name, the title and the file's
// own line.
QStringList fileReportHeading()
{
    return {"param.header1", "param.Title", "param.MiscLine"};
}

// Whole-statement fields of RACCOUNT that both statement layouts print:
// the billing contact and the five invoice categories' figures.
QStringList statementAccount()
{
    QStringList out = {"mail_to", "address_1", "address_2", "city_statezip", "acct_no"};
    for (const char *stem : {"prevbal_", "totcharges_", "totcredits_", "curbal_", "baldue_"})
        out += numbered(QLatin1String(stem), 1, 5);
    return prefixed("raccount", out);
}

QStringList postingLine(bool category)
{
    QStringList out = {"posting_date", "trans_description", "debit_amount", "credit_amount"};
    if (category)
        out << "trans_abbrdesc";
    return prefixed("rtransaction", out);
}

// A mailing block: the mailing name, the two address lines, the city line
// and the country.
QStringList mailingBlock()
{
    return rathinfo({"MAILTO", "ADDR", "SECADDR", "CITYSTZIP", "CNTRY"});
}

// The contact lists print the primary address when the user asks for it.
const Switches withAddress = {{"param.SortBy", "NSA"}};

// A mailing label: the mailing block, and on a birthday label with the
// birth date asked for, the birth date in the place of a second address
// line the label does not have.
QList<Printed> mailingLabel()
{
    return {always(mailingBlock()), {{{"rathinfo.SECADDR", ""}}, rathinfo({"birth_label"})}};
}

// An attendance sheet: each athlete with the athlete's groups, under the
// heading of each group when sorted by group; with phones, the primary
// contact's home and office phones.
QList<Printed> attendanceSheet(bool phones)
{
    QStringList fields = headingAndTeamLine() + rathinfo({"NAME", "GROUPCODES", "group_name"});
    if (phones)
        fields += rathinfo({"EVEP1", "DAYP1"});
    return {always(fields)};
}

// A roster: each athlete with age, birth date, sex, registration number
// and groups, under the heading of each group when sorted by group, and the
// athlete's begin date when asked for.
QList<Printed> roster()
{
    return {always(headingAndTeamLine() + rathinfo({"NAME", "AGE", "BIRTH", "ID_NO", "GROUPCODES", "group_name"})),
            {{{"param.Incl_AthBeginDate", true}}, rathinfo({"athbegin_date"})}};
}

// An application form: the athlete's name, address, birth date, sex,
// citizenship, registration and contact details, and the place to send it
// with the fees, from the registration preferences.
QList<Printed> applicationForm()
{
    return {always(
        QStringList{"param.header1", "param.Title"}
        + rathinfo({"LAST", "FIRST", "PREF", "MAILTO", "ADDR", "CITY", "STATE", "ZIP", "BIRTH", "CITIZEN", "ID_NO",
                    "LSC", "TEAM1", "EMAIL", "EVEP1", "RegDate", "RegEMail", "HSGrad_Year", "FinaFedCntry"})
        + prefixed("registration",
                   {"RegMailTo", "RegPayTo", "RegAddr", "RegCity", "RegState", "RegZIP", "LSCFee", "LSCSeasonalFee"}))};
}

// An interchange file's swims: the meet, the team, the event, the athlete
// and the times.
QStringList swims()
{
    return fileReportHeading()
        + prefixed("rptisdin",
                   {"MEETNAME", "MEETBEG", "MEETEND", "TEAMCODE", "DIST", "STROKE", "P_TIME", "F_TIME", "LN", "FN",
                    "AGE", "BIRTH", "ID_NO"});
}
// The eight swimmer slots of a relay: "ANAME(1)" to "ANAME(8)".
QStringList swimmerSlots(const QString &stem)
{
    QStringList out;
    for (int n = 1; n <= 8; ++n)
        out << QStringLiteral("%1(%2)").arg(stem).arg(n);
    return out;
}
QStringList relays()
{
    return fileReportHeading()
        + prefixed("rptrsdin",
                   QStringList{"MEETNAME", "MEETBEG", "MEETEND", "TEAMCODE", "TEAMNAME", "DIST", "STROKE", "P_TIME",
                               "F_TIME"}
                       + swimmerSlots("ANAME") + swimmerSlots("AAGE"));
}

const QList<PrintedLayout> &printedLayouts()
{
    static const QList<PrintedLayout> table = {
        // The paper invoice: the club's return address, the whole invoice
        // message, the billing address, the account and its athletes, the
        // posting lines and the figures of each invoice category.
        {"ZTInvoiceMultiple",
         {always(statementAccount()
                 + prefixed("raccount",
                            QStringList{"ReturnAddress_Name", "reference_no", "invoice_no", "prevbal_total",
                                        "curbal_total", "finalbaldue_total", "finalbaldue_2ndCktotal", "escrow_amount",
                                        "PayCheckTo_1", "PayCheckTo_2"}
                                + numbered("athname_", 1, 7) + numbered("athbirth_", 1, 7))
                 + postingLine(true)
                 + prefixed("param",
                            numbered("msgline_", 1, 12) + numbered("invoice_addr", 1, 3) + QStringList{"invoice_phone"}
                                + numbered("invoice_abbrdesc", 1, 5)))}},
        // An account's transaction history, in category and in date order.
        {"ZTTranHistory",
         {always(reportHeading()
                 + prefixed("raccount",
                            {"mail_to", "address_1", "address_2", "city_statezip", "acct_no", "e_mail", "home_phone"})
                 + postingLine(true))}},
        {"ZTTranHistoryByDate",
         {always(reportHeading()
                 + prefixed("raccount",
                            {"mail_to", "address_1", "address_2", "city_statezip", "acct_no", "e_mail", "home_phone"})
                 + postingLine(true))}},
        // Account and escrow balances, now and as of an earlier day, with
        // the home and office phones when asked for; now, with the last
        // payment and its date when asked for, and its age in days too.
        {"ZTTransBal",
         {always(headingAndTeamLine() + prefixed("param", numbered("invoice_desctop", 1, 5))
                 + prefixed("param", numbered("invoice_descbott", 1, 5))
                 + prefixed("raccount", QStringList{"acct_no", "mail_to", "curbal_total"} + numbered("curbal_", 1, 5))
                 + postingLine(false)),
          {{{"param.Incl_phones", true}}, prefixed("raccount", {"home_phone", "off_phone"})},
          {{{"param.Incl_lastpayment", 1}}, prefixed("raccount", {"lastpayment_amount", "lastpayment_date"})},
          {{{"param.Incl_lastpayment", 2}},
           prefixed("raccount", {"lastpayment_amount", "lastpayment_date", "lastpayment_agingdays"})}}},
        {"ZTTransBalOldDate",
         {always(headingAndTeamLine() + prefixed("param", numbered("invoice_desctop", 1, 5))
                 + prefixed("param", numbered("invoice_descbott", 1, 5))
                 + prefixed("raccount", QStringList{"acct_no", "mail_to", "curbal_total"} + numbered("curbal_", 1, 5))
                 + postingLine(false)),
          {{{"param.Incl_phones", true}}, prefixed("raccount", {"home_phone", "off_phone"})}}},
        // The financial transaction lists, by name and by category: each
        // posting with its account.
        {"ZTTransactions",
         {always(headingAndTeamLine()
                 + prefixed("rtransaction",
                            {"posting_date", "trans_abbrdesc", "trans_description", "debit_amount", "credit_amount",
                             "acct_no", "mail_to"}))}},
        {"ZTTransactionsByCat",
         {always(headingAndTeamLine()
                 + prefixed("rtransaction",
                            {"posting_date", "trans_abbrdesc", "trans_description", "debit_amount", "credit_amount",
                             "acct_no", "mail_to"}))}},
        // The financial summaries by facility: balances with escrows,
        // charges and credits, sales tax.
        {"ZTBalances",
         {always(reportHeading()
                 + prefixed("rbalances",
                            QStringList{"facility_abbr", "facility_name"} + numbered("baldue_", 1, 5)
                                + numbered("escrow_", 1, 5))
                 + prefixed("param", numbered("invoice_abbrdesc", 1, 5)))}},
        {"ZTCharges",
         {always(reportHeading()
                 + prefixed("rbalances",
                            QStringList{"facility_abbr", "facility_name"} + numbered("totcharges_", 1, 5)
                                + numbered("totcredits_", 1, 5))
                 + prefixed("param", numbered("invoice_abbrdesc", 1, 5)))}},
        {"ZTSalesTax",
         {always(
             reportHeading()
             + prefixed("rbalances", {"facility_abbr", "facility_name", "sales_tax", "totcharges_4", "totcredits_4"})
             + QStringList{"param.invoice_abbrdesc4"})}},
        // The athlete balances: each athlete with the account and its
        // balance due, and the account's home and office phones when asked
        // for; the posting lists, by group and by age group.
        {"ZTAthBalances",
         {always(headingAndTeamLine() + rathinfo({"NAME", "AGE", "GROUPCODES", "acct_no", "bal_due", "group_name"})),
          {{{"param.Incl_phones", true}}, rathinfo({"EVEP1", "DAYP1"})}}},
        {"ZTAthPosting", {always(headingAndTeamLine() + rathinfo({"NAME", "AGE", "GROUPCODES", "group_name"}))}},
        {"ZTAthPostingByAgeGroup",
         {always(headingAndTeamLine() + rathinfo({"NAME", "AGE", "GROUPCODES", "group_name"}))}},
        // The checkbook's summary, budget and transaction list.
        {"ZTChkSummary",
         {{{{"rchksummary.add_line", 0}, {"rchksummary.tran_type", "AIncome"}},
           headingAndTeamLine()
               + prefixed("rchksummary", {"cat_name", "sub_name", "sub_amount", "subtotal_amount", "total_amount"})}}},
        {"ZTChkBudget",
         {{{{"rchksummary.add_line", 0}, {"rchksummary.tran_type", "AIncome"}},
           headingAndTeamLine()
               + prefixed("rchksummary", {"cat_name", "sub_amount", "subtotal_amount", "total_amount"})}}},
        {"ZTChkTransactions",
         {always(headingAndTeamLine()
                 + prefixed("rchktransaction",
                            {"check_date", "check_number", "check_desc", "check_note", "cat_name", "debit_amount",
                             "credit_amount"}))}},
        // The posting list of a billing run: account number, amount, name,
        // group, pay code and remark.
        {"ZTQuickBillList",
         {{{{"param.MiscLine", "0"}},
           headingAndTeamLine()
               + prefixed("rquickbill",
                          {"acct_no", "charge_amount", "acct_name", "group_abbr", "pay_code", "acct_remarks"})}}},
        // The group and subgroup code list and the plain text reports.
        {"ZTGroupCodes", {always(reportHeading() + prefixed("code", {"ABBR", "DESC"}))}},
        {"ZTSimple", {always(headingAndTeamLine() + QStringList{"rplain.text_line"})}},
        {"ZTSimpleLand", {always(headingAndTeamLine() + QStringList{"rplain.text_line"})}},
        // The account lists: contact information (phones, e-mail address,
        // the athletes, and the address when asked for), mailing
        // information, telephones (with the e-mail addresses or, without
        // them, the faxes), account numbers and e-mail addresses.
        {"ZTAccountContact",
         {always(headingAndTeamLine()
                 + rathinfo({"acct_no", "NAME", "EVEP1", "DAYP1", "primary_cellphone", "EVEP2", "EMAIL"})
                 + rathinfo(numbered("athlete_list", 1, 5))),
          {withAddress, rathinfo({"ADDR", "SECADDR", "CITYSTZIP"})}}},
        {"ZTAccountMailingInfo", {always(headingAndTeamLine() + rathinfo({"NAME"}) + mailingBlock())}},
        {"ZTAccountPhoneListStd",
         {always(headingAndTeamLine()
                 + rathinfo({"NAME", "EVEP1", "DAYP1", "primary_cellphone", "EMAIL", "MAILTO2", "EVEP2", "DAYP2",
                             "sec_cellphone", "EMAIL2"}))}},
        {"ZTAccountPhoneListStdNoEmail",
         {always(headingAndTeamLine()
                 + rathinfo({"NAME", "EVEP1", "DAYP1", "primary_cellphone", "FAXP1", "MAILTO2", "EVEP2", "DAYP2",
                             "sec_cellphone", "FAXP2"}))}},
        {"ZTAccountNumberList", {always(headingAndTeamLine() + rathinfo({"NAME", "acct_no"}))}},
        {"ZTAccountEmailList", {always(headingAndTeamLine() + rathinfo({"NAME", "EMAIL", "EMAIL2"}))}},
        // The athlete lists: contact information, mailing information,
        // telephones and e-mail addresses of each athlete's account.
        {"ZTAthContact",
         {always(headingAndTeamLine()
                 + rathinfo({"NAME", "MAILTO", "EVEP1", "DAYP1", "primary_cellphone", "EMAIL", "MAILTO2", "EVEP2",
                             "DAYP2", "sec_cellphone"})),
          {withAddress, rathinfo({"ADDR", "SECADDR", "CITYSTZIP"})}}},
        {"ZTAthMailingInfo", {always(headingAndTeamLine() + rathinfo({"NAME"}) + mailingBlock())}},
        {"ZTAthPhoneList",
         {always(headingAndTeamLine()
                 + rathinfo({"NAME", "EVEP1", "DAYP1", "primary_cellphone", "EMAIL", "MAILTO2", "EVEP2", "DAYP2",
                             "sec_cellphone", "EMAIL2"}))}},
        {"ZTAccountEmailListAth", {always(headingAndTeamLine() + rathinfo({"NAME", "ath_email", "EMAIL", "EMAIL2"}))}},
        // The rosters and the attendance sheets.
        {"ZTAthRoster", roster()},
        {"ZTAthRosterByAgeGroup", roster()},
        {"ZTAttendancePort", attendanceSheet(false)},
        {"ZTAttendancePortwithPhones", attendanceSheet(true)},
        {"ZTAttendanceLand", attendanceSheet(false)},
        {"ZTAttendanceLandwithPhones", attendanceSheet(true)},
        {"ZTAttendanceMonth", attendanceSheet(false)},
        {"ZTAttendanceMonthwithPhones", attendanceSheet(true)},
        // The medical report (conditions, medication, doctor, emergency
        // contact) and the custom-field report (the club's three prompts
        // with each athlete's answers).
        {"ZTAthMedical",
         {always(headingAndTeamLine()
                 + rathinfo({"NAME", "AGE", "MEDCONDITION", "MEDICATION", "DOCTORNAME", "DOCTORPHONE", "EMERCONTACT",
                             "EMERPHONE"}))}},
        {"ZTAthCustom",
         {always(headingAndTeamLine()
                 + rathinfo(QStringList{"NAME"} + numbered("CUSPROMPT", 1, 3) + numbered("CUSVALUE", 1, 3)))}},
        // The registration number exceptions: each athlete with the number
        // and what the registration list says against it.
        {"ZTAthRegException", {always(headingAndTeamLine() + rathinfo({"NAME", "ID_NO", "MAILTO"}))}},
        // The mailing labels, on every sheet.
        {"ZTAthMailing1Across", mailingLabel()},
        {"ZTAthMailing2Across", mailingLabel()},
        {"ZTAthMailing3Across", mailingLabel()},
        {"ZTAthMailingA4", mailingLabel()},
        {"ZTAthMailingA4Aus", mailingLabel()},
        // The registrants of an online registration run: name, sex, birth
        // date and age, both addresses with their phones and e-mail
        // addresses, and the medical and emergency data.
        {"ZTAthOnlineRegistration",
         {always(
             QStringList{"param.header1", "param.header2", "param.Title"}
             + rathinfo({"NAME",       "PREF",        "BIRTH",       "AGE",      "MAILTO", "ADDR",         "SECADDR",
                         "CITYSTZIP",  "DAYP1",       "EVEP1",       "FAXP1",    "EMAIL",  "ADDR2",        "SECADDR2",
                         "CITYSTZIP2", "DAYP2",       "EVEP2",       "FAXP2",    "EMAIL2", "MEDCONDITION", "MEDICATION",
                         "DOCTORNAME", "DOCTORPHONE", "EMERCONTACT", "EMERPHONE"}))}},
        // The registration report and the application forms.
        {"ZTAthRegistration",
         {always(
             reportHeading()
             + rathinfo({"NAME", "ID_NO", "BIRTH", "ADDR", "CITY", "STATE", "ZIP", "CITIZEN", "Ethnic", "RegDate"}))}},
        {"ZTAthRegistrationForm", applicationForm()},
        {"ZTAthRegistrationForm2004", applicationForm()},
        // The interchange file reports: the athletes, and the individual
        // swims and relays by name and by event.
        {"SXSDIFAthletes",
         {always(fileReportHeading()
                 + prefixed("rptisdin", {"TEAMCODE", "TEAMNAME", "LSC", "LN", "FN", "AGE", "BIRTH", "ID_NO"}))}},
        {"SXSDIFIndbyName", {always(swims())}},
        {"SXSDIFIndbyEvent", {always(swims())}},
        {"SXSDIFRelaybyName", {always(relays())}},
        {"SXSDIFRelaybyEvent", {always(relays())}},
    };
    return table;
}

// Stored fields that a layout reads but does not list as printed, and why:
// keys that sort and group the rows, switches, and fields printed in a way
// that holds no marker. An empty layout name stands for every layout.
struct ReadReason
{
    const char *layout;
    const char *field;
    const char *reason;
};
const char *const OneLetter = "printed, but a code of one letter holds no marker";
const char *const Ticked = "ticks a box on the form";
const char *const GroupOrder = "orders the group headings";
const char *const RowOrder = "the order the report's rows were written in";
const ReadReason ReadReasons[] = {
    {"", "param.SortBy", "prints the names in upper case, and the address on a contact list, when asked for"},
    {"SXSDIFAthletes", "rptisdin.MI", OneLetter},
    {"SXSDIFAthletes", "rptisdin.SEX", OneLetter},
    {"SXSDIFIndbyName", "rptisdin.MI", OneLetter},
    {"SXSDIFIndbyName", "rptisdin.SEX", OneLetter},
    {"SXSDIFIndbyName", "rptisdin.EVSEX", OneLetter},
    {"SXSDIFIndbyName", "rptisdin.P_CORS", OneLetter},
    {"SXSDIFIndbyName", "rptisdin.F_CORS", OneLetter},
    {"SXSDIFIndbyName", "rptisdin.IntDIST", "orders the swims by distance"},
    {"SXSDIFIndbyName", "rptisdin.IntSTROKE", "orders the swims by stroke"},
    {"SXSDIFIndbyName", "rptisdin.LO_HI", "printed as the ages it stands for, which hold no marker"},
    {"SXSDIFIndbyEvent", "rptisdin.MI", OneLetter},
    {"SXSDIFIndbyEvent", "rptisdin.SEX", OneLetter},
    {"SXSDIFIndbyEvent", "rptisdin.EVSEX", OneLetter},
    {"SXSDIFIndbyEvent", "rptisdin.P_CORS", OneLetter},
    {"SXSDIFIndbyEvent", "rptisdin.F_CORS", OneLetter},
    {"SXSDIFIndbyEvent", "rptisdin.IntDIST", "orders and groups the events by distance"},
    {"SXSDIFIndbyEvent", "rptisdin.IntSTROKE", "orders and groups the events by stroke"},
    {"SXSDIFIndbyEvent", "rptisdin.LO_HI", "printed as the ages it stands for, which hold no marker"},
    {"SXSDIFRelaybyName", "rptrsdin.EVSEX", OneLetter},
    {"SXSDIFRelaybyName", "rptrsdin.P_CORS", OneLetter},
    {"SXSDIFRelaybyName", "rptrsdin.F_CORS", OneLetter},
    {"SXSDIFRelaybyName", "rptrsdin.LETTER", OneLetter},
    {"SXSDIFRelaybyName", "rptrsdin.IntDIST", "orders the relays by distance"},
    {"SXSDIFRelaybyName", "rptrsdin.IntSTROKE", "orders the relays by stroke"},
    {"SXSDIFRelaybyName", "rptrsdin.LO_HI", "printed as the ages it stands for, which hold no marker"},
    {"SXSDIFRelaybyEvent", "rptrsdin.EVSEX", OneLetter},
    {"SXSDIFRelaybyEvent", "rptrsdin.P_CORS", OneLetter},
    {"SXSDIFRelaybyEvent", "rptrsdin.F_CORS", OneLetter},
    {"SXSDIFRelaybyEvent", "rptrsdin.LETTER", OneLetter},
    {"SXSDIFRelaybyEvent", "rptrsdin.IntDIST", "orders and groups the events by distance"},
    {"SXSDIFRelaybyEvent", "rptrsdin.IntSTROKE", "orders and groups the events by stroke"},
    {"SXSDIFRelaybyEvent", "rptrsdin.LO_HI", "printed as the ages it stands for, which hold no marker"},
    {"ZTInvoiceMultiple", "raccount.family_no", "joins the account's postings"},
    {"ZTInvoiceMultiple", "raccount.sort_field", "one statement per account, in the order of the invoice run"},
    {"ZTTranHistory", "raccount.family_no", "joins the account's postings"},
    {"ZTTranHistoryByDate", "raccount.family_no", "joins the account's postings"},
    {"ZTTranHistory", "raccount.sort_field", "one history per account"},
    {"ZTTranHistoryByDate", "raccount.sort_field", "one history per account"},
    {"ZTTransBal", "raccount.family_no", "one account per group, with its postings"},
    {"ZTTransBal", "raccount.sort_field", RowOrder},
    {"ZTTransBal", "rtransaction.trans_abbr", OneLetter},
    {"ZTTransBalOldDate", "raccount.family_no", "one account per group, with its postings"},
    {"ZTTransBalOldDate", "raccount.sort_field", RowOrder},
    {"ZTTransBalOldDate", "rtransaction.curr_hist", OneLetter},
    {"ZTTransBalOldDate", "rtransaction.trans_abbr", OneLetter},
    {"ZTTransactions", "rtransaction.sort_field", RowOrder},
    {"ZTTransactions", "rtransaction.curr_hist", OneLetter},
    {"ZTTransactionsByCat", "rtransaction.sort_field", RowOrder},
    {"ZTTransactionsByCat", "rtransaction.curr_hist", OneLetter},
    {"ZTCharges", "rbalances.totcharges_6", "no sixth category is summed; its line prints only when it holds a figure"},
    {"ZTCharges", "rbalances.totcredits_6", "no sixth category is summed; its line prints only when it holds a figure"},
    {"ZTChkTransactions", "rchktransaction.sort_field", RowOrder},
    {"ZTChkTransactions", "rchktransaction.check_stat", OneLetter},
    {"ZTQuickBillList", "rquickbill.sort_field", RowOrder},
    {"ZTGroupCodes", "code.TYPE", "heads the groups and the subgroups; a code of one letter holds no marker"},
    {"ZTSimple", "rplain.is_bold", "prints the line in bold"},
    {"ZTSimple", "rplain.look_ahead", "keeps the lines that follow on the same page"},
    {"ZTSimpleLand", "rplain.is_bold", "prints the line in bold"},
    {"ZTSimpleLand", "rplain.look_ahead", "keeps the lines that follow on the same page"},
    {"ZTAthBalances", "rathinfo.group_sort", GroupOrder},
    {"ZTAthPosting", "rathinfo.group_sort", GroupOrder},
    {"ZTAthPostingByAgeGroup", "rathinfo.group_sort", GroupOrder},
    {"ZTAthRoster", "rathinfo.group_sort", GroupOrder},
    {"ZTAthRoster", "rathinfo.SEX", OneLetter},
    {"ZTAthRosterByAgeGroup", "rathinfo.group_sort", GroupOrder},
    {"ZTAthRosterByAgeGroup", "rathinfo.SEX", OneLetter},
    {"ZTAttendancePort", "rathinfo.group_sort", GroupOrder},
    {"ZTAttendancePort", "param.Double_space", "prints a second row of boxes"},
    {"ZTAttendancePortwithPhones", "rathinfo.group_sort", GroupOrder},
    {"ZTAttendancePortwithPhones", "param.Double_space", "prints a second row of boxes"},
    {"ZTAttendanceLand", "rathinfo.group_sort", GroupOrder},
    {"ZTAttendanceLand", "param.Double_space", "prints a second row of boxes"},
    {"ZTAttendanceLandwithPhones", "rathinfo.group_sort", GroupOrder},
    {"ZTAttendanceLandwithPhones", "param.Double_space", "prints a second row of boxes"},
    {"ZTAttendanceMonth", "rathinfo.group_sort", GroupOrder},
    {"ZTAttendanceMonth", "param.Double_space", "prints a second row of boxes"},
    {"ZTAttendanceMonthwithPhones", "rathinfo.group_sort", GroupOrder},
    {"ZTAttendanceMonthwithPhones", "param.Double_space", "prints a second row of boxes"},
    {"ZTAthOnlineRegistration", "rathinfo.SEX", OneLetter},
    {"ZTAthRegistration", "rathinfo.SEX", OneLetter},
    {"ZTAthRegistration", "rathinfo.NRCD", OneLetter},
    {"ZTAthRegistration", "rathinfo.Seasonal", OneLetter},
    {"ZTAthRegistrationForm", "rathinfo.ATHLETE", "one form per athlete"},
    {"ZTAthRegistrationForm", "rathinfo.SEX", OneLetter},
    {"ZTAthRegistrationForm", "rathinfo.INITIAL", OneLetter},
    {"ZTAthRegistrationForm", "rathinfo.NRCD", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.Seasonal", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.Ethnic", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.BLIND", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.DEAF", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.PHYSICAL", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.COGNITIVE", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.FinaFed", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.FINACompeted", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.USSDonation", Ticked},
    {"ZTAthRegistrationForm", "rathinfo.USSNewsLetter", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.ATHLETE", "one form per athlete"},
    {"ZTAthRegistrationForm2004", "rathinfo.SEX", OneLetter},
    {"ZTAthRegistrationForm2004", "rathinfo.INITIAL", OneLetter},
    {"ZTAthRegistrationForm2004", "rathinfo.NRCD", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.Seasonal", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.Ethnic", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.BLIND", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.DEAF", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.PHYSICAL", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.COGNITIVE", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.FinaFed", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.FINACompeted", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.USSDonation", Ticked},
    {"ZTAthRegistrationForm2004", "rathinfo.USSNewsLetter", Ticked},
};

// Fields of a statement row that a layout leaves out on purpose, and why.
struct LeftOut
{
    const char *layout;
    const char *field;
    const char *reason;
};
const LeftOut LeftOutFields[] = {
    {"ZTInvoiceMultiple", "raccount.e_mail", "the paper invoice goes by post; the e-mailed invoice is sent to it"},
    {"ZTInvoiceMultiple", "raccount.home_phone",
     "the paper invoice is addressed for the post; the club has the phones"},
    {"ZTInvoiceMultiple", "raccount.off_phone", "the paper invoice is addressed for the post; the club has the phones"},
    {"ZTInvoiceMultiple", "raccount.fax_phone", "the paper invoice is addressed for the post; the club has the phones"},
    {"ZTInvoiceMultiple", "param.emailmsgline_1",
     "the e-mail message is the text of the invoice e-mail, not of the paper invoice"},
    {"ZTTranHistory", "raccount.off_phone", "the history names the account by its home phone and e-mail address"},
    {"ZTTranHistoryByDate", "raccount.off_phone", "the history names the account by its home phone and e-mail address"},
    {"ZTTransBalOldDate", "raccount.lastpayment_amount",
     "balances as of an earlier day leave out the last payment, which is today's"},
    {"ZTTransactions", "rtransaction.tax_amount", "the tax is summed by the sales tax summary, not listed per posting"},
    {"ZTTransactionsByCat", "rtransaction.tax_amount",
     "the tax is summed by the sales tax summary, not listed per posting"},
    {"ZTBalances", "rbalances.sales_tax", "the sales tax has its own summary"},
    {"ZTCharges", "rbalances.sales_tax", "the sales tax has its own summary"},
    {"ZTChkBudget", "rchksummary.sub_name", "the budget has no subcategories"},
};

// Every stored field, by its reference, with its type and width.
struct FieldType
{
    JetType type = JetType::Text;
    int size = 0;
};

std::optional<FieldType> fieldType(const report::Layout &layout, const QString &ref)
{
    const qsizetype dot = ref.indexOf(QLatin1Char('.'));
    const QString table = ref.left(dot), name = ref.mid(dot + 1);
    const QString tableName =
        table.compare(QLatin1String("param"), Qt::CaseInsensitive) == 0 ? QStringLiteral("RPTWINSX") : table;
    bool known = tableName == QLatin1String("RPTWINSX");
    for (const report::LayoutTable &t : layout.tables)
        known = known || t.name.compare(tableName, Qt::CaseInsensitive) == 0;
    if (!known)
        return std::nullopt;
    const db::TableDef *def = nullptr;
    for (const report::LayoutTable &t : layout.tables)
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0 && t.database == report::LayoutTable::Club)
            def = FindClubTableDef(t.name);
    for (const reports::ReportTable &r : reports::reportTables())
        if (!def && r.kind == reports::ReportTable::Scratch && r.name.compare(tableName, Qt::CaseInsensitive) == 0)
            def = &r.def;
    for (const db::FieldDef &f : def ? def->fields : QList<db::FieldDef>())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return FieldType{f.type, f.size};
    return std::nullopt;
}

// The value of the k-th marker for a field of `type`, and the text that
// prints it: letters for texts, amounts of 10,0kk.kk, dates from 2031 and
// numbers from 700, none of which the widest values around them hold.
std::pair<QVariant, QString> marker(const FieldType &type, int k, const report::ValueFormats &formats)
{
    switch (type.type) {
    case JetType::Currency: {
        const Money m = Money::fromCents(1000000 + 101 * k);
        return {QVariant::fromValue(m), formats.money(m, report::MoneyStyle::Minus)};
    }
    case JetType::Date: {
        const QDate d = QDate(2031, 1, 3).addDays(3 * k);
        return {d, formats.date(d)};
    }
    case JetType::Long:
    case JetType::Integer:
    case JetType::Byte:
    case JetType::Single:
    case JetType::Double: return {700 + k, QString::number(700 + k)};
    default: {
        const QChar a(u'A' + k / 26), b(u'A' + k % 26);
        const QString text = type.size >= 3 ? QStringLiteral("Q") + a + b : QStringLiteral("Q") + b;
        return {text, text};
    }
    }
}

// The text of a PDF as pdftotext reads it; empty when it cannot.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool holds(const QString &text, const QString &printed)
{
    const QRegularExpression re(QStringLiteral("(?<![0-9A-Za-z,.])") + QRegularExpression::escape(printed)
                                + QStringLiteral("(?![0-9A-Za-z])"));
    return re.match(text).hasMatch();
}

// The fields of `printed` that its layout, rendered to a PDF with a marker
// in each of them and the switches set, does not print.
QStringList unprinted(const QString &name, const Printed &printed)
{
    const report::Layout layout =
        report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + name + QStringLiteral(".ztr"));
    const report::ValueFormats formats = reports::ProgramValueFormats();
    const WidestValues widest(layout, formats);
    report::Record row = widest.row(false);
    report::Record params = widest.params();
    const QString mainPrefix = layout.mainTable.toLower() + QLatin1Char('.');
    // A value goes into the row under its table's name and, for the main
    // table, under its bare name too, as the engine hands rows over.
    auto put = [&](const QString &ref, const QVariant &value) {
        if (ref.startsWith(QLatin1String("param."), Qt::CaseInsensitive)) {
            params.set(ref.mid(6), value);
            return;
        }
        row.set(ref, value);
        const QString bare = ref.mid(ref.indexOf(QLatin1Char('.')) + 1);
        if (ref.toLower().startsWith(mainPrefix) || !row.contains(bare))
            row.set(bare, value);
    };
    for (const auto &[ref, value] : printed.switches)
        put(ref, value);
    QList<std::pair<QString, QString>> markers; // field and the text that prints its marker
    int k = 0;
    for (const QString &f : printed.fields) {
        const std::optional<FieldType> type = fieldType(layout, f);
        if (!type)
            return {f + QStringLiteral(" (no field of the layout's tables)")};
        if (type->type == JetType::Boolean || (type->type == JetType::Text && type->size < 2))
            return {f + QStringLiteral(" (holds no marker: give the reason it is read beside the table)")};
        const auto [value, text] = marker(*type, k++, formats);
        put(f, value);
        markers.append({f, text});
    }
    report::ReportData data;
    data.rows = {row};
    data.params = params;
    data.words = widest.words();
    data.phrases = widest.phrases();
    report::RenderOptions options;
    options.formats = formats;
    TempDir dir;
    const QString pdf = dir.file(name + QStringLiteral(".pdf"));
    QString error;
    if (!report::writeReportPdf(layout, data, options, pdf, &error))
        return {QStringLiteral("no PDF: ") + error};
    const QString text = pdfText(pdf);
    if (text.isEmpty())
        return {QStringLiteral("pdftotext read nothing from ") + pdf};
    QStringList missing;
    for (const auto &[field, marked] : markers)
        if (!holds(text, marked))
            missing << QStringLiteral("%1 (%2)").arg(field, marked);
    return missing;
}

// Every stored field that `layout` reads, as "param.<field>" or
// "<table>.<field>" in lower case: in its texts, the conditions of its
// bands and items, its sort and group keys, its totals and its join.
QStringList fieldsRead(const report::Layout &layout)
{
    static const QRegularExpression ref(QStringLiteral("\\{([^{}:]+)(:[^}]*)?\\}"));
    static const QStringList notStored = {"word.", "phrase.", "total.", "page.", "report.", "group."};
    QStringList out;
    auto add = [&](const QString &r) {
        if (r.isEmpty() || r == QLatin1String("*")
            || std::any_of(notStored.begin(), notStored.end(),
                           [&](const QString &p) { return r.startsWith(p, Qt::CaseInsensitive); }))
            return;
        QString f = r;
        if (!f.contains(QLatin1Char('.'))) {
            f = layout.mainTable + QLatin1Char('.') + r;
            if (!fieldType(layout, f) && !layout.joinTable.isEmpty()
                && fieldType(layout, layout.joinTable + QLatin1Char('.') + r))
                f = layout.joinTable + QLatin1Char('.') + r;
        }
        f = f.toLower();
        if (!out.contains(f))
            out << f;
    };
    std::function<void(const report::Condition &)> condition = [&](const report::Condition &c) {
        add(c.ref);
        for (const report::Condition &part : c.parts)
            condition(part);
    };
    auto band = [&](const report::Band &b) {
        condition(b.visibleIf);
        for (const report::LayoutItem &it : b.items) {
            for (const QRegularExpressionMatch &m : ref.globalMatch(it.text))
                add(m.captured(1).trimmed());
            condition(it.visibleIf);
            condition(it.upperIf);
        }
    };
    for (const report::Band *b :
         {&layout.pageHeader, &layout.pageFooter, &layout.reportHeader, &layout.reportFooter, &layout.detail})
        band(*b);
    for (const report::Group &g : layout.groups) {
        add(g.key);
        band(g.header);
        band(g.footer);
    }
    for (const report::SortKey &s : layout.sort)
        add(s.field);
    for (const report::Total &t : layout.totals) {
        for (const QString &r : QStringList{t.field, t.minus, t.start} + t.of)
            add(r);
        condition(t.when);
    }
    add(layout.joinField);
    if (layout.plain) {
        add(layout.plain->textField);
        add(layout.plain->boldField);
        add(layout.plain->lookAheadField);
    }
    return out;
}

QStringList listedFields(const PrintedLayout &p)
{
    QStringList out;
    for (const Printed &printed : p.printed) {
        for (const QString &f : printed.fields)
            out << f.toLower();
        for (const auto &[f, value] : printed.switches)
            out << f.toLower();
    }
    return out;
}

QStringList reasonedFields(const QString &layout)
{
    QStringList out;
    for (const ReadReason &r : ReadReasons)
        if (qstrlen(r.layout) == 0 || layout == QLatin1String(r.layout))
            out << QString::fromLatin1(r.field).toLower();
    return out;
}

report::Layout readShipped(const QString &name)
{
    return report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + name + QStringLiteral(".ztr"));
}

class PrintedFields : public ::testing::TestWithParam<PrintedLayout>
{ };

[[maybe_unused]] void PrintTo(const PrintedLayout &p, std::ostream *os)
{
    *os << p.layout.toStdString();
}

} // namespace

TEST(PrintedFieldsTable, HasOneRowForEveryLayoutOfStoredFieldsAndReasonsOnlyForFieldsReadAndNotListed)
{
    const QStringList files = QDir(ResourcesPath() + QStringLiteral("/reports"))
                                  .entryList({QStringLiteral("*.ztr")}, QDir::Files, QDir::Name);
    QStringList rows;
    for (const PrintedLayout &p : printedLayouts())
        rows << p.layout;
    for (const QString &file : files)
        EXPECT_EQ(rows.count(file.chopped(4)), 1) << file.toStdString() << " needs one row in the table";
    for (const PrintedLayout &p : printedLayouts()) {
        SCOPED_TRACE(p.layout.toStdString());
        ASSERT_TRUE(files.contains(p.layout + QStringLiteral(".ztr"))) << "no such layout";
        const report::Layout layout = readShipped(p.layout);
        for (const QString &f : listedFields(p))
            EXPECT_TRUE(fieldType(layout, f).has_value()) << f.toStdString() << " is no field of the layout's tables";
    }
    for (const ReadReason &r : ReadReasons) {
        SCOPED_TRACE(std::string(r.layout) + " " + r.field);
        EXPECT_GT(qstrlen(r.reason), 10u);
        const QString field = QString::fromLatin1(r.field).toLower();
        bool read = false;
        for (const PrintedLayout &p : printedLayouts()) {
            if (qstrlen(r.layout) == 0) {
                read = read || fieldsRead(readShipped(p.layout)).contains(field);
                continue;
            }
            if (p.layout != QLatin1String(r.layout))
                continue;
            read = read || fieldsRead(readShipped(p.layout)).contains(field);
            EXPECT_FALSE(listedFields(p).contains(field)) << "listed by " << p.layout.toStdString();
        }
        EXPECT_TRUE(read) << "a reason for a field no layout reads";
    }
    for (const LeftOut &l : LeftOutFields) {
        const auto printed = std::find_if(printedLayouts().begin(), printedLayouts().end(),
                                          [&](const PrintedLayout &p) { return p.layout == QLatin1String(l.layout); });
        ASSERT_NE(printed, printedLayouts().end()) << l.layout;
        EXPECT_FALSE(listedFields(*printed).contains(QString::fromLatin1(l.field).toLower())) << l.field;
        EXPECT_GT(qstrlen(l.reason), 10u) << l.field;
    }
}

TEST_P(PrintedFields, EveryListedFieldReachesThePdfWithItsSwitches)
{
    for (const Printed &printed : GetParam().printed) {
        const QStringList missing = unprinted(GetParam().layout, printed);
        QStringList switches;
        for (const auto &[f, value] : printed.switches)
            switches << f + QLatin1Char('=') + value.toString();
        EXPECT_TRUE(missing.isEmpty())
            << GetParam().layout.toStdString() << " with "
            << (switches.isEmpty() ? QStringLiteral("no switch") : switches.join(", ")).toStdString()
            << " does not print:\n  " << missing.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST_P(PrintedFields, EveryFieldTheLayoutReadsIsListedOrHasAReason)
{
    const QStringList listed = listedFields(GetParam()), reasoned = reasonedFields(GetParam().layout);
    QStringList unaccounted;
    for (const QString &f : fieldsRead(readShipped(GetParam().layout)))
        if (!listed.contains(f) && !reasoned.contains(f))
            unaccounted << f;
    EXPECT_TRUE(unaccounted.isEmpty()) << GetParam().layout.toStdString()
                                       << " reads fields its row neither lists nor gives a reason for:\n  "
                                       << unaccounted.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintedFields, ::testing::ValuesIn(printedLayouts()),
                         [](const ::testing::TestParamInfo<PrintedLayout> &layout) {
                             return layout.param.layout.toStdString();
                         });

} // namespace zt::test
