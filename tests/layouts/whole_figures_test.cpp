// Figures that reports print whole whatever their size, and headings that
// keep their lines. The checkbook's summary, budget and transaction list
// take the widest figures a report can make: an amount as large as a total
// can hold (sums of a club's deposits and payments have no other bound)
// and a check number as large as a check can hold, beside names as long as
// their fields. The account balances keep an account's heading, with its
// balances, on the page of its first line.
#include "layouts/layout_rules.h"
#include "reports/engine/report_runner.h"
#include "schema/resources_path.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

#include <limits>

namespace zt::test {

namespace {

// The widest amount a total can hold, to the cent, negative:
// -922337203685477.58 (printed without separators, being so long).
Money widestTotal()
{
    return Money::fromCents(std::numeric_limits<qint64>::min() / (Money::Scale / 100));
}

const QString WidestCheckNumber = QStringLiteral("2147483647");

// Free text of `n` characters in words, as long as its field.
QString wordsOfLength(int n)
{
    static const QString words = QStringLiteral("Springfield Regional Aquatics Association Northwest ");
    QString out;
    while (out.size() < n)
        out += words;
    out.truncate(n);
    return out.trimmed();
}

report::Layout shipped(const QString &name)
{
    return report::readLayout(ResourcesPath() + QStringLiteral("/reports/") + name + QStringLiteral(".ztr"));
}

report::Record record(const QList<std::pair<QString, QVariant>> &values)
{
    report::Record r;
    for (const auto &[name, value] : values)
        r.set(name, value);
    return r;
}

report::RenderedReport render(const report::Layout &layout, const QList<report::Record> &rows,
                              const report::Record &params, const report::ValueFormats &formats)
{
    const WidestValues widest(layout, formats);
    report::ReportData data;
    data.rows = rows;
    data.params = params;
    data.words = widest.words();
    data.phrases = widest.phrases();
    report::RenderOptions options;
    options.formats = formats;
    return report::renderReport(layout, data, options);
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

// A summary or budget line: a category of the widest name with its
// subcategory, and the three amounts; `addLine` 0 a category line, 1 its
// subtotal, 2 a group's total.
report::Record summaryLine(int addLine, Money sub, Money subtotal, Money total)
{
    return record({{"tran_type", "AIncome"},
                   {"cat_name", addLine == 2 ? QStringLiteral("Total Income/Expense") : wordsOfLength(71)},
                   {"sub_name", wordsOfLength(35)},
                   {"sub_amount", money(sub)},
                   {"subtotal_amount", money(subtotal)},
                   {"total_amount", money(total)},
                   {"add_line", addLine},
                   {"sort_field", QStringLiteral("A")}});
}

// A transaction list row of the widest payee, note and category.
report::Record transactionRow(Money debit, Money credit)
{
    return record({{"check_date", QDate(2026, 9, 28)},
                   {"check_number", WidestCheckNumber},
                   {"check_desc", wordsOfLength(35)},
                   {"check_note", wordsOfLength(35)},
                   {"cat_name", wordsOfLength(71)},
                   {"check_stat", "C"},
                   {"debit_amount", money(debit)},
                   {"credit_amount", money(credit)},
                   {"sort_field", QStringLiteral("A")}});
}

// One case of the table: a layout's money or number item, the rows that
// make it print the widest figure, and the text it must print whole.
struct WholeFigure
{
    const char *layout;
    const char *item;
    QList<report::Record> rows;
    QString printed;
    int times = 1; // how often the text prints
};

} // namespace

TEST(WholeFigures, CheckbookLayoutsPrintTheWidestFiguresAReportCanMakeWhole)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const report::ValueFormats formats = reports::ProgramValueFormats();
    const Money w = widestTotal();
    const QString widest = formats.money(w, report::MoneyStyle::Minus);
    const QString widestPositive = formats.money(-w, report::MoneyStyle::Minus);
    ASSERT_TRUE(widest.startsWith(QStringLiteral("-922"))) << widest.toStdString();
    const QList<WholeFigure> cases = {
        {"ZTChkSummary", "{sub_amount:moneyBlank}", {summaryLine(0, w, {}, {})}, widest},
        {"ZTChkSummary", "{subtotal_amount:moneyBlank}", {summaryLine(0, {}, w, {})}, widest},
        {"ZTChkSummary", "{total_amount:moneyBlank}", {summaryLine(0, {}, {}, w)}, widest},
        {"ZTChkSummary", "the three amounts of a category line", {summaryLine(0, w, w, w)}, widest, 3},
        {"ZTChkSummary", "{subtotal_amount:money} of a subtotal line", {summaryLine(1, {}, w, {})}, widest},
        {"ZTChkSummary", "{total_amount:money} of a total line", {summaryLine(2, {}, {}, w)}, widest},
        {"ZTChkBudget", "{total_amount:money}", {summaryLine(0, {}, {}, w)}, widest},
        {"ZTChkBudget", "{subtotal_amount:money}", {summaryLine(0, {}, w, {})}, widest},
        {"ZTChkBudget", "{sub_amount:money}", {summaryLine(0, w, {}, {})}, widest},
        {"ZTChkBudget", "the three amounts of a total line", {summaryLine(2, w, w, w)}, widest, 3},
        {"ZTChkTransactions", "{check_number:trim}", {transactionRow(w, {})}, WidestCheckNumber},
        // A payment: its amount, the payments' total and the net flow.
        {"ZTChkTransactions", "{debit_amount:moneyBlank} and {total.debits:money}", {transactionRow(w, {})}, widest, 2},
        {"ZTChkTransactions", "{total.net:money} of payments", {transactionRow(w, {})}, widestPositive},
        // A deposit: its amount, the deposits' total and the net flow.
        {"ZTChkTransactions",
         "{credit_amount:moneyBlank}, {total.credits:money} and {total.net:money}",
         {transactionRow({}, w)},
         widest,
         3},
    };
    for (const WholeFigure &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.item);
        const report::Layout layout = shipped(QLatin1String(c.layout));
        const report::RenderedReport rendered = render(layout, c.rows, WidestValues(layout, formats).params(), formats);
        QStringList texts;
        for (const report::Page &p : rendered.pages)
            texts << p.texts();
        EXPECT_EQ(texts.count(c.printed), c.times) << texts.join(QStringLiteral(" | ")).toStdString();
        // No figure (an amount or a number, whole or cut) is cut or
        // shrunk, and none runs into its neighbour.
        static const QRegularExpression figure(QStringLiteral("^-?\\d[\\d,.]*\\x{2026}?$"));
        for (const report::Page &p : rendered.pages)
            for (const report::PageItem &it : p.items)
                if (it.kind == report::PageItem::Text && figure.match(it.text.trimmed()).hasMatch()) {
                    EXPECT_FALSE(it.text.contains(QChar(0x2026))) << it.text.toStdString() << " is cut";
                    EXPECT_GE(it.pointSize, layout.pointSize) << it.text.toStdString() << " is shrunk";
                }
        EXPECT_EQ(crowdedTexts(rendered), QStringList());
    }
    QLocale::setDefault(saved);
}

TEST(WholeFigures, AnAccountsHeadingWithItsBalancesEndsNoPage)
{
    // An account of many lines after one of a few, the last payment on:
    // across the counts of the first account's lines (each a line's
    // height) the second account's heading, with the last payment line
    // under it, comes to every place near the foot of a page.
    const report::ValueFormats formats = reports::ProgramValueFormats();
    for (const char *name : {"ZTTransBal", "ZTTransBalOldDate"}) {
        const report::Layout layout = shipped(QLatin1String(name));
        report::Record params = WidestValues(layout, formats).params();
        params.set(QStringLiteral("Incl_lastpayment"), 1);
        params.set(QStringLiteral("Incl_phones"), false);
        for (int before = 1; before <= 40; ++before) {
            SCOPED_TRACE(std::string(name) + ", lines before: " + std::to_string(before));
            QList<report::Record> rows;
            auto line = [&](int account, int k) {
                const QString acct = QString::number(1000000 + account);
                rows << record({{"raccount.family_no", account},
                                {"family_no", account},
                                {"raccount.acct_no", acct},
                                {"raccount.mail_to", QStringLiteral("Account %1").arg(account)},
                                {"raccount.sort_field", QStringLiteral("%1").arg(account, 4, 10, QChar('0'))},
                                {"raccount.curbal_1", money(Money::fromCents(12345))},
                                {"raccount.curbal_total", money(Money::fromCents(12345))},
                                {"raccount.lastpayment_amount", money(Money::fromCents(5000))},
                                {"raccount.lastpayment_date", QDate(2026, 2, 1)},
                                {"rtransaction.posting_date", QDate(2026, 3, 1).addDays(k)},
                                {"rtransaction.trans_abbr", "D"},
                                {"rtransaction.trans_description", QStringLiteral("Line %1 of %2").arg(k).arg(acct)},
                                {"rtransaction.debit_amount", money(Money::fromCents(1000))}});
            };
            for (int k = 1; k <= before; ++k)
                line(1, k);
            for (int k = 1; k <= 40; ++k)
                line(2, k);
            const report::RenderedReport rendered = render(layout, rows, params, formats);
            // Every account number printed as a heading has a line of its
            // own below it on the same page.
            for (qsizetype p = 0; p < rendered.pages.size(); ++p) {
                const QStringList texts = rendered.pages[p].texts();
                for (const QString &t : texts) {
                    if (!QRegularExpression(QStringLiteral("^10000\\d\\d$")).match(t).hasMatch())
                        continue;
                    const bool hasLine = std::any_of(texts.begin(), texts.end(), [&](const QString &s) {
                        return s.startsWith(QStringLiteral("Line ")) && s.endsWith(QStringLiteral(" of ") + t);
                    });
                    EXPECT_TRUE(hasLine) << "page " << p + 1 << " ends with the heading of " << t.toStdString()
                                         << " and none of its lines";
                }
            }
        }
    }
}

} // namespace zt::test
