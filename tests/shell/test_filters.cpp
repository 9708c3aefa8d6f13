// The favourite filter and the WHERE fragments of the filter builders: the
// text and bound values they give, and which rows they select when run.
#include "pick_window.h"

#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/database_settings.h"
#include "core/error_reporter.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "shell/ui/filters.h"
#include "shell/ui/startup.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zt;
using zt::test::PickWindow;

namespace {

// Chooses codes in the drop-downs of a test window and compares the WHERE fragments built from
// them, text and bound values, with the ones expected. Some fragments are also run on a small
// table of athletes, to see which rows they select. Each fragment starts with " and ", so it has
// to follow a condition that is already there. The favourites tests add a club database, load a
// named row into the gFav globals and carry those codes over to the drop-downs. The code lists are
// globals too, filled before the drop-downs are loaded and reset around each test.
FacilityEntry facility(const QString &abbr, const QString &name)
{
    FacilityEntry f;
    f.pool_abbr = abbr;
    f.pool_name = name;
    return f;
}

// The choose method is public because the lambdas in the case table call it through a FiltersTest
// reference, which a derived test class could not do with a protected member.
class FiltersTest : public ::testing::Test
{
public:
    // Selects the row of `code` in a drop-down.
    void choose(const QString &name, int element, const QString &code)
    {
        ui::MultiColumnCombo &c = window.combo(name, element);
        // Looks for the exact code in the first column and stops at the first match. Running off
        // the end fails the test, so a code missing from the list cannot pass for "nothing
        // chosen".
        for (int i = 0; i < c.listCount(); ++i)
            if (c.column(i, 0) == code)
                return c.setListIndex(i);
        FAIL() << "no row " << code.toStdString();
    }

protected:
    void SetUp() override
    {
        resetGlobals();
        // The last number matches the drop-down in which the tests choose the code: SR in 1, T in
        // 2, M in 3 and FR in 4, while the rows without one are chosen in 0. BA stands before BB,
        // which the prefix match of the favourites depends on.
        gGroupArray = {
            {"A", "Alpha"},           {"BA", "Bronze A"},       {"BB", "Bronze B"},
            {"O'B", "O'Brien squad"}, {"SR", "Senior", 0, 1},   {"T", "Team", 0, 2},
            {"M", "Masters", 0, 3},   {"FR", "Freshman", 0, 4}, {},
        };
        gPoolArray = {facility("P1", "Pool one"), facility("P2", "Pool two"), {}};
        LoadGroupCombos(window, true);
        // The flag asks for a blank first row: drop-down 0 has one, drop-down 1 starts straight
        // with a facility.
        LoadFacilityCombo(window, 0, true);
        LoadFacilityCombo(window, 1, false);
    }
    void TearDown() override
    {
        // Whatever the prompter recorded as a failure fails the test, with the texts in the
        // message.
        EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
        // One test sets the program-wide as-of date; left in place, it would shift the ages in
        // later ones.
        gAsOfDate = QDate();
        resetGlobals();
    }

    // Names of the athletes that "where 1=1" plus the filter selects.
    QStringList selected(const SqlFilter &filter)
    {
        QStringList names;
        const db::ResultSet rs =
            athletes->select("SELECT name FROM ath WHERE 1 = 1" + filter.sql + " ORDER BY name", filter.params);
        for (const QVariantList &row : rs.rows)
            names << row[0].toString();
        return names;
    }

    void makeAthletes(const QList<std::pair<QString, QDate>> &born)
    {
        athletes = std::make_unique<db::Database>(db::Database::create(dir.file("ath.db")));
        // Only group_abbr ignores letter case; the filter text says nothing about it, so the match
        // without case comes from the column.
        athletes->executeScript("CREATE TABLE ath (name TEXT, group_abbr TEXT(3) COLLATE NOCASE, "
                                "subgroup_abbr TEXT, sxgroup_abbr TEXT, sxsubgroup_abbr TEXT, class_year TEXT, "
                                "facility_abbr TEXT, birth_date DATETIME)");
        // The code columns stay NULL here; a test that filters by code fills them afterwards.
        for (const auto &[name, date] : born)
            athletes->execute("INSERT INTO ath (name, birth_date) VALUES (?, ?)", {name, date});
    }

    test::TempDir dir;
    PickWindow window;
    std::unique_ptr<db::Database> athletes;
    ui::ScriptedPrompter prompter;
    // Declared after the prompter it refers to, so it is destroyed first and does not outlive it.
    ui::ScopedPrompter scoped{prompter};
};

TEST_F(FiltersTest, CodeFiltersGiveOneBoundConditionPerChosenDropDown)
{
    struct Case
    {
        const char *what;
        std::function<void(FiltersTest &)> choose;
        std::function<SqlFilter(QWidget &)> build;
        SqlFilter expected;
    };
    // The second case chooses drop-down 2 before 1, yet expects subgroup_abbr first: conditions
    // and bound values follow the order of the elements, not of the choices. The two lists must
    // stay in step, since each value is bound to its question mark by position.
    const QList<Case> cases = {
        {"nothing chosen", [](FiltersTest &) {}, GroupFilterSql, {}},
        {"subgroup and SX group, in element order",
         [](FiltersTest &t) {
             t.choose(kGroupCombo, 2, "T");
             t.choose(kGroupCombo, 1, "SR");
         },
         GroupFilterSql,
         {" and subgroup_abbr = ? and sxgroup_abbr = ?", {"SR", "T"}}},
        {"all four",
         [](FiltersTest &t) {
             t.choose(kGroupCombo, 0, "BA");
             t.choose(kGroupCombo, 1, "SR");
             t.choose(kGroupCombo, 2, "T");
             t.choose(kGroupCombo, 3, "M");
         },
         GroupFilterSql,
         {" and group_abbr = ? and subgroup_abbr = ? and sxgroup_abbr = ? and sxsubgroup_abbr = ?",
          {"BA", "SR", "T", "M"}}},
        {"a code with an apostrophe is bound as it stands",
         [](FiltersTest &t) { t.choose(kGroupCombo, 0, "O'B"); },
         GroupFilterSql,
         {" and group_abbr = ?", {"O'B"}}},
        {"school year",
         [](FiltersTest &t) { t.choose(kGroupCombo, 4, "FR"); },
         ClassYearFilterSql,
         {" and class_year = ?", {"FR"}}},
        {"school year left blank", [](FiltersTest &) {}, ClassYearFilterSql, {}},
        {"facility past the blank row",
         [](FiltersTest &t) { t.choose(kFacilityCombo, 0, "P2"); },
         [](QWidget &w) { return FacilityFilterSql(w, 0); },
         {" and facility_abbr = ?", {"P2"}}},
        {"first facility of a list without blank row",
         [](FiltersTest &) {},
         [](QWidget &w) { return FacilityFilterSql(w, 1); },
         {}},
    };
    for (const Case &c : cases) {
        // One window serves all the cases, so the choices of the case before are taken back first;
        // otherwise "school year left blank" would still find FR chosen.
        window.combo(kGroupCombo, 0).setListIndex(0);
        for (int n = 1; n <= 4; ++n)
            window.combo(kGroupCombo, n).setListIndex(0);
        window.combo(kFacilityCombo, 0).setListIndex(0);
        c.choose(*this);
        EXPECT_EQ(c.build(window), c.expected) << c.what;
    }
}

TEST_F(FiltersTest, ApostropheCodeSelectsItsAthletesWhenRun)
{
    makeAthletes({{"Ann", QDate(2010, 1, 1)}, {"Bob", QDate(2010, 1, 1)}, {"Cy", QDate(2010, 1, 1)}});
    // The doubled quote is only SQL's way of writing O'B in a literal; the filter binds the code
    // and needs no doubling.
    athletes->execute("UPDATE ath SET group_abbr = 'O''B' WHERE name = 'Ann'");
    athletes->execute("UPDATE ath SET group_abbr = 'o''b' WHERE name = 'Cy'"); // codes compare without case
    athletes->execute("UPDATE ath SET group_abbr = 'A' WHERE name = 'Bob'");
    choose(kGroupCombo, 0, "O'B");
    // Bob has another code and shows that the filter does leave rows out.
    EXPECT_EQ(selected(GroupFilterSql(window)), (QStringList{"Ann", "Cy"}));
}

TEST_F(FiltersTest, AgeRangeBindsTheBirthDateBounds)
{
    struct Case
    {
        const char *low;
        const char *high;
        QDate asOf;
        SqlFilter expected;
    };
    const QDate june(2024, 6, 15);
    // A leap day as the as-of date, because most years reached by counting back from it have no 29
    // February; the bound then falls on the 28th.
    const QDate leapDay(2024, 2, 29);
    // Ages 8 to 10 on 15 June 2024 mean born on or before 15 June 2016, so already 8, and after 15
    // June 2013, so not yet 11: the upper age has one added and its comparison is strict. An age
    // that is empty, zero or not a number sets no bound, and a high below the low, as in 9 to 6,
    // is dropped. Halves round to the even number, so 7.5 and 8.5 both become 8.
    const QList<Case> cases = {
        {"8", "10", june, {" and birth_date <= ? and birth_date > ?", {QDate(2016, 6, 15), QDate(2013, 6, 15)}}},
        // 29 February 2016 exists; 29 February 2013 does not: born on the
        // 28th, one is 11 on 29 February 2024.
        {"8", "10", leapDay, {" and birth_date <= ? and birth_date > ?", {QDate(2016, 2, 29), QDate(2013, 2, 28)}}},
        {"9", "", leapDay, {" and birth_date <= ?", {QDate(2015, 2, 28)}}},
        {"", "5", june, {" and birth_date > ?", {QDate(2018, 6, 15)}}},
        {"9", "6", june, {" and birth_date <= ?", {QDate(2015, 6, 15)}}},
        {"", "", june, {}},
        {"abc", "0", june, {}},
        {" 8 years",
         "8.5",
         june, // leading numbers; 8.5 rounds to the even 8
         {" and birth_date <= ? and birth_date > ?", {QDate(2016, 6, 15), QDate(2015, 6, 15)}}},
        {"7.5", "", june, {" and birth_date <= ?", {QDate(2016, 6, 15)}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgeRangeFilterSql(c.low, c.high, c.asOf), c.expected) << c.low << " to " << c.high;
}

TEST_F(FiltersTest, AgeRangeAcrossTheYearEndSelectsByAgeOnTheAsOfDate)
{
    // On 1 January 2025: Old turns 11 that day, Top is 10, Low turns 8 that
    // day, Young is still 7; Eve (31 December 2016) is 8.
    makeAthletes({{"Old", QDate(2014, 1, 1)},
                  {"Top", QDate(2014, 1, 2)},
                  {"Low", QDate(2017, 1, 1)},
                  {"Young", QDate(2017, 1, 2)},
                  {"Eve", QDate(2016, 12, 31)}});
    // The bounds are 1 January 2017, included, and 1 January 2014, excluded. Low is born on the
    // first and stays in; Old is born on the second and drops out.
    EXPECT_EQ(selected(AgeRangeFilterSql("8", "10", QDate(2025, 1, 1))), (QStringList{"Eve", "Low", "Top"}));
    // The day before, Low and Old are a year younger; the report windows'
    // as-of date is the program-wide one.
    gAsOfDate = QDate(2024, 12, 31);
    // With no date passed, gAsOfDate is used and the bounds become 31 December 2016 and 31
    // December 2013. Eve now sits on the included bound, Low falls behind it and Old comes back
    // in.
    EXPECT_EQ(selected(AgeRangeFilterSql("8", "10")), (QStringList{"Eve", "Old", "Top"}));
}

TEST_F(FiltersTest, AgeBeyondAWholeNumberOverflows)
{
    try {
        // The call must end in a NumberedError. If it returns, FAIL reports it, so a filter built
        // from a cut-off age cannot pass unseen.
        AgeRangeFilterSql("40000", "", QDate(2024, 6, 15));
        FAIL() << "no error";
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.number(), 6);
    }
}

class FavoritesTest : public FiltersTest
{
protected:
    void SetUp() override
    {
        FiltersTest::SetUp();
        // Stops the set-up if the club could not be made, since the next line dereferences it.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), club));
        // Starts from an empty table whatever a new club contains; the test of the empty table
        // relies on it.
        club->execute("DELETE FROM FAVORITES");
    }
    // The row needs six values in the order of the columns: the name, then the five codes as
    // codes() lists them.
    void addFavorite(const QVariantList &row)
    {
        club->execute("INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavSXGroup, FavSXSubGr, FavClass) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      row);
    }
    QStringList codes() const { return {gFavGroup, gFavSubGr, gFavSXGroup, gFavSXSubGr, gFavClass}; }

    std::unique_ptr<db::Database> club;
};

TEST_F(FavoritesTest, GetFavoritesLoadsTheNamedRow)
{
    addFavorite({"Juniors", "B", "SR", "T", "M", "FR"});
    // The NULL subgroup has to come back as an empty text, like the empty codes beside it.
    addFavorite({"O'Neil", "A", QVariant(), "", "", ""});

    gFavorite = "o'neil"; // a quote in the name, other letter case
    GetFavorites(*club);
    EXPECT_EQ(codes(), (QStringList{"A", "", "", "", ""}));

    gFavorite = "Juniors";
    GetFavorites(*club);
    EXPECT_EQ(codes(), (QStringList{"B", "SR", "T", "M", "FR"}));

    // A name that is not found in a table with rows empties all five codes, so those of Juniors do
    // not stay behind.
    gFavorite = "Gone";
    GetFavorites(*club);
    EXPECT_EQ(codes(), (QStringList{"", "", "", "", ""}));
}

TEST_F(FavoritesTest, EmptyFavoritesTableLeavesTheCodes)
{
    gFavorite = "Juniors";
    gFavGroup = "B";
    gFavClass = "FR";
    // With no rows in the table the codes are left as they were, unlike a name not found among
    // other rows; emptying them is left to ClearFavorites.
    GetFavorites(*club);
    EXPECT_EQ(codes(), (QStringList{"B", "", "", "", "FR"}));
    ClearFavorites();
    EXPECT_EQ(codes(), (QStringList{"", "", "", "", ""}));
}

TEST_F(FavoritesTest, ApplyFavoriteGroupsMatchesByPrefixAndHonoursItsFlags)
{
    gFavGroup = "B"; // no row B: the first code starting with it
    gFavSubGr = "SR";
    gFavSXGroup = "ZZ"; // no match: the selection stays
    gFavClass = "FR";   // the window says it has no school year
    // Moved off the first row beforehand, so that a selection left alone can be told from one
    // reset to 0.
    window.combo(kGroupCombo, 2).setListIndex(1);

    // The first flag is the school year's and the others follow drop-downs 0 to 3, so FR is not
    // applied here although gFavClass holds it.
    ApplyFavoriteGroups(window, false, true, true, true, true);

    // "B" starts both BA and BB; the earlier row in the list is taken.
    EXPECT_EQ(window.combo(kGroupCombo, 0).value(), "BA");
    EXPECT_EQ(window.combo(kGroupCombo, 1).value(), "SR");
    EXPECT_EQ(window.combo(kGroupCombo, 2).listIndex(), 1);
    EXPECT_EQ(window.combo(kGroupCombo, 4).listIndex(), 0);

    gFavGroup = "b"; // capitals and small letters differ
    // The call above left BA chosen, so the drop-down is put back first; a match on the small "b"
    // would then show as a moved index.
    window.combo(kGroupCombo, 0).setListIndex(0);
    ApplyFavoriteGroups(window, true, true, false, false, false);
    EXPECT_EQ(window.combo(kGroupCombo, 0).listIndex(), 0);
    EXPECT_EQ(window.combo(kGroupCombo, 4).value(), "FR");
}

} // namespace
