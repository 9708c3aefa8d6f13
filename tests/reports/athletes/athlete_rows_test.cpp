// The athlete, account and repeating-label builders: which rows land in
// RATHINFO and what their columns hold.
#include "athletes_fixture.h"
#include "core/club_options.h"
#include "core/code_list_state.h"
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/rathinfo_writer.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/athletes/account_rows.h"
#include "reports/athletes/admin_report_rows.h"
#include "reports/athletes/repeating_labels.h"
#include "shell/code_lists.h"

namespace zt::test {
namespace {

using namespace zt::reports;

// Runs the report row builders on a small club and checks the rows they leave. A builder reads the
// club database through club, writes to the database behind work, and answers false when no
// athlete or account qualifies; rows() and rowCount() then read the result back. A new run
// replaces the rows of the one before, so a test can call builders repeatedly. Requests carry the
// choices of one run, while the filter, the group list and the name options are shared state that
// stays set until changed.
class AthleteRows : public AthletesFixture
{
protected:
    void SetUp() override
    {
        AthletesFixture::SetUp();
        // The last value parts groups (0) from subgroups (1), so B is found as Blue through an
        // athlete's subgroup_abbr.
        gGroupArray = {
            {"SR", "Senior", 1, 0}, {"JR", "Junior", 2, 0}, {"B", "Blue", 3, 1}, {}}; // the loader's closing row
        gShowMI = true;
        // 101 is the account number; the value returned is the family_no. Primary and secondary
        // data differ throughout, so a column filled from the wrong contact shows up. There is no
        // secondary state or zip.
        smith = addAccount(101, "Smith", "John",
                           {{"primary_firstname2", "Mary"},
                            {"primary_address1", "1 Elm St"},
                            {"primary_city", "Springfield"},
                            {"primary_state", "IL"},
                            {"primary_zip", "62704"},
                            {"primary_homephone", "555-1000"},
                            {"primary_offphone", "555-2000"},
                            {"primary_cellphone", "555-3000"},
                            {"sec_cellphone", "555-4000"},
                            {"primary_email", "smith@example.org"},
                            {"sec_address1", "9 Oak Ave"},
                            {"sec_city", "Shelbyville"},
                            {"sec_lastname", "Jones"},
                            {"sec_firstname1", "Pat"}});
        // On the as-of day, 1 Sep 2024, Ann is 10 and Bob is 12; the expected ages and age groups
        // rest on these dates.
        ann = addAthlete(smith, "Smith", "Ann", QDate(2014, 3, 1),
                         {{"group_abbr", "SR"}, {"subgroup_abbr", "B"}, {"ath_sex", "F"}, {"initial", "Q"}});
        bob = addAthlete(smith, "Smith", "Bob", QDate(2012, 5, 1), {{"group_abbr", "JR"}, {"ath_sex", "M"}});
        // Inactive, so the default filter keeps this athlete out of the expected rows.
        addAthlete(smith, "Smith", "Old", QDate(2000, 1, 1), {{"is_inactive", true}});
    }
    AthleteReportRequest roster()
    {
        AthleteReportRequest r;
        // The order is taken from the filter as it stands at this call; a later change to the
        // filter does not reach a request already made.
        r.orderBy = gAthleteSortOrder(filter);
        r.ageMode = 1;
        // Names an age group in the rows: 0 and 109 give "0-109".
        r.ageGroupLabel = [](int low, int high) { return QStringLiteral("%1-%2").arg(low).arg(high); };
        return r;
    }
    ReportFilter filter;
    // smith is matched against family_no, ann against ath_no, in the updates of the tests below.
    qint32 smith = 0, ann = 0, bob = 0;
};

// A row's columns are named without regard to case: a later set of the same
// name in any case replaces the value in place, and the column is kept under
// its lower-case name (the name the writer's INSERT uses).
TEST(RathInfoRowNames, SetReplacesAnyCaseAndKeepsLowerCase)
{
    RathInfoRow row;
    row.set(QStringLiteral("NAME"), 1);
    row.set(QStringLiteral("ath_email"), 2);
    row.set(QStringLiteral("LAST"), 3);
    row.set(QStringLiteral("Name"), 4);      // replaces NAME
    row.set(QStringLiteral("ATH_EMAIL"), 5); // replaces ath_email
    row.set(QStringLiteral("FIRST"), 6);     // same length as other names, its own column
    row.set(QStringLiteral("ÉCOLE"), 7);
    row.set(QStringLiteral("école"), 8); // replaces ÉCOLE
    // Eight sets leave five entries, as three of them replace an earlier value.
    ASSERT_EQ(row.entries().size(), 5u);
    // In the order of the first set: a replaced value keeps its place, so name, set again fourth,
    // is still first.
    const struct
    {
        const char *key;
        int value;
    } expected[] = {{"name", 4}, {"ath_email", 5}, {"last", 3}, {"first", 6}, {"école", 8}};
    for (size_t i = 0; i < row.entries().size(); ++i) {
        EXPECT_EQ(RathInfoRow::columnName(row.entries()[i].column), QString::fromUtf8(expected[i].key));
        EXPECT_EQ(row.entries()[i].value.toInt(), expected[i].value) << expected[i].key;
    }
    EXPECT_EQ(row.value(QStringLiteral("nAmE")).toInt(), 4);
    EXPECT_EQ(row.value(QStringLiteral("École")).toInt(), 8);
    // Near misses must not match: NAMES is one letter longer than NAME, and LASU differs from LAST
    // only in its final letter. An unknown name gives an invalid QVariant.
    EXPECT_FALSE(row.value(QStringLiteral("NAMES")).isValid());
    EXPECT_FALSE(row.value(QStringLiteral("LASU")).isValid());
}

TEST_F(AthleteRows, RosterRowsFollowTheFilterAndOrder)
{
    // The default filter passes both active athletes, sorted by name, so Ann comes before the
    // older Bob.
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, roster()));
    EXPECT_EQ(rows({"NAME", "AGE", "GROUPCODES", "TEAM1", "TNAME", "TEAM2", "SEX"}),
              (QList<QStringList>{{"Smith, Ann Q", "10", "SR/B", "RSC", "Riverside Swim Club", "", "F"},
                                  {"Smith, Bob", "12", "JR", "RSC", "Riverside Swim Club", "", "M"}}));

    // The filter belongs to the fixture and its settings add up: Male is still set when the low
    // age of 40 is added below.
    filter.sex = ReportFilter::Male;
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, roster()));
    EXPECT_EQ(rows({"NAME"}), (QList<QStringList>{{"Smith, Bob"}}));

    // No athlete passes: false, and nothing of the earlier run is left.
    filter.lowAge = "40";
    EXPECT_FALSE(GetAthletesForReports(*club, *work, filter, roster()));
    EXPECT_EQ(rowCount(), 0);
}

// The age on the as-of day (1 Sep 2024) from a birth date in the stored
// form, the short stored form, and forms only the general date reading takes.
TEST_F(AthleteRows, AgeOnTheAsOfDayFromEachFormOfBirthDate)
{
    // An age of "0" stands for a date that could not be read or is empty; the athlete is still
    // listed, since no age limit is set.
    const struct
    {
        const char *born;
        const char *age;
    } cases[] = {
        {"2014-09-01 00:00:00", "10"}, // the birthday itself
        {"2014-09-02 00:00:00", "9"},  // the day after
        {"2014-08-31", "10"},          {"2014-09-02T00:00:00", "9"},
        {"2014-09-01 10:30", "10"},    // no seconds
        {" 2014-09-02 ", "9"},         // blanks around it
        {"2014-09-01 25:00:00", "10"}, // an hour out of range: the day still counts
        {"2014-02-30 00:00:00", "0"},  // no such day
        {"2014-09-01x00:00:00", "0"},  {"", "0"},
    };
    for (const auto &c : cases) {
        // Written as raw text, past any date type, so that the malformed forms reach the builder
        // as they stand.
        club->execute("UPDATE athletezt SET birth_date = ? WHERE ath_no = ?", {QString::fromLatin1(c.born), ann});
        ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, roster()));
        // Only the first row is compared: Ann sorts ahead of Bob, whose birth date stays the same.
        EXPECT_EQ(rows({"NAME", "AGE"}).value(0), (QStringList{"Smith, Ann Q", c.age})) << c.born;
    }
}

TEST_F(AthleteRows, EachChoiceOfTheAdminWindowRunsItsBuilder)
{
    using Kind = AdminReport::Kind;
    using Outcome = AdminRowsOutcome;
    // One set of choices in the admin window, with the outcome and the names it must give. The
    // names are compared only when rows were built.
    struct Case
    {
        Kind kind;
        AdminTab tab;
        // True lists one row per account, "John & Mary Smith"; false lists the athletes.
        bool forAccount;
        int labelStyle;
        const char *lowAge;
        // Month times 100 plus day: 301 to 331 is March and takes in Ann, born on 1 March; 1201 to
        // 1231 is December, when nobody here was born.
        int firstDay, lastDay;
        Outcome outcome;
        QStringList names; // NAME of each row
    };
    const QStringList both{"Smith, Ann Q", "Smith, Bob"};
    // clang-format off
    const Case cases[] = {
        {AdminReport::Roster,     AdminTab::Rosters,    false, 0, "",   0,    0,    Outcome::Built,      both},
        {AdminReport::Roster,     AdminTab::Rosters,    false, 0, "40", 0,    0,    Outcome::NoAthletes, {}},
        {AdminReport::List,       AdminTab::Lists,      true,  0, "",   0,    0,    Outcome::Built,      {"John & Mary Smith"}},
        {AdminReport::List,       AdminTab::Lists,      false, 0, "",   0,    0,    Outcome::Built,      both},
        {AdminReport::Attendance, AdminTab::Attendance, false, 0, "40", 0,    0,    Outcome::NoAthletes, {}},
        {AdminReport::Labels,     AdminTab::Labels,     false, 0, "",   0,    0,    Outcome::Built,      {"Smith, John & Mary"}},
        {AdminReport::Labels,     AdminTab::Labels,     false, 1, "40", 0,    0,    Outcome::NoAthletes, {}},
        {AdminReport::Labels,     AdminTab::Labels,     false, 2, "",   301,  331,  Outcome::Built,      {"Smith, Ann Q"}},
        {AdminReport::Labels,     AdminTab::Labels,     false, 2, "",   1201, 1231, Outcome::NoAthletes, {}},
        {AdminReport::Labels,     AdminTab::Labels,     false, 3, "",   0,    0,    Outcome::Built,
         QStringList(20, "Riverside Swim Club")},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Made anew for each case, with a filter of its own, so a low age of 40 does not carry
        // over into the next case.
        AdminRowsRequest r;
        r.report.kind = c.kind;
        r.choice.tab = c.tab;
        r.choice.forAccount = c.forAccount;
        r.choice.labelType = 4; // ten on a sheet
        r.labelStyle = c.labelStyle;
        r.filter.lowAge = c.lowAge;
        r.firstMonthDay = c.firstDay;
        r.lastMonthDay = c.lastDay;
        // Given in every case, but only label style 3 prints these lines.
        r.repeating = {"Riverside Swim Club", "PO Box 5", "", "Springfield, IL"};
        // Two sheets of ten labels make the 20 equal names expected of style 3.
        r.repeatSheets = 2;
        r.athletes = roster();
        // Replaces the 1 set by roster(). The low age of 40 still empties the list in this mode,
        // so the age filter does not hang on it.
        r.athletes.ageMode = 0;
        EXPECT_EQ(BuildAdminReportRows(*club, *work, r), c.outcome) << int(c.kind) << " style " << c.labelStyle;
        if (c.outcome == Outcome::Built) {
            QStringList names;
            for (const QStringList &row : rows({"NAME"}))
                names << row.first();
            EXPECT_EQ(names, c.names) << int(c.kind) << " style " << c.labelStyle;
        }
    }
}

// The sort key is the group and the subgroup, each upper-cased and padded to 30 characters, 60 in
// all. The fixed width keeps the subgroup at the same place whatever the length of the group name.
TEST_F(AthleteRows, GroupingColumnsArePaddedAndUpperCased)
{
    AthleteReportRequest r = roster();
    r.groupBy = 2;
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    const QList<QStringList> g = rows({"group_name", "group_sort"});
    EXPECT_EQ(g[0][0], "Senior / Blue");
    EXPECT_EQ(g[0][1], QString("SENIOR").leftJustified(30) + QString("BLUE").leftJustified(30));
    EXPECT_EQ(g[1][0], "Junior");
    // Bob has no subgroup; a padded blank holds its place, so his key is as long as Ann's.
    EXPECT_EQ(g[1][1], QString("JUNIOR").leftJustified(30) + QString(" ").leftJustified(30));
    r.groupBy = 7; // any other value: no grouping
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    // No grouping leaves one blank in each column, not an empty string.
    EXPECT_EQ(rows({"group_name", "group_sort"})[0], (QStringList{" ", " "}));
}

// In age mode 2 an athlete gets a row for each custom group that holds the age, limits included.
// The groups are put in out of order on purpose: the rows come back by group key, not by the order
// of entry.
TEST_F(AthleteRows, CustomAgeGroupsWriteOneRowPerGroupHoldingTheAge)
{
    AthleteReportRequest r = roster();
    r.ageMode = 2;
    // Clears the table first, so the run has no custom groups to go by.
    club->execute("DELETE FROM AGEGROUPS");
    // No custom groups: one pass over 0-109.
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    EXPECT_EQ(rows({"NAME", "group_sort", "group_name"}),
              (QList<QStringList>{{"Smith, Ann Q", "109000", "0-109"}, {"Smith, Bob", "109000", "0-109"}}));

    // 9-10 and 10-12 overlap: Ann (10) twice; Bob (12) once; a group 13-14 holds nobody.
    for (auto [low, high] : {std::pair{10, 12}, std::pair{9, 10}, std::pair{13, 14}})
        club->execute("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (?, ?)", {low, high});
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    // The key is the high age and then the low age, three digits each: 9-10 gives 010009 and 10-12
    // gives 012010. With the zeros in front, sorting as text is the same as sorting by number.
    EXPECT_EQ(rows({"NAME", "group_sort", "AGE"}),
              (QList<QStringList>{
                  {"Smith, Ann Q", "010009", "10"}, {"Smith, Ann Q", "012010", "10"}, {"Smith, Bob", "012010", "12"}}));
    EXPECT_EQ(AgeGroupKey(9, 10), "010009");
}

TEST_F(AthleteRows, AccountColumnsMailToAndExclusions)
{
    // No WHERE is needed, as the club has a single account. The two numbers are the untidy ones
    // checked further down.
    club->execute("UPDATE family SET sec_offphone = '555-', primary_faxphone = ' 555-9999-'");
    AthleteReportRequest r = roster();
    r.includeAccount = true;
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    // With no secondary state or zip, CITYSTZIP2 is the city alone, without a trailing comma.
    EXPECT_EQ(rows({"MAILTO", "ADDR", "CITYSTZIP", "MAILTO2", "CITYSTZIP2", "acct_no", "primary_cellphone"})[0],
              (QStringList{"John & Mary Smith", "1 Elm St", "Springfield, IL 62704", "Pat Jones", "Shelbyville", "101",
                           "555-3000"}));

    // Phones print tidied: an area code alone as a blank, a trailing hyphen dropped.
    EXPECT_EQ(rows({"DAYP2", "FAXP1"})[0], (QStringList{" ", "555-9999"}));

    // Every exclusion, the cell phones included, blanks its columns; the names stay.
    r.exclude = {true, true, true, true, true, true};
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    EXPECT_EQ(rows({"acct_no", "DAYP1", "EVEP1", "FAXP1", "EMAIL", "primary_cellphone", "sec_cellphone", "MAILTO"})[0],
              (QStringList{" ", " ", " ", " ", " ", " ", " ", "John & Mary Smith"}));

    // Addressed to the athlete: the athlete's name; to the secondary address when the athlete says so.
    club->execute("UPDATE athletezt SET use_secondary = 1, pref_name = 'Annie' WHERE ath_no = ?", {ann});
    // Without this option the pref_name Annie just stored would not be used for the address line.
    gUseAthPrefName = true;
    // A new request also drops the exclusions set above, which would otherwise still apply.
    r = roster();
    r.includeAccount = true;
    r.forAthlete = true;
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    // Only Ann has use_secondary, so she gets 9 Oak Ave while Bob, on the same account, keeps 1
    // Elm St.
    EXPECT_EQ(rows({"MAILTO", "ADDR"}), (QList<QStringList>{{"Annie Smith", "9 Oak Ave"}, {"Bob Smith", "1 Elm St"}}));
}

// A mail-to typed on the account wins. Otherwise it is built from the names: one shared last name,
// compared without regard to case, is written once, two different ones each follow their first
// name, and names all in capitals are recased. An empty first name leaves its two spaces, and no
// names at all give one blank.
TEST_F(AthleteRows, PrimaryMailToRules)
{
    AthleteReportRequest r = roster();
    r.includeAccount = true;
    // Keeps the run to Ann, so there is exactly one row to look at for each case.
    r.athleteNo = ann;
    // clang-format off
    const struct { const char *mailto, *f1, *f2, *last, *last2, *expected; } cases[] = {
        {"Mr and Mrs Smith", "John", "Mary", "Smith", "",      "Mr and Mrs Smith"},
        {"",                 "John", "Mary", "Smith", "SMITH", "John & Mary Smith"},
        {"",                 "JOHN", "MARY", "SMITH", "JONES", "John Smith & Mary Jones"},
        {"",                 "John", "",     "Smith", "Jones", "John Smith &  Jones"},
        {"",                 "",     "",     "",      "",      " "},
        {"",                 "Johnathan-Alexander", "Marianne-Elizabeth", "Featherstonehaugh", "", "Johnathan-Alexander & Marianne-Elizabeth"},
    };
    // clang-format on
    for (const auto &c : cases) {
        club->execute("UPDATE family SET primary_mailto = ?, primary_firstname1 = ?, primary_firstname2 = ?, "
                      "primary_lastname = ?, primary_lastname2 = ? WHERE family_no = ?",
                      {c.mailto, c.f1, c.f2, c.last, c.last2, smith});
        ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
        const QString mailto = rows({"MAILTO"})[0][0];
        // The column holds 40 characters. In the long case 19 + 3 + 18 already makes 40, so the
        // last name falls away completely.
        EXPECT_EQ(mailto, QString(c.expected).left(40)) << c.expected;
        EXPECT_LE(mailto.size(), 40);
    }
}

TEST_F(AthleteRows, MedicalAndCustomColumns)
{
    // CusPrompt2 is empty while its value is not: a value without a prompt must not be printed, so
    // "lost" comes out as an empty CUSVALUE2.
    club->execute("UPDATE athletezt SET MedCondition = 'Asthma', CusPrompt1 = 'Shirt', CusValue1 = 'M', "
                  "CusPrompt2 = '', CusValue2 = 'lost', CusPrompt3 = 'Cap', CusValue3 = 'L'");
    AthleteReportRequest r = roster();
    r.includeAccount = true;
    r.forMedical = true;
    r.forCustom = true;
    ASSERT_TRUE(GetAthletesForReports(*club, *work, filter, r));
    EXPECT_EQ(rows({"MEDCONDITION", "CUSPROMPT1", "CUSVALUE1", "CUSVALUE2", "CUSVALUE3"})[0],
              (QStringList{"Asthma", "Shirt", "M", "", "L"}));
    // No custom prompt at all: the custom report is refused.
    club->execute("UPDATE athletezt SET CusPrompt1 = ' ', CusPrompt3 = NULL");
    // A blank, an empty and a NULL prompt all count as none; here each of the three kinds occurs
    // once.
    EXPECT_FALSE(GetAthletesForReports(*club, *work, filter, r));
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(AthleteRows, AccountRowsNamesAndAthleteLines)
{
    // This account has no primary address, so its ADDR is empty in the first run although it bills
    // its secondary contact. That flag matters only for the mailing labels further down, which
    // print PO Box 7.
    addAccount(102, "SMITH", "ZOE",
               {{"primary_firstname2", "MARY"},
                {"primary_lastname2", "JONES"},
                {"use_secondaryforbilling", true},
                {"sec_address1", "PO Box 7"},
                {"sec_firstname1", "Pat"},
                {"sec_lastname", "Jones"}});
    AccountReportRequest r;
    r.withAthletes = true;
    // Set to false so that the run has something to put back: the athlete lines below still read
    // first name first, "Bob Smith Junior".
    gShowFirstFirst = false;
    ASSERT_TRUE(GetAccountsForReports(*club, *work, filter, r));
    EXPECT_EQ(rows({"NAME", "acct_no", "ADDR", "athlete_list1", "athlete_list2", "athlete_list3"}),
              (QList<QStringList>{
                  {"John & Mary Smith", "101", "1 Elm St", "Bob Smith Junior", "Ann Q Smith Senior / Blue", ""},
                  {"Smith, Zoe & Mary Jones", "102", "", "", "", ""}}));
    EXPECT_FALSE(gShowFirstFirst); // put back after the run

    // Labels: "Last, First & First"; an account that bills its secondary contact gets that block.
    r = {};
    r.forMailingLabels = true;
    // Excluded alone: the cell phone becomes a blank while the address stays.
    r.exclude.cellPhone = true;
    ASSERT_TRUE(GetAccountsForReports(*club, *work, filter, r));
    EXPECT_EQ(rows({"NAME", "MAILTO", "ADDR", "primary_cellphone"}),
              (QList<QStringList>{{"Smith, John & Mary", "John & Mary Smith", "1 Elm St", " "},
                                  {"SMITH, ZOE & MARY Jones", "Pat Jones", "PO Box 7", " "}}));

    // Neither account is inactive, so the run answers false and the label rows of the run before
    // are gone.
    filter.accountStatus = ReportFilter::InactiveOnly;
    EXPECT_FALSE(GetAccountsForReports(*club, *work, filter, r));
    EXPECT_EQ(rowCount(), 0);
}

// A group code another workstation added after this one read its code
// lists: the account list's athlete lines name it as the club holds it.
TEST_F(AthleteRows, AGroupAddedAtAnotherWorkstationIsNamedInTheAthleteLines)
{
    // Shared, as a workstation of a club on the network opens it.
    const QString path = club->path();
    // Closes the first connection before the file is opened again as shared. From here until club
    // is set again the old pointer must not be used, which is why the path was copied beforehand.
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    club = gDataDB.get();
    // Read before the other connection adds PLT, so the lists in memory do not know the code.
    LoadCodeLists(*club);
    {
        // The block closes this second connection before the report runs.
        db::Database other(path, db::OpenMode::Shared);
        other.execute("INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PLT', 'Platinum', 0)");
    }
    const qint32 lee = addAccount(103, "Lee", "Kim");
    addAthlete(lee, "Lee", "Sam", QDate(2013, 4, 1), {{"group_abbr", "PLT"}});
    AccountReportRequest r;
    r.withAthletes = true;
    ASSERT_TRUE(GetAccountsForReports(*club, *work, filter, r));
    const QList<QStringList> lines = rows({"acct_no", "athlete_list1"});
    // Looks for the one row instead of comparing the whole list, since account 101 is reported as
    // well.
    EXPECT_TRUE(lines.contains(QStringList{"103", "Sam Lee Platinum"})) << lines.size();
}

TEST_F(AthleteRows, SixthAthleteSharesTheLastLine)
{
    // Born 2016 to 2020 and in no group, so they follow Ann and Bob by age and their lines end in
    // a blank where the group name would stand.
    for (int i = 0; i < 5; ++i)
        addAthlete(smith, "Smith", QStringLiteral("Kid%1").arg(i), QDate(2016 + i, 1, 1));
    AccountReportRequest r;
    r.withAthletes = true;
    ASSERT_TRUE(GetAccountsForReports(*club, *work, filter, r));
    const QStringList l = rows({"athlete_list4", "athlete_list5"})[0];
    // Bob and Ann come first (born earlier), then Kid0 .. Kid4: Kid3 shares the fifth line, Kid4 is left out.
    EXPECT_EQ(l[0], "Kid1 Smith ");
    EXPECT_EQ(l[1], "Kid2 Smith ,  Kid3 Smith ");
}

// The type decides how many labels fill a sheet: 20, 30, 16, 33 and 10 for types 0 to 4, and 30
// for a type outside them, such as 9. The rows are that number times the sheets, so 3 sheets of
// type 3 make 99.
TEST_F(AthleteRows, RepeatingLabelsFillSheets)
{
    // clang-format off
    const struct { int sheets, type, rows; } cases[] = {
        {1, 4, 10}, {1, 0, 20}, {2, 1, 60}, {1, 2, 16}, {3, 3, 99}, {1, 9, 30}, {0, 1, 0},
    };
    // clang-format on
    for (const auto &c : cases) {
        // True for zero sheets too, with no rows written: an empty result is no failure here,
        // unlike in the athlete and account builders.
        ASSERT_TRUE(GetRepeatingLabelsForReports(*work, {"  Riverside  Swim Club ", "PO Box 1", "", "Springfield"},
                                                 c.sheets, c.type));
        EXPECT_EQ(rowCount(), c.rows) << c.sheets << " x type " << c.type;
    }
    ASSERT_TRUE(GetRepeatingLabelsForReports(*work, {" Riverside  Swim Club", "PO Box 1", "", "Springfield"}, 1, 4));
    // Row 9 is the last of the ten. Blanks around a line are dropped but the two inside it stay,
    // and the first line goes to both NAME and MAILTO.
    EXPECT_EQ(rows({"NAME", "MAILTO", "ADDR", "SECADDR", "CITYSTZIP"})[9],
              (QStringList{"Riverside  Swim Club", "Riverside  Swim Club", "PO Box 1", "", "Springfield"}));

    // More than 32,767 labels: reported, the user abandons, nothing printed.
    prompts.press(ui::Button::Abort);
    // 993 sheets of 33 make 32,769 labels, just over the limit; 992 sheets would make 32,736 and
    // still fit.
    EXPECT_FALSE(GetRepeatingLabelsForReports(*work, {"A", "", "", ""}, 993, 3));
    EXPECT_EQ(rowCount(), 0);
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

using namespace zt::reports;

// One account with four athletes whose statuses differ, for the registration report and the
// balance report. registration() gives the request that a test then narrows or changes.
class RegistrationRows : public AthletesFixture
{
protected:
    void SetUp() override
    {
        AthletesFixture::SetUp();
        gShowMI = true;
        // The lower-case state shows the upper-casing of the registration columns, and the balance
        // of 25 is what the threshold test measures against.
        family = addAccount(501, "Lee", "Kim",
                            {{"primary_address1", "5 Birch Rd"},
                             {"primary_city", "Salem"},
                             {"primary_state", "or"},
                             {"primary_zip", "97301"},
                             {"curbal_1", QVariant::fromValue(Money::fromDouble(25))}});
        // Only Ann's N passes the letters NRCD: X is not among them, Cal's small r does not count
        // as R, and Dee has no status.
        const struct
        {
            const char *first, *status;
            int ethnic;
        } athletes[] = {{"Ann", "N", 23}, {"Bea", "X", 0}, {"Cal", "r", 8}, {"Dee", "", 4}};
        // The numbers are kept in the order added, so ids[1] is Bea.
        for (const auto &a : athletes)
            ids.append(addAthlete(family, "Lee", a.first, QDate(2012, 1, 1),
                                  {{"NRCDX_status", a.status},
                                   {"ethnic_choice", a.ethnic},
                                   {"middle_name", "Jo"},
                                   {"is_FinaFed", false},
                                   {"FINACompeted", true},
                                   {"HSGrad_Year", 2030}}));
    }
    AthleteReportRequest registration()
    {
        AthleteReportRequest r;
        r.includeAccount = true;
        r.forRegistration = true;
        // Each letter is a status let through; the text is a set of codes, not a single one.
        r.statusLetters = "NRCD";
        r.orderBy = " Order by Last_name,First_name,Initial";
        r.noPrefName = true;
        return r;
    }
    qint32 family = 0;
    QList<qint32> ids;
};

TEST_F(RegistrationRows, StatusFilterMiddleNamesAndRegistrationColumns)
{
    ASSERT_TRUE(GetAthletesForReports(*club, *work, {}, registration()));
    // The middle name Jo stands where the roster shows an initial. LAST, ADDR and STATE are
    // upper-cased but NAME is not. FINACompeted is stored as true with is_FinaFed false, and comes
    // out as 0.
    EXPECT_EQ(rows({"NAME", "LAST", "ADDR", "STATE", "Ethnic", "FINACompeted", "HSGrad_Year"}),
              (QList<QStringList>{{"Lee, Ann Jo", "LEE", "5 BIRCH RD", "OR", "RQ", "0", "2030"}}));
    // One athlete is written whatever the status.
    AthleteReportRequest one = registration();
    // Bea has status X, which the letters would drop; asking for her by number passes over that
    // filter.
    one.athleteNo = ids[1];
    ASSERT_TRUE(GetAthletesForReports(*club, *work, {}, one));
    EXPECT_EQ(rows({"FIRST", "Ethnic"}), (QList<QStringList>{{"BEA", "X"}}));
    // No status letters: every athlete whose account is found is dropped.
    AthleteReportRequest none = registration();
    none.statusLetters.clear();
    EXPECT_FALSE(GetAthletesForReports(*club, *work, {}, none));
}

TEST_F(RegistrationRows, BalanceThreshold)
{
    AthleteReportRequest r;
    r.orderBy = gAthleteSortOrder({});
    r.forBalance = true;
    r.minBalance = Money::fromDouble(25);
    EXPECT_FALSE(GetAthletesForReports(*club, *work, {}, r)); // 25.00 is not above 25.00
    r.minBalance = Money::fromDouble(24.99);
    ASSERT_TRUE(GetAthletesForReports(*club, *work, {}, r));
    // bal_due holds the amount times 10,000, so 25.00 reads 250000.
    EXPECT_EQ(rows({"acct_no", "bal_due"})[0], (QStringList{"501", "250000"}));
    // Without a threshold every balance is listed, a credit of close to a
    // billion (a large prepayment) as well.
    club->execute("UPDATE family SET curbal_1 = ?", {QVariant::fromValue(Money::fromDouble(-999997956.99))});
    // No threshold is not the same as a threshold of zero, which would leave out credits, as a
    // balance must be above it.
    r.minBalance.reset();
    ASSERT_TRUE(GetAthletesForReports(*club, *work, {}, r));
    // Times 10,000 this is far beyond 32 bits, so the amount has to travel as a 64-bit number all
    // the way.
    EXPECT_EQ(rows({"acct_no", "bal_due"})[0], (QStringList{"501", "-9999979569900"}));
    // An athlete whose account is gone is kept, without number or balance.
    club->execute("DELETE FROM family");
    // A threshold far above the balances used so far: the athletes are kept because they have no
    // account to measure, not because they pass it.
    r.minBalance = Money::fromDouble(1000);
    ASSERT_TRUE(GetAthletesForReports(*club, *work, {}, r));
    EXPECT_EQ(rows({"acct_no", "bal_due"})[0], (QStringList{"", ""}));
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

// Filling the registration table takes the club's options row into the report database. A second
// fill must replace the first row, so that printing again does not double it.
TEST_F(AthletesFixture, RegistrationRowTwiceLeavesOneRow)
{
    // The table has to exist before the first fill, and it is made from the report's own
    // definition.
    db::createTable(*work, reports::reportTableDef("REGISTRATION"));
    club->execute(
        "INSERT INTO OPTIONS (LSCFee, RegAddr, RegCity, RegPayTo) VALUES (?, 'po box 9', 'Salem', 'lsc office')",
        {QVariant::fromValue(Money::fromDouble(42.5))});
    gAthPunct1 = true;
    ASSERT_TRUE(reports::gFillRegistrationTable(*club, *work));
    ASSERT_TRUE(reports::gFillRegistrationTable(*club, *work));
    const db::ResultSet r = work->select("SELECT LSCFee, RegAddr, RegCity, RegPayTo FROM REGISTRATION");
    // Stops the test unless there is exactly one row, as the checks below read the first row
    // directly.
    ASSERT_EQ(r.size(), 1);
    EXPECT_DOUBLE_EQ(r.rows[0][0].toDouble(), 42.5);
    EXPECT_EQ(r.rows[0][1].toString(), "PO BOX 9");
    EXPECT_EQ(r.rows[0][2].toString(), "SALEM");
    EXPECT_EQ(r.rows[0][3].toString(), "lsc office"); // the payee stays as typed
}

} // namespace
} // namespace zt::test
