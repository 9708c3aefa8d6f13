// The administrative reports window's remembered options in LocalOptions.
#include "platform/db/database.h"
#include "reports/athletes/report_options.h"
#include "schema/system_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt::reports {
namespace {

// Gives each test a new system database whose LocalOptions table exists but is empty, so a test
// decides for itself whether there is a row to load from and save to.
class ReportOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys = std::make_unique<db::Database>(db::Database::create(dir.file("Sys.db")));
        ASSERT_TRUE(CreateSysLocalOptionsTable(*sys));
        // Clears any row that creating the table may have left, since the first test depends on
        // there being none.
        sys->execute("DELETE FROM LocalOptions");
    }
    test::TempDir dir;
    std::unique_ptr<db::Database> sys;
};

TEST_F(ReportOptions, WithoutARowTheDefaultsShowAndNothingIsWritten)
{
    AdminReportOptions shown = LoadAdminReportOptions(*sys);
    EXPECT_EQ(shown.repeating, (std::array<QString, 4>{}));
    EXPECT_EQ(shown.lowMonthDay, "01/01");
    EXPECT_EQ(shown.highMonthDay, "12/31");
    // Copied before the edit, so the two arguments of the save differ. An unchanged pair could
    // leave the table empty for that reason alone and would prove nothing.
    const AdminReportOptions loaded = shown;
    shown.repeating[0] = "Club";
    SaveAdminReportOptions(*sys, loaded, shown);
    EXPECT_EQ(sys->scalar("SELECT COUNT(*) FROM LocalOptions").toInt(), 0);
}

TEST_F(ReportOptions, SavedOptionsGoToTheFirstRowAndComeBack)
{
    sys->execute("INSERT INTO LocalOptions (RepeatLabel_1) VALUES ('old')");
    sys->execute("INSERT INTO LocalOptions (RepeatLabel_1) VALUES ('second row')");
    // Empty (NULL) bounds read as the whole year.
    EXPECT_EQ(LoadAdminReportOptions(*sys).repeating[0], "old");
    EXPECT_EQ(LoadAdminReportOptions(*sys).highMonthDay, "12/31");

    AdminReportOptions saved;
    saved.repeating = {"Riverside Swim Club", "PO Box 5", "", "Springfield, IL 62701"};
    // A range that runs backwards is stored and returned as given, since loading and saving do not
    // check its order.
    saved.lowMonthDay = "12/01";
    saved.highMonthDay = "01/31";
    SaveAdminReportOptions(*sys, LoadAdminReportOptions(*sys), saved);
    const AdminReportOptions back = LoadAdminReportOptions(*sys);
    EXPECT_EQ(back.repeating, saved.repeating);
    EXPECT_EQ(back.lowMonthDay, "12/01");
    EXPECT_EQ(back.highMonthDay, "01/31");
    // The highest rowid is the second row inserted, and its old text shows that the save did not
    // touch every row.
    EXPECT_EQ(sys->scalar("SELECT RepeatLabel_1 FROM LocalOptions ORDER BY rowid DESC LIMIT 1").toString(),
              "second row");
}

} // namespace
} // namespace zt::reports
