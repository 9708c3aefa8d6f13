// The name, city-line, filter and order texts, and the layout and title
// chosen for each option of the administrative reports window.
#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/state_reset.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/athletes/report_choice.h"

#include <gtest/gtest.h>

namespace zt::reports {
namespace {

// The name and case switches are globals, so they are reset before and after each test to keep one
// test's settings out of the next.
class ReportText : public ::testing::Test
{
protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override { resetGlobals(); }
};

// Each row sets the three global switches, passes the name parts and gives the exact text
// expected. A preferred name replaces the first name unless suppressed, and a middle name in use
// replaces the initial, even when it is blank: three spaces give "Smith, Anna" without the M.
TEST_F(ReportText, AthleteNameForms)
{
    // The first line of fields holds the global switches and the rest are the arguments in call
    // order. Two results are easy to miss: showMI hides the initial only when the last name comes
    // first, and an empty first name keeps its separating space, as in "Smith,  M" and " M Smith".
    struct Case
    {
        bool firstFirst, showMI, upper;
        const char *last, *first, *initial, *pref;
        bool suppress;
        const char *middle;
        bool useMiddle;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {false, true,  false, "Smith", "Anna", "M", "",      false, "",      false, "Smith, Anna M"},
        {true,  true,  false, "Smith", "Anna", "M", "",      false, "",      false, "Anna M Smith"},
        {false, true,  false, "Smith", "Anna", "M", "Annie", false, "",      false, "Smith, Annie M"},
        {true,  true,  false, "Smith", "Anna", "M", "Annie", false, "",      false, "Annie M Smith"},
        {false, true,  false, "Smith", "Anna", "M", "Annie", true,  "",      false, "Smith, Anna M"},
        {false, true,  false, "Smith", "Anna", "M", "",      false, "Marie", true,  "Smith, Anna Marie"},
        {true,  true,  false, "Smith", "Anna", "M", "",      false, "Marie", true,  "Anna Marie Smith"},
        {false, true,  false, "Smith", "Anna", "M", "",      false, "   ",   true,  "Smith, Anna"},
        {false, true,  false, "Smith", "Anna", "",  "",      false, "",      false, "Smith, Anna"},
        {false, false, false, "Smith", "Anna", "M", "",      false, "",      false, "Smith, Anna"},
        {true,  false, false, "Smith", "Anna", "M", "",      false, "",      false, "Anna M Smith"},
        {false, true,  true,  "Smith", "Anna", "M", "",      false, "",      false, "SMITH, ANNA M"},
        {false, true,  false, "Smith", "",     "M", "",      false, "",      false, "Smith,  M"},
        {true,  true,  false, "Smith", "",     "M", "",      false, "",      false, " M Smith"},
    };
    // clang-format on
    for (const Case &c : cases) {
        // All three switches are set for every case, so no row depends on the one before it.
        gShowFirstFirst = c.firstFirst;
        gShowMI = c.showMI;
        gAthPunct1 = c.upper;
        EXPECT_EQ(gAthleteName(c.last, c.first, c.initial, c.pref, c.suppress, c.middle, c.useMiddle), c.expected)
            << c.expected;
    }
}

// The comma appears only when both city and state are present. A zip code always brings its own
// space, so a zip alone gives " 62704", while three empty parts give an empty string.
TEST_F(ReportText, NameCaseAndCityLine)
{
    // clang-format off
    const struct { const char *city, *state, *zip, *expected; } lines[] = {
        {"Springfield", "IL", "62704", "Springfield, IL 62704"},
        {"Springfield", "",   "62704", "Springfield 62704"},
        {"",            "IL", "62704", "IL 62704"},
        {"",            "",   "62704", " 62704"},
        {"",            "",   "",      ""},
    };
    // clang-format on
    for (const auto &l : lines)
        EXPECT_EQ(gCityStateZip(l.city, l.state, l.zip), l.expected);
    // Upper case applies to the whole city line, so a state typed as "il" comes out as "IL".
    gAthPunct1 = true;
    EXPECT_EQ(gCityStateZip("Springfield", "il", ""), "SPRINGFIELD, IL");
    gAthPunct1 = false;
    // The upper-case switch is off by now, so this result comes from the proper-case switch alone.
    gAthPunct0 = true;
    EXPECT_EQ(gApplyNameCase("SMITH"), "Smith");
    // Proper case is for names: the city line stays as typed.
    EXPECT_EQ(gCityStateZip("SPRINGFIELD", "", ""), "SPRINGFIELD");
    // With both switches off the name passes through unchanged.
    gAthPunct0 = false;
    EXPECT_EQ(gApplyNameCase("SMITH"), "SMITH");
    // The slash depends on the second part alone: "A" with nothing after it stays "A", but nothing
    // before "B" still gives "/B".
    EXPECT_EQ(gSlashJoin("A", "B"), "A/B");
    EXPECT_EQ(gSlashJoin("A", ""), "A");
    EXPECT_EQ(gSlashJoin("", "B"), "/B");
    EXPECT_EQ(gSlashJoin("", ""), "");
}

// The caption is put together from the descriptions in the group list, not from the codes in the
// filter, so the list has to be filled first.
TEST_F(ReportText, GroupCaptionNamesTheChosenGroupsAndIsCutAt78)
{
    // The last number of each entry matches the filter position it is used in below: SR in 0, LONG
    // in 1, G2 in 2 and RD in 3. The 40-letter descriptions are there to make the caption
    // overflow.
    gGroupArray = {{"SR", "Senior", 1, 0},
                   {"RD", "Red", 2, 3},
                   {"LONG", QString(40, 'x'), 3, 1},
                   {"G2", QString(40, 'y'), 4, 2},
                   {}};
    ReportFilter f;
    EXPECT_EQ(gGroupFilterCaption(f, "Group", "Subgroup"), "");
    f.groups[0] = "SR";
    f.groups[3] = "RD";
    // Each description is followed by four spaces, including the last, which makes this caption 37
    // characters long.
    EXPECT_EQ(gGroupFilterCaption(f, "Group", "Subgroup"), "Group: Senior    SX Subgroup: Red    ");
    f.groups[1] = "LONG";
    f.groups[2] = "G2";
    // The two long descriptions add at least 80 characters to those 37, so the uncut text would be
    // well over 100.
    EXPECT_EQ(gGroupFilterCaption(f, "Group", "Subgroup").size(), 78);
    // Clears all four positions, so that the unknown code is the only one left.
    f = {};
    f.groups[0] = "ZZ"; // an unknown code is not described
    EXPECT_EQ(gGroupFilterCaption(f, "Group", "Subgroup"), "");
}

// Checks the SQL text together with its bound values, because the values must stand in the order
// of the question marks. The arguments after the filter are an athlete or account number, with 0
// for no particular one, then batch mode, then whether the number is an account's.
TEST_F(ReportText, AthleteFilterForEachOption)
{
    ReportFilter f;
    f.groups[0] = "SR";
    f.schoolYear = "10";
    f.athleteFacility = "NP";
    // A lowest age becomes a latest birth date: someone who is 10 on 1 September 2024 was born on
    // or before 1 September 2014. No highest age is set, so there is no lower bound on the date.
    f.lowAge = "10";
    f.asOf = QDate(2024, 9, 1);
    f.sex = ReportFilter::Female;
    f.batch = 3;

    // One athlete: no other condition, also in batch mode.
    EXPECT_EQ(gAthleteFilterWhere(f, 42, false, false), (SqlFilter{" where Ath_no = ?", {42}}));
    EXPECT_EQ(gAthleteFilterWhere(f, 42, true, false), (SqlFilter{" where Ath_no = ?", {42}}));

    // Number 0 means everyone, written as "Ath_no <> 0" so that each further condition can simply
    // be added with "and". Active athletes only is the default status, and the sex is written into
    // the text instead of being bound.
    const SqlFilter all = gAthleteFilterWhere(f, 0, false, false);
    EXPECT_EQ(all.sql,
              " where Ath_no <> 0 and group_abbr = ? and class_year = ? and facility_abbr = ?"
              " and birth_date <= ? and not is_inactive and ath_Sex = 'F'");
    EXPECT_EQ(all.params, (QVariantList{"SR", "10", "NP", QDate(2014, 9, 1)}));

    // For an account the number selects its family and the other conditions still apply, unlike a
    // single athlete's number, which replaces them all.
    const SqlFilter account = gAthleteFilterWhere(f, 7, false, true);
    EXPECT_TRUE(account.sql.startsWith(" where family_no = ? and group_abbr = ?"));
    EXPECT_EQ(account.params.first(), 7);
    EXPECT_TRUE(gAthleteFilterWhere(f, 0, false, true).sql.startsWith(" where family_no <> 0 and"));

    // Batch mode: the batch and active athletes only; no age, status or sex.
    const SqlFilter batch = gAthleteFilterWhere(f, 0, true, false);
    EXPECT_EQ(batch.sql,
              " where Ath_no <> 0 and group_abbr = ? and class_year = ? and facility_abbr = ?"
              " and CAST(COALESCE(Batch_no, 0) AS INTEGER) = ? and not is_inactive");
    EXPECT_EQ(batch.params.last(), 3);
    // A negative batch is searched as 0. The COALESCE in the query reads an athlete without a
    // batch as 0 too, so those athletes match.
    f.batch = -2;
    EXPECT_EQ(gAthleteFilterWhere(f, 0, true, false).params.last(), 0);

    // A new filter, so that none of the group, age or batch conditions above remain in these
    // texts.
    ReportFilter status;
    status.athleteStatus = ReportFilter::InactiveOnly;
    status.sex = ReportFilter::Male;
    EXPECT_EQ(gAthleteFilterWhere(status, 0, false, false).sql, " where Ath_no <> 0 and is_inactive and ath_Sex = 'M'");
    // Including both statuses and both sexes adds no condition at all, which leaves just the
    // opening one.
    status.athleteStatus = ReportFilter::ActiveAndInactive;
    status.sex = ReportFilter::BothSexes;
    EXPECT_EQ(gAthleteFilterWhere(status, 0, false, false).sql, " where Ath_no <> 0");
}

// The flag passed with the filter decides whether the account status counts: with false the status
// condition is left out, whatever the filter says.
TEST_F(ReportText, AccountFilterAndSortOrder)
{
    ReportFilter f;
    f.accountFacility = "NP";
    EXPECT_EQ(gAccountFilterWhere(f, true),
              (SqlFilter{" where family_no <> 0 and facility_abbr = ? and not is_inactive", {"NP"}}));
    EXPECT_EQ(gAccountFilterWhere(f, false), (SqlFilter{" where family_no <> 0 and facility_abbr = ?", {"NP"}}));
    f.accountStatus = ReportFilter::InactiveOnly;
    EXPECT_EQ(gAccountFilterWhere(f, true).sql, " where family_no <> 0 and facility_abbr = ? and is_inactive");

    // clang-format off
    const struct { int sort; const char *expected; } orders[] = {
        {0, " Order by Last_name,First_name,Initial"},
        {1, " Order by Last_name,First_name,Initial"},
        {2, " Order by Birth_date,Last_name,First_name,Initial"},
        {3, " Order by Birth_date desc,Last_name,First_name,Initial"},
        {4, " Order by reg_id,Last_name,First_name,Initial"},
    };
    // clang-format on
    for (const auto &o : orders) {
        // Sort 0, the value of an untouched filter, gives the same order as 1. The others put one
        // column first and then fall back on the name, so athletes with equal birth dates or IDs
        // still come out in a settled order.
        f.sort = o.sort;
        EXPECT_EQ(gAthleteSortOrder(f), o.expected);
    }
}

// Needs no fixture, because the choice, the words and the phrases are all passed in and no global
// is set here.
TEST(ReportChoice, LayoutKindAndTitleOfEveryOption)
{
    // The prefixes show which lookup a title part came from, and the code after them shows which
    // entry was asked for. A title part without a prefix, such as "Mailing Labels", is fixed text
    // that never goes through a lookup.
    const ReportWord words = [](const QString &c) { return QStringLiteral("W:") + c; };
    const ReportWord phrases = [](const QString &c) { return QStringLiteral("P:") + c; };
    using T = AdminTab;
    struct Case
    {
        AdminReportChoice choice;
        const char *layout;
        AdminReport::Kind kind;
        QString title;
    };
    // Starts from the default choice, sets the tab and lets the row change the rest, so each case
    // names only what differs. Rows with an empty lambda therefore also pin the defaults: the
    // standard roster, accounts before athletes, the portrait attendance sheet and no phones.
    const auto c = [](T tab, auto set) {
        AdminReportChoice ch;
        ch.tab = tab;
        set(ch);
        return ch;
    };
    // The ending of every title when no facility name is given. The month, where there is one,
    // stands before it: 14 March 2007 gives "March 2007" and the day is dropped.
    const QString all = " - P:l_AllFacilities";
    // clang-format off
    const Case cases[] = {
        {c(T::Rosters, [](auto &) {}), "ZTAthRoster", AdminReport::Roster, "W:l_roster" + all},
        {c(T::Rosters, [](auto &x) { x.standardRoster = false; }), "ZTAthRosterByAgeGroup", AdminReport::Roster, "W:l_roster" + all},
        {c(T::Lists, [](auto &x) { x.forAccount = false; }), "ZTAthContact", AdminReport::List, "P:l_ContactList - W:l_athletes" + all},
        {c(T::Lists, [](auto &) {}), "ZTAccountContact", AdminReport::List, "P:l_ContactList - W:l_accounts" + all},
        {c(T::Lists, [](auto &x) { x.list = 1; }), "ZTAccountMailingInfo", AdminReport::List, "P:l_MailingList - W:l_accounts" + all},
        {c(T::Lists, [](auto &x) { x.list = 1; x.forAccount = false; }), "ZTAthMailingInfo", AdminReport::List, "P:l_MailingList - W:l_athletes" + all},
        {c(T::Lists, [](auto &x) { x.list = 2; x.forAccount = false; x.excludeEmail = true; }), "ZTAthPhoneList", AdminReport::List, "P:l_PhoneList - W:l_athletes" + all},
        {c(T::Lists, [](auto &x) { x.list = 2; x.excludeEmail = true; }), "ZTAccountPhoneListStdNoEmail", AdminReport::List, "P:l_PhoneList - W:l_accounts" + all},
        {c(T::Lists, [](auto &x) { x.list = 2; }), "ZTAccountPhoneListStd", AdminReport::List, "P:l_PhoneList - W:l_accounts" + all},
        {c(T::Lists, [](auto &x) { x.list = 3; }), "ZTAccountNumberList", AdminReport::List, "P:l_AccountNumberList" + all},
        {c(T::Lists, [](auto &x) { x.list = 3; x.forAccount = false; }), "ZTAccountNumberList", AdminReport::List, "P:l_AccountNumberList" + all},
        {c(T::Lists, [](auto &x) { x.list = 4; x.forAccount = false; }), "ZTAccountEmailListAth", AdminReport::List, "P:l_EmailList - W:l_athletes" + all},
        {c(T::Lists, [](auto &x) { x.list = 4; }), "ZTAccountEmailList", AdminReport::List, "P:l_EmailList" + all},
        {c(T::Attendance, [](auto &x) { x.includePhones = true; }), "ZTAttendancePortwithPhones", AdminReport::Attendance, "P:l_AttendanceList" + all},
        {c(T::Attendance, [](auto &) {}), "ZTAttendancePort", AdminReport::Attendance, "P:l_AttendanceList" + all},
        {c(T::Attendance, [](auto &x) { x.attendance = 1; x.includePhones = true; }), "ZTAttendanceLandwithPhones", AdminReport::Attendance, "P:l_AttendanceList" + all},
        {c(T::Attendance, [](auto &x) { x.attendance = 1; }), "ZTAttendanceLand", AdminReport::Attendance, "P:l_AttendanceList" + all},
        {c(T::Attendance, [](auto &x) { x.attendance = 2; x.month = QDate(2007, 3, 14); }), "ZTAttendanceMonth", AdminReport::Attendance, "P:l_AttendanceList - March 2007" + all},
        {c(T::Attendance, [](auto &x) { x.attendance = 2; x.month = QDate(2007, 3, 14); x.includePhones = true; }), "ZTAttendanceMonthwithPhones", AdminReport::Attendance, "P:l_AttendanceList - March 2007" + all},
        {c(T::MedicalCustom, [](auto &) {}), "ZTAthMedical", AdminReport::List, "P:l_MedicalReport - W:l_athletes" + all},
        {c(T::MedicalCustom, [](auto &x) { x.custom = true; }), "ZTAthCustom", AdminReport::List, "P:l_CustomInformation - W:l_athletes" + all},
        {c(T::RegistrationCheck, [](auto &) {}), "ZTAthRegException", AdminReport::RegistrationExceptions, "Registration ID Exception Report" + all},
        {c(T::Labels, [](auto &x) { x.labelType = 4; }), "ZTAthMailing1Across", AdminReport::Labels, "Mailing Labels" + all},
        {c(T::Labels, [](auto &x) { x.labelType = 0; }), "ZTAthMailing2Across", AdminReport::Labels, "Mailing Labels" + all},
        {c(T::Labels, [](auto &x) { x.labelType = 2; }), "ZTAthMailingA4", AdminReport::Labels, "Mailing Labels" + all},
        {c(T::Labels, [](auto &x) { x.labelType = 3; }), "ZTAthMailingA4Aus", AdminReport::Labels, "Mailing Labels" + all},
        {c(T::Labels, [](auto &x) { x.labelType = 1; }), "ZTAthMailing3Across", AdminReport::Labels, "Mailing Labels" + all},
    };
    // clang-format on
    for (const Case &k : cases) {
        const AdminReport r = GetReportTitle(k.choice, words, phrases);
        EXPECT_EQ(r.layout, k.layout);
        EXPECT_EQ(r.kind, k.kind) << k.layout;
        EXPECT_EQ(r.title, k.title) << k.layout;
        // The two flags are compared in every case, so they must be off for every other layout as
        // well as on for their own.
        EXPECT_EQ(r.medical, QString(k.layout) == "ZTAthMedical");
        EXPECT_EQ(r.custom, QString(k.layout) == "ZTAthCustom");
    }
    // Left at its defaults, tab included, which is why the title below is the accounts' contact
    // list.
    AdminReportChoice facility;
    // The spaces around the name must be trimmed, or they would show after the dash.
    facility.facilityName = "  North Pool ";
    EXPECT_EQ(GetReportTitle(facility, words, phrases).title, "P:l_ContactList - W:l_accounts - North Pool");
}

} // namespace
} // namespace zt::reports
