// The facility and invoice-category reports against golden text, built
// from lists loaded out of a two-facility, five-category club.
#include "core/connections.h"
#include "settings/facility_lists.h"
#include "settings/ui/facility_reports.h"
#include "settings_test_support.h"

namespace zt::test {
namespace {

// Reads the whole expected-text file from the directory in the ZT_SETTINGS_GOLDEN macro. A file
// that will not open is reported by name, and the empty string returned then fails the caller's
// comparison as well.
QString golden(const QString &name)
{
    QFile file(QStringLiteral(ZT_SETTINGS_GOLDEN) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Joins column 0 of rows 1 to rowUpper(), leaving out row 0. Each line gets a newline after it,
// the last one too, so a golden file must end with a newline to match.
QString text(const GridArray &lines)
{
    QString all;
    for (int r = 1; r <= lines.rowUpper(); ++r)
        all += lines.value(r, 0).toString() + u'\n';
    return all;
}

// Column 1 of a report line is its bold flag. The numbers returned are the 1-based rows that
// text() joins.
QList<int> boldLines(const GridArray &lines)
{
    QList<int> bold;
    for (int r = 1; r <= lines.rowUpper(); ++r)
        if (lines.value(r, 1).toBool())
            bold << r;
    return bold;
}

class FacilityReports : public SettingsFixture
{
protected:
    // The base set-up must run first, because the statements below use gDataDB. Facilities are
    // deleted and inserted anew, but the categories are updated in place, so rows 1 to 5 of
    // InvoiceCodes must exist already.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        gDataDB->execute("DELETE FROM PoolCodes");
        // The second facility has a null second payee, so the two-payee report also meets a
        // missing value.
        const QVariantList facilities[] = {
            {"B", "Bay Pool", "Bay Swim Club", "Bay Swim Club Treasurer", "City Aquatics"},
            {"PL2", "aquatic center", "Aquatic Center Boosters", "ACB", QVariant()},
        };
        for (const QVariantList &f : facilities)
            gDataDB->execute("INSERT INTO PoolCodes (pool_abbr, pool_name, pool_returnaddrname, pool_payck1, "
                             "pool_payck2) VALUES (?, ?, ?, ?, ?)",
                             f);
        // The last value of each list binds to row_no in the WHERE clause. Bound parameters let
        // the apostrophe in O'Brien through unescaped.
        const QVariantList categories[] = {
            {"D", "Dues", "Dues", "", false, true, 1},
            {"E", "Entry Fees", "Entry", "Fees", true, false, 2},
            {"T", "Team Apparel & Gear", "Apparel", "Gear", false, true, 3},
            {"S", "Sales Tax Collected Here", "Sales", "Tax", false, false, 4},
            {"N", "Fundraising: O'Brien Fund", "Fundraise", "O'Brien", true, false, 5},
        };
        for (const QVariantList &c : categories)
            gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = ?, invoice_desc = ?, invoice_reportname1 = ?, "
                             "invoice_reportname2 = ?, is_escrow = ?, use_payck2 = ? WHERE row_no = ?",
                             c);
    }
};

TEST_F(FacilityReports, FacilityReportMatchesGoldenText)
{
    const GridArray lines = settings::FacilityReportLines(settings::LoadFacilityGrid(*gDataDB), true);
    EXPECT_EQ(text(lines), golden("facility_report_two_payees.txt"));
    EXPECT_EQ(boldLines(lines), (QList<int>{1, 2, 6, 7}));

    // One payee: the heading, the ruler and one line per facility, nothing more.
    const GridArray single = settings::FacilityReportLines(settings::LoadFacilityGrid(*gDataDB), false);
    // Two heading lines plus two facilities make 4.
    ASSERT_EQ(single.rowUpper(), 4);
    // The one-payee report must equal the first four lines of the two-payee text. section() drops
    // the newline after the fourth line, so it is added back.
    EXPECT_EQ(text(single), golden("facility_report_two_payees.txt").section(u'\n', 0, 3) + u'\n');
}

TEST_F(FacilityReports, CategoryReportMatchesGoldenText)
{
    settings::InvoiceReportFields fields;
    fields.returnLines[0] = "Bay Swim Club";
    fields.returnLines[1] = "PO Box 12";
    fields.returnLines[2] = "Bayside, CA 90000";
    fields.triggerAmount = "-25.00";
    fields.salesTax = "7.25";
    fields.invoiceNumber = "1001";
    fields.showInvoiceNumber = true;
    fields.twoPayables = true;
    const GridArray lines = settings::InvoiceCategoryReportLines(settings::LoadInvGrid(*gDataDB), fields);
    // Checked with ASSERT so that a wrong line count stops the test before the longer text
    // comparison.
    ASSERT_EQ(lines.rowUpper(), 23);
    EXPECT_EQ(text(lines), golden("invoice_category_report.txt"));
    EXPECT_EQ(boldLines(lines), (QList<int>{1, 2, 9, 10, 16, 17}));
}

} // namespace
} // namespace zt::test
