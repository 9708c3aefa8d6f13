// The printed fields check. Every layout has a row below: its cases (the
// switches set, and the stored fields left empty, as a club's data has
// them) and the stored fields its report prints in each (its report rows,
// its report-parameter row), written down from what the report is for and
// never read from the layout itself. The layout is filled with a distinct
// marker in each listed field, rendered to a PDF once for each case, and
// the PDF's text, as pdftotext reads it, must hold every marker at least as
// many times as the case lists its field (once, but for a field a report
// prints in two places, or an amount printed again by a total). The cases must render both ways every condition of the
// layout that tests a stored field or a switch, and show every item that
// prints a listed field in a case that lists the item's fields, so that no
// item prints only on a branch no case takes. Every other stored field that
// the layout reads (a sort or group key, a switch, a flag printed as a tick)
// needs a reason in the table beside it; a field the report leaves out on
// purpose has its reason in a third table. The other fields hold the widest
// values they can carry.
#include "layouts/layout_rules.h"
#include "platform/db/table_def.h"
#include "platform/report/report_output.h"
#include "platform/report/template_eval.h"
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

// `c` with more switches set or fields emptied, and the fields that then do
// not print taken off its list.
Printed but(Printed c, const Switches &more, const QStringList &notPrinted = {})
{
    c.switches += more;
    for (const QString &f : notPrinted)
        c.fields.removeAll(f);
    return c;
}

// The cases `cases`, and the first of them with no team line: a report of
// the whole club, or an attendance sheet grouped by groups.
QList<Printed> withoutTeamLineToo(QList<Printed> cases)
{
    cases.append(but(cases.first(), {{"param.TeamLine", " "}}, {"param.TeamLine"}));
    return cases;
}

// A field `n` times over: printed in that many places (an amount on its
// line and again by each total that sums it, of one row the row's amount).
QStringList times(int n, const QString &field)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << field;
    return out;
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

// A mailing label: the mailing block, and on a label without a second
// address line the city line and the country a line higher, with the birth
// date (on a birthday label) in the last line.
QList<Printed> mailingLabel()
{
    return {always(mailingBlock()),
            {{{"rathinfo.SECADDR", ""}}, rathinfo({"MAILTO", "ADDR", "CITYSTZIP", "CNTRY", "birth_label"})}};
}

// A mailing list: the name and the mailing block; without a second address
// line the city line moves up; without a country none prints.
QList<Printed> mailingList()
{
    const Printed all = always(headingAndTeamLine() + rathinfo({"NAME"}) + mailingBlock());
    return withoutTeamLineToo({all, but(all, {{"rathinfo.SECADDR", ""}}, {"rathinfo.SECADDR"}),
                               but(all, {{"rathinfo.CNTRY", ""}}, {"rathinfo.CNTRY"})});
}

// A contact list: with the address asked for, the address block, the city
// line a line higher without a second address line.
QList<Printed> contactList(const QStringList &fields, const Switches &emptied = {}, const QStringList &leftOut = {})
{
    const Printed all = always(headingAndTeamLine() + fields);
    Printed address = but(all, withAddress);
    address.fields += rathinfo({"ADDR", "SECADDR", "CITYSTZIP"});
    QList<Printed> cases = {all, address, but(address, {{"rathinfo.SECADDR", ""}}, {"rathinfo.SECADDR"})};
    if (!emptied.isEmpty())
        cases.append(but(all, emptied, leftOut));
    return withoutTeamLineToo(cases);
}

// An attendance sheet: each athlete with the athlete's groups, under the
// heading of each group when sorted by group; with phones, the primary
// contact's home and office phones.
QList<Printed> attendanceSheet(bool phones)
{
    QStringList fields = headingAndTeamLine() + rathinfo({"NAME", "GROUPCODES", "group_name"});
    if (phones)
        fields += rathinfo({"EVEP1", "DAYP1"});
    return withoutTeamLineToo({always(fields),
                               but(always(fields), {{"rathinfo.group_name", ""}}, {"rathinfo.group_name"}),
                               but(always(fields), {{"param.Double_space", true}})});
}

// A month's attendance sheet: as any sheet, whichever day of the week the
// month begins on and however many days it has ("NS", the first day's
// number in the week from Sunday, the number of days).
QList<Printed> monthSheet(bool phones)
{
    QList<Printed> cases = attendanceSheet(phones);
    for (const char *month : {"NS131", "NS231", "NS331", "NS431", "NS531", "NS631", "NS731", "NS128", "NS329"})
        cases.append(but(cases.first(), {{"param.SortBy", month}}));
    cases.append(but(cases.first(), {{"param.SortBy", "NS131"}, {"param.Double_space", true}}));
    return cases;
}

// A roster: each athlete with age, birth date, sex, registration number
// and groups, under the heading of each group when sorted by group, and the
// athlete's begin date when asked for.
// Without group names (sorted by age group) the age group heading prints
// the age, which the athlete's line prints too.
QList<Printed> roster(bool ageGroups)
{
    const Printed all =
        always(headingAndTeamLine() + rathinfo({"NAME", "AGE", "BIRTH", "ID_NO", "GROUPCODES", "group_name"}));
    Printed byAge = but(all, {{"rathinfo.group_name", ""}}, {"rathinfo.group_name"});
    if (ageGroups)
        byAge.fields << "rathinfo.AGE";
    Printed joined = but(all, {{"param.Incl_AthBeginDate", true}});
    joined.fields << "rathinfo.athbegin_date";
    return withoutTeamLineToo({all, joined, byAge});
}

// An application form: the athlete's name, address, birth date, sex,
// citizenship, registration and contact details, and the place to send it
// with the fees, from the registration preferences.
QList<Printed> applicationForm()
{
    const Printed all = always(
        QStringList{"param.header1", "param.Title"}
        + rathinfo({"LAST", "FIRST", "PREF", "MAILTO", "ADDR", "CITY", "STATE", "ZIP", "BIRTH", "CITIZEN", "ID_NO",
                    "LSC", "TEAM1", "EMAIL", "EVEP1", "RegDate", "RegEMail", "HSGrad_Year", "FinaFedCntry"})
        + prefixed("registration",
                   {"RegMailTo", "RegPayTo", "RegAddr", "RegCity", "RegState", "RegZIP", "LSCFee", "LSCSeasonalFee"}));
    // Every box of the form ticked in one case or another.
    const Switches ticked = {
        {"rathinfo.NRCD", "N"},         {"rathinfo.Seasonal", "N"},      {"rathinfo.Ethnic", "QRSTUVW"},
        {"rathinfo.FinaFed", true},     {"rathinfo.FINACompeted", true}, {"rathinfo.BLIND", true},
        {"rathinfo.DEAF", true},        {"rathinfo.PHYSICAL", true},     {"rathinfo.COGNITIVE", true},
        {"rathinfo.USSDonation", true}, {"rathinfo.USSNewsLetter", true}};
    return {all,
            but(all, ticked),
            but(all, {{"rathinfo.NRCD", "R"}, {"rathinfo.Seasonal", "1"}, {"rathinfo.Ethnic", ""}}),
            but(all, {{"rathinfo.NRCD", "C"}, {"rathinfo.Seasonal", "2"}}),
            but(all, {{"rathinfo.NRCD", "D"}, {"rathinfo.Seasonal", "3"}}),
            but(all, {{"rathinfo.NRCD", "X"}})};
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

// The cases of the interchange file reports: a file of seeds (the seed
// time heads the times), an event of each sex and of none (the event's
// heading in words, or the athletes), a meet that is not named (no meet
// heading) and, for relays, swimmers not named.
QList<Printed> swimCases(const QStringList &fields, bool byEvent)
{
    const Printed all = always(fields);
    const QStringList event = prefixed("rptisdin", {"DIST", "STROKE"});
    const QStringList swim = byEvent ? event : event + prefixed("rptisdin", {"P_TIME", "F_TIME"});
    QList<Printed> cases = {all, but(all, {{"param.SortBy", "1E"}})};
    for (const char *sex : {"F", "M", "X"})
        cases.append(but(all, {{"rptisdin.EVSEX", sex}}));
    cases.append(but(all, {{"rptisdin.EVSEX", ""}}, swim));
    cases.append(but(all, {{"rptisdin.MEETNAME", ""}, {"rptisdin.AGE", ""}},
                     prefixed("rptisdin", {"MEETNAME", "MEETBEG", "MEETEND", "AGE"})));
    return cases;
}
QList<Printed> relayCases(const QStringList &fields)
{
    const Printed all = always(fields);
    QList<Printed> cases = {all, but(all, {{"param.SortBy", "1E"}})};
    for (const char *sex : {"F", "M", "X"})
        cases.append(but(all, {{"rptrsdin.EVSEX", sex}}));
    Switches unnamed = {{"rptrsdin.MEETNAME", ""}};
    QStringList notPrinted = prefixed("rptrsdin", {"MEETNAME", "MEETBEG", "MEETEND"});
    for (const QString &slot : swimmerSlots("ANAME")) {
        unnamed.append({"rptrsdin." + slot, ""});
        notPrinted << "rptrsdin." + slot;
    }
    cases.append(but(all, unnamed, notPrinted));
    return cases;
}

const QList<PrintedLayout> &printedLayouts()
{
    // The paper invoice: the club's return address, the whole invoice
    // message, the billing address, the account (its number also in the
    // page's foot) and its athletes, the posting lines and the figures of
    // each invoice category. Without a return-address name, reference,
    // invoice number, escrow, second payee, athletes or category names, the
    // return address prints in the name's place and the rest is left out.
    const Printed invoice =
        always(statementAccount() + QStringList{"raccount.acct_no"}
               + prefixed("raccount",
                          QStringList{"ReturnAddress_Name", "reference_no", "invoice_no", "prevbal_total",
                                      "curbal_total", "finalbaldue_total", "finalbaldue_2ndCktotal", "escrow_amount",
                                      "PayCheckTo_1", "PayCheckTo_2"}
                              + numbered("athname_", 1, 7) + numbered("athbirth_", 1, 7))
               + postingLine(true)
               + prefixed("param",
                          numbered("msgline_", 1, 12) + numbered("invoice_addr", 1, 3) + QStringList{"invoice_phone"}
                              + numbered("invoice_abbrdesc", 1, 5)));
    QStringList categoryFigures;
    for (const char *stem : {"prevbal_", "totcharges_", "totcredits_", "curbal_", "baldue_"})
        categoryFigures += prefixed("raccount", numbered(QLatin1String(stem), 1, 5));
    Switches plainInvoice = {
        {"raccount.ReturnAddress_Name", ""}, {"raccount.reference_no", ""},
        {"raccount.invoice_no", 0},          {"raccount.escrow_amount", QVariant::fromValue(Money())},
        {"raccount.PayCheckTo_2", " "},      {"raccount.athname_1", ""}};
    for (const QString &category : numbered("param.invoice_abbrdesc", 1, 5))
        plainInvoice.append({category, ""});
    const Printed plain = but(invoice, plainInvoice,
                              categoryFigures
                                  + prefixed("raccount",
                                             {"ReturnAddress_Name", "reference_no", "invoice_no", "escrow_amount",
                                              "finalbaldue_2ndCktotal", "PayCheckTo_2", "athname_1"})
                                  + numbered("param.invoice_abbrdesc", 1, 5));

    // An account's history: its number also in the page's foot; without a
    // phone or e-mail address, their captions left out.
    const Printed history = always(
        reportHeading()
        + prefixed("raccount",
                   {"mail_to", "address_1", "address_2", "city_statezip", "acct_no", "acct_no", "e_mail", "home_phone"})
        + postingLine(true) + prefixed("rtransaction", {"debit_amount", "credit_amount"}));
    const Printed historyUnreachable = but(history, {{"raccount.home_phone", ""}, {"raccount.e_mail", ""}},
                                           {"raccount.home_phone", "raccount.e_mail"});

    // Account and escrow balances, now and as of an earlier day: the name
    // in one place or another with the home and office phones asked for;
    // now, with the last payment and its date when asked for, and its age in
    // days too.
    const Printed balances =
        always(headingAndTeamLine() + prefixed("param", numbered("invoice_desctop", 1, 5))
               + prefixed("param", numbered("invoice_descbott", 1, 5))
               + prefixed("raccount", QStringList{"acct_no", "mail_to", "curbal_total"} + numbered("curbal_", 1, 5))
               + postingLine(false));
    Printed balancesWithPhones = but(balances, {{"param.Incl_phones", true}});
    balancesWithPhones.fields += prefixed("raccount", {"home_phone", "off_phone"});
    const Printed balancesNow = but(balances, {{"param.Incl_lastpayment", 0}});
    Printed lastPayment = but(balances, {{"param.Incl_lastpayment", 1}});
    lastPayment.fields += prefixed("raccount", {"lastpayment_amount", "lastpayment_date"});
    Printed lastPaymentAged = but(balances, {{"param.Incl_lastpayment", 2}});
    lastPaymentAged.fields += prefixed("raccount", {"lastpayment_amount", "lastpayment_date", "lastpayment_agingdays"});

    // The financial summaries by facility: the category names head the
    // facility's lines and the totals; each figure is summed in the totals.
    auto facilities = [](const QStringList &figures) {
        return always(reportHeading()
                      + prefixed("rbalances", QStringList{"facility_abbr", "facility_name"} + figures + figures)
                      + prefixed("param", numbered("invoice_abbrdesc", 1, 5))
                      + prefixed("param", numbered("invoice_abbrdesc", 1, 5)));
    };
    // Postings of a code outside the five categories sum into a sixth
    // line, "Other", with its own total.
    const Printed charges = facilities(numbered("totcharges_", 1, 6) + numbered("totcredits_", 1, 6));

    // The athlete balances: each athlete with the account and its balance
    // due, and the account's home and office phones when asked for.
    const Printed athBalances =
        always(headingAndTeamLine() + rathinfo({"NAME", "AGE", "GROUPCODES", "acct_no", "bal_due", "group_name"}));
    Printed athBalancesWithPhones = but(athBalances, {{"param.Incl_phones", true}});
    athBalancesWithPhones.fields += rathinfo({"EVEP1", "DAYP1"});
    const Printed posting = always(headingAndTeamLine() + rathinfo({"NAME", "AGE", "GROUPCODES", "group_name"}));
    const Switches ungrouped = {{"rathinfo.group_name", ""}};

    // The checkbook's summary and budget: a category's line with its
    // subcategory, a category's subtotal line and a kind's total line, under
    // the heading of each kind.
    const Printed summaryLine = {
        {{"rchksummary.add_line", 0}, {"rchksummary.tran_type", "AIncome"}},
        headingAndTeamLine()
            + prefixed("rchksummary", {"cat_name", "sub_name", "sub_amount", "subtotal_amount", "total_amount"})};
    const Printed subtotalLine = {{{"rchksummary.add_line", 1}, {"rchksummary.tran_type", "BExpense"}},
                                  headingAndTeamLine() + QStringList{"rchksummary.subtotal_amount"}};
    const Printed totalLine = {{{"rchksummary.add_line", 2}, {"rchksummary.tran_type", "CTransfers"}},
                               headingAndTeamLine() + prefixed("rchksummary", {"cat_name", "total_amount"})};
    const QStringList budgetFields =
        headingAndTeamLine() + prefixed("rchksummary", {"cat_name", "sub_amount", "subtotal_amount", "total_amount"});

    // The posting list of a billing run: account number, amount, name,
    // and as the run was made, group, pay code and remark.
    const QStringList quickBill =
        headingAndTeamLine() + prefixed("rquickbill", {"acct_no", "charge_amount", "charge_amount", "acct_name"});

    const Printed medical = always(headingAndTeamLine()
                                   + rathinfo({"NAME", "AGE", "MEDCONDITION", "MEDICATION", "DOCTORNAME", "DOCTORPHONE",
                                               "EMERCONTACT", "EMERPHONE"}));

    // The registrants of an online registration run: name, sex, birth date
    // and age, both addresses with their phones and e-mail addresses, and
    // the medical and emergency data. Each line without its empty parts:
    // no preferred name, second address line, fax, doctor or emergency
    // contact, one phone of two.
    const Printed registrants = always(
        QStringList{"param.header1", "param.header2", "param.Title"}
        + rathinfo({"NAME",       "PREF",        "BIRTH",       "AGE",      "MAILTO", "ADDR",         "SECADDR",
                    "CITYSTZIP",  "DAYP1",       "EVEP1",       "FAXP1",    "EMAIL",  "ADDR2",        "SECADDR2",
                    "CITYSTZIP2", "DAYP2",       "EVEP2",       "FAXP2",    "EMAIL2", "MEDCONDITION", "MEDICATION",
                    "DOCTORNAME", "DOCTORPHONE", "EMERCONTACT", "EMERPHONE"}));
    const QStringList registrantGaps = {"PREF",  "SECADDR", "EVEP1",      "FAXP1",      "SECADDR2",
                                        "DAYP2", "FAXP2",   "DOCTORNAME", "EMERCONTACT"};
    Switches gaps;
    for (const QString &f : registrantGaps)
        gaps.append({"rathinfo." + f, ""});
    const Printed registrantsWithGaps =
        but(registrants, gaps, rathinfo(registrantGaps + QStringList{"DOCTORPHONE", "EMERPHONE"}));
    const Printed registrantsOtherPhones =
        but(registrants, {{"rathinfo.DAYP1", ""}, {"rathinfo.EVEP2", ""}}, rathinfo({"DAYP1", "EVEP2"}));

    static const QList<PrintedLayout> table = {
        {"ZTInvoiceMultiple", {invoice, plain}},
        {"ZTTranHistory", {history, historyUnreachable}},
        {"ZTTranHistoryByDate", {history, historyUnreachable}},
        {"ZTTransBal", withoutTeamLineToo({balancesNow, balancesWithPhones, lastPayment, lastPaymentAged})},
        {"ZTTransBalOldDate", withoutTeamLineToo({balances, balancesWithPhones})},
        // The financial transaction lists, by name and by category: each
        // posting with its account; by category, the category heads its
        // postings and names their total.
        {"ZTTransactions",
         withoutTeamLineToo({always(headingAndTeamLine()
                                    + prefixed("rtransaction",
                                               {"posting_date", "trans_abbrdesc", "trans_description", "debit_amount",
                                                "credit_amount", "acct_no", "mail_to"})
                                    + prefixed("rtransaction", {"debit_amount", "credit_amount"}))})},
        {"ZTTransactionsByCat",
         withoutTeamLineToo(
             {always(headingAndTeamLine() + times(3, "rtransaction.trans_abbrdesc")
                     + times(3, "rtransaction.debit_amount") + times(3, "rtransaction.credit_amount")
                     + prefixed("rtransaction", {"posting_date", "trans_description", "acct_no", "mail_to"}))})},
        // The financial summaries by facility: balances with escrows,
        // charges and credits (and the other postings' line only for a
        // facility that has any), sales tax.
        {"ZTBalances", {facilities(numbered("baldue_", 1, 5) + numbered("escrow_", 1, 5))}},
        {"ZTCharges",
         {charges,
          but(charges, {{"rbalances.totcharges_6", QVariant()}, {"rbalances.totcredits_6", QVariant()}},
              {"rbalances.totcharges_6", "rbalances.totcredits_6"})}},
        {"ZTSalesTax",
         {always(
             reportHeading()
             + prefixed("rbalances", {"facility_abbr", "facility_name", "sales_tax", "totcharges_4", "totcredits_4"})
             + prefixed("rbalances", {"sales_tax", "totcharges_4", "totcredits_4"})
             + QStringList{"param.invoice_abbrdesc4"})}},
        // The athlete balances, and the posting lists by group and by age
        // group: ungrouped, no group heading; by age group, the age heads
        // the athletes of each age.
        {"ZTAthBalances",
         withoutTeamLineToo(
             {athBalances, athBalancesWithPhones, but(athBalances, ungrouped, {"rathinfo.group_name"})})},
        {"ZTAthPosting", withoutTeamLineToo({posting, but(posting, ungrouped, {"rathinfo.group_name"})})},
        {"ZTAthPostingByAgeGroup",
         withoutTeamLineToo({posting,
                             [&] {
                                 Printed byAge = but(posting, ungrouped, {"rathinfo.group_name"});
                                 byAge.fields << "rathinfo.AGE";
                                 return byAge;
                             }()})},
        // The checkbook's summary, budget and transaction list.
        {"ZTChkSummary", withoutTeamLineToo({summaryLine, subtotalLine, totalLine})},
        {"ZTChkBudget",
         withoutTeamLineToo({{{{"rchksummary.add_line", 0}, {"rchksummary.tran_type", "AIncome"}}, budgetFields},
                             {{{"rchksummary.add_line", 2}, {"rchksummary.tran_type", "BExpense"}}, budgetFields},
                             {{{"rchksummary.add_line", 0}, {"rchksummary.tran_type", "CTransfers"}}, budgetFields}})},
        {"ZTChkTransactions",
         withoutTeamLineToo({always(headingAndTeamLine()
                                    + prefixed("rchktransaction",
                                               {"check_date", "check_number", "check_desc", "check_note", "cat_name",
                                                "debit_amount", "credit_amount"})
                                    + prefixed("rchktransaction", {"debit_amount", "credit_amount"}))})},
        {"ZTQuickBillList",
         withoutTeamLineToo(
             {{{{"param.MiscLine", "0"}},
               quickBill + prefixed("rquickbill", {"group_abbr", "pay_code", "acct_remarks"})},
              {{{"param.MiscLine", "1"}}, quickBill},
              {{{"param.MiscLine", "2"}}, quickBill + prefixed("rquickbill", {"group_abbr", "acct_remarks"})}})},
        // The group and subgroup code list, each kind under its heading,
        // and the plain text reports.
        {"ZTGroupCodes",
         [] {
             QList<Printed> kinds;
             for (const char *kind : {"0", "1", "2", "3", "4"})
                 kinds.append({{{"code.TYPE", kind}}, reportHeading() + prefixed("code", {"ABBR", "DESC"})});
             return kinds;
         }()},
        {"ZTSimple", withoutTeamLineToo({always(headingAndTeamLine() + QStringList{"rplain.text_line"})})},
        {"ZTSimpleLand", withoutTeamLineToo({always(headingAndTeamLine() + QStringList{"rplain.text_line"})})},
        // The account lists: contact information (phones, e-mail address,
        // the athletes, and the address when asked for), mailing
        // information, telephones (with the e-mail addresses or, without
        // them, the faxes), account numbers and e-mail addresses.
        {"ZTAccountContact",
         contactList(rathinfo({"acct_no", "NAME", "EVEP1", "DAYP1", "primary_cellphone", "EVEP2", "EMAIL"})
                     + rathinfo(numbered("athlete_list", 1, 5)))},
        {"ZTAccountMailingInfo", mailingList()},
        {"ZTAccountPhoneListStd",
         withoutTeamLineToo({always(headingAndTeamLine()
                                    + rathinfo({"NAME", "EVEP1", "DAYP1", "primary_cellphone", "EMAIL", "MAILTO2",
                                                "EVEP2", "DAYP2", "sec_cellphone", "EMAIL2"}))})},
        {"ZTAccountPhoneListStdNoEmail",
         withoutTeamLineToo({always(headingAndTeamLine()
                                    + rathinfo({"NAME", "EVEP1", "DAYP1", "primary_cellphone", "FAXP1", "MAILTO2",
                                                "EVEP2", "DAYP2", "sec_cellphone", "FAXP2"}))})},
        {"ZTAccountNumberList", withoutTeamLineToo({always(headingAndTeamLine() + rathinfo({"NAME", "acct_no"}))})},
        {"ZTAccountEmailList",
         withoutTeamLineToo({always(headingAndTeamLine() + rathinfo({"NAME", "EMAIL", "EMAIL2"}))})},
        // The athlete lists: contact information (without a second
        // contact, none), mailing information, telephones and e-mail
        // addresses of each athlete's account.
        {"ZTAthContact",
         contactList(rathinfo({"NAME", "MAILTO", "EVEP1", "DAYP1", "primary_cellphone", "EMAIL", "MAILTO2", "EVEP2",
                               "DAYP2", "sec_cellphone"}),
                     {{"rathinfo.MAILTO2", ""}}, {"rathinfo.MAILTO2"})},
        {"ZTAthMailingInfo", mailingList()},
        {"ZTAthPhoneList",
         withoutTeamLineToo({always(headingAndTeamLine()
                                    + rathinfo({"NAME", "EVEP1", "DAYP1", "primary_cellphone", "EMAIL", "MAILTO2",
                                                "EVEP2", "DAYP2", "sec_cellphone", "EMAIL2"}))})},
        {"ZTAccountEmailListAth",
         withoutTeamLineToo({always(headingAndTeamLine() + rathinfo({"NAME", "ath_email", "EMAIL", "EMAIL2"}))})},
        // The rosters and the attendance sheets.
        {"ZTAthRoster", roster(false)},
        {"ZTAthRosterByAgeGroup", roster(true)},
        {"ZTAttendancePort", attendanceSheet(false)},
        {"ZTAttendancePortwithPhones", attendanceSheet(true)},
        {"ZTAttendanceLand", attendanceSheet(false)},
        {"ZTAttendanceLandwithPhones", attendanceSheet(true)},
        {"ZTAttendanceMonth", monthSheet(false)},
        {"ZTAttendanceMonthwithPhones", monthSheet(true)},
        // The medical report (conditions, medication, doctor, emergency
        // contact) and the custom-field report (the club's three prompts
        // with each athlete's answers).
        {"ZTAthMedical", withoutTeamLineToo({medical})},
        {"ZTAthCustom",
         withoutTeamLineToo(
             {always(headingAndTeamLine()
                     + rathinfo(QStringList{"NAME"} + numbered("CUSPROMPT", 1, 3) + numbered("CUSVALUE", 1, 3)))})},
        // The registration number exceptions: each athlete with the number
        // and what the registration list says against it.
        {"ZTAthRegException",
         withoutTeamLineToo({always(headingAndTeamLine() + rathinfo({"NAME", "ID_NO", "MAILTO"}))})},
        // The mailing labels, on every sheet.
        {"ZTAthMailing1Across", mailingLabel()},
        {"ZTAthMailing2Across", mailingLabel()},
        {"ZTAthMailing3Across", mailingLabel()},
        {"ZTAthMailingA4", mailingLabel()},
        {"ZTAthMailingA4Aus", mailingLabel()},
        {"ZTAthOnlineRegistration", {registrants, registrantsWithGaps, registrantsOtherPhones}},
        // The registration report and the application forms.
        {"ZTAthRegistration",
         {always(
             reportHeading()
             + rathinfo({"NAME", "ID_NO", "BIRTH", "ADDR", "CITY", "STATE", "ZIP", "CITIZEN", "Ethnic", "RegDate"}))}},
        {"ZTAthRegistrationForm", applicationForm()},
        {"ZTAthRegistrationForm2004", applicationForm()},
        // The interchange file reports: the athletes (each team's code
        // heads its athletes and prints on each line), and the individual
        // swims and relays by name and by event.
        {"SXSDIFAthletes",
         {always(fileReportHeading() + times(2, "rptisdin.TEAMCODE")
                 + prefixed("rptisdin", {"TEAMNAME", "LSC", "LN", "FN", "AGE", "BIRTH", "ID_NO"}))}},
        {"SXSDIFIndbyName", swimCases(swims(), false)},
        {"SXSDIFIndbyEvent", swimCases(swims(), true)},
        {"SXSDIFRelaybyName", relayCases(relays())},
        {"SXSDIFRelaybyEvent", relayCases(relays())},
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

// A case of a layout as it is rendered: the report's data with the case's
// switches set and a marker in each field the case lists, and each marker
// with the text it prints as and the number of times the case lists its
// field (the times it prints at least: one row fills one page, and a
// total of one row prints the row's amount again).
struct Marker
{
    QString field;
    QString text;
    int times = 0;
};
struct RenderCase
{
    report::ReportData data;
    QList<Marker> markers;
    QString problem; // why the case cannot be rendered
};

RenderCase renderCase(const report::Layout &layout, const Printed &printed)
{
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
    RenderCase out;
    for (const QString &f : printed.fields) {
        const auto same = std::find_if(out.markers.begin(), out.markers.end(),
                                       [&](const Marker &m) { return m.field.compare(f, Qt::CaseInsensitive) == 0; });
        if (same != out.markers.end()) {
            ++same->times;
            continue;
        }
        const std::optional<FieldType> type = fieldType(layout, f);
        if (!type) {
            out.problem = f + QStringLiteral(" (no field of the layout's tables)");
            return out;
        }
        if (type->type == JetType::Boolean || (type->type == JetType::Text && type->size < 2)) {
            out.problem = f + QStringLiteral(" (holds no marker: give the reason it is read beside the table)");
            return out;
        }
        const auto [value, text] = marker(*type, int(out.markers.size()), formats);
        put(f, value);
        out.markers.append({f, text, 1});
    }
    out.data.rows = {row};
    out.data.params = params;
    out.data.words = widest.words();
    out.data.phrases = widest.phrases();
    return out;
}

int timesHeld(const QString &text, const QString &printed)
{
    const QRegularExpression re(QStringLiteral("(?<![0-9A-Za-z,.])") + QRegularExpression::escape(printed)
                                + QStringLiteral("(?![0-9A-Za-z])"));
    int n = 0;
    for (auto it = re.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

// Where the text of a rendered case is read: from its PDF, as pdftotext
// reads it, or from its pages as they are laid out.
enum class TextOf {
    Pdf,
    Pages
};

// The fields of `printed` that `layout`, rendered with a marker in each of
// them and the switches set, does not print as many times as listed.
QStringList misprinted(const report::Layout &layout, const Printed &printed, TextOf from)
{
    const RenderCase c = renderCase(layout, printed);
    if (!c.problem.isEmpty())
        return {c.problem};
    report::RenderOptions options;
    options.formats = reports::ProgramValueFormats();
    QString text;
    if (from == TextOf::Pages) {
        for (const report::Page &page : report::renderReport(layout, c.data, options).pages)
            text += page.texts().join(QLatin1Char('\n')) + QLatin1Char('\n');
    } else {
        TempDir dir;
        const QString pdf = dir.file(layout.name + QStringLiteral(".pdf"));
        QString error;
        if (!report::writeReportPdf(layout, c.data, options, pdf, &error))
            return {QStringLiteral("no PDF: ") + error};
        text = pdfText(pdf);
        if (text.isEmpty())
            return {QStringLiteral("pdftotext read nothing from ") + pdf};
    }
    QStringList missing;
    for (const Marker &m : c.markers)
        if (const int n = timesHeld(text, m.text); n < m.times)
            missing << QStringLiteral("%1 (%2) printed %3 times of %4").arg(m.field, m.text).arg(n).arg(m.times);
    return missing;
}

QString describe(const Printed &printed)
{
    QStringList switches;
    for (const auto &[f, value] : printed.switches)
        switches << f + QLatin1Char('=') + value.toString();
    return switches.isEmpty() ? QStringLiteral("no switch") : switches.join(QStringLiteral(", "));
}

// The stored field a reference of `layout` names, as "param.<field>" or
// "<table>.<field>" in lower case; empty for a word, a phrase, a total, a
// page or group value.
QString storedField(const report::Layout &layout, const QString &r)
{
    static const QStringList notStored = {"word.", "phrase.", "total.", "page.", "report.", "group."};
    if (r.isEmpty() || r == QLatin1String("*")
        || std::any_of(notStored.begin(), notStored.end(),
                       [&](const QString &p) { return r.startsWith(p, Qt::CaseInsensitive); }))
        return {};
    QString f = r;
    if (!f.contains(QLatin1Char('.'))) {
        f = layout.mainTable + QLatin1Char('.') + r;
        if (!fieldType(layout, f) && !layout.joinTable.isEmpty()
            && fieldType(layout, layout.joinTable + QLatin1Char('.') + r))
            f = layout.joinTable + QLatin1Char('.') + r;
    }
    return f.toLower();
}

// The stored fields a template prints.
QStringList fieldsPrinted(const report::Layout &layout, const QString &text)
{
    static const QRegularExpression ref(QStringLiteral("\\{([^{}:]+)(:[^}]*)?\\}"));
    QStringList out;
    for (const QRegularExpressionMatch &m : ref.globalMatch(text))
        if (const QString f = storedField(layout, m.captured(1).trimmed()); !f.isEmpty() && !out.contains(f))
            out << f;
    return out;
}

bool namesStoredField(const report::Layout &layout, const report::Condition &c)
{
    return !storedField(layout, c.ref).isEmpty()
        || std::any_of(c.parts.begin(), c.parts.end(),
                       [&](const report::Condition &p) { return namesStoredField(layout, p); });
}

// The bands of a layout by the names a message gives them.
QList<std::pair<QString, const report::Band *>> namedBands(const report::Layout &layout)
{
    QList<std::pair<QString, const report::Band *>> out = {{"page header", &layout.pageHeader},
                                                           {"page footer", &layout.pageFooter},
                                                           {"report header", &layout.reportHeader},
                                                           {"report footer", &layout.reportFooter},
                                                           {"detail", &layout.detail}};
    for (const report::Group &g : layout.groups) {
        out.append({g.name + QStringLiteral(" header"), &g.header});
        out.append({g.name + QStringLiteral(" footer"), &g.footer});
    }
    return out;
}

// Every stored field that `layout` reads, as "param.<field>" or
// "<table>.<field>" in lower case: in its texts, the conditions of its
// bands and items, its sort and group keys, its totals and its join.
QStringList fieldsRead(const report::Layout &layout)
{
    static const QRegularExpression ref(QStringLiteral("\\{([^{}:]+)(:[^}]*)?\\}"));
    QStringList out;
    auto add = [&](const QString &r) {
        if (const QString f = storedField(layout, r); !f.isEmpty() && !out.contains(f))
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

// The fields a row lists as printed in any of its cases.
QStringList printedFields(const PrintedLayout &p)
{
    QStringList out;
    for (const Printed &printed : p.printed)
        for (const QString &f : printed.fields)
            if (!out.contains(f.toLower()))
                out << f.toLower();
    return out;
}

// The fields of `listed` that an item prints.
QStringList itemFields(const report::Layout &layout, const report::LayoutItem &item, const QStringList &listed)
{
    QStringList out;
    if (item.kind != report::LayoutItem::Text)
        return out;
    for (const QString &f : fieldsPrinted(layout, item.text))
        if (listed.contains(f))
            out << f;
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
            EXPECT_FALSE(printedFields(p).contains(field)) << "listed by " << p.layout.toStdString();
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
    const report::Layout layout = readShipped(GetParam().layout);
    for (const Printed &printed : GetParam().printed) {
        const QStringList missing = misprinted(layout, printed, TextOf::Pdf);
        EXPECT_TRUE(missing.isEmpty()) << GetParam().layout.toStdString() << " with " << describe(printed).toStdString()
                                       << " does not print:\n  " << missing.join(QStringLiteral("\n  ")).toStdString();
    }
}

// The row's cases render both ways every condition that tests a stored
// field or a switch, and show every item that prints a listed field in a
// case that lists the item's fields: an item printed only on the other
// branch of its condition, or under another switch, is looked for too.
TEST_P(PrintedFields, EveryConditionIsRenderedBothWaysAndEveryItemInACaseThatListsItsFields)
{
    const report::Layout layout = readShipped(GetParam().layout);
    const QStringList listedAnywhere = printedFields(GetParam());
    struct Seen
    {
        bool holds = false, fails = false, shown = false;
    };
    QHash<const void *, Seen> seen; // by band or item
    for (const Printed &printed : GetParam().printed) {
        const RenderCase c = renderCase(layout, printed);
        ASSERT_TRUE(c.problem.isEmpty()) << c.problem.toStdString();
        QStringList listed;
        for (const QString &f : printed.fields)
            listed << f.toLower();
        report::RenderOptions options;
        options.formats = reports::ProgramValueFormats();
        report::TemplateEvaluator values(layout, c.data, options, nullptr);
        values.setRow(c.data.rows.first());
        for (const auto &[name, band] : namedBands(layout)) {
            const bool bandShown = values.test(band->visibleIf);
            (bandShown ? seen[band].holds : seen[band].fails) = true;
            for (const report::LayoutItem &it : band->items) {
                const bool itemShown = values.test(it.visibleIf);
                Seen &s = seen[&it];
                (itemShown ? s.holds : s.fails) = true;
                const QStringList fields = itemFields(layout, it, listedAnywhere);
                if (bandShown && itemShown && !fields.isEmpty()
                    && std::all_of(fields.begin(), fields.end(), [&](const QString &f) { return listed.contains(f); }))
                    s.shown = true;
            }
        }
    }
    QStringList unseen;
    for (const auto &[name, band] : namedBands(layout)) {
        const Seen &b = seen.value(band);
        if (namesStoredField(layout, band->visibleIf) && !(b.holds && b.fails))
            unseen << QStringLiteral("the %1 is never %2").arg(name, b.holds ? "left out" : "printed");
        for (const report::LayoutItem &it : band->items) {
            const Seen &s = seen.value(&it);
            const QString item = QStringLiteral("the %1's \"%2\"").arg(name, it.text.left(40));
            if (namesStoredField(layout, it.visibleIf) && !(s.holds && s.fails))
                unseen << item + (s.holds ? " is never left out" : " is never shown");
            if (!itemFields(layout, it, listedAnywhere).isEmpty() && !s.shown)
                unseen << item + " prints in no case that lists its fields";
        }
    }
    EXPECT_TRUE(unseen.isEmpty()) << GetParam().layout.toStdString() << ":\n  "
                                  << unseen.join(QStringLiteral("\n  ")).toStdString();
}

// The check fails for the layout with any one of its items that print a
// listed field taken out: each such item is looked for in some case. The
// pages are read as they are laid out, before they become a PDF, which the
// check above shows holds the same text.
TEST_P(PrintedFields, FailsForTheLayoutWithAnyOneItemThatPrintsAListedFieldTakenOut)
{
    const report::Layout shipped = readShipped(GetParam().layout);
    for (const Printed &printed : GetParam().printed)
        ASSERT_TRUE(misprinted(shipped, printed, TextOf::Pages).isEmpty()) << describe(printed).toStdString();
    const QStringList listedAnywhere = printedFields(GetParam());
    QStringList unnoticed;
    int taken = 0;
    const qsizetype bandCount = namedBands(shipped).size();
    for (qsizetype b = 0; b < bandCount; ++b) {
        const report::Band &band = *namedBands(shipped).at(b).second;
        for (qsizetype i = 0; i < band.items.size(); ++i) {
            if (itemFields(shipped, band.items.at(i), listedAnywhere).isEmpty())
                continue;
            report::Layout less = shipped;
            const_cast<report::Band *>(namedBands(less).at(b).second)->items.removeAt(i);
            ++taken;
            const bool noticed =
                std::any_of(GetParam().printed.begin(), GetParam().printed.end(),
                            [&](const Printed &p) { return !misprinted(less, p, TextOf::Pages).isEmpty(); });
            if (!noticed)
                unnoticed << QStringLiteral("the %1's \"%2\"")
                                 .arg(namedBands(shipped).at(b).first, band.items.at(i).text.left(40));
        }
    }
    EXPECT_GT(taken, 0);
    EXPECT_TRUE(unnoticed.isEmpty()) << GetParam().layout.toStdString() << " passes without:\n  "
                                     << unnoticed.join(QStringLiteral("\n  ")).toStdString();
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
