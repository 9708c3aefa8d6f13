// The printed fields check: each layout of the table below is filled with a
// distinct marker in every stored field it prints (its report rows, its
// report-parameter row), rendered to a PDF, and the PDF's text, as
// pdftotext reads it, must hold every marker. A field that a layout leaves
// out on purpose stands in the second table with the reason. The other
// fields hold the widest values they can carry, with the layout's switches
// as each row of the table sets them.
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

namespace zt::test {

namespace {

using db::JetType;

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

// A layout, the stored fields it prints ("param.<field>" for the
// report-parameter row, "<table>.<field>" for the main and joined tables)
// and the values that switch on the bands and items that print them.
struct PrintedLayout
{
    QString layout;
    QStringList fields;
    QList<std::pair<QString, QVariant>> settings;
};

// The report heading every banded report prints from the parameter row.
QStringList reportHeading()
{
    return {"param.header1", "param.header2", "param.Title"};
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

const QList<PrintedLayout> &printedLayouts()
{
    static const QList<PrintedLayout> table = {
        // The paper invoice: the club's return address, the whole invoice
        // message, the billing address, the account and its athletes, the
        // posting lines and the figures of each invoice category.
        {"ZTInvoiceMultiple",
         statementAccount()
             + prefixed("raccount",
                        QStringList{"ReturnAddress_Name", "reference_no", "invoice_no", "prevbal_total", "curbal_total",
                                    "finalbaldue_total", "finalbaldue_2ndCktotal", "escrow_amount", "PayCheckTo_1",
                                    "PayCheckTo_2"}
                            + numbered("athname_", 1, 7) + numbered("athbirth_", 1, 7))
             + postingLine(true)
             + prefixed("param",
                        numbered("msgline_", 1, 12) + numbered("invoice_addr", 1, 3) + QStringList{"invoice_phone"}
                            + numbered("invoice_abbrdesc", 1, 5)),
         {}},
        // An account's transaction history, in category and in date order.
        {"ZTTranHistory",
         reportHeading()
             + prefixed("raccount",
                        {"mail_to", "address_1", "address_2", "city_statezip", "acct_no", "e_mail", "home_phone"})
             + postingLine(true),
         {}},
        {"ZTTranHistoryByDate",
         reportHeading()
             + prefixed("raccount",
                        {"mail_to", "address_1", "address_2", "city_statezip", "acct_no", "e_mail", "home_phone"})
             + postingLine(true),
         {}},
        // Account and escrow balances, now (with the last payment and its
        // age) and as of an earlier day.
        {"ZTTransBal",
         reportHeading() + QStringList{"param.TeamLine"} + prefixed("param", numbered("invoice_desctop", 1, 5))
             + prefixed("param", numbered("invoice_descbott", 1, 5))
             + prefixed("raccount",
                        QStringList{"acct_no", "mail_to", "home_phone", "off_phone", "curbal_total",
                                    "lastpayment_amount", "lastpayment_date", "lastpayment_agingdays"}
                            + numbered("curbal_", 1, 5))
             + postingLine(false),
         {{"param.Incl_phones", true}, {"param.Incl_lastpayment", 2}}},
        {"ZTTransBalOldDate",
         reportHeading() + QStringList{"param.TeamLine"} + prefixed("param", numbered("invoice_desctop", 1, 5))
             + prefixed("param", numbered("invoice_descbott", 1, 5))
             + prefixed("raccount",
                        QStringList{"acct_no", "mail_to", "home_phone", "off_phone", "curbal_total"}
                            + numbered("curbal_", 1, 5))
             + postingLine(false),
         {{"param.Incl_phones", true}}},
        // The financial transaction lists, by name and by category: each
        // posting with its account.
        {"ZTTransactions",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rtransaction",
                        {"posting_date", "trans_abbrdesc", "trans_description", "debit_amount", "credit_amount",
                         "acct_no", "mail_to"}),
         {}},
        {"ZTTransactionsByCat",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rtransaction",
                        {"posting_date", "trans_abbrdesc", "trans_description", "debit_amount", "credit_amount",
                         "acct_no", "mail_to"}),
         {}},
        // The financial summaries by facility: balances with escrows,
        // charges and credits, sales tax.
        {"ZTBalances",
         reportHeading()
             + prefixed("rbalances",
                        QStringList{"facility_abbr", "facility_name"} + numbered("baldue_", 1, 5)
                            + numbered("escrow_", 1, 5))
             + prefixed("param", numbered("invoice_abbrdesc", 1, 5)),
         {}},
        {"ZTCharges",
         reportHeading()
             + prefixed("rbalances",
                        QStringList{"facility_abbr", "facility_name"} + numbered("totcharges_", 1, 5)
                            + numbered("totcredits_", 1, 5))
             + prefixed("param", numbered("invoice_abbrdesc", 1, 5)),
         {}},
        {"ZTSalesTax",
         reportHeading()
             + prefixed("rbalances", {"facility_abbr", "facility_name", "sales_tax", "totcharges_4", "totcredits_4"})
             + QStringList{"param.invoice_abbrdesc4"},
         {}},
        // The athlete balances and the posting lists.
        {"ZTAthBalances",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rathinfo", {"NAME", "AGE", "GROUPCODES", "acct_no", "bal_due", "group_name"}),
         {}},
        {"ZTAthPosting",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rathinfo", {"NAME", "AGE", "GROUPCODES", "group_name"}),
         {}},
        {"ZTAthPostingByAgeGroup",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rathinfo", {"NAME", "AGE", "GROUPCODES", "group_name"}),
         {}},
        // The checkbook's summary, budget and transaction list.
        {"ZTChkSummary",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rchksummary", {"cat_name", "sub_name", "sub_amount", "subtotal_amount", "total_amount"}),
         {{"rchksummary.add_line", 0}, {"rchksummary.tran_type", "AIncome"}}},
        {"ZTChkBudget",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rchksummary", {"cat_name", "sub_amount", "subtotal_amount", "total_amount"}),
         {{"rchksummary.add_line", 0}, {"rchksummary.tran_type", "AIncome"}}},
        {"ZTChkTransactions",
         reportHeading() + QStringList{"param.TeamLine"}
             + prefixed("rchktransaction",
                        {"check_date", "check_number", "check_desc", "check_note", "cat_name", "debit_amount",
                         "credit_amount"}),
         {}},
    };
    return table;
}

// Fields of a statement row that a layout of the table above leaves out, and why.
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
    {"ZTTransactions", "rtransaction.curr_hist", "printed, but a mark of one letter holds no marker"},
    {"ZTBalances", "rbalances.sales_tax", "the sales tax has its own summary"},
    {"ZTCharges", "rbalances.sales_tax", "the sales tax has its own summary"},
    {"ZTChkBudget", "rchksummary.sub_name", "the budget has no subcategories"},
    {"ZTChkTransactions", "rchktransaction.check_stat",
     "printed, but a status of one letter holds no marker; the layout check prints it"},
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

// The fields of `p` that its layout, rendered to a PDF with a marker in
// each of them, does not print.
QStringList unprinted(const PrintedLayout &p)
{
    const report::Layout layout =
        report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + p.layout + QStringLiteral(".ztr"));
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
    for (const auto &[ref, value] : p.settings)
        put(ref, value);
    QList<std::pair<QString, QString>> printed; // field and the text that prints its marker
    int k = 0;
    for (const QString &f : p.fields) {
        const std::optional<FieldType> type = fieldType(layout, f);
        if (!type)
            return {f + QStringLiteral(" (no field of the layout's tables)")};
        const auto [value, text] = marker(*type, k++, formats);
        put(f, value);
        printed.append({f, text});
    }
    report::ReportData data;
    data.rows = {row};
    data.params = params;
    data.words = widest.words();
    data.phrases = widest.phrases();
    report::RenderOptions options;
    options.formats = formats;
    TempDir dir;
    const QString pdf = dir.file(p.layout + QStringLiteral(".pdf"));
    QString error;
    if (!report::writeReportPdf(layout, data, options, pdf, &error))
        return {QStringLiteral("no PDF: ") + error};
    const QString text = pdfText(pdf);
    if (text.isEmpty())
        return {QStringLiteral("pdftotext read nothing from ") + pdf};
    QStringList missing;
    for (const auto &[field, marked] : printed)
        if (!holds(text, marked))
            missing << QStringLiteral("%1 (%2)").arg(field, marked);
    return missing;
}

// The layouts not in the table above, each with every stored field that
// its texts name, and the switches that show them. Yes/No switches,
// one-letter codes and age ranges (printed as the ages they stand for)
// hold no marker; a field a switch sets holds none either.
QList<PrintedLayout> otherLayouts()
{
    static const QRegularExpression ref(QStringLiteral("\\{([A-Za-z0-9_.]+)(:[^}]*)?\\}"));
    // The lists sorted by address print it; the rosters print the begin
    // date when asked; a label prints the birthday in the place of a second
    // address line it does not have; the posting list of the standard
    // billing run prints the pay code and the remarks.
    const QList<std::pair<QString, QVariant>> byAddress = {{"param.SortBy", "A"}};
    const QList<std::pair<QString, QVariant>> beginDate = {{"param.Incl_AthBeginDate", true}};
    const QList<std::pair<QString, QVariant>> birthday = {{"rathinfo.SECADDR", ""}};
    const QHash<QString, QList<std::pair<QString, QVariant>>> settings = {
        {"ZTAccountContact", byAddress},   {"ZTAthContact", byAddress},
        {"ZTAthRoster", beginDate},        {"ZTAthRosterByAgeGroup", beginDate},
        {"ZTAthMailing1Across", birthday}, {"ZTAthMailing2Across", birthday},
        {"ZTAthMailing3Across", birthday}, {"ZTAthMailingA4", birthday},
        {"ZTAthMailingA4Aus", birthday},   {"ZTQuickBillList", {{"param.MiscLine", "0"}}},
    };
    QList<PrintedLayout> out;
    const QStringList files = QDir(ResourcesPath() + QStringLiteral("/reports"))
                                  .entryList({QStringLiteral("*.ztr")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        if (std::any_of(printedLayouts().begin(), printedLayouts().end(),
                        [&](const PrintedLayout &p) { return p.layout == name; }))
            continue;
        const report::Layout layout = report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + file);
        QList<const report::Band *> bands = {&layout.pageHeader, &layout.pageFooter, &layout.reportHeader,
                                             &layout.reportFooter, &layout.detail};
        for (const report::Group &g : layout.groups)
            bands << &g.header << &g.footer;
        QStringList fields;
        for (const report::Band *b : bands)
            for (const report::LayoutItem &it : b->items)
                for (const QRegularExpressionMatch &m : ref.globalMatch(it.text)) {
                    QString f = m.captured(1);
                    if (m.captured(2) == QLatin1String(":ageRange"))
                        continue;
                    if (!f.contains(QLatin1Char('.'))) {
                        for (const QString &t : {layout.joinTable, layout.mainTable})
                            if (!t.isEmpty() && fieldType(layout, t + QLatin1Char('.') + f))
                                f = t.toLower() + QLatin1Char('.') + f;
                    }
                    const std::optional<FieldType> type = fieldType(layout, f);
                    if (type && type->type != JetType::Boolean && (type->type != JetType::Text || type->size >= 2)
                        && !fields.contains(f, Qt::CaseInsensitive))
                        fields << f;
                }
        for (const auto &[set, value] : settings.value(name))
            fields.removeIf([&](const QString &f) { return f.compare(set, Qt::CaseInsensitive) == 0; });
        if (!fields.isEmpty())
            out.append({name, fields, settings.value(name)});
    }
    return out;
}

class PrintedFields : public ::testing::TestWithParam<PrintedLayout>
{ };

[[maybe_unused]] void PrintTo(const PrintedLayout &p, std::ostream *os)
{
    *os << p.layout.toStdString();
}

} // namespace

TEST(PrintedFieldsTable, NamesOnlyStoredFieldsAndGivesEachLeftOutFieldItsReason)
{
    for (const PrintedLayout &p : printedLayouts()) {
        SCOPED_TRACE(p.layout.toStdString());
        const report::Layout layout =
            report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + p.layout + QStringLiteral(".ztr"));
        for (const QString &f : p.fields)
            EXPECT_TRUE(fieldType(layout, f).has_value()) << f.toStdString() << " is no field the layout reads";
    }
    for (const LeftOut &l : LeftOutFields) {
        const auto printed = std::find_if(printedLayouts().begin(), printedLayouts().end(),
                                          [&](const PrintedLayout &p) { return p.layout == QLatin1String(l.layout); });
        ASSERT_NE(printed, printedLayouts().end()) << l.layout;
        EXPECT_FALSE(printed->fields.contains(QLatin1String(l.field), Qt::CaseInsensitive)) << l.field;
        EXPECT_GT(qstrlen(l.reason), 10u) << l.field;
    }
}

TEST_P(PrintedFields, EveryFieldTheLayoutPrintsReachesThePdf)
{
    const QStringList missing = unprinted(GetParam());
    EXPECT_TRUE(missing.isEmpty()) << GetParam().layout.toStdString() << " does not print:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

TEST(PrintedFieldsOfTheOtherLayouts, EveryFieldTheirTextsNameReachesThePdf)
{
    const QList<PrintedLayout> layouts = otherLayouts();
    EXPECT_GT(layouts.size(), 20);
    for (const PrintedLayout &p : layouts) {
        const QStringList missing = unprinted(p);
        EXPECT_TRUE(missing.isEmpty()) << p.layout.toStdString() << " does not print:\n  "
                                       << missing.join(QStringLiteral("\n  ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintedFields, ::testing::ValuesIn(printedLayouts()),
                         [](const ::testing::TestParamInfo<PrintedLayout> &layout) {
                             return layout.param.layout.toStdString();
                         });

} // namespace zt::test
