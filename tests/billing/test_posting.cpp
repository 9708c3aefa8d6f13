// The checks before a run, the one-time runs' lines, and posting: the rows
// and balances that land in the club database, all in one transaction.
#include "billing_fixture.h"
#include "core/code_list_state.h"
#include "platform/db/db_error.h"
#include "platform/db/gone_reference.h"
#include "support/peak_memory.h"

#include <limits>
#include <memory>

using namespace zt;
using namespace zt::billing;
using namespace zt::test;

namespace {

// The result is as long as the argument, not a fixed fifty: the tests pass 41 to 51 to land on
// either side of the 50-character limit for a description.
QString fifty(int n)
{
    return QString(n, 'd');
}

} // namespace

class Posting : public BillingFixture
{
protected:
    // Takes a run through check, build and post in the order the program needs, and returns
    // PostRun's count of posted transactions. The refusal is tested with EXPECT because an ASSERT
    // cannot leave a function that returns a value, so a refused run is reported as a failure and
    // still goes on to be built and posted.
    qint64 runAndPost(const RunInputs &in)
    {
        const auto refusal = CheckRun(*club, in);
        EXPECT_FALSE(refusal.has_value()) << (refusal ? refusal->message.toStdString() : std::string());
        const BuiltRun run = BuildRun(*club, in, kNow);
        return PostRun(*club, in, run, QDate(2024, 9, 2));
    }
};

// The club starts without accounts, so the first two refusals come from the database alone: no
// account at all, then one that is not ticked. Only when the ticked West exists does the check get
// as far as the fields of the inputs.
TEST_F(Posting, ChecksRefuseInOrderBeforeAnythingIsBuilt)
{
    RunInputs in = inputs(PostStyle::ByAccount, QStringLiteral("Fee"), QStringLiteral("25.00"));
    EXPECT_EQ(CheckRun(*club, in)->message, QStringLiteral("No Accounts available."));
    addAccount(1, "Vale", "Al", false);
    EXPECT_EQ(CheckRun(*club, in)->message, QStringLiteral("No Accounts selected."));
    addAccount(2, "West");

    // Each case spoils one thing in inputs that otherwise pass, and names the message and the
    // control that should get the focus.
    struct Case
    {
        std::function<void(RunInputs &)> change;
        const char *message;
        const char *focus;
    };
    const std::vector<Case> cases = {
        {[](RunInputs &i) { i.code = "  "; }, "Please enter a transaction code.", "cboInvCode_1"},
        {[](RunInputs &i) { i.postingDate = {}; }, "Please enter a transaction date.", "SSDPostingDate_1"},
        {[](RunInputs &i) { i.description = "   "; }, "Please enter a transaction description.", "txtTran_1"},
        {[](RunInputs &i) { i.description = fifty(51); }, "The transaction description can hold at most 50 characters.",
         "txtTran_1"},
        {[](RunInputs &i) { i.amountText = "0.00"; }, "Please enter a charge amount.", "txtAmount_1"},
        {[](RunInputs &i) {
             // Text that does not parse is reported as such even for a credit; the request for a
             // credit amount is kept for text that parses to zero, as in the "0" case below.
             i.amountText = ".";
             i.credit = true;
         },
         "\".\" is not an amount.", "txtAmount_1"},
        {[](RunInputs &i) { i.amountText = "1-2"; }, "\"1-2\" is not an amount.", "txtAmount_1"},
        {[](RunInputs &i) {
             i.amountText = "0";
             i.credit = true;
         },
         "Please enter a credit amount.", "txtAmount_1"},
        {[](RunInputs &i) {
             // In a standard run the amount is the account's maximum charge and matters through
             // the checkbox, so a negative one is refused here, while a one-time run accepts the
             // same -5.00 further down.
             i.style = PostStyle::Standard;
             i.checkBox = true;
             i.amountText = "-5.00";
         },
         "Please enter a maximum charge amount or un-check the Maximum Charge checkbox.", "txtAmount_0"},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next, where it could
        // trigger an earlier refusal.
        RunInputs changed = in;
        c.change(changed);
        const auto r = CheckRun(*club, changed);
        // The assertion has to stop the test here, since the next two lines read through the
        // optional.
        ASSERT_TRUE(r.has_value()) << c.message;
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->focus, QString::fromUtf8(c.focus));
    }
    // A code that is none of the club's categories (deleted after it was
    // chosen) is refused as the club refuses a store that names it.
    RunInputs gone = in;
    // This refusal arrives as a DbError rather than as a returned message, so the test catches it
    // and reads the column and value from the reference that goneReferenceOf extracts.
    gone.code = "Q";
    try {
        CheckRun(*club, gone);
        ADD_FAILURE() << "a code of no category passed";
    } catch (const DbError &e) {
        const std::optional<GoneReference> ref = goneReferenceOf(e);
        ASSERT_TRUE(ref.has_value()) << e.what();
        EXPECT_EQ(ref->column, QStringLiteral("trans_abbr"));
        EXPECT_EQ(ref->value, QStringLiteral("Q"));
    }
    // The untouched inputs pass, which shows that each refusal above came from its own change and
    // not from the common starting point.
    EXPECT_FALSE(CheckRun(*club, in).has_value());
    in.amountText = "-5.00"; // a negative one-time amount passes
    EXPECT_FALSE(CheckRun(*club, in).has_value());

    RunInputs sel = in;
    sel.selectedGroups = true;
    // The bounds are first and last row, then first and last column: this grid has one row that is
    // never ticked, while the subgroup grid below runs from row 1 to row 0 and so has no rows.
    // Both count as nothing selected.
    sel.groupSel = GridArray(1, 1, 0, 2);
    EXPECT_EQ(CheckSelections(sel)->message, QStringLiteral("There are no Groups Selected."));
    sel.selectedGroups = false;
    sel.selectedSubgroups = true;
    sel.subgroupSel = GridArray(1, 0, 0, 2);
    EXPECT_EQ(CheckSelections(sel)->message, QStringLiteral("There are no Subgroups Selected."));
}

// The fees come to 100 + 80 = 180 against a maximum of 150, so an adjustment of -30 follows. Four
// rows are posted: two charges, Dot's zero row for the NON code, and the adjustment. Cat's SKP
// line is built but never becomes a row.
TEST_F(Posting, StandardRunPostsChargesAndAdjustmentsWithBalancesAndKeepsTheTicks)
{
    gInvCodeArray[1].invoice_abbr = QStringLiteral("D");
    groupFees("AG", " ", {"100", "80"});
    const qint32 f = addAccount(3, "Moss");
    addAthlete(f, "Moss", "Alexandra", 12);
    addAthlete(f, "Moss", "Ben", 10);
    addAthlete(f, "Moss", "Cat", 8, "SKP");
    addAthlete(f, "Moss", "Dot", 7, "NON");
    // A starting balance of 5 shows that posting adds to what is there instead of replacing it: 5
    // + 150 = 155.
    club->execute("UPDATE Family SET curbal_1 = ? WHERE family_no = ?", {QVariant::fromValue(Amt("5")), f});

    RunInputs in = inputs(PostStyle::Standard);
    in.checkBox = true;
    in.amountText = QStringLiteral("150.00");
    EXPECT_EQ(runAndPost(in), 4);
    // The database holds amounts in ten-thousandths, so 1000000 is 100.00. The adjustment is
    // stored as a negative debit, not as a credit, and the entered date is the day passed to
    // PostRun, apart from the posting date of the run.
    EXPECT_EQ(
        rows("SELECT family_no, posting_date, trans_abbr, trans_description, tax_amount, debit_amount, "
             "credit_amount, entered_date FROM \"Transaction\" ORDER BY invtran_ptr"),
        (QStringList{
            QString("%1|2024-09-01 00:00:00|D|Monthly swim dues for Alexandra|0|1000000|0|2024-09-02 00:00:00").arg(f),
            QString("%1|2024-09-01 00:00:00|D|Monthly swim dues for Ben|0|800000|0|2024-09-02 00:00:00").arg(f),
            QString("%1|2024-09-01 00:00:00|D|Monthly swim dues for Dot|0|0|0|2024-09-02 00:00:00").arg(f),
            QString("%1|2024-09-01 00:00:00|D|Adjust for maximum charge of 150.00|0|-300000|0|"
                    "2024-09-02 00:00:00")
                .arg(f)}));
    EXPECT_EQ(balance(f), Amt("155"));
    // The ticks survive the posting: the same accounts can be billed again at once.
    EXPECT_EQ(cell("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {f}), QStringLiteral("1"));
    // Posting the same inputs again is not treated as a duplicate: four more rows are written and
    // the balance rises by another 150, to 305.
    EXPECT_EQ(runAndPost(in), 4);
    EXPECT_EQ(balance(f), Amt("305"));
    EXPECT_EQ(PostedCountMessage(1), QStringLiteral("1 transaction posted."));
    EXPECT_EQ(PostedCountMessage(0), QStringLiteral("0 transactions posted."));
}

// A charge by account is the amount times the athletes counted. Out is inactive and is left out,
// so Smith pays 3 x 25.00 = 75.00, and the account whose only athlete is inactive gets no line.
TEST_F(Posting, ByAccountCountsAthletesAndCreditsLowerTheBalance)
{
    const qint32 smith = addAccount(12, "SMITH", "JOHN", true, "Mary", "Jones");
    addAthlete(smith, "Smith", "Amy", 12);
    addAthlete(smith, "Smith", "Bob", 10);
    addAthlete(smith, "Smith", "Cid", 8);
    addAthlete(smith, "Smith", "Out", 6, "STD", "AG", "", true);
    const qint32 none = addAccount(13, "Empty");
    addAthlete(none, "Empty", "Gone", 9, "STD", "AG", "", true);

    RunInputs in = inputs(PostStyle::ByAccount, QStringLiteral("Pool rent"), QStringLiteral("25.00"));
    BuiltRun run = BuildRun(*club, in, kNow);
    EXPECT_EQ(shown(run.lines), QStringList{"12|75.00|Smith, John & Mary Jones| | | "});
    // The key is the last name and then the first name, in capitals and each padded to 20
    // characters, so that plain text comparison sorts by whole names.
    EXPECT_EQ(run.lines.value(1, col::SortKey).toString(),
              QStringLiteral("SMITH") + QString(15, ' ') + "JOHN" + QString(16, ' '));
    // The first athlete counted in the family index's order (youngest first) names the line.
    EXPECT_EQ(run.lines.value(1, col::ForName).toString(), QStringLiteral("Cid"));
    // With the checkbox on, the amount is charged once per account: three athletes still give
    // 1.125, not 3.375. The half cent is kept rather than rounded away.
    in.checkBox = true;
    in.amountText = QStringLiteral("1.125");
    EXPECT_EQ(shown(BuildRun(*club, in, kNow).lines), QStringList{"12|1.125|Smith, John & Mary Jones| | | "});

    in.checkBox = false;
    in.credit = true;
    in.amountText = QStringLiteral("10.00");
    // As a credit, 3 x 10.00 goes into the credit column as 300000 with a zero debit, and the
    // balance falls to -30. Only one row exists afterwards, because the two builds above wrote
    // nothing to the database.
    EXPECT_EQ(runAndPost(in), 1);
    EXPECT_EQ(rows("SELECT trans_description, debit_amount, credit_amount FROM \"Transaction\""),
              QStringList{"Pool rent|0|300000"});
    EXPECT_EQ(balance(smith), Amt("-30"));
}

TEST_F(Posting, ByAthleteNamesEachAthleteAndCutsTheDescription)
{
    const qint32 lee = addAccount(57, "Lee");
    addAthlete(lee, "Lee", "Christopher", 12, "STD", "12U", "A", false, QString(), true);
    addAthlete(lee, "Lee", "Robert", 10, "STD", "12U", QString(), false, "Bobby", true);
    addAthlete(lee, "Lee", "Nope", 9, "STD", "12U", QString(), false, QString(), false);
    // No account has this family number. The athlete is billed all the same, on a line with
    // account 0 and no account name, and an age of 0 is not shown after the name.
    addAthlete(99999, "Gone", "Orphan", 0, "STD", "12U", QString(), false, QString(), true);

    RunInputs in =
        inputs(PostStyle::ByAthlete, QStringLiteral("Spring uniform and team equipment fee"), QStringLiteral("25.00"));
    const BuiltRun run = BuildRun(*club, in, kNow);
    EXPECT_EQ(shown(run.lines),
              (QStringList{"0|25.00|Gone, Orphan|12U| |", "57|25.00|Lee, Christopher  12|12U / A| |Lee, Ann",
                           "57|25.00|Lee, Bobby  10|12U| |Lee, Ann"}));
    // Last name padded to 20, account number right-aligned in 10, then 999 less the age: 999 - 12
    // = 987. An older athlete has the smaller number and so comes first within the account.
    EXPECT_EQ(run.lines.value(2, col::SortKey).toString(),
              QStringLiteral("LEE") + QString(17, ' ') + QString(8, ' ') + "57" + "987");
    // The count of 3 includes the athlete without an account; the checks that follow look at Lee's
    // two rows only.
    EXPECT_EQ(PostRun(*club, in, run, QDate(2024, 9, 2)), 3);
    // The description has 37 characters. With " for Bobby" it makes 47 and fits; with " for
    // Christopher" it would make 53, so it loses the suffix's own length, 37 - 16 = 21, and not
    // just the three characters too many.
    EXPECT_EQ(rows("SELECT trans_description, debit_amount FROM \"Transaction\" WHERE family_no = ? "
                   "ORDER BY invtran_ptr",
                   {lee}),
              (QStringList{"Spring uniform and te for Christopher|250000",
                           "Spring uniform and team equipment fee for Bobby|250000"}));
    EXPECT_EQ(balance(lee), Amt("50"));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt WHERE IsSelected_1 <> 0"), QStringLiteral("3")); // ticks kept
}

// The description is cut only if it and the suffix together pass 50 characters, and then by the
// full length of the suffix. So 41 + 9 = 50 stays whole, while 42 + 9 = 51 is cut to 33 + 9 = 42.
// Trailing spaces in the description are kept.
TEST(DescriptionRule, CutsByTheSuffixLength)
{
    // 45 characters with an 11-character name: the first 29 and the suffix.
    EXPECT_EQ(DescriptionWithName(fifty(45), QStringLiteral("Christopher")), fifty(29) + " for Christopher");
    EXPECT_EQ(DescriptionWithName(fifty(50), QStringLiteral("Christopher")), fifty(34) + " for Christopher");
    EXPECT_EQ(DescriptionWithName(fifty(41), QStringLiteral("Alex")), fifty(41) + " for Alex"); // exactly 50
    EXPECT_EQ(DescriptionWithName(fifty(42), QStringLiteral("Alex")), fifty(33) + " for Alex");
    EXPECT_EQ(DescriptionWithName(QStringLiteral("Dues  "), QStringLiteral("Al")), QStringLiteral("Dues   for Al"));
}

TEST_F(Posting, AFailedPostingLeavesNothingBehind)
{
    groupFees("AG", " ", {"100"});
    const qint32 a = addAccount(1, "Able");
    addAthlete(a, "Able", "Al", 12);
    const qint32 b = addAccount(2, "Baker");
    addAthlete(b, "Baker", "Bo", 12);
    const RunInputs in = inputs(PostStyle::Standard);
    // The run is built before the balance is changed, so the failure can only come from posting.
    // Able sorts before Baker, which puts the overflow in the second account.
    const BuiltRun run = BuildRun(*club, in, kNow);
    // The second account's balance is at the edge of an amount: its update
    // overflows after the first account's rows were written.
    club->execute("UPDATE Family SET curbal_1 = ? WHERE family_no = ?",
                  {QVariant::fromValue(Money::fromRaw(std::numeric_limits<qint64>::max() - 5)), b});
    EXPECT_THROW(PostRun(*club, in, run, QDate(2024, 9, 2)), std::exception);
    // Rows and balances share one transaction: the overflow must also undo Able's row and balance,
    // which had already been written, and both accounts stay ticked for another try.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), QStringLiteral("0"));
    EXPECT_EQ(balance(a), Money());
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0"), QStringLiteral("2"));
}

TEST_F(Posting, CancelWhileBuildingLeavesNoLinesAndNothingPosted)
{
    groupFees("AG", " ", {"100"});
    for (int i = 1; i <= 200; ++i)
        addAthlete(addAccount(i, QStringLiteral("Name%1").arg(i)), QStringLiteral("Name%1").arg(i), "Kid", 10);
    const RunInputs in = inputs(PostStyle::Standard);
    qint64 seen = 0, total = 0;
    // The callback's return value decides whether the build goes on; false stops it. The last
    // state is kept so the checks can tell that the build ended before all 200 were done.
    const BuiltRun run = BuildRun(*club, in, kNow, Progress([&](const Progress::State &s) {
        seen = s.done;
        total = s.total;
        return s.done < 64; // the user presses Cancel at the first report
    }));
    EXPECT_TRUE(run.cancelled);
    // Lines already made when the cancel came are dropped, so a cancelled run can't be mistaken
    // for a short but complete one.
    EXPECT_EQ(run.lineCount(), 0);
    EXPECT_EQ(total, 200);
    EXPECT_LT(seen, 200);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\""), QStringLiteral("0"));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0"), QStringLiteral("200"));
}

#ifdef __GLIBC__
// A run's lines are many small blocks of the heap; once the run is let go
// the program goes back to its size before the run, even with a block still
// in use lying above the lines (as the window's own allocations after the
// run do), where the allocator alone would keep all of them.
TEST(BuiltRunMemory, TheLinesLetGoGoBackToTheSystem)
{
    const double before = PeakMemory::residentMb();
    // Declared outside the inner block so that it outlives the run and still holds its place in
    // the heap when memory is measured the second time.
    std::unique_ptr<QString> keptAbove;
    {
        BuiltRun run;
        run.lines.redim(1, 200000, 1, 3);
        // Filling in the numbers with arg gives each of the 600,000 cells a heap string of its
        // own; a bare QStringLiteral would share static data and take up almost nothing.
        for (int row = 1; row <= 200000; ++row)
            for (int col = 1; col <= 3; ++col)
                run.lines.setValue(row, col, QStringLiteral("Line %1, column %2 of the run").arg(row).arg(col));
        keptAbove = std::make_unique<QString>(QStringLiteral("a block still in use"));
        // Without proof that the lines really took memory, the small figure after the block would
        // say nothing about giving it back.
        ASSERT_GT(PeakMemory::residentMb() - before, 30.0);
    }
    EXPECT_LT(PeakMemory::residentMb() - before, 10.0);
}
#endif
