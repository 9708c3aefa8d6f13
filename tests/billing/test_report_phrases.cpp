// The billing reports' titles in the report language, with English where
// the report work database has no phrase.
#include "billing/report_phrases.h"
#include "platform/db/database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt::billing {
namespace {

// Checks run from no database, to one without the table, to one filled row, so the missing-table
// check must precede CREATE TABLE.
TEST(ReportPhrase, ThePhraseTrimmedOrTheEnglishText)
{
    EXPECT_EQ(ReportPhrase(nullptr, "l_SpecialFees", "Special Fees"), "Special Fees");
    test::TempDir dir;
    db::Database rpt = db::Database::create(dir.file("Rpt.db"));
    EXPECT_EQ(ReportPhrase(&rpt, "l_SpecialFees", "Special Fees"), "Special Fees") << "no Phrases table";
    rpt.execute("CREATE TABLE Phrases (l_SpecialFees TEXT, l_StandardGroupFees TEXT)");
    // Trimming the first value leaves "Cuotas especiales"; trimming the second leaves nothing,
    // which counts as no phrase.
    rpt.execute("INSERT INTO Phrases VALUES ('  Cuotas especiales ', '   ')");
    EXPECT_EQ(ReportPhrase(&rpt, "l_SpecialFees", "Special Fees"), "Cuotas especiales");
    EXPECT_EQ(ReportPhrase(&rpt, "l_StandardGroupFees", "Standard Group Fees"), "Standard Group Fees") << "blank";
    EXPECT_EQ(ReportPhrase(&rpt, "l_Missing", "Missing"), "Missing") << "no such column";
    // Unescaped, the quote would close the identifier and -- would drop the rest; kept whole, the
    // name matches no column.
    EXPECT_EQ(ReportPhrase(&rpt, "x\" FROM Phrases; --", "Safe"), "Safe") << "the column name stays a name";
}

} // namespace
} // namespace zt::billing
