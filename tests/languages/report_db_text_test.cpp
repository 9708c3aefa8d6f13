// Captions read from the report work database's Words and Phrases rows, with
// the English text where the row has none.
#include "languages/report_db_text.h"
#include "platform/db/database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt::lang {
namespace {

// The three checks before the table add one thing at a time: no database, no Phrases table, then a
// table without rows. The same English text has to come back at each step, so a caller gets a
// usable caption even before the report database is filled.
TEST(ReportDbText, TheFirstRowsTextTrimmedOrTheEnglishText)
{
    EXPECT_EQ(ReportDbText(nullptr, "Phrases", "l_SpecialFees", "Special Fees"), "Special Fees") << "no database";
    test::TempDir dir;
    db::Database rpt = db::Database::create(dir.file("Rpt.db"));
    EXPECT_EQ(ReportDbText(&rpt, "Phrases", "l_SpecialFees", "Special Fees"), "Special Fees") << "no Phrases table";
    rpt.execute("CREATE TABLE Phrases (l_SpecialFees TEXT, l_StandardGroupFees TEXT, l_Count INTEGER)");
    EXPECT_EQ(ReportDbText(&rpt, "Phrases", "l_SpecialFees", "Special Fees"), "Special Fees") << "no row";
    // Two rows go in so that a lookup taking the last row, or one that skips to a non-blank row,
    // shows up: l_StandardGroupFees is three spaces here and 'Frais de groupe' below, and the
    // expected answer is still the English text.
    rpt.execute("INSERT INTO Phrases VALUES ('  Cuotas especiales ', '   ', 7)");
    rpt.execute("INSERT INTO Phrases VALUES ('Frais spéciaux', 'Frais de groupe', 8)");
    rpt.execute("CREATE TABLE Words (l_total TEXT, l_payroll TEXT)");
    rpt.execute("INSERT INTO Words VALUES ('Suma', NULL)");

    struct Case
    {
        const char *table, *column, *english, *expected, *why;
    };
    // The two names holding a double quote would end a quoted SQL identifier early if they were
    // pasted in unescaped. They have to be treated as unknown names and give the English text.
    const Case cases[] = {
        {"Phrases", "l_SpecialFees", "Special Fees", "Cuotas especiales", "the first row, trimmed"},
        {"phrases", "L_SPECIALFEES", "Special Fees", "Cuotas especiales", "names in any case"},
        {"Phrases", "l_StandardGroupFees", "Standard Group Fees", "Standard Group Fees", "blank"},
        {"Phrases", "l_Count", "Count", "7", "a number as text"},
        {"Phrases", "l_total", "Total", "Total", "a Words column is not looked for in Phrases"},
        {"Words", "l_total", "Total", "Suma", "the Words row"},
        {"Words", "l_payroll", "Payroll", "Payroll", "Null"},
        {"Phrases", "l_Missing", "Missing", "Missing", "no such column"},
        {"Budget", "l_total", "Total", "Total", "no such table"},
        {"Phrases", "x\" FROM Phrases; --", "Safe", "Safe", "the column name stays a name"},
        {"Words\" WHERE 0; --", "l_total", "Safe", "Safe", "the table name stays a name"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportDbText(&rpt, c.table, c.column, c.english), QString::fromUtf8(c.expected)) << c.why;
}

} // namespace
} // namespace zt::lang
