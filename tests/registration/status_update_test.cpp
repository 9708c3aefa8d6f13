// The global registration status update: the refusal, the texts and the
// one statement on the club database.
#include "core/connections.h"
#include "core/state_reset.h"
#include "registration/status_update.h"

#include "registration_fixture.h"
#include "schema/new_database.h"

namespace zt::test {
namespace {

using namespace registration;
using Activity = StatusUpdateRequest::Activity;

// Runs registration status updates against a real club database in a temporary directory. SetUp
// creates the database with one family, add() puts in athletes, a test fills a StatusUpdateRequest
// and hands it to ApplyStatusUpdate, and athletes() reads the whole table back, so rows that must
// stay as they were are compared along with the changed ones. The tests of the refusal and of the
// texts need no database and work on the request alone.
class StatusUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        // Borrowed: gDataDB owns the database, so club is valid only until TearDown resets it.
        club = gDataDB.get();
        club->execute("INSERT INTO family (acct_no, primary_lastname) VALUES (1, 'Ames')");
    }
    void TearDown() override
    {
        // The database is let go here because dir, a member, is destroyed only after TearDown.
        gDataDB.reset();
        resetGlobals();
    }
    // An athlete with a status (Null for an invalid QVariant) and batch 5.
    void add(const QString &first, const QVariant &status, bool inactive = false, const QString &group = {},
             const QString &subgroup = {}, const QString &facility = {})
    {
        // Batch 5 is not zero, so the reset to 0 that comes with a status change can be seen.
        club->execute("INSERT INTO athletezt (family_no, last_name, first_name, NRCDX_status, batch_no, is_inactive, "
                      "group_abbr, subgroup_abbr, facility_abbr) VALUES (1, 'Ames', ?, ?, 5, ?, ?, ?, ?)",
                      {first, status, inactive, group, subgroup, facility});
    }
    // "first:status:batch" of every athlete, in the order added.
    QStringList athletes()
    {
        // NULL is written out as "null" to keep it apart from an empty status: e1 reads "e1::5",
        // z1 reads "z1:null:5".
        QStringList out;
        for (const QVariantList &r :
             club->select("SELECT first_name, NRCDX_status, batch_no FROM athletezt ORDER BY ath_no").rows)
            out.append(r.at(0).toString() + ":" + (r.at(1).isNull() ? "null" : r.at(1).toString()) + ":"
                       + r.at(2).toString());
        return out;
    }

    TempDir dir;
    db::Database *club = nullptr;
};

// 0 means All as the from code and Blank as the to code, which is why 0 to 0 is a real change
// while 4 to 4 is not. A code of -1 on either side is refused.
TEST(StatusUpdateRequest, RefusesOnlyWhatChangesNothing)
{
    // clang-format off
    const struct { int from, to; bool requested; } cases[] = {
        {-1, 1, false}, {1, -1, false}, {-1, -1, false},
        {4, 4, false},  // Delete to Delete
        {5, 5, false},
        {0, 0, true},   // All to Blank blanks every status
        {1, 2, true}, {5, 0, true}, {0, 5, true},
        {6, 1, false},  // out of range
    };
    // clang-format on
    for (const auto &c : cases) {
        StatusUpdateRequest r;
        r.from = c.from;
        r.to = c.to;
        EXPECT_EQ(StatusUpdateRequested(r), c.requested) << c.from << " to " << c.to;
    }
}

TEST(StatusUpdateRequest, QuestionAndReportTexts)
{
    StatusUpdateRequest r;
    r.from = 1;
    r.to = 2;
    r.group = "SR";
    r.facility = "POL";
    // The facility POL is set in the request, yet the text names only the group.
    EXPECT_EQ(StatusUpdateQuestion(r),
              "Operation is not reversible!  Backup is recommended first.\n\n"
              "The following Registration changes will be made:\n\n"
              " Change all Athletes with Status: New  To: Renewal\n\n"
              "Applied to: Group: SR\n");
    EXPECT_EQ(StatusUpdateReport(r, 3),
              "The changes have been made.\n\n"
              " Changed all Athletes with Status: New  To: Renewal\n\n"
              "Applied to: Group: SR\n\nAthletes changed: 3");
    r.group.clear();
    r.subgroup = "B";
    // With no group before it, the subgroup still brings its own space, hence two after the colon.
    EXPECT_EQ(StatusAppliedLine(r), "Applied to:  SubGroup: B");
    r.subgroup.clear(); // a facility alone narrows the change but is not named
    EXPECT_EQ(StatusAppliedLine(r), "");
    r.from = 5;
    r.to = 0;
    EXPECT_TRUE(StatusUpdateQuestion(r).contains(" Change all Athletes with Status: X - No Reg  To: Blank\n"));
}

// The cases run in order on the same rows, so each list starts from what the case before left. New
// to Change for subgroup B hits only n5, because n3, also in B, already became R in the first
// case. Moving or adding a case means working out the later lists again.
TEST_F(StatusUpdate, ChangesTheFilteredAthletesAndTheirBatch)
{
    add("n1", "N");
    // The one inactive athlete: passed over by ActiveOnly, and the only hit of InactiveOnly.
    add("n2", "N", true);
    add("r1", "R");
    add("x1", "X");
    // Empty and NULL statuses match neither New nor X; only from 0, All, reaches them.
    add("e1", "");
    add("z1", QVariant());
    // Of these three only n3 is both SR and POL: n4 fails on the facility, n5 on the group.
    add("n3", "N", false, "SR", "B", "POL");
    add("n4", "N", false, "SR", "A", "LAK");
    add("n5", "N", false, "JR", "B", "POL");

    // clang-format off
    const struct { const char *name; int from, to; Activity activity; QString group, subgroup, facility;
                   int changed; QStringList after; } cases[] = {
        {"New to Renewal, active, SR at POL", 1, 2, Activity::ActiveOnly, "SR", "", "POL", 1,
         {"n1:N:5", "n2:N:5", "r1:R:5", "x1:X:5", "e1::5", "z1:null:5", "n3:R:0", "n4:N:5", "n5:N:5"}},
        {"New to Change, subgroup B alone", 1, 3, Activity::ActiveOnly, "", "B", "", 1,
         {"n1:N:5", "n2:N:5", "r1:R:5", "x1:X:5", "e1::5", "z1:null:5", "n3:R:0", "n4:N:5", "n5:C:0"}},
        {"New to Renewal, inactive only", 1, 2, Activity::InactiveOnly, "", "", "", 1,
         {"n1:N:5", "n2:R:0", "r1:R:5", "x1:X:5", "e1::5", "z1:null:5", "n3:R:0", "n4:N:5", "n5:C:0"}},
        {"X to Blank", 5, 0, Activity::Both, "", "", "", 1,
         {"n1:N:5", "n2:R:0", "r1:R:5", "x1::0", "e1::5", "z1:null:5", "n3:R:0", "n4:N:5", "n5:C:0"}},
        {"X again: none left", 5, 0, Activity::Both, "", "", "", 0,
         {"n1:N:5", "n2:R:0", "r1:R:5", "x1::0", "e1::5", "z1:null:5", "n3:R:0", "n4:N:5", "n5:C:0"}},
        {"All to X, active and inactive", 0, 5, Activity::Both, "", "", "", 9,
         {"n1:X:0", "n2:X:0", "r1:X:0", "x1:X:0", "e1:X:0", "z1:X:0", "n3:X:0", "n4:X:0", "n5:X:0"}},
    };
    // clang-format on
    for (const auto &c : cases) {
        StatusUpdateRequest r;
        r.from = c.from;
        r.to = c.to;
        r.activity = c.activity;
        r.group = c.group;
        r.subgroup = c.subgroup;
        r.facility = c.facility;
        EXPECT_EQ(ApplyStatusUpdate(*club, r), c.changed) << c.name;
        EXPECT_EQ(athletes(), c.after) << c.name;
    }
}

// Pasted into the statement, the apostrophe in O'B would end the SQL string early. The second
// athlete, in group OB, shows that the apostrophe is not simply dropped from the comparison
// either.
TEST_F(StatusUpdate, CodesWithAnApostropheAreValuesNotSql)
{
    add("a1", "N", false, "O'B");
    add("a2", "N", false, "OB");
    StatusUpdateRequest r;
    r.from = 1;
    r.to = 2;
    r.group = "O'B";
    EXPECT_EQ(ApplyStatusUpdate(*club, r), 1);
    EXPECT_EQ(athletes(), (QStringList{"a1:R:0", "a2:N:5"}));
}

} // namespace
} // namespace zt::test
