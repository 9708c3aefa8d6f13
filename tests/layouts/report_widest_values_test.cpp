// Reports and labels printed through their own builders from a club that
// holds the widest values the windows and imports store: every text field of
// the accounts and athletes as long as the club's table definitions allow
// (city lines of a 30-character city, a three-letter state and a
// ten-character postal code; phones with extensions), balances of
// 999,999,999.99 and its negative whose totals run into the billions,
// ten-digit check numbers; and the ordinary values that reach a layout's
// limits before the widest do: e-mail addresses of 30, 40, 45 and 50
// characters (the 40 and 45 with a hyphen in their names), athletes' names
// of 27 to 31 characters and a preferred name of 16 beside the names of full
// width, doctors and emergency contacts of 29 characters with 14-character
// phones, checkbook and payroll names of 35 characters beside nine- and
// ten-digit amounts. For each report: no box is shown (the builders' work fields hold
// what the club stores), every amount in the PDF's text stands as a token of
// its own, the values named print whole (a name may wrap onto further
// lines after a blank or a hyphen, an address after "@" or ".", never after
// its hyphen), and no value is cut where its layout could wrap or shrink
// it. Run under the C and en_US locales by two CTest entries.
#include "checkbook/accounts.h"
#include "checkbook/reports/net_worth.h"
#include "checkbook/reports/payroll.h"
#include "checkbook/reports/report_choice.h"
#include "checkbook/reports/summary.h"
#include "checkbook/reports/transaction_list.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/lookups.h"
#include "core/state_reset.h"
#include "core/workstation_options.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/statement_builder.h"
#include "layouts/layout_rules.h"
#include "layouts/report_club.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/report_output.h"
#include "registration/registration_report.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/athletes/admin_report_rows.h"
#include "reports/engine/plain_reports.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_state.h"
#include "reports/financial/account_balances.h"
#include "reports/financial/athlete_balances.h"
#include "reports/financial/daily_report.h"
#include "reports/financial/facility_summary.h"
#include "reports/financial/transaction_lines.h"
#include "schema/club_tables.h"
#include "schema/new_database.h"
#include "schema/resources_path.h"
#include "shell/code_lists.h"
#include "support/club_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

namespace zt::test {

namespace {

const QDate Day(2026, 3, 2);
// The widest amount a stored value takes, and the count of accounts whose
// balances are that wide, so that totals run into the billions.
const Money Widest = Money::fromCents(99999999999LL);
constexpr int WideAccounts = 3;

// The city line of the issue: 30 + ", " + 3 + " " + 10 = 46 characters.
const QString City = QStringLiteral("Mount Kuring-gai Chase Heights");
const QString State = QStringLiteral("NSW");
const QString Zip = QStringLiteral("2000-12345");
const QString Phone = QStringLiteral("(503) 555-0199 x1234");
// E-mail addresses of 50, 45, 40 and 30 characters, the 45 and 40 with a
// hyphen inside their names; each account and athlete holds them in turn
// in its address fields, so that every column of a list prints each of them.
const QString Email = QStringLiteral("hughesson32.wolfeschlegelsteinhausen@example.co.nz");
const QStringList Emails = {Email, QStringLiteral("christopher.abernathy-whitcombe@harbour.co.nz"),
                            QStringLiteral("genevieve.okonkwo-abernathyy@harbour.org"),
                            QStringLiteral("genevieve.okonkwo@harbours.org")};
// Athletes of ordinary names of 27 to 31 characters as the sheets print them
// ("Last, First"), one of wide letters at full width (20 + 20 + initial),
// and one who goes by a preferred name of 16 characters.
struct AthleteName
{
    QString last, first, initial, pref;
    QString printed() const
    {
        const QString given = pref.isEmpty() ? first : pref;
        return last + QStringLiteral(", ") + given + (initial.isEmpty() ? QString() : QLatin1Char(' ') + initial);
    }
};
const QList<AthleteName> OrdinaryAthletes = {
    {"Montgomery-Vance", "Alexandra", {}, {}},     // 27
    {"Okonkwo-Abernathy", "Genevieve", {}, {}},    // 28
    {"Abernathy-Whitcombe", "Penelope", {}, {}},   // 29
    {"Wojciechowski-Hart", "Maximilian", {}, {}},  // 30
    {"Vanderbilt-Whitmore", "Marguerite", {}, {}}, // 31
    {"Montgomery-Whitworth", "Maximilian-Alexander", "M", {}},
    {"Duval", "Marie", {}, "Marie-Antoinette"},
};
// A doctor and an emergency contact of 29 characters with ordinary phones.
const QString Doctor = QStringLiteral("Dr. Konstantinos Papadopoulos");
const QString DoctorPhone = QStringLiteral("(503) 555-0177");
const QString Contact = QStringLiteral("Genevieve A Okonkwo-Abernathy");
const QString ContactPhone = QStringLiteral("(503) 555-0166");
const QString GroupDesc = QStringLiteral("Junior National Development Sq");
const QString SubgroupDesc = QStringLiteral("Morning Senior Training Squad");
const QString Employee = QStringLiteral("Maximiliane Bartholomew Hawksworth");

// Free text of `n` characters in words.
QString wordsOfLength(int n)
{
    static const QString words = QStringLiteral("Northwest Regional Aquatics Operations Springfield Association ");
    QString out;
    while (out.size() < n)
        out += words;
    out.truncate(n);
    // No blank at either end: the text keeps its full width when trimmed.
    while (out.endsWith(QLatin1Char(' ')))
        out[out.size() - 1] = QLatin1Char('x');
    return out;
}

// A row of `table` with every text field as long as the club's definition
// of it allows, then `fields` over it.
QVariantMap widestRow(const QString &table, const QVariantMap &fields)
{
    QVariantMap row;
    const db::TableDef *def = FindClubTableDef(table);
    for (const db::FieldDef &f : def->fields)
        if (f.type == db::JetType::Text && !f.name.endsWith(QLatin1String("_key"), Qt::CaseInsensitive))
            row.insert(f.name, wordsOfLength(f.size));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// The totals of the accounts of the widest balance in two categories.
const QString WidestTotal = QStringLiteral("1,999,999,999.98");
const QString WidestCreditTotal = WidestTotal + QStringLiteral(" CR");

// Each of `totals` printed as a text of its own on some page, whole.
std::function<void(const report::RenderedReport &)> printsTotals(QStringList totals)
{
    return [totals](const report::RenderedReport &r) {
        QStringList texts;
        for (const report::Page &page : r.pages)
            for (const QString &text : page.texts())
                texts << text.trimmed();
        for (const QString &total : totals)
            EXPECT_TRUE(texts.contains(total)) << "no total \"" << total.toStdString() << "\" printed whole";
    };
}

// What a reader would take for an amount in the PDF's text: digits with a
// point and two decimals. Each must stand alone, in one of the forms the
// program prints amounts in, not joined to a name or to another amount.
QStringList amountFaults(const QString &pdfText)
{
    static const QRegularExpression looksLikeAmount(QStringLiteral("\\d\\.\\d\\d"));
    static const QRegularExpression amount(
        QStringLiteral("^\\(?[-+]?\\$?(\\d{1,3}(,\\d{3})*|\\d+)\\.\\d\\d\\)?(CR|%|\\*)?[.,;:]?$"));
    QStringList faults;
    for (const QString &token : pdfText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (looksLikeAmount.match(token).hasMatch() && !amount.match(token).hasMatch())
            faults << QStringLiteral("\"%1\" is not an amount of its own").arg(token);
    return faults;
}

// The text of a PDF as pdftotext reads it.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whether `value` prints whole on a page of the report: within one text, or
// over texts that follow each other (the lines of a wrapped text), each
// broken after a blank, "@", "." or, but in an address, a hyphen.
bool printsWhole(const report::RenderedReport &rendered, const QString &value)
{
    // An address is never broken after its hyphen: a line ending in one
    // would read as a word broken in two.
    const QString breaks = value.contains(QLatin1Char('@')) ? QStringLiteral("@.") : QStringLiteral("@.-");
    for (const report::Page &page : rendered.pages) {
        const QStringList texts = page.texts();
        for (qsizetype first = 0; first < texts.size(); ++first) {
            if (texts[first].contains(value))
                return true;
            QString joined;
            for (qsizetype k = first; k < texts.size(); ++k) {
                const QString line = texts[k].trimmed();
                const bool broken = joined.isEmpty() || breaks.contains(joined.back());
                const QString next = joined + (broken ? QString() : QStringLiteral(" ")) + line;
                if (line.isEmpty() || !value.startsWith(next))
                    break;
                if (next == value)
                    return true;
                joined = next;
            }
        }
    }
    return false;
}

// The texts of the rendered pages that end in the mark of a cut text.
QStringList cutTexts(const report::RenderedReport &rendered)
{
    QStringList cut;
    for (const report::Page &page : rendered.pages)
        for (const QString &text : page.texts())
            if (text.contains(QChar(0x2026)))
                cut << text.trimmed();
    cut.removeDuplicates();
    return cut;
}

class ReportWidestValues;

// One report of the table: how its builder runs and the report prints, the
// values it must print whole, and the cuts it keeps with their reason.
struct WidestCase
{
    QString name;
    std::function<void(ReportWidestValues &)> run;
    QStringList whole; // texts the PDF's text must hold
    // The cuts kept: a pattern the cut texts match, and why they are kept
    // (none may remain where it is empty).
    QString keptCut;
    QStringList layouts; // the layouts it prints (for the list of every layout)
    // Further checks of the rendered pages (none: none).
    std::function<void(const report::RenderedReport &)> pages = {};
};

[[maybe_unused]] void PrintTo(const WidestCase &c, std::ostream *os)
{
    *os << c.name.toStdString();
}

class ReportWidestValues : public ::testing::TestWithParam<WidestCase>
{
public:
    void SetUp() override
    {
        OpenReportClub(m_dir.path());
        if (HasFatalFailure())
            return;
        work = reports::gRptDB.get();
        club = gDataDB.get();
        gTeamAbbr = QStringLiteral("RSC");
        gTeamName = wordsOfLength(30);
        GroupCodeEntry group, subgroup;
        group.Abbr = QStringLiteral("JND");
        group.Desc = GroupDesc;
        group.Type = 0;
        subgroup.Abbr = QStringLiteral("MST");
        subgroup.Desc = SubgroupDesc;
        subgroup.Type = 1;
        gGroupArray = {group, subgroup, GroupCodeEntry{}};
        gHistSinceDate = QDate(2025, 1, 1);
        // Names with their middle initials: the widest a name prints.
        gShowMI = true;
        gAsOfDate = Day;
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &) { shown.append(r); };
        fillClub();
    }

    void TearDown() override { CloseReportClub(); }

    // A last name of the stored width, 20 characters.
    static QString lastName(int i) { return QStringLiteral("Wolfeschlegelstein%1").arg(i, 2, 10, QLatin1Char('0')); }

    // Accounts and athletes with every text field at full width, the city
    // line of the issue, the widest phones and e-mail addresses; the first
    // accounts owe or hold the widest balances.
    void fillClub()
    {
        for (int i = 0; i < 2 * WideAccounts; ++i) {
            QVariantMap f{{"acct_no", 9999990 + i},
                          {"primary_lastname", lastName(i)},
                          {"primary_city", City},
                          {"primary_state", State},
                          {"primary_zip", Zip},
                          {"sec_city", City},
                          {"sec_state", State},
                          {"sec_zip", Zip},
                          {"facility_abbr", QStringLiteral("MP")},
                          {"start_date", Day},
                          {"is_inactive", false},
                          {"use_secondaryforbilling", false}};
            for (const char *phone : {"primary_homephone", "primary_offphone", "primary_faxphone", "primary_cellphone",
                                      "primary_offphonep2", "primary_cellphonep2", "sec_homephone", "sec_offphone",
                                      "sec_faxphone", "sec_cellphone", "sec_offphonep2", "sec_cellphonep2"})
                f.insert(QLatin1String(phone), Phone);
            int k = 0;
            for (const char *email : {"primary_email", "primary_emailp2", "sec_email", "sec_emailp2"})
                f.insert(QLatin1String(email), Emails[(i + k++) % Emails.size()]);
            // The first two accounts owe and hold the widest balance in two
            // categories, so that their totals pass a billion either way.
            const Money balance = i % 2 ? -Widest : Widest;
            for (const char *b : {"curbal_1", "prevbaldayone_1"})
                f.insert(QLatin1String(b), QVariant::fromValue(balance));
            if (i < 2)
                for (const char *b : {"curbal_2", "prevbaldayone_2"})
                    f.insert(QLatin1String(b), QVariant::fromValue(balance));
            const qint32 family = qint32(InsertRow(*club, club::Family, widestRow(club::Family, f)));
            families << family;
            // Every other athlete has a doctor and an emergency contact of
            // ordinary names and phones, the others of full width.
            const bool ordinary = i % 2 == 0;
            QVariantMap a{{"family_no", family},
                          {"last_name", lastName(i)},
                          {"birth_date", QDate(2012, 9, 28)},
                          {"facility_abbr", QStringLiteral("MP")},
                          {"group_abbr", QStringLiteral("JND")},
                          {"subgroup_abbr", QStringLiteral("MST")},
                          {"sxgroup_abbr", QString()},
                          {"sxsubgroup_abbr", QString()},
                          {"ath_sex", QStringLiteral("F")},
                          {"class_year", QStringLiteral("12")},
                          {"initial", QStringLiteral("Q")},
                          {"seasonal_code", QStringLiteral("N")},
                          {"NRCDX_status", QStringLiteral("N")},
                          {"reg_type", QStringLiteral("A")},
                          {"citizen_of", QStringLiteral("AUS")},
                          {"FinaFedCntry", QStringLiteral("NZL")},
                          {"pay_code", QStringLiteral("M")},
                          {"is_inactive", false},
                          {"use_secondary", false},
                          {"batch_no", 0},
                          {"reg_date", Day},
                          {"begin_date", Day},
                          {"ath_email", Emails[(i + 1) % Emails.size()]},
                          {"RegEMail", Email},
                          {"ath_phone", Phone},
                          {"DoctorPhone", ordinary ? DoctorPhone : Phone},
                          {"EmerPhone", ordinary ? ContactPhone : Phone},
                          {"HSGrad_Year", 2030}};
            if (ordinary) {
                a.insert(QStringLiteral("DoctorName"), Doctor);
                a.insert(QStringLiteral("EmerContact"), Contact);
            }
            InsertRow(*club, club::AthleteZT, widestRow(club::AthleteZT, a));
            // The athletes of ordinary names, spread over the accounts.
            for (qsizetype n = i; n < OrdinaryAthletes.size(); n += 2 * WideAccounts) {
                const AthleteName &name = OrdinaryAthletes[n];
                QVariantMap named = a;
                named.insert(QStringLiteral("last_name"), name.last);
                named.insert(QStringLiteral("first_name"), name.first);
                named.insert(QStringLiteral("initial"), name.initial);
                named.insert(QStringLiteral("pref_name"), name.pref);
                named.insert(QStringLiteral("middle_name"), QString());
                InsertRow(*club, club::AthleteZT, widestRow(club::AthleteZT, named));
            }
            // Its history: a charge and a payment as wide as a stored amount.
            for (const bool charge : {true, false})
                InsertRow(*club, club::History,
                          {{"family_no", family},
                           {"posting_date", QDate(2025, 6, charge ? 1 : 2)},
                           {"trans_abbr", "D"},
                           {"trans_description", wordsOfLength(50)},
                           {charge ? "debit_amount" : "credit_amount", QVariant::fromValue(Widest)}});
            // A charge and a payment as wide as a stored amount.
            for (const bool charge : {true, false})
                InsertRow(*club, club::Transaction,
                          {{"family_no", family},
                           {"posting_date", Day},
                           {"entered_date", Day},
                           {"trans_abbr", "D"},
                           {"trans_description", wordsOfLength(50)},
                           {charge ? "debit_amount" : "credit_amount", QVariant::fromValue(Widest)}});
        }
    }

    // A checkbook account of the widest name with ten deposits and ten
    // payments of the widest typed amount, ten-digit check numbers, and
    // payees and notes as long as their fields.
    qint32 fillCheckbook()
    {
        club->execute("DELETE FROM ChkAccount");
        club->execute("DELETE FROM ChkCategories");
        // Categories and a subcategory of the widest names and report names.
        club->execute(QStringLiteral("INSERT INTO ChkCategories (cat_ptr, cat_desc, catrept_desc, income_expense) "
                                     "VALUES (11, 'Swim Meet Entries', ?, 'I'), (13, 'Pool Lane Rentals', ?, 'X')"),
                      {wordsOfLength(35), wordsOfLength(34) + QLatin1Char('2')});
        club->execute("DELETE FROM ChkSubCategories");
        club->execute(QStringLiteral("INSERT INTO ChkSubCategories (sub_ptr, sub_desc, subrept_desc) "
                                     "VALUES (21, 'Office Management', ?)"),
                      {wordsOfLength(35)});
        const qint32 account =
            checkbook::CreateAccount(*club, wordsOfLength(35), QStringLiteral("B"), QDate(2026, 1, 1), Money());
        gLoadInvSubArray(*club);
        for (int d = 1; d <= 20; ++d) {
            const bool payment = d > 10;
            checkbook::TransInput in;
            in.acctNo = account;
            in.date = QDate(2026, 2, d);
            in.payee = wordsOfLength(35);
            in.note = wordsOfLength(35);
            in.checkNumberText = payment ? QString::number(2147483647 - (d - 11)) : QString();
            in.paymentText = payment ? QStringLiteral("99999999.99") : QStringLiteral("0.00");
            in.depositText = payment ? QStringLiteral("0.00") : QStringLiteral("99999999.99");
            checkbook::gNewChkSplitArray(in.splits);
            checkbook::setSplitRow(in.splits, 1, payment ? 13 : 11, 21, Money::fromCents(9999999999LL));
            checkbook::SaveTrans(*club, in, true);
        }
        return account;
    }

    checkbook::ChkReportChoice checkbookChoice(qint32 account)
    {
        checkbook::ChkReportChoice c;
        c.acctNo = account;
        c.acctName = wordsOfLength(35);
        c.from = QDate(2026, 1, 1);
        c.to = QDate(2026, 12, 31);
        return c;
    }

    // Sets the report parameters as the report windows do and runs a layout.
    void runLayout(const QString &layout, const QString &title, QString teamLine = QStringLiteral(" "),
                   bool phones = true, int lastPayment = 0, bool labels = false)
    {
        reports::gSetReportParameters(title, sortBy, teamLine, {}, {}, {}, false, phones, lastPayment, false, false);
        reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout), .title = title, .labelPrinter = labels});
    }

    void runPlain(GridArray lines, const QString &title, bool landscape = false, bool payroll = false)
    {
        reports::RunReport({.kind = reports::ReportKind::PlainLines,
                            .title = title,
                            .lines = std::move(lines),
                            .teamLine = QStringLiteral("As of 3/2/2026"),
                            .landscape = landscape,
                            .payroll = payroll});
    }

    // An administrative report of the report window's choice.
    void runAdmin(reports::AdminReportChoice choice, int labelStyle = 0)
    {
        const auto words = [](const QString &c) { return c; };
        const reports::AdminReport report = reports::GetReportTitle(choice, words, words);
        reports::AdminRowsRequest r;
        r.choice = choice;
        r.report = report;
        r.filter.accountStatus = reports::ReportFilter::ActiveAndInactive;
        r.filter.athleteStatus = reports::ReportFilter::ActiveAndInactive;
        r.filter.asOf = Day;
        r.labelStyle = labelStyle;
        r.grouping = choice.tab == reports::AdminTab::Rosters || choice.tab == reports::AdminTab::Attendance ? 2 : 0;
        r.ageMode = choice.tab == reports::AdminTab::Rosters ? (choice.standardRoster ? 1 : 0) : 0;
        r.athletes.orderBy = QStringLiteral(" Order by last_name, first_name");
        r.athletes.ageGroupLabel = [](int low, int high) { return QStringLiteral("%1 - %2").arg(low).arg(high); };
        r.includeBirthDate = true;
        ASSERT_EQ(reports::BuildAdminReportRows(*club, *work, r), reports::AdminRowsOutcome::Built)
            << report.layout.toStdString();
        runLayout(report.layout, report.title, QStringLiteral(" "), choice.includePhones, 0,
                  report.kind == reports::AdminReport::Labels);
    }

    // The names' case as the report window passes it: "Y" for upper case.
    QString sortBy = QStringLiteral("NS");
    TempDir m_dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    db::Database *club = nullptr;
    db::Database *work = nullptr;
    QList<qint32> families;
    QList<report::RenderedReport> shown;
};

reports::AdminReportChoice adminChoice(reports::AdminTab tab, std::function<void(reports::AdminReportChoice &)> set)
{
    reports::AdminReportChoice c;
    c.tab = tab;
    c.month = Day;
    set(c);
    return c;
}

WidestCase admin(const QString &name, reports::AdminReportChoice choice, QStringList whole, QString keptCut = {},
                 int labelStyle = 0)
{
    const auto words = [](const QString &c) { return c; };
    const QString layout = reports::GetReportTitle(choice, words, words).layout;
    return {name,
            [choice, labelStyle](ReportWidestValues &t) { t.runAdmin(choice, labelStyle); },
            std::move(whole),
            std::move(keptCut),
            {layout}};
}

const QString CityLine = City + QStringLiteral(", ") + State + QLatin1Char(' ') + Zip;

// The athletes' names as the sheets print them: those of full width and
// those of ordinary names.
QStringList athleteNamesPrinted(bool upper)
{
    QStringList names;
    for (int i = 0; i < 2 * WideAccounts; ++i)
        names << ReportWidestValues::lastName(i) + QStringLiteral(", ") + wordsOfLength(20) + QStringLiteral(" Q");
    for (const AthleteName &a : OrdinaryAthletes)
        names << a.printed();
    if (upper)
        for (QString &n : names)
            n = n.toUpper();
    return names;
}
// The last names of the daily report's new athletes (20 characters).
const QString NewcomerName = QStringLiteral("Okonkwo-Abernathyy%1");

QList<WidestCase> widestCases()
{
    using reports::AdminTab;
    QList<WidestCase> cases;
    // The lists of the administrative reports window, per account and per athlete.
    const char *listNames[] = {"contact", "mailing", "phone", "account-number", "email"};
    for (int list = 0; list <= 4; ++list)
        for (const bool forAccount : {true, false}) {
            if (list == 3 && !forAccount)
                continue;
            const QString name = QStringLiteral("list-%1-%2")
                                     .arg(QLatin1String(listNames[list]),
                                          forAccount ? QLatin1String("accounts") : QLatin1String("athletes"));
            QStringList whole;
            if (list == 2)
                whole << Phone;
            if (list == 1)
                whole << CityLine;
            if (list == 0 || list == 2 || list == 4)
                whole << Emails;
            cases << admin(name,
                           adminChoice(AdminTab::Lists,
                                       [&](auto &c) {
                                           c.list = list;
                                           c.forAccount = forAccount;
                                       }),
                           whole);
        }
    cases << admin("list-phone-accounts-no-email",
                   adminChoice(AdminTab::Lists,
                               [](auto &c) {
                                   c.list = 2;
                                   c.excludeEmail = true;
                               }),
                   {Phone});
    cases << admin("roster", adminChoice(AdminTab::Rosters, [](auto &) {}), {});
    cases << admin("roster-by-age-group", adminChoice(AdminTab::Rosters, [](auto &c) { c.standardRoster = false; }),
                   {});
    // Every attendance sheet prints every athlete's name whole, wrapped
    // beside its day boxes where it is wider than its place; the monthly
    // sheets, of the narrowest places, also in upper case.
    for (int sheet = 0; sheet <= 2; ++sheet)
        for (const bool phones : {false, true})
            for (const bool upper : {false, true}) {
                if (upper && sheet != 2)
                    continue;
                const reports::AdminReportChoice choice = adminChoice(AdminTab::Attendance, [&](auto &c) {
                    c.attendance = sheet;
                    c.includePhones = phones;
                });
                WidestCase c =
                    admin(QStringLiteral("attendance-%1%2%3")
                              .arg(sheet)
                              .arg(phones ? QLatin1String("-phones") : QLatin1String())
                              .arg(upper ? QLatin1String("-upper") : QLatin1String()),
                          choice, athleteNamesPrinted(upper) + (phones ? QStringList{Phone} : QStringList{}));
                if (upper)
                    c.run = [choice](ReportWidestValues &t) {
                        gAthPunct1 = true;
                        t.sortBy = QStringLiteral("YS");
                        t.runAdmin(choice);
                    };
                cases << c;
            }
    cases << admin("medical", adminChoice(AdminTab::MedicalCustom, [](auto &) {}),
                   {Doctor, DoctorPhone, Contact, ContactPhone, wordsOfLength(30), Phone});
    cases << admin("custom", adminChoice(AdminTab::MedicalCustom, [](auto &c) { c.custom = true; }), {});
    const char *labelNames[] = {"2x10", "3x10", "a4-2x8", "a4-3x11", "1-across"};
    for (int type = 0; type <= 4; ++type)
        cases << admin(QStringLiteral("labels-%1").arg(QLatin1String(labelNames[type])),
                       adminChoice(AdminTab::Labels, [&](auto &c) { c.labelType = type; }), {CityLine});

    // The financial reports of accounts and athletes.
    cases << WidestCase{"athlete-balances",
                        [](ReportWidestValues &t) {
                            financial::AthleteListChoice c;
                            c.balances = true;
                            financial::AthleteListPlan plan = financial::PlanAthleteList(c);
                            plan.request.orderBy = QStringLiteral(" Order by last_name, first_name");
                            plan.request.includeAccount = true;
                            reports::ReportFilter f;
                            f.asOf = Day;
                            ASSERT_TRUE(reports::GetAthletesForReports(*t.club, *t.work, f, plan.request));
                            t.runLayout(plan.layout, plan.title, QStringLiteral(" "), true);
                        },
                        {Phone, QStringLiteral("999,999,999.99")},
                        {},
                        {"ZTAthBalances"}};
    cases << WidestCase{"account-balances",
                        [](ReportWidestValues &t) {
                            financial::BalancesChoice c;
                            c.lastPayment = c.agingDays = true;
                            const financial::BalancesReport b =
                                financial::BuildAccountBalances(*t.club, *t.work, c, Day);
                            t.runLayout(b.layout, b.title, b.teamLine, true, b.lastPaymentOption);
                        },
                        // A phone's extension wraps under its number.
                        {QStringLiteral("(503) 555-0199"), QStringLiteral("x1234"), QStringLiteral("999,999,999.99")},
                        {},
                        {"ZTTransBal"},
                        printsTotals({WidestTotal, WidestCreditTotal})};
    cases << WidestCase{"escrow-balances",
                        [](ReportWidestValues &t) {
                            financial::BalancesChoice c;
                            c.escrowOnly = true;
                            const financial::BalancesReport b =
                                financial::BuildAccountBalances(*t.club, *t.work, c, Day);
                            t.runLayout(b.layout, b.title, b.teamLine, true, b.lastPaymentOption);
                        },
                        {QStringLiteral("999,999,999.99 CR")},
                        {},
                        {"ZTTransBal"},
                        printsTotals({WidestCreditTotal})};
    cases << WidestCase{"daily",
                        [](ReportWidestValues &t) {
                            // New athletes enough for the list to run over a page.
                            for (int n = 0; n < 90; ++n)
                                InsertRow(*t.club, club::AthleteZT,
                                          widestRow(club::AthleteZT,
                                                    {{"family_no", t.families.first()},
                                                     {"last_name", NewcomerName.arg(n, 2, 10, QLatin1Char('0'))},
                                                     {"begin_date", Day},
                                                     {"birth_date", QDate(2012, 9, 28)},
                                                     {"facility_abbr", QStringLiteral("MP")},
                                                     {"group_abbr", QStringLiteral("JND")},
                                                     {"subgroup_abbr", QStringLiteral("MST")}}));
                            reports::DailyReportRequest daily;
                            daily.from = daily.to = Day;
                            daily.newAccounts = daily.editedPostings = daily.newAthletes = true;
                            const reports::DailyReport titles = reports::DailyReportTitles(daily, Day);
                            ASSERT_TRUE(reports::FillDailyReport(*t.club, *t.work, daily));
                            reports::RunReport({.kind = reports::ReportKind::PlainLines,
                                                .title = titles.title,
                                                .linesWritten = true,
                                                .teamLine = titles.heading,
                                                .landscape = true});
                        },
                        {QStringLiteral("999,999,999.99")},
                        {},
                        {"ZTSimpleLand"},
                        // Every page of the new athletes' list carries its
                        // column heading, the names under its name column.
                        [](const report::RenderedReport &r) {
                            QString heading;
                            qsizetype nameColumn = -1;
                            int pagesOfList = 0;
                            for (const report::Page &page : r.pages) {
                                const QStringList texts = page.texts();
                                const qsizetype title = texts.indexOf(QStringLiteral("New Athletes"));
                                if (title >= 0)
                                    heading = texts.value(title + 3);
                                const qsizetype row = texts.indexOf(QRegularExpression(
                                    QStringLiteral(".*")
                                    + QString(NewcomerName).replace(QStringLiteral("%1"), QStringLiteral("\\d\\d.*"))));
                                if (row < 0)
                                    continue;
                                ++pagesOfList;
                                ASSERT_FALSE(heading.isEmpty());
                                const qsizetype at = texts.indexOf(heading);
                                EXPECT_TRUE(at >= 0 && at < row) << "page " << pagesOfList << " has no heading";
                                const qsizetype name = texts[row].indexOf(NewcomerName.left(7));
                                if (nameColumn < 0)
                                    nameColumn = name;
                                EXPECT_EQ(name, nameColumn) << "page " << pagesOfList;
                            }
                            EXPECT_GE(pagesOfList, 2);
                        }};

    for (const bool byAgeGroup : {false, true})
        cases << WidestCase{byAgeGroup ? "posting-roster-by-age-group" : "posting-roster",
                            [byAgeGroup](ReportWidestValues &t) {
                                financial::AthleteListChoice c;
                                c.ageGroupRoster = byAgeGroup;
                                c.groupSort = byAgeGroup ? 0 : 2;
                                financial::AthleteListPlan plan = financial::PlanAthleteList(c);
                                plan.request.orderBy = QStringLiteral(" Order by last_name, first_name");
                                plan.request.ageGroupLabel = [](int low, int high) {
                                    return QStringLiteral("%1 - %2").arg(low).arg(high);
                                };
                                reports::ReportFilter f;
                                f.asOf = Day;
                                ASSERT_TRUE(reports::GetAthletesForReports(*t.club, *t.work, f, plan.request));
                                t.runLayout(plan.layout, plan.title, QStringLiteral(" "), false);
                            },
                            {},
                            {},
                            {byAgeGroup ? "ZTAthPostingByAgeGroup" : "ZTAthPosting"}};
    cases << WidestCase{"account-balances-as-of",
                        [](ReportWidestValues &t) {
                            financial::BalancesChoice c;
                            c.customDate = true;
                            c.asOfDate = Day;
                            const financial::BalancesReport b =
                                financial::BuildAccountBalances(*t.club, *t.work, c, Day.addDays(18));
                            t.runLayout(b.layout, b.title, b.teamLine, true, b.lastPaymentOption);
                        },
                        {QStringLiteral("(503) 555-0199"), QStringLiteral("x1234"), QStringLiteral("999,999,999.99")},
                        {},
                        {"ZTTransBalOldDate"},
                        printsTotals({WidestTotal, WidestCreditTotal})};
    for (const auto sort : {financial::TransListChoice::ByName, financial::TransListChoice::ByCategory})
        cases << WidestCase{sort == financial::TransListChoice::ByName ? "transactions" : "transactions-by-category",
                            [sort](ReportWidestValues &t) {
                                financial::TransListChoice list;
                                list.from = QDate(2025, 1, 1);
                                list.to = Day;
                                list.sort = sort;
                                ASSERT_GT(financial::FillTransactionList(*t.club, *t.work, list), 0);
                                t.runLayout(financial::TransactionListLayout(list),
                                            financial::TransactionListTitle(list),
                                            financial::TransactionListCaption(list), false);
                            },
                            {QStringLiteral("999,999,999.99")},
                            {},
                            {sort == financial::TransListChoice::ByName ? "ZTTransactions" : "ZTTransactionsByCat"}};
    // The history of the accounts whose primary address is each of the
    // widest and the hyphenated ones.
    for (const qint16 order : {0, 1})
        for (int account = 0; account < 3; ++account)
            cases << WidestCase{
                QStringLiteral("%1-%2").arg(order ? "history-by-date" : "history").arg(account),
                [order, account](ReportWidestValues &t) {
                    gHistSortOrder = order;
                    ASSERT_TRUE(BuildAccountReport(*t.club, *t.work, t.families[account], kStatementHistory));
                    t.runLayout(order ? QStringLiteral("ZTTranHistoryByDate") : QStringLiteral("ZTTranHistory"),
                                QStringLiteral("History Transactions"), QStringLiteral(" "), false);
                },
                {QStringLiteral("999,999,999.99"), CityLine, Emails[account]},
                {},
                {order ? "ZTTranHistoryByDate" : "ZTTranHistory"}};
    for (const auto choice :
         {reports::FacilitySummaryChoice::CurrentBalances, reports::FacilitySummaryChoice::ChargesAndCredits,
          reports::FacilitySummaryChoice::SalesTax}) {
        reports::FacilitySummaryRequest r;
        r.choice = choice;
        r.from = QDate(2025, 1, 1);
        r.to = Day;
        const QString layout = reports::FacilitySummaryReport(r).layout;
        cases << WidestCase{QStringLiteral("facility-") + layout,
                            [r](ReportWidestValues &t) {
                                ASSERT_TRUE(reports::CreateTotalBalances(*t.club, *t.work, r));
                                const reports::FacilitySummaryLayout l = reports::FacilitySummaryReport(r);
                                t.runLayout(l.layout, l.title, QStringLiteral(" "), r.includePhones);
                            },
                            {},
                            {},
                            {layout}};
    }
    cases << WidestCase{"group-codes",
                        [](ReportWidestValues &t) {
                            for (int type = 0; type <= 4; ++type)
                                InsertRow(*t.club, club::GroupCodes, widestRow(club::GroupCodes, {{"TYPE", type}}));
                            reports::runGroupCodes();
                        },
                        {wordsOfLength(30)},
                        {},
                        {"ZTGroupCodes"}};

    // The checkbook's reports of ten-digit check numbers and totals near a billion.
    cases << WidestCase{"chk-transactions",
                        [](ReportWidestValues &t) {
                            const checkbook::ChkReportChoice c = t.checkbookChoice(t.fillCheckbook());
                            checkbook::WriteTransactionRows(*t.work, checkbook::BuildTransactionList(*t.club, c));
                            t.runLayout(QStringLiteral("ZTChkTransactions"), QStringLiteral("Transaction List"),
                                        QStringLiteral("1/1/2026 to 12/31/2026"), false);
                        },
                        {QStringLiteral("2147483647"), QStringLiteral("99,999,999.99")},
                        {},
                        {"ZTChkTransactions"}};
    for (const bool budget : {false, true})
        cases << WidestCase{budget ? "chk-budget" : "chk-summary",
                            [budget](ReportWidestValues &t) {
                                const checkbook::ChkReportChoice c = t.checkbookChoice(t.fillCheckbook());
                                checkbook::WriteSummaryLines(*t.work,
                                                             budget ? checkbook::BuildBudget(*t.club, c)
                                                                    : checkbook::BuildSummary(*t.club, c));
                                t.runLayout(budget ? QStringLiteral("ZTChkBudget") : QStringLiteral("ZTChkSummary"),
                                            QStringLiteral("Summary"), QStringLiteral("1/1/2026 to 12/31/2026"), false);
                            },
                            {QStringLiteral("999,999,999.90")},
                            {},
                            {budget ? "ZTChkBudget" : "ZTChkSummary"}};

    // The checkbook's plain reports: account balances and payroll.
    cases << WidestCase{
        "chk-account-balances",
        [](ReportWidestValues &t) {
            // Names of the stored width alike but for their last character,
            // beside balances of nine digits and a total of ten.
            QList<qint32> accounts;
            for (const qint64 cents : {59999999994LL, 23580146799LL, 19999999998LL})
                accounts << checkbook::CreateAccount(*t.club, wordsOfLength(34) + QString::number(accounts.size()),
                                                     QStringLiteral("B"), QDate(2026, 1, 1), -Money::fromCents(cents));
            t.runPlain(checkbook::AccountBalanceLines(*t.club, accounts, Day), QStringLiteral("Account Balances"));
        },
        {wordsOfLength(34) + QStringLiteral("0 -599,999,999.94"),
         wordsOfLength(34) + QStringLiteral("1 -235,801,467.99"),
         wordsOfLength(34) + QStringLiteral("2 -199,999,999.98"), QStringLiteral("Total Assets -1,035,801,467.91")},
        {},
        {"ZTSimple"}};
    const auto payrollRows = [] {
        std::vector<checkbook::PayrollRow> rows;
        for (const QString &employee : {Employee, QStringLiteral("Ann Lee")})
            for (int k = 0; k < 2; ++k) {
                checkbook::PayrollRow r;
                r.catPtr = 11 + k;
                r.kind = k ? QStringLiteral("X") : QStringLiteral("I");
                r.catName = QStringLiteral("Payroll ") + wordsOfLength(27);
                r.subName = QStringLiteral("Gross Salary Wages Head Coach Staff");
                r.employee = employee;
                r.amount = Money::fromCents(k ? 19999999998LL : -99999999999LL);
                r.sortKey = r.kind + employee;
                rows.push_back(r);
            }
        // Gross pay of ten digits and a deduction to an account of the
        // stored width.
        checkbook::PayrollRow gross = rows.back();
        gross.amount = Money::fromCents(100000000000LL);
        rows.push_back(gross);
        checkbook::PayrollRow deduction = gross;
        deduction.kind = QStringLiteral("Y");
        deduction.catPtr = -7;
        deduction.subName = QStringLiteral(" ");
        deduction.amount = Money::fromCents(1234567890LL);
        rows.push_back(deduction);
        return rows;
    };
    cases << WidestCase{"payroll-by-employee",
                        [payrollRows](ReportWidestValues &t) {
                            t.runPlain(checkbook::PayrollDetailLines(payrollRows(), GridArray(), Day, Day),
                                       QStringLiteral(" "), false, true);
                        },
                        {QStringLiteral("199,999,999.98"), Employee,
                         QStringLiteral("Gross Salary Wages Head Coach Staff 1,000,000,000.00"),
                         QStringLiteral("Payroll ") + wordsOfLength(27) + QStringLiteral(" -12,345,678.90")},
                        {},
                        {"ZTSimple"}};
    cases << WidestCase{"payroll-summary",
                        [payrollRows](ReportWidestValues &t) {
                            int columns = 0;
                            GridArray lines =
                                checkbook::PayrollSummaryLines(payrollRows(), QStringLiteral("Total"), columns);
                            t.runPlain(std::move(lines), QStringLiteral("Payroll"), columns > 4);
                        },
                        // The employee's name over its column, a line a word.
                        Employee.split(QLatin1Char(' ')) << QStringLiteral("199,999,999.98"),
                        {},
                        {"ZTSimple"}};

    // Invoices with the athletes' names and groups.
    cases << WidestCase{"invoices-with-groups",
                        [](ReportWidestValues &t) {
                            gInvShowAthletes = true;
                            gInvShowAthleteGroups = true;
                            const InvoiceRunResult run =
                                CreateInvoiceStatements(*t.club, *t.work, t.families, InvoiceRestrictions{}, 0);
                            ASSERT_EQ(run.built.size(), t.families.size());
                            t.runLayout(QStringLiteral("ZTInvoiceMultiple"), QStringLiteral(" "));
                        },
                        {CityLine},
                        {},
                        {"ZTInvoiceMultiple"}};

    // The registration report and its application forms.
    for (const QString &layout : {registration::kRegistrationReportLayout, registration::kApplicationForm2011Layout,
                                  registration::kApplicationFormLayout})
        cases << WidestCase{
            QStringLiteral("registration-") + layout,
            [layout](ReportWidestValues &t) {
                reports::ReportFilter f;
                f.asOf = Day;
                ASSERT_TRUE(registration::FillRegistrationRows(*t.club, *t.work, f, QStringLiteral("NRCD")));
                reports::gFillRegistrationTable(*t.club, *t.work);
                t.runLayout(layout, QStringLiteral("2026 ATHLETE REGISTRATION APPLICATION"), QStringLiteral(" "),
                            false);
            },
            // The application form's boxes hold every name, the preferred
            // one of 16 characters too, and the city at their stored widths
            // in upper case.
            layout == registration::kRegistrationReportLayout
                ? QStringList{}
                : QStringList{Email, QStringLiteral("MARIE-ANTOINETTE"), QStringLiteral("MAXIMILIAN-ALEXANDER"),
                              QStringLiteral("MONTGOMERY-WHITWORTH"), wordsOfLength(20).toUpper(), City.toUpper()},
            {},
            {layout}};
    return cases;
}

// The layouts no case above prints, each with the reason.
const QHash<QString, QString> &layoutsLeftOut()
{
    static const QHash<QString, QString> reasons = {
        {"SXSDIFAthletes", "a file report of an interchange file, read from a meet file, not from the club"},
        {"SXSDIFIndbyEvent", "a file report of an interchange file, read from a meet file, not from the club"},
        {"SXSDIFIndbyName", "a file report of an interchange file, read from a meet file, not from the club"},
        {"SXSDIFRelaybyEvent", "a file report of an interchange file, read from a meet file, not from the club"},
        {"SXSDIFRelaybyName", "a file report of an interchange file, read from a meet file, not from the club"},
        {"ZTAthOnlineRegistration", "its rows are the registrants of a file downloaded from the online registration"},
        {"ZTAthRegException", "its rows are the exceptions of a registration list file checked against the club"},
        {"ZTQuickBillList", "its rows are the billing window's posting list, written by that window alone"},
    };
    return reasons;
}

TEST(ReportWidestValuesTable, NamesEveryShippedLayoutOrItsReason)
{
    QStringList printed;
    for (const WidestCase &c : widestCases())
        printed += c.layouts;
    QStringList missing;
    for (const QString &file : QDir(ResourcesPath() + QStringLiteral("/reports"))
                                   .entryList({QStringLiteral("*.ztr")}, QDir::Files, QDir::Name)) {
        const QString layout = file.chopped(4);
        if (!printed.contains(layout) && !layoutsLeftOut().contains(layout))
            missing << layout;
    }
    EXPECT_TRUE(missing.isEmpty()) << "printed by no case and given no reason: " << missing.join(", ").toStdString();
}

TEST_P(ReportWidestValues, PrintsWithoutABoxEveryAmountApartAndNothingCut)
{
    const WidestCase &c = GetParam();
    c.run(*this);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(prompts.shown().isEmpty())
        << c.name.toStdString()
        << " showed: " << (prompts.shown().isEmpty() ? QString() : prompts.shown().first().text).toStdString();
    ASSERT_FALSE(shown.isEmpty()) << c.name.toStdString() << " was not shown";
    const report::RenderedReport rendered = shown.takeLast();
    const QString locale = QLocale().name() == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("en_US");
    const QString folder = shotsFolder(locale);
    writeShots(rendered, folder, QStringLiteral("widest-") + c.name, 3);
    const QString pdf = m_dir.file(c.name + QStringLiteral(".pdf"));
    QString error;
    ASSERT_TRUE(report::writePdf(rendered, pdf, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.trimmed().isEmpty()) << c.name.toStdString() << ": pdftotext read nothing";
    const QStringList faults = amountFaults(text);
    EXPECT_TRUE(faults.isEmpty()) << c.name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    const QString flat = text.simplified();
    for (const QString &value : c.whole)
        EXPECT_TRUE(flat.contains(value) || printsWhole(rendered, value))
            << c.name.toStdString() << " does not print \"" << value.toStdString() << "\" whole";
    if (c.pages)
        c.pages(rendered);
    QStringList cut = cutTexts(rendered);
    if (!c.keptCut.isEmpty())
        cut.removeIf([&](const QString &t) { return QRegularExpression(c.keptCut).match(t).hasMatch(); });
    EXPECT_TRUE(cut.isEmpty()) << c.name.toStdString() << " cuts:\n  " << cut.join("\n  ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportWidestValues, ::testing::ValuesIn(widestCases()),
                         [](const ::testing::TestParamInfo<WidestCase> &c) {
                             return c.param.name.toStdString() == ""
                                 ? std::string("unnamed")
                                 : QString(c.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

} // namespace

} // namespace zt::test
