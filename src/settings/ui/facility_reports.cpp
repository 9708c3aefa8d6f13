/*
 * Lays out two settings reports as fixed-width text and passes them to the report engine. Each
 * report is a grid with rows counted from 1, where column 0 holds the line and column 1 tells
 * whether it is bold. The line builders only turn their arguments into such a grid, and the two
 * Create functions add a title and run it. Headings, dashes and cells line up by character count,
 * so a column's width has to change in all of them together.
 */
#include "settings/ui/facility_reports.h"

#include "languages/translation_db.h"
#include "reports/engine/report_runner.h"

namespace zt::settings {

namespace {

// The value right-aligned in a column of `width` (cut to its last characters).
QString rightIn(const QString &value, int width)
{
    return (QString(width, QLatin1Char(' ')) + value).right(width);
}
// The value left-aligned in a column of `width` (cut to its first characters).
QString leftIn(const QString &value, int width)
{
    return (value + QString(width, QLatin1Char(' '))).left(width);
}

QString cell(const GridArray &list, int row, int column)
{
    return list.value(row, column).toString();
}

void setLine(GridArray &lines, int row, const QString &text, bool bold)
{
    lines.setValue(row, 0, text);
    lines.setValue(row, 1, bold);
}

} // namespace

// Lists the facilities with their first payee and, with two payables, lists them again with the
// second one, since a further 30-character column would widen the 90-character line.
GridArray FacilityReportLines(const GridArray &facilities, bool twoPayables)
{
    // An empty list counts as 0 and gives the headings alone.
    const int n = facilities.hasRows() ? facilities.rowUpper() : 0;
    // Two heading lines and n rows, then for two payables a blank line, two more headings and n
    // rows. With n = 3 that is 5 lines, or 11: rows 3 to 5, blank 6, headings 7 and 8, rows 9 to
    // 11.
    GridArray lines(1, twoPayables ? 2 * n + 5 : n + 2, 0, 1);
    setLine(lines, 1, QStringLiteral("Code Facility Name           Return Address Name            Check Payable To"),
            true);
    setLine(
        lines, 2,
        QStringLiteral("---- ----------------------- ------------------------------ ------------------------------"),
        true);
    for (int k = 1; k <= n; ++k)
        setLine(lines, k + 2,
                rightIn(cell(facilities, k, 0), 4) + u' ' + leftIn(cell(facilities, k, 1), 23) + u' '
                    + leftIn(cell(facilities, k, 2), 30) + u' ' + leftIn(cell(facilities, k, 3), 30),
                false);
    if (twoPayables) {
        setLine(lines, n + 3, QStringLiteral(" "), false);
        setLine(lines, n + 4, QStringLiteral("Code Facility Name           2nd Check Payable To"), true);
        setLine(lines, n + 5, QStringLiteral("---- ----------------------- ------------------------------"), true);
        for (int k = 1; k <= n; ++k)
            setLine(lines, n + 5 + k,
                    rightIn(cell(facilities, k, 0), 4) + u' ' + leftIn(cell(facilities, k, 1), 23) + u' '
                        + leftIn(cell(facilities, k, 4), 30),
                    false);
    }
    return lines;
}

// Fills a form of fixed line numbers: categories on 3 to 7, the return address on 9 to 14 and the
// invoice parameters on 16 to 22.
GridArray InvoiceCategoryReportLines(const GridArray &categories, const InvoiceReportFields &fields)
{
    GridArray lines(1, 23, 0, 1);
    // Every line gets a value first, so those not written below, such as 8 and 15 between the
    // blocks, print as blank.
    for (int r = 1; r <= 21; ++r)
        setLine(lines, r, QStringLiteral(" "), false);
    setLine(lines, 22, QString(), false);
    setLine(lines, 23, QString(), false);

    setLine(lines, 1, QStringLiteral("Code  Category                   Rpt Desc1   Rpt Desc2   Escrow  For 2nd Ck"),
            true);
    setLine(lines, 2, QStringLiteral("----  -------------------------  ----------  ----------  ------  ----------"),
            true);
    for (int r = 1; r <= 5; ++r) {
        // The row test comes first, so a row past the end of the list is not read.
        const bool escrow = r <= categories.rowUpper() && categories.value(r, 5).toBool();
        const bool second = r <= categories.rowUpper() && categories.value(r, 6).toBool();
        const auto text = [&](int c) { return r <= categories.rowUpper() ? cell(categories, r, c) : QString(); };
        setLine(lines, r + 2,
                rightIn(text(1), 4) + QStringLiteral("  ") + leftIn(text(2), 25) + QStringLiteral("  ")
                    + leftIn(text(3), 10) + QStringLiteral("  ") + leftIn(text(4), 10) + QStringLiteral("  ")
                    + (escrow ? QStringLiteral("  Yes   ") : QStringLiteral("  No    "))
                    + (second ? QStringLiteral("    Yes  ") : QStringLiteral("    No   ")),
                false);
    }
    setLine(lines, 9, QStringLiteral("Invoice Return Address"), true);
    setLine(lines, 10, QString(30, QLatin1Char('-')), true);
    for (int i = 0; i < 4; ++i)
        setLine(lines, 11 + i, fields.returnLines[i], false);
    setLine(lines, 16, QStringLiteral("Invoice Parameters"), true);
    setLine(lines, 17, QString(41, QLatin1Char('-')), true);
    // The labels here and below are padded on the left to 35 characters, so the colons stand under
    // each other and the values start in the same column.
    setLine(lines, 18, QStringLiteral("        Entry Fee Trigger Amount : ") + fields.triggerAmount, false);
    setLine(lines, 19, QStringLiteral("    State Sales Tax Rate Percent : ") + fields.salesTax + u'%', false);
    setLine(lines, 20,
            QStringLiteral("      Show Invoice # on Invoices : ")
                + (fields.showInvoiceNumber ? QStringLiteral("Yes") : QStringLiteral("No")),
            false);
    setLine(lines, 21, QStringLiteral("              Starting Invoice # : ") + fields.invoiceNumber, false);
    setLine(lines, 22,
            QStringLiteral("Split Invoice into 2 Ck Payables : ")
                + (fields.twoPayables ? QStringLiteral("Yes") : QStringLiteral("No")),
            false);
    return lines;
}

// Only the title goes through the translation lookup, with the English text given beside its key;
// the lines keep their English headings. The result is whatever the report run returns.
bool CreateFacilityReport(const GridArray &facilities, bool twoPayables)
{
    return reports::RunReport(
        {.kind = reports::ReportKind::PlainLines,
         .title = lang::ReportPhrase(QStringLiteral("l_FacilityInformation"), QStringLiteral("Facility Information")),
         .lines = FacilityReportLines(facilities, twoPayables)});
}

bool CreateInvoiceCatReport(const GridArray &categories, const InvoiceReportFields &fields)
{
    return reports::RunReport({.kind = reports::ReportKind::PlainLines,
                               .title = lang::ReportPhrase(QStringLiteral("l_InvoiceCategoryInformation"),
                                                           QStringLiteral("Invoice Category Information")),
                               .lines = InvoiceCategoryReportLines(categories, fields)});
}

} // namespace zt::settings
