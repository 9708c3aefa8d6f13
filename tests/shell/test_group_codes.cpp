// Group-code changes carried into the athletes, the favourite filters and the
// fee schedule, and codes brought in by an import.
#include "core/code_list_state.h"
#include "settings_fixture.h"

#include "core/lookups.h"
#include "platform/db/db_error.h"
#include "shell/code_lists.h"
#include "shell/group_codes.h"

using namespace zt;
using zt::test::ClubFixture;

namespace {

// Runs code changes and imports against a club database and reads the rows back with SQL. Each
// test starts from the same small set of athletes, favourite and fee rows, and references()
// condenses the ones that should change into three comparable lines. UpdateCodes is checked for
// which columns a type reaches and for undoing everything on failure. EnsureGroupCode is checked
// against both the GroupCodes table and the loaded group list, so GetGroups has to run first.
class GroupCodesTest : public ClubFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because seed() needs the club database.
        ClubFixture::SetUp();
        seed();
    }

    // Two athletes, a favourite filter and two fee-schedule rows, afresh.
    void seed()
    {
        // Emptying the tables first lets seed() be called again within a test, so one case's
        // changes do not leak into the next.
        for (const char *table : {"AthleteZT", "FAVORITES", "GroupPayCodes"})
            club->execute(QString("DELETE FROM \"%1\"").arg(table));
        // Kai has G as both group codes and SR as both subgroup and class year, so a change that
        // reaches a column of the wrong type shows up in the result.
        club->execute("INSERT INTO AthleteZT (family_no, last_name, group_abbr, subgroup_abbr, sxgroup_abbr, "
                      "sxsubgroup_abbr, class_year) VALUES (1, 'Kai', 'G', 'SR', 'G', 'S', 'SR')");
        club->execute("INSERT INTO AthleteZT (family_no, last_name, group_abbr, subgroup_abbr, sxgroup_abbr, "
                      "sxsubgroup_abbr, class_year) VALUES (1, 'Mia', 'B', 'AGE', 'B', 'AG', 'FR')");
        club->execute("INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr) "
                      "VALUES ('Seniors', 'G', 'SR', 'SR', 'G', 'S')");
        club->execute("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr) VALUES ('G', 'SR'), ('B', 'AGE')");
    }

    // Kai's athlete row, the favourite and the first fee row as one line each.
    QStringList references()
    {
        return {
            row("SELECT group_abbr, subgroup_abbr, sxgroup_abbr, sxsubgroup_abbr, class_year FROM AthleteZT "
                "WHERE last_name = 'Kai'"),
            row("SELECT FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr FROM FAVORITES"),
            row("SELECT group_abbr, subgroup_abbr FROM GroupPayCodes WHERE group_abbr <> 'B'"),
        };
    }

    // Gives the first row with its cells joined by commas. Null and a missing row get their own
    // markers, so neither can pass for an empty code.
    QString row(const QString &sql)
    {
        const db::ResultSet rs = club->select(sql);
        if (rs.isEmpty())
            return QStringLiteral("<no row>");
        QStringList cells;
        for (const QVariant &v : rs.rows.first())
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return cells.join(',');
    }
};

TEST_F(GroupCodesTest, ChangeReachesOnlyTheColumnsOfItsType)
{
    // Type 0 is the group, 1 the subgroup and 4 the class year. Types 2 and 3 change the athlete's
    // sx columns while the favourite keeps its own: G to X turns sxgroup_abbr into X but leaves
    // FavSXGroup at G. The apostrophe in O'K would break an SQL statement that did not quote or
    // bind it properly.
    const struct
    {
        int type;
        const char *oldCode;
        const char *newCode;
        QStringList expected; // athlete, favourite, fee row
    } cases[] = {
        {1, "SR", "O'K", {"G,O'K,G,S,SR", "G,O'K,SR,G,S", "G,O'K"}},
        {4, "SR", "JR", {"G,SR,G,S,JR", "G,SR,JR,G,S", "G,SR"}},
        {2, "G", "X", {"G,SR,X,S,SR", "G,SR,SR,G,S", "G,SR"}},
        {3, "S", "Y", {"G,SR,G,Y,SR", "G,SR,SR,G,S", "G,SR"}},
        {0, "g", "", {",SR,G,S,SR", ",SR,SR,G,S", ",SR"}}, // a deleted group, matched without regard to case
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        seed();
        ASSERT_TRUE(UpdateCodes(*club, c.type, c.oldCode, c.newCode));
        EXPECT_EQ(references().join('|').toStdString(), c.expected.join('|').toStdString());
        // The other athlete and fee row keep their codes.
        EXPECT_EQ(row("SELECT group_abbr, subgroup_abbr, sxgroup_abbr, sxsubgroup_abbr, class_year FROM AthleteZT "
                      "WHERE last_name = 'Mia'"),
                  "B,AGE,B,AG,FR");
        EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupPayCodes WHERE group_abbr = 'B' AND subgroup_abbr = 'AGE'"), "1");
    }
    // The tables still hold the result of the last case, the deleted group, which must leave an
    // empty string and not a null.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM AthleteZT WHERE group_abbr IS NULL"), "0");
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(GroupCodesTest, FailedChangeIsReportedAndRolledBackWhole)
{
    // G becoming B collides with a fee row (B, SR) after athletes and
    // favourites were already rewritten.
    club->execute("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr) VALUES ('B', 'SR')");
    prompter.press(ui::Button::Abort);
    // The fee query skips group B, so the added row does not show in this snapshot. Had the fee
    // change stuck, that line would read <no row> afterwards.
    const QStringList before = references();
    EXPECT_FALSE(UpdateCodes(*club, 0, "G", "B"));

    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown().first().text.contains("basUtil.UpdateCodes"));
    EXPECT_EQ(references(), before);
    // A transaction left open would take in whatever is written next.
    EXPECT_FALSE(club->inTransaction());
}

TEST_F(GroupCodesTest, GoingOnAfterAFailedChangeKeepsNoPartOfIt)
{
    // The fee row G, SR would become a second X, SR, which the table refuses.
    club->execute("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr) VALUES ('X', 'SR')");
    prompter.press(ui::Button::Ignore);
    EXPECT_FALSE(UpdateCodes(*club, 0, "G", "X"));
    // Single cells are read here because references() takes the first fee row outside group B, and
    // both G and X now qualify.
    EXPECT_EQ(cell("SELECT group_abbr FROM AthleteZT WHERE last_name = 'Kai'"), "G");
    EXPECT_EQ(cell("SELECT FavGroup FROM FAVORITES"), "G");
}

TEST_F(GroupCodesTest, EnsureGroupCodeAddsOnlyUnknownCodes)
{
    // Loads the list that GetGroupDesc reads; the count is taken afterwards as the baseline.
    GetGroups(*club);
    const QString count = cell("SELECT COUNT(*) FROM GroupCodes");

    // An empty code stands for no code and must not become a row.
    EnsureGroupCode(*club, "", "", 0);
    EnsureGroupCode(*club, "g", "g", 0); // G exists as a group
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes"), count);

    EnsureGroupCode(*club, "NEW", "NEW", 3);
    EXPECT_EQ(cell("SELECT DESC || '/' || TYPE FROM GroupCodes WHERE ABBR = 'NEW'"), "NEW/3");
    EXPECT_EQ(GetGroupDesc("NEW", 3), "NEW"); // the list was reloaded
    // The lookup needs code and type to match, and answers a single space when there is no such
    // pair.
    EXPECT_EQ(GetGroupDesc("NEW", 2), " ");

    // Same code, another type: a row of its own.
    EnsureGroupCode(*club, "NEW", "Newcomers", 0);
    EXPECT_EQ(GetGroupDesc("NEW", 0), "Newcomers");
}

TEST_F(GroupCodesTest, EnsureGroupCodeFailurePassesToTheCaller)
{
    GetGroups(*club);
    const qsizetype listed = gGroupArray.size();
    try {
        // The code is too long for its column, so the insert throws. No answer is queued, since
        // the error is meant to reach the caller and not a message box.
        EnsureGroupCode(*club, "LONG", "Too long", 0);
        FAIL() << "a four-letter code was stored";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::FieldTooSmall);
    }
    // The failed insert must leave the list in memory as it was, in step with the table.
    EXPECT_EQ(gGroupArray.size(), listed);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes WHERE ABBR = 'LONG'"), "0");
}

} // namespace
