// The daily report as text: golden lines for no postings, one posting with
// its look-ahead, open and closed-out postings interleaved, the optional
// sections empty and filled, and the faults it mends (other codes, wide
// amounts, the whole last day, the range check and the default date).
#include "financial_fixture.h"
#include "reports/financial/daily_report.h"

#include <QRegularExpression>

namespace zt::test {
namespace {

using namespace zt::reports;

using Lines = std::vector<DailyReportLine>;

// Prints each line as a bold mark, the look-ahead and the text between bars, so that trailing
// blanks, which the golden lines depend on, can be seen when a comparison fails.
std::string show(const Lines &lines)
{
    std::string out;
    for (const DailyReportLine &l : lines)
        out += (l.bold ? "B" : " ") + std::to_string(l.lookAhead) + " |" + l.text.toStdString() + "|\n";
    return out;
}

// The lines from `first` on, `count` of them (all when -1).
Lines slice(const Lines &lines, std::size_t first, std::ptrdiff_t count = -1)
{
    // A start past the end is pulled back to the end and gives an empty result, so a report that
    // is too short fails the comparison instead of reading out of bounds.
    const auto begin = lines.begin() + std::ptrdiff_t(std::min(first, lines.size()));
    // Counts are cut in the same way: from 2 with count 4 takes indexes 2 to 5, or fewer if the
    // lines run out.
    const auto end = count < 0 ? lines.end() : begin + std::min<std::ptrdiff_t>(count, lines.end() - begin);
    return Lines(begin, end);
}

// Tests fill the club database, build the report for a range of days and compare whole lines,
// including blanks, bold marks and look-aheads.
class DailyReportTest : public FinancialFixture
{
protected:
    // Both ends belong to the range. The facility and the optional sections keep their defaults,
    // which are no facility and no extra sections.
    DailyReportRequest day(QDate from, QDate to)
    {
        DailyReportRequest r;
        r.from = from;
        r.to = to;
        return r;
    }
    const QDate march5{2024, 3, 5};
    // One day after march5, so the printing date in the heading cannot be mistaken for the range.
    const QDate today{2024, 3, 6};
};

// clang-format off
const Lines kNoPostings = {
        {"> No Transactions posted during the period selected.", true, 1},
        {" ", false, 0},
        {"                           Charges         Credits  Category                  Balance Due          Escrow", true, 10},
        {"                    --------------  --------------  ---------------------  --------------  --------------", true, 0},
        {"                              0.00            0.00  Dues                           100.00            0.00", false, 0},
        {"                              0.00            0.00  Entry Fees                       0.00          -25.00", false, 0},
        {"                              0.00            0.00  Travel Fund                      0.00            0.00", false, 0},
        {"                              0.00            0.00  Taxable Sales                    0.00            0.00", false, 0},
        {"                              0.00            0.00  Non-Taxable                      0.00            0.00", false, 0},
        {"                    --------------  --------------                         --------------  --------------", true, 0},
        {"                              0.00            0.00                                 100.00          -25.00", true, 0},
};
// Same account as in kNoPostings, so the balances are equal and only the charges change. Positive
// balances stand under Balance Due and credits under Escrow, each with its own total: 100.00 and
// -25.00, not a net 75.00.
const Lines kOnePosting = {
        {"  Acct# Name                     Date        Category        Description                                    Charges         Credits", true, -2},
        {"------- ------------------------ ----------- --------------- --------------------------------------  --------------  -------------- ", true, -1},
        {"1234567 Adams, Ann               3/4/2024    Dues            March dues                                       50.00            0.00", false, 4},
        {"                                                                                                     --------------  --------------", true, 0},
        {"                                                                                                              50.00            0.00 ", true, 0},
        {" ", false, 0},
        {"                           Charges         Credits  Category                  Balance Due          Escrow", true, 10},
        {"                    --------------  --------------  ---------------------  --------------  --------------", true, 0},
        {"                             50.00            0.00  Dues                           100.00            0.00", false, 0},
        {"                              0.00            0.00  Entry Fees                       0.00          -25.00", false, 0},
        {"                              0.00            0.00  Travel Fund                      0.00            0.00", false, 0},
        {"                              0.00            0.00  Taxable Sales                    0.00            0.00", false, 0},
        {"                              0.00            0.00  Non-Taxable                      0.00            0.00", false, 0},
        {"                    --------------  --------------                         --------------  --------------", true, 0},
        {"                             50.00            0.00                                 100.00          -25.00", true, 0},
};
// Names come first, then dates as dates: 2/5 stands before 10/1, which a comparison as text would
// reverse. Al stands before Bo although his posting is later. The last posting carries a
// look-ahead of 4, the others 1.
const Lines kInterleaved = {
        {"      1 Adams, Ann               2/5/2024    Dues            Feb dues (closed)                                10.00            0.00", false, 1},
        {"      1 Adams, Ann               10/1/2024   Dues            Oct dues                                         20.00            0.00", false, 1},
        {"      3 Baker, Al                3/1/2024    Travel Fund     Trip                                              0.00            5.00", false, 1},
        {"      2 Baker, Bo                2/5/2024    Entry Fees      Meet                                              7.50            0.00", false, 4},
};
// The three optional sections in printing order. Each Old line is followed directly by its New
// line. The look-ahead of the first Old line is 0 while the second pair's is 2, and likewise the
// first athlete has 0 and the next has 1.
const Lines kSections = {
        {" ", false, 0},
        {"Modified Transactions", true, 7},
        {"---------------------", true, 0},
        {" ", false, 0},
        {"      Acct# Name                     Date          Description                                    Charges         Credits   Edit Date", true, -1},
        {"--- ------- ------------------------ ----------- - --------------------------------------  --------------  -------------- -----------", true, -1},
        {"Old       1 Adams, Ann               3/4/2024    D March dues                                       50.00            0.00 3/5/2024   ", false, 0},
        {"New       1 Adams, Ann               3/4/2024    D March dues                                       55.00            0.00 3/5/2024   ", false, 0},
        {"Old       2 Baker, Bo                3/1/2024    E Meet                                              7.50            0.00 3/5/2024   ", false, 2},
        {"New       2 Baker, Bo                3/1/2024    E Meet                                              0.00            7.50 3/5/2024   ", false, 0},
        {" ", false, 0},
        {"New Accounts", true, 7},
        {"------------", true, 0},
        {" ", false, 0},
        {"Start Date        Acct# Name                                 Home, Office, E-Mail", true, -1},
        {"----------- --- ------- ------------------------------------ --------------------------------------------------", true, -1},
        {"3/5/2024    NP        7 Cole, Cy                             555-0100, , cy@example.org", false, 0},
        {"                       1 Main St, , Springfield, IL, 62704", false, 0},
        {" ", false, 0},
        {"New Athletes", true, 7},
        {"------------", true, 0},
        {" ", false, 0},
        {"Start Date      Group    Name                                         BirthDate   ID#", true, -1},
        {"----------- --- -------- -------------------------------------------- ----------- --------------", true, -1},
        {"3/5/2024    NP  SR/A     Cole, Dana M                                 6/7/2012    0607DANCOL", false, 0},
        {"3/5/2024    NP  /B       Cole, Eli                                                ", false, 1},
};
// clang-format on

TEST_F(DailyReportTest, NoPostingsGiveTheMessageAndTheCategorySummary)
{
    const qint32 a = addAccount("1234567", "Adams", "Ann",
                                {{"curbal_1", QVariant::fromValue(M(100))}, {"curbal_2", QVariant::fromValue(M(-25))}});
    // Entered the day before and the day after the range.
    addPosting("Transaction", a, QDate(2024, 3, 4), "D", 1, 0, {{"entered_date", QDate(2024, 3, 4)}});
    // Postings are chosen by the day they were entered, and these two miss the range on either
    // side, one in each table. The charges stay at 0.00, while the balances still come from the
    // account's stored 100 and -25.
    addPosting("History", a, QDate(2024, 3, 6), "D", 1, 0, {{"entered_date", QDate(2024, 3, 6)}});
    const DailyReport r = BuildDailyReport(*club, day(march5, march5), today);
    EXPECT_EQ(r.title, "Daily Report - 3/5/2024 to 3/5/2024");
    EXPECT_EQ(r.heading, "Date Printed - 3/6/2024");
    EXPECT_EQ(r.lines, kNoPostings) << show(r.lines);
}

TEST_F(DailyReportTest, OnePostingEnteredOnTheLastDayWithItsLookAheadAndTotals)
{
    const qint32 a = addAccount("1234567", "Adams", "Ann",
                                {{"curbal_1", QVariant::fromValue(M(100))}, {"curbal_2", QVariant::fromValue(M(-25))}});
    // Entered in the afternoon of the last day of the range.
    addPosting("Transaction", a, QDate(2024, 3, 4), "D", 50, 0,
               {{"trans_description", "March dues"}, {"entered_date", QDateTime(march5, QTime(16, 45))}});
    // The posting is dated 3/4 but entered on 3/5, the last day of the range, with a time of day.
    // Comparing with midnight of the last day would lose it.
    const DailyReport r = BuildDailyReport(*club, day(QDate(2024, 3, 1), march5), today);
    EXPECT_EQ(r.lines, kOnePosting) << show(r.lines);
    // The grid form of the same lines: text in column 0, bold in column 1, look-ahead in column 2.
    const GridArray grid = PlainReportLines(r.lines);
    // Rows count from 1, so the upper bound equals the number of lines, and grid row 3 holds the
    // golden line at index 2.
    ASSERT_EQ(grid.rowUpper(), int(kOnePosting.size()));
    EXPECT_EQ(grid.value(3, 0).toString(), kOnePosting[2].text);
    EXPECT_EQ(grid.value(3, 2).toInt(), 4);
    EXPECT_TRUE(grid.value(1, 1).toBool());
}

TEST_F(DailyReportTest, OpenAndClosedOutPostingsInterleaveByNameDateAndCategory)
{
    // Bo is added before Al, so printing in the order of account numbers would fail the name order
    // expected below.
    const qint32 adams = addAccount("1", "Adams", "Ann");
    const qint32 bo = addAccount("2", "Baker", "Bo");
    const qint32 al = addAccount("3", "Baker", "Al");
    // The four postings share one entry day. Their posting dates lie partly months apart and
    // decide the order, not the selection.
    const QVariantMap entered{{"entered_date", QDate(2024, 10, 2)}};
    // Works on a copy of the shared fields, so one posting's description does not carry over to
    // the next.
    auto described = [&](const char *text) {
        QVariantMap m = entered;
        m.insert("trans_description", text);
        return m;
    };
    addPosting("Transaction", adams, QDate(2024, 10, 1), "D", 20, 0, described("Oct dues"));
    addPosting("Transaction", bo, QDate(2024, 2, 5), "E", 7.5, 0, described("Meet"));
    addPosting("History", adams, QDate(2024, 2, 5), "D", 10, 0, described("Feb dues (closed)"));
    addPosting("History", al, QDate(2024, 3, 1), "T", 0, 5, described("Trip"));
    const DailyReport r = BuildDailyReport(*club, day(QDate(2024, 10, 2), QDate(2024, 10, 2)), today);
    // Skips the two heading lines and takes the four postings.
    EXPECT_EQ(slice(r.lines, 2, 4), kInterleaved) << show(r.lines);
    // Index 6 is the rule and 7 the totals. Charges from both tables add up: 20 + 7.50 + 10 =
    // 37.50, against a credit of 5.
    EXPECT_EQ(r.lines[7].text.trimmed(), "37.50            5.00");
}

TEST_F(DailyReportTest, TickedSectionsWithoutRowsPrintTheirMessages)
{
    // An account without a start date, so it must not turn up among the new accounts.
    addAccount("1", "Adams", "Ann");
    DailyReportRequest req = day(march5, march5);
    req.editedPostings = req.newAccounts = req.newAthletes = true;
    const Lines lines = BuildDailyReport(*club, req, today).lines;
    // Each empty section gives a blank line and one bold message, without a title or column
    // headings.
    const Lines expected = {{" ", false, 0}, {"> No Transactions modified during the period selected.", true, 1},
                            {" ", false, 0}, {"> No accounts added during the period selected.", true, 1},
                            {" ", false, 0}, {"> No athletes added during the period selected.", true, 1}};
    // Only the length of kNoPostings is used here, to find where the sections begin. Its amounts
    // belong to another account and would not match.
    ASSERT_EQ(lines.size(), kNoPostings.size() + expected.size()) << show(lines);
    EXPECT_EQ(slice(lines, kNoPostings.size()), expected) << show(lines);
}

TEST_F(DailyReportTest, SectionsListEditsNewAccountsAndNewAthletesOfTheFacility)
{
    const qint32 adams = addAccount("1", "Adams", "Ann", {{"facility_abbr", "NP"}});
    const qint32 baker = addAccount("2", "Baker", "Bo", {{"facility_abbr", "NP"}});
    // The start date has a time of 13:00 and still counts as that day. The blank after the home
    // phone must not be printed, and the absent office phone leaves just its comma.
    const qint32 cole = addAccount("7", "Cole", "Cy",
                                   {{"facility_abbr", "NP"},
                                    {"start_date", QDateTime(march5, QTime(13, 0))},
                                    {"primary_homephone", "555-0100 "},
                                    {"primary_email", "cy@example.org"},
                                    {"primary_address1", "1 Main St"},
                                    {"primary_city", "Springfield"},
                                    {"primary_state", "IL"},
                                    {"primary_zip", "62704"}});
    // Starts on the right day but in the other facility, so the account and its edits below must
    // be left out.
    const qint32 zed = addAccount("9", "Zed", "Zoe", {{"facility_abbr", "sp"}, {"start_date", march5}});
    // Writes one half of an edit. The report shows a change as an Old and a New row, so calls come
    // in pairs.
    auto edit = [&](qint32 family, const char *oldNew, QDate posted, const char *code, const char *text, double debit,
                    double credit, const QVariant &edited) {
        insert("TranEdit",
               {{"family_no", family},
                {"old_new", oldNew},
                {"posting_date", posted},
                {"trans_abbr", code},
                {"trans_description", text},
                {"debit_amount", QVariant::fromValue(M(debit))},
                {"credit_amount", QVariant::fromValue(M(credit))},
                {"edit_date", edited}});
    };
    edit(adams, "Old", QDate(2024, 3, 4), "D", "March dues", 50, 0, march5);
    edit(adams, "New", QDate(2024, 3, 4), "D", "March dues", 55, 0, march5);
    edit(zed, "Old", QDate(2024, 3, 4), "D", "Other facility", 1, 0, march5);
    edit(zed, "New", QDate(2024, 3, 4), "D", "Other facility", 2, 0, march5);
    // Edited late in the afternoon of the last day, which must still be inside the range. The
    // charge of 7.50 becomes a credit of 7.50.
    edit(baker, "Old", QDate(2024, 3, 1), "E", "Meet", 7.5, 0, QDateTime(march5, QTime(17, 0)));
    edit(baker, "New", QDate(2024, 3, 1), "E", "Meet", 0, 7.5, QDateTime(march5, QTime(17, 0)));
    // Its edit date is one day past the range, so the row must not be listed even though the
    // posting date is the same.
    edit(baker, "Old", QDate(2024, 3, 1), "E", "Edited the next day", 1, 0, QDate(2024, 3, 6));
    // Copies the caller's fields and adds the account and the name, which each athlete needs.
    auto athlete = [&](qint32 family, const char *last, const char *first, const QVariantMap &fields) {
        QVariantMap all = fields;
        all.insert("family_no", family);
        all.insert("last_name", last);
        all.insert("first_name", first);
        insert("athletezt", all);
    };
    // Stored before Dana but expected after her, since athletes print by name. Without a group the
    // column shows "/B".
    athlete(cole, "Cole", "Eli", {{"facility_abbr", "NP"}, {"subgroup_abbr", "B"}, {"begin_date", march5}});
    // The padded group "SR " prints as "SR/A", and the initial follows the first name. A start at
    // 9:30 counts as that day.
    athlete(cole, "Cole", "Dana",
            {{"facility_abbr", "NP"},
             {"group_abbr", "SR "},
             {"subgroup_abbr", "A"},
             {"Initial", "M"},
             {"birth_date", QDate(2012, 6, 7)},
             {"reg_id", "0607DANCOL"},
             {"begin_date", QDateTime(march5, QTime(9, 30))}});
    // The athlete's own facility counts, not the account's.
    athlete(cole, "Cole", "Fay", {{"facility_abbr", "sp"}, {"begin_date", march5}});
    // The facility fits here, but the start date is one day too early, so the date alone must keep
    // this athlete out.
    athlete(zed, "Zed", "Zak", {{"facility_abbr", "NP"}, {"begin_date", QDate(2024, 3, 4)}});

    DailyReportRequest req = day(march5, march5);
    req.facility = "NP";
    req.editedPostings = req.newAccounts = req.newAthletes = true;
    const Lines lines = BuildDailyReport(*club, req, today).lines;
    // No posting was entered, so the part before the sections has the length of kNoPostings. This
    // stops the test if nothing follows it.
    ASSERT_GT(lines.size(), kNoPostings.size());
    EXPECT_EQ(slice(lines, kNoPostings.size()), kSections) << show(lines);
}

TEST_F(DailyReportTest, AnEmailPastThePrintedWidthGoesWholeOnALineOfItsOwn)
{
    // 61 characters before the contact part, then 20 + 2 + 20 + 2 + 50 of it.
    const QString home(20, '1'), office(20, '2'), email = QString(38, 'x') + "@example.org";
    addAccount("7", "Cole", "Cy",
               {{"start_date", march5},
                {"primary_homephone", home},
                {"primary_offphone", office},
                {"primary_email", email},
                {"primary_city", "Springfield"}});
    DailyReportRequest req = day(march5, march5);
    req.newAccounts = true;
    const Lines lines = BuildDailyReport(*club, req, today).lines;
    // With the email on the same line the text would be 61 + 94 = 155 characters long. The last
    // three lines are the account, its email and its address.
    const Lines tail = slice(lines, lines.size() - 3);
    ASSERT_EQ(tail.size(), 3u) << show(lines);
    EXPECT_EQ(tail[0].text,
              "3/5/2024" + QString(14, ' ') + "7 Cole, Cy" + QString(29, ' ') + home + ", " + office + ", ")
        << show(lines);
    EXPECT_EQ(tail[0].lookAhead, 0); // the first account's, held by the title
    // The email is printed uncut after 60 blanks, so the line ends at 60 + 50 = 110 characters.
    EXPECT_EQ(tail[1].text, QString(60, ' ') + email);
    // Missing parts of the address keep their commas, so the city still stands in third place.
    EXPECT_EQ(tail[2].text, QString(23, ' ') + ", , Springfield, , ");
}

TEST_F(DailyReportTest, FacilityLimitsTheBalancesToo)
{
    // Two facilities with 100 and 900 due. Limited to NP the total must read 100.00.
    addAccount("1", "Adams", "Ann", {{"facility_abbr", "NP"}, {"curbal_1", QVariant::fromValue(M(100))}});
    addAccount("2", "Baker", "Bo", {{"facility_abbr", "sp"}, {"curbal_1", QVariant::fromValue(M(900))}});
    DailyReportRequest req = day(march5, march5);
    req.facility = "NP";
    const Lines lines = BuildDailyReport(*club, req, today).lines;
    EXPECT_TRUE(lines.back().text.endsWith("100.00            0.00")) << show(lines);
    req.facility.clear();
    // With the facility cleared both accounts count: 100 + 900 = 1,000.
    EXPECT_TRUE(BuildDailyReport(*club, req, today).lines.back().text.endsWith("1,000.00            0.00"));
}

TEST_F(DailyReportTest, EightDigitAmountsAndTotalsStandWholeAndApartAndOtherCodesStayInTheTotals)
{
    // Amounts chosen to fill the columns. The negative balance and its total are the widest
    // values, as they need a sign besides eight digits and two commas.
    const qint32 a = addAccount(
        "1", "Adams", "Ann",
        {{"curbal_1", QVariant::fromValue(M(88888888.88))}, {"curbal_2", QVariant::fromValue(M(-77777777.77))}});
    const qint32 b = addAccount("2", "Baker", "Bo", {{"curbal_2", QVariant::fromValue(M(-9999999.99))}});
    addPosting("Transaction", a, march5, "D", 44444444.44, 0, {{"trans_description", "Big"}});
    addPosting("Transaction", b, march5, "D", 44444444.44, 55555555.55, {{"trans_description", "Both"}});
    // The code Z belongs to no category. Its 3.00 and 1.00 must still reach the totals, or the
    // sums would not agree with the postings listed.
    addPosting("Transaction", a, march5, "Z", 3, 1, {{"trans_description", "Unknown code"}});
    const Lines lines = BuildDailyReport(*club, day(march5, march5), today).lines;
    // Two amounts side by side keep at least two blanks between them, so
    // that neither reads as part of the other.
    static const QRegularExpression crowded(QStringLiteral("[0-9]\\.[0-9]{2} ?[-0-9(]"));
    for (const DailyReportLine &l : lines) {
        EXPECT_FALSE(crowded.match(l.text).hasMatch()) << l.text.toStdString();
        // The longest line that the report may produce, in characters.
        EXPECT_LE(l.text.size(), 140) << l.text.toStdString();
    }
    // Adams has two postings of the same day; the one with code D comes before the one with Z, so
    // the large amount is at index 2 and the unknown code at 3.
    EXPECT_TRUE(lines[2].text.endsWith("  44,444,444.44            0.00")) << show(lines);
    EXPECT_TRUE(lines[4].text.endsWith("  44,444,444.44   55,555,555.55")) << show(lines);
    // The other code is listed with a blank category and kept in the totals.
    EXPECT_TRUE(lines[3].text.contains("Unknown code")) << show(lines);
    // Index 5 is the rule, 6 the totals. Charges: 44,444,444.44 twice plus 3.00 gives
    // 88,888,891.88. Credits: 55,555,555.55 plus 1.00 gives 55,555,556.55.
    EXPECT_TRUE(lines[6].text.endsWith("   88,888,891.88   55,555,556.55 ")) << show(lines);
    // The category summary begins after the totals and a blank line, at index 8.
    QStringList summary;
    for (const DailyReportLine &l : slice(lines, 8))
        summary << l.text;
    // Codes without a category share a row named Other. Its balance columns are empty because
    // balances are stored only for the known categories.
    EXPECT_TRUE(summary.contains(QString(18, ' ') + QString(12, ' ') + "3.00" + QString(12, ' ') + "1.00  Other"
                                 + QString(16, ' ')))
        << show(lines);
    // The summary repeats the charge and credit totals of the postings. The escrow total adds both
    // accounts' credits: -77,777,777.77 - 9,999,999.99 = -87,777,777.76.
    EXPECT_EQ(summary.last(),
              QString(18, ' ') + "   88,888,891.88   55,555,556.55" + QString(23, ' ')
                  + "   88,888,888.88  -87,777,777.76")
        << show(lines);
}

// The dates proposed are the posting date of the posting entered last
// (among those entered on one day, the greatest category code), not the
// day it was entered.
TEST_F(DailyReportTest, RangeCheckAndDefaultDateFromThePostingEnteredLast)
{
    EXPECT_EQ(DailyReportFault(day(march5, QDate(2024, 3, 4))),
              "The Date Range has the end date earlier than the start date.");
    // A range of a single day is valid, and an empty text means that no fault was found.
    EXPECT_EQ(DailyReportFault(day(march5, march5)), "");
    // With no postings there is nothing to propose, so the day passed in as today comes back.
    EXPECT_EQ(DailyReportDefaultDate(*club, today), today);
    const qint32 a = addAccount("1", "Adams", "Ann");
    addPosting("Transaction", a, QDate(2024, 1, 31), "D", 1, 0, {{"entered_date", QDateTime(march5, QTime(11, 0))}});
    // Has the latest posting date but was entered a month before the other, so a choice by posting
    // date would wrongly give 5/1.
    addPosting("Transaction", a, QDate(2024, 5, 1), "E", 1, 0, {{"entered_date", QDate(2024, 2, 1)}});
    EXPECT_EQ(DailyReportDefaultDate(*club, today), QDate(2024, 1, 31));
    // Entered on the same day as the first posting. The code T is greater than D, so its date wins
    // although 1/20 is earlier than 1/31.
    addPosting("Transaction", a, QDate(2024, 1, 20), "T", 1, 0, {{"entered_date", QDateTime(march5, QTime(11, 0))}});
    EXPECT_EQ(DailyReportDefaultDate(*club, today), QDate(2024, 1, 20));
}

// The dialog's road: each line written into RPLAIN as it is made. The rows
// are the collected lines, marks and order, with and without a facility;
// postings alike in name, date and category come open ones first in the
// order entered, then closed-out ones as stored. Stopped at the progress
// display or failing, the work table keeps the last report's lines.
TEST_F(DailyReportTest, StreamedIntoTheWorkTableAsCollectedAndLeftAsItWasWhenStoppedOrFailing)
{
    const qint32 ann = addAccount("1", "Adams", "Ann", {{"facility_abbr", "NP"}, {"start_date", march5}});
    // The same name as the first account but for its capitals. The two must sort as equal, so that
    // their postings mix instead of standing in two blocks.
    const qint32 twin =
        addAccount("2", "ADAMS", "ann", {{"facility_abbr", "sp"}, {"curbal_2", QVariant::fromValue(M(5))}});
    const qint32 bo =
        addAccount("3", "Baker", "Bo", {{"facility_abbr", "NP"}, {"curbal_1", QVariant::fromValue(M(70))}});
    // The hour sets the order of entry within the day; the description identifies the posting in
    // the result.
    const auto at = [&](int hour, const char *text) {
        return QVariantMap{{"entered_date", QDateTime(march5, QTime(hour, 0))}, {"trans_description", text}};
    };
    // Stored first but entered later than the next one, so printing by storage order would fail.
    addPosting("Transaction", ann, march5, "D", 10, 0, at(10, "Entered second"));
    addPosting("Transaction", ann, march5, "D", 20, 0, at(9, "Entered first"));
    addPosting("Transaction", twin, march5, "D", 0, 3, at(9, "Twin between"));
    // The closed-out pair is the opposite: entered at 11:00 and 8:00, yet expected as stored, so
    // the hour must not sort it.
    addPosting("History", ann, march5, "D", 30, 0, at(11, "Closed out first"));
    addPosting("History", ann, march5, "D", 40, 0, at(8, "Closed out second"));
    addPosting("History", bo, QDate(2024, 3, 1), "E", 7.5, 0, at(12, "Meet"));
    addPosting("Transaction", bo, march5, "T", 1, 0, at(12, "Entered the day before"));
    // Moves the entry date to 3/4, outside the range, which leaves six postings to print. The
    // table name is quoted because it is an SQL keyword.
    club->execute("UPDATE \"Transaction\" SET entered_date = ? WHERE trans_description = 'Entered the day before'",
                  {QDate(2024, 3, 4)});
    // An Old and a New row of one edit, with the charge going from 7.50 to 8.
    for (const char *oldNew : {"Old", "New"})
        insert("TranEdit",
               {{"family_no", bo},
                {"old_new", oldNew},
                {"posting_date", QDate(2024, 3, 1)},
                {"trans_abbr", "E"},
                {"trans_description", "Meet"},
                {"debit_amount", QVariant::fromValue(M(oldNew[0] == 'O' ? 7.5 : 8))},
                {"edit_date", march5}});
    insert("athletezt", {{"family_no", ann}, {"last_name", "Adams"}, {"first_name", "Amy"}, {"begin_date", march5}});

    // Reads the work table back as report lines in the order written, so it can be compared
    // directly with the collected ones.
    const auto rplain = [&] {
        Lines lines;
        for (const QVariantList &r :
             work->select("SELECT text_line, is_bold, look_ahead FROM RPLAIN ORDER BY rowid").rows)
            lines.push_back({r[0].toString(), r[1].toBool(), r[2].toInt()});
        return lines;
    };
    DailyReportRequest req = day(march5, march5);
    req.editedPostings = req.newAccounts = req.newAthletes = true;
    // The run without a facility must come last: what it leaves in RPLAIN holds both facilities
    // and is used by the checks below.
    for (const QString facility : {"NP", ""}) {
        req.facility = facility;
        const Lines collected = BuildDailyReport(*club, req, today).lines;
        ASSERT_TRUE(FillDailyReport(*club, *work, req));
        EXPECT_EQ(rplain(), collected) << facility.toStdString() << "\n" << show(rplain());
        // Both ways could agree on a nearly empty report. Asking for more than 11 + 14 = 25 lines
        // makes sure that the sections were filled.
        EXPECT_GT(collected.size(), kNoPostings.size() + 14) << show(collected);
    }
    // The state that the stopped and the failing run must leave untouched.
    const Lines last = rplain();
    QStringList descriptions;
    // Skips two heading lines and takes the six postings. The description starts after 61
    // characters, 7 + 24 + 11 + 15 for the columns before it and 4 blanks between, and is 38 wide.
    for (const DailyReportLine &l : slice(last, 2, 6))
        descriptions << l.text.mid(61, 38).trimmed();
    // The twin's posting stands between two of the first account's, which shows that equal names
    // are ordered by time of entry and not by account.
    EXPECT_EQ(descriptions,
              QStringList(
                  {"Entered first", "Twin between", "Entered second", "Closed out first", "Closed out second", "Meet"}))
        << show(last);

    // Stopped at the first line.
    const Progress stop([](const Progress::State &) { return false; });
    // The callback returning false asks for a stop, which the fill reports by returning false, not
    // by throwing.
    EXPECT_FALSE(FillDailyReport(*club, *work, req, stop));
    EXPECT_EQ(rplain(), last);
    // Failing after the postings were written.
    club->execute("DROP TABLE TranEdit");
    // The edited postings are still requested, so reading the dropped table raises the error after
    // posting lines have gone out.
    EXPECT_THROW(FillDailyReport(*club, *work, req), DbError);
    // Lines already written by the failed run must be undone, and the old ones must be back, not
    // just cleared.
    EXPECT_EQ(rplain(), last);
}

} // namespace
} // namespace zt::test
