// Custom age groups: completion, order and checks at OK, the ready-made
// sets, and the rewrite of the table.
#include "core/session_state.h"
#include "lists_fixture.h"
#include "platform/grid/grid_array_model.h"
#include "setup_lists/age_groups.h"
#include "setup_lists/ui/age_groups_form.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace zt::test {
namespace {

using Pairs = QList<QPair<QString, QString>>;

// Builds the array the form edits: column 0 holds the row number, 1 the low age and 2 the high
// age. Array rows count from 1 and the pairs from 0, so row 3 takes pairs[2]. Rows past the last
// pair get empty ages, and arrayOf({}) is therefore an array with no groups at all.
GridArray arrayOf(const Pairs &pairs)
{
    GridArray rows(1, kAgeGroupRows, 0, 4);
    for (int r = 1; r <= kAgeGroupRows; ++r) {
        const bool has = r <= pairs.size();
        rows.setValue(r, 0, QString::number(r));
        rows.setValue(r, 1, has ? pairs[r - 1].first : QString());
        rows.setValue(r, 2, has ? pairs[r - 1].second : QString());
        rows.setValue(r, 3, QStringLiteral("999999"));
        rows.setValue(r, 4, QStringLiteral(" "));
    }
    return rows;
}

// Lists the rows in array order, so the result shows the sorting as well as the contents. Only a
// row with both ages empty is skipped; a half-filled one appears as "5-" or "-10".
QStringList filled(const GridArray &rows)
{
    QStringList out;
    for (int r = 1; r <= rows.rowUpper(); ++r)
        if (!rows.value(r, 1).toString().isEmpty() || !rows.value(r, 2).toString().isEmpty())
            out << rows.value(r, 1).toString() + "-" + rows.value(r, 2).toString();
    return out;
}

TEST(CheckAgeGroups, CompletesSortsAndRefuses)
{
    struct Case
    {
        Pairs input;
        QString message;
        // Counts from 1 in the sorted array, not in the input; 0 means that the check passed.
        int failingRow;
        // The rows as the check leaves them. They are completed and sorted even when it refuses
        // them.
        QStringList after;
    };
    // In the first case "5" with no high age becomes 5-109, "10" with no low age becomes 0-10, and
    // 0-0 counts as an empty row. Sorting is by high age and then low age, so 10-12 comes before
    // 11-12. In the third case the repeated 3-4 is typed in row 9 but reported as row 3, where the
    // sort puts it.
    const Case cases[] = {
        {{{"5", ""}, {"", "10"}, {"0", "0"}}, "", 0, {"0-10", "5-109"}},
        {{{"11", "12"}, {"10", "12"}, {"19", "99"}}, "", 0, {"10-12", "11-12", "19-99"}},
        {{{"1", "2"}, {"", ""}, {"3", "4"}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"3", "4"}},
         "Age groups cannot be duplicated !",
         3,
         {"1-2", "3-4", "3-4"}},
        {{{"12", "10"}}, "The low age cannot be greater than its corresponding high age !", 1, {"12-10"}},
        {{{"0", "110"}}, "Ages cannot be greater than 109 !", 1, {"0-110"}},
        {{{" 0 ", " 18 "}}, "", 0, {"0-18"}},
    };
    for (const Case &c : cases) {
        GridArray rows = arrayOf(c.input);
        // Starts at a value no case expects, so a pass proves that the check itself wrote the 0.
        int failing = -1;
        EXPECT_EQ(CheckAgeGroups(rows, failing), c.message);
        EXPECT_EQ(failing, c.failingRow);
        EXPECT_EQ(filled(rows), c.after);
        // Sorting moves the ages, while the last row keeps its own number and its filler in column
        // 3.
        EXPECT_EQ(rows.value(24, 0).toString(), "24");
        EXPECT_EQ(rows.value(24, 3).toString(), "999999");
    }
}

TEST(AgePresets, FillTheirSetsAndEmptyTheRest)
{
    // Ten rows are filled because set A has only six groups: rows 7 to 10 must come out empty, or
    // the old pairs would show up behind the set.
    GridArray rows = arrayOf({{"1", "1"},
                              {"2", "2"},
                              {"3", "3"},
                              {"4", "4"},
                              {"5", "5"},
                              {"6", "6"},
                              {"7", "7"},
                              {"8", "8"},
                              {"9", "9"},
                              {"10", "10"}});
    FillAgePreset(rows, "A");
    EXPECT_EQ(filled(rows), QStringList({"0-10", "11-12", "13-14", "15-16", "17-18", "19-99"}));
    FillAgePreset(rows, "B");
    EXPECT_EQ(filled(rows).size(), 8);
    FillAgePreset(rows, "US");
    EXPECT_EQ(filled(rows).size(), 17);
    EXPECT_EQ(filled(rows).last(), "95-99");
    // The set before this one has 17 groups and this one 16, so the count below also proves that
    // row 17 was cleared.
    FillAgePreset(rows, "FINA");
    EXPECT_EQ(filled(rows).first(), "0-24");
    EXPECT_EQ(filled(rows).size(), 16);
}

class AgeGroupsTable : public ListsFixture
{
protected:
    // Reads the table in the order the check sorts by, high age and then low age, so the expected
    // lists can be written the same way for both.
    QStringList stored()
    {
        QStringList out;
        for (const auto &row : club->select("SELECT low_age, high_age FROM AGEGROUPS ORDER BY high_age, low_age").rows)
            out << row[0].toString() + "-" + row[1].toString();
        return out;
    }
};

TEST_F(AgeGroupsTable, LoadsInHighAgeOrderAndSavesWhatPassed)
{
    club->execute("DELETE FROM AGEGROUPS");
    // Inserted out of order, and with a 0-0 pair that the load must leave out of both the rows and
    // the shown list.
    club->execute("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (19, 99), (0, 10), (11, 12), (0, 0)");
    AgePairs shown;
    GridArray rows = LoadAgeGroups(*club, &shown);
    EXPECT_EQ(filled(rows), QStringList({"0-10", "11-12", "19-99"}));
    // The shown list is what the save later compares the edited rows with, so it has to hold
    // exactly the stored pairs that were put on screen.
    EXPECT_EQ(shown, AgePairs({{0, 10}, {11, 12}, {19, 99}}));

    club->execute("DELETE FROM AGEGROUPS");
    EXPECT_EQ(filled(LoadAgeGroups(*club, &shown)), QStringList({"0-18"}));
    EXPECT_EQ(shown, AgePairs()) << "the 0 to 18 shown is not stored";

    // Saving an array without groups does not leave the table empty: a single 0 to 99 group is
    // written.
    SaveAgeGroups(*club, shown, arrayOf({}));
    EXPECT_EQ(stored(), QStringList({"0-99"}));
    // Loaded again so that shown holds the 0 to 99 just written. The save further down can then
    // tell that the preset dropped it, and removes it.
    GridArray preset = LoadAgeGroups(*club, &shown);
    FillAgePreset(preset, "A");
    int failing = 0;
    ASSERT_EQ(CheckAgeGroups(preset, failing), "");
    SaveAgeGroups(*club, shown, preset);
    EXPECT_EQ(stored(), QStringList({"0-10", "11-12", "13-14", "15-16", "17-18", "19-99"}));
}

TEST_F(AgeGroupsTable, ASaveChangesOnlyTheGroupsTheEditorChanged)
{
    club->execute("DELETE FROM AGEGROUPS");
    club->execute("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (0, 10), (11, 12), (19, 99)");
    AgePairs shown;
    // The shown list is fixed here, before the other workstation's changes, and is the base that
    // the save works out its own changes from.
    GridArray rows = LoadAgeGroups(*club, &shown);
    // Another workstation adds 40 to 44 and takes 0 to 10 away, and adds 13 to 14 as this one does.
    club->execute("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (40, 44), (13, 14)");
    club->execute("DELETE FROM AGEGROUPS WHERE low_age = 0");
    rows.setValue(2, 2, "13"); // 11 to 12 becomes 11 to 13
    // Row 4 is the first empty row, as three groups were loaded.
    rows.setValue(4, 1, "13");
    rows.setValue(4, 2, "14");
    // Against the shown list the editor dropped 11-12 and added 11-13 and 13-14. The 13-14 already
    // in the table is not stored twice. The 0-10 is still in the rows, but the editor did not
    // change it, so it is not put back, and 40-44 was not shown here, so it is not deleted.
    SaveAgeGroups(*club, shown, rows);
    EXPECT_EQ(stored(), QStringList({"11-13", "13-14", "40-44", "19-99"}));
}

TEST_F(AgeGroupsTable, AFailedSaveLeavesTheTableAsItWas)
{
    AgePairs shown;
    GridArray rows = LoadAgeGroups(*club, &shown);
    const QStringList before = stored();
    FillAgePreset(rows, "B");
    // The deletions are done when an addition is refused.
    club->execute("CREATE TRIGGER refuse BEFORE INSERT ON AGEGROUPS BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // The trigger's ABORT undoes only the refused insert. The deletions before it come back only
    // if the whole save is one transaction that is rolled back when the error is thrown.
    EXPECT_THROW(SaveAgeGroups(*club, shown, rows), db::DbError);
    EXPECT_EQ(stored(), before);
}

TEST(AgeGridMoves, FollowTheKeyAndStopAtTheEnds)
{
    using N = AgeGridNav;
    struct Case
    {
        N nav;
        int row, column, lastEdit;
        QPair<int, int> to;
    };
    // Forward and Back step through columns 1 and 2 and wrap between rows: from (5,2) on to (6,1),
    // and from (5,1) back to (4,2). Up and Down keep the column. At the ends, (24,2) going forward
    // and (1,1) going back, the cell stays where it is.
    const Case cases[] = {
        {N::Forward, 5, 1, 5, {5, 2}},    {N::Forward, 5, 2, 5, {6, 1}}, {N::Forward, 24, 2, 24, {24, 2}},
        {N::Forward, 24, 1, 24, {24, 2}}, {N::Back, 5, 1, 5, {4, 2}},    {N::Back, 5, 2, 5, {5, 1}},
        {N::Back, 1, 1, 1, {1, 1}},       {N::Back, 1, 2, 1, {1, 1}},    {N::Down, 5, 2, 5, {6, 2}},
        {N::Down, 24, 1, 24, {24, 1}},    {N::Up, 5, 1, 5, {4, 1}},      {N::Up, 1, 2, 1, {1, 2}},
        {N::None, 5, 1, 5, {5, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgeGridMove(c.nav, c.row, c.column, c.lastEdit), c.to)
            << int(c.nav) << " from " << c.row << "," << c.column;

    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        // Shift turns Up, Left and Return into no move, but Shift+Right still goes forward.
        // Backtab is listed with Shift because Qt reports Shift+Tab as that key.
        N nav;
    } keys[] = {
        {Qt::Key_Up, Qt::NoModifier, N::Up},
        {Qt::Key_Up, Qt::ShiftModifier, N::None},
        {Qt::Key_Down, Qt::NoModifier, N::Down},
        {Qt::Key_Left, Qt::NoModifier, N::Back},
        {Qt::Key_Left, Qt::ShiftModifier, N::None},
        {Qt::Key_Backtab, Qt::ShiftModifier, N::Back},
        {Qt::Key_Right, Qt::ShiftModifier, N::Forward},
        {Qt::Key_Return, Qt::NoModifier, N::Forward},
        {Qt::Key_Return, Qt::ShiftModifier, N::None},
        {Qt::Key_Tab, Qt::NoModifier, N::Forward},
        {Qt::Key_A, Qt::NoModifier, N::None},
    };
    for (const auto &k : keys)
        EXPECT_EQ(AgeGridNavForKey(k.key, k.mods), k.nav) << k.key;
}

// Drives the real form through its widgets. A test first calls go to open an age cell, then
// typeAndPress to fill it and leave it by a key, and reads the new position with at. Rows in these
// helpers count from 1, like the array.
class AgeGroupsWindow : public AgeGroupsTable
{
protected:
    void SetUp() override
    {
        AgeGroupsTable::SetUp();
        club->execute("DELETE FROM AGEGROUPS");
        // Known groups in rows 1 to 3, so row 4 is the first empty one in the tests below.
        club->execute("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (0, 10), (11, 12), (19, 99)");
    }
    static QTableView &grid(QWidget &w) { return *w.findChild<QTableView *>("TDBGridMultiAge"); }
    static void settle()
    {
        // processEvents alone does not carry out deleteLater, so those deletions are sent by hand.
        // Several rounds are run because handling one event can post another.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The open age cell's editor, or null.
    static QLineEdit *editor(QWidget &w)
    {
        settle();
        // A closed editor can still be a child of the window while hidden, so only a visible one
        // counts as open.
        for (QLineEdit *e : w.findChildren<QLineEdit *>("txtAgeCell"))
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Makes (row, column) of the array current, which opens an age cell.
    static void go(QWidget &w, int row, int column)
    {
        // Array rows count from 1 and model rows from 0: row 5 is model row 4. The columns are the
        // same in both.
        grid(w).setCurrentIndex(grid(w).model()->index(row - 1, column));
        settle();
    }
    // Types into the open cell (replacing its selected text) and presses `key`.
    static void typeAndPress(QWidget &w, const QString &text, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QLineEdit *e = editor(w);
        // This ends only the helper. The test that called it goes on, with the failure recorded.
        ASSERT_NE(e, nullptr) << "no age cell is open";
        e->selectAll();
        // Empty text sends no keys, so the cell keeps what it had and only the closing key is
        // pressed.
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key(key), mods);
        settle();
    }
    static QPair<int, int> at(QWidget &w)
    {
        const QModelIndex i = grid(w).currentIndex();
        // With no current index this gives (0, -1), which no real cell can match.
        return {i.row() + 1, i.column()};
    }
};

TEST_F(AgeGroupsWindow, OpensOnTheStoredGroupsWithNoCellOpen)
{
    frmAgeGroups w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Multiple Age Groups");
    EXPECT_EQ(filled(w.NewMultiArray()), QStringList({"0-10", "11-12", "19-99"}));
    // Column 0 holds the row number, so having it current opens no age cell.
    EXPECT_EQ(at(w), qMakePair(2, 0));
    EXPECT_EQ(editor(w), nullptr);
    EXPECT_TRUE(grid(w).isColumnHidden(3));
    EXPECT_EQ(grid(w).model()->headerData(1, Qt::Horizontal).toString(), "Low Age");
    EXPECT_TRUE(w.findChild<QLabel *>("pnlMiddle")->text().contains("- The highest age permitted is 109."));
}

TEST_F(AgeGroupsWindow, TypedAgesAreStoredAndTheKeysMoveTheCell)
{
    frmAgeGroups w;
    w.show();
    go(w, 5, 1);
    EXPECT_EQ(editor(w)->text(), " ") << "an empty cell opens as one blank, selected";
    typeAndPress(w, "x7", Qt::Key_Return); // the letter is dropped
    EXPECT_EQ(w.NewMultiArray().value(5, 1).toString(), "7");
    EXPECT_EQ(at(w), qMakePair(5, 2));
    typeAndPress(w, "12", Qt::Key_Return);
    EXPECT_EQ(w.NewMultiArray().value(5, 2).toString(), "12");
    EXPECT_EQ(at(w), qMakePair(6, 1));
    // Nothing is typed, so this tries the Up key on an untouched blank cell.
    typeAndPress(w, "", Qt::Key_Up);
    EXPECT_EQ(at(w), qMakePair(5, 1));
    typeAndPress(w, "8", Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(at(w), qMakePair(5, 2));

    // The last cell of the grid, from which Forward has nowhere to go.
    go(w, 24, 2);
    typeAndPress(w, "30", Qt::Key_Return);
    EXPECT_EQ(at(w), qMakePair(24, 2));
    EXPECT_NE(editor(w), nullptr) << "the cell stays open where it is";
    go(w, 1, 1);
    typeAndPress(w, "0", Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(w), qMakePair(1, 1));
    typeAndPress(w, "0", Qt::Key_Up);
    EXPECT_EQ(at(w), qMakePair(1, 1));
}

TEST_F(AgeGroupsWindow, AnAgeAbove109IsRefusedAndTheCellStaysOpen)
{
    frmAgeGroups w;
    w.show();
    go(w, 2, 2);
    // The answer is queued before the key, because the box comes up while the key is being
    // handled.
    prompts.press(ui::Button::Ok);
    typeAndPress(w, "110", Qt::Key_Return);
    EXPECT_EQ(boxTexts().last(), "Ages limited to 0 to 109 !");
    // The array keeps the old 12 while the open cell still shows the refused 110, so the user can
    // correct it.
    EXPECT_EQ(w.NewMultiArray().value(2, 2).toString(), "12");
    EXPECT_EQ(at(w), qMakePair(2, 2));
    ASSERT_NE(editor(w), nullptr);
    EXPECT_EQ(editor(w)->text(), "110");
    // 109 is itself allowed, and only now does the cell move on, from (2,2) to (3,1).
    typeAndPress(w, "109", Qt::Key_Return);
    EXPECT_EQ(w.NewMultiArray().value(2, 2).toString(), "109");
    EXPECT_EQ(at(w), qMakePair(3, 1));
}

TEST_F(AgeGroupsWindow, OkTakesTheOpenCellChecksAndSaves)
{
    frmAgeGroups w;
    w.show();
    go(w, 4, 1);
    // Return stores the low age and opens (4,2), whose blank is selected, so the next typing
    // replaces it.
    typeAndPress(w, "5", Qt::Key_Return);
    // Typed but not yet stored: OK takes it as it stands.
    QTest::keyClicks(editor(w), "0");
    click(w, "cmdOk");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The new row goes in as 5 and 0. A high age of 0 is completed like an empty one, which makes
    // it 5-109, last by high age.
    EXPECT_EQ(stored(), QStringList({"0-10", "11-12", "19-99", "5-109"}));
}

TEST_F(AgeGroupsWindow, AFailedCheckShowsTheSortedRowsAndSavesNothing)
{
    const QStringList before = stored();
    frmAgeGroups w;
    w.show();
    // Row 9 leaves a gap after the three stored groups, so the sort has to move the new pair up to
    // row 3, next to its twin.
    go(w, 9, 1);
    typeAndPress(w, "11", Qt::Key_Tab);
    typeAndPress(w, "12", Qt::Key_Tab);
    prompts.press(ui::Button::Ok);
    click(w, "cmdOk");
    EXPECT_EQ(boxTexts().last(), "Age groups cannot be duplicated !");
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(filled(w.NewMultiArray()), QStringList({"0-10", "11-12", "11-12", "19-99"}));
    EXPECT_EQ(at(w), qMakePair(3, 1)) << "the second of the pair, at Low Age";
    EXPECT_NE(editor(w), nullptr);
    EXPECT_EQ(stored(), before);
}

TEST_F(AgeGroupsWindow, PresetThenOkStoresItAndPresetThenCancelStoresNothing)
{
    const QStringList before = stored();
    {
        // The inner block destroys the first form, so the second one loads from the table and not
        // from a leftover preset.
        frmAgeGroups w;
        w.show();
        click(w, "cmd5YearFina");
        click(w, "cmdCancel");
    }
    EXPECT_EQ(stored(), before);
    frmAgeGroups w;
    w.show();
    go(w, 3, 1); // an open cell is dropped by the preset
    click(w, "cmdStdB");
    // The preset puts the current cell back in the number column, where no editor opens.
    EXPECT_EQ(at(w).second, 0);
    click(w, "cmdOk");
    EXPECT_EQ(stored(), QStringList({"0-6", "7-8", "9-10", "11-12", "13-14", "15-16", "17-18", "19-99"}));
}

TEST_F(AgeGroupsWindow, GroupsStoredPastTheRowsShownStayWhenTheShownOnesChange)
{
    club->execute("DELETE FROM AGEGROUPS");
    // Thirty one-year groups, more than the 24 rows of the form, so 25-25 to 30-30 are stored but
    // not on screen.
    for (int age = 1; age <= 30; ++age)
        club->execute("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (?, ?)", {age, age});
    QStringList after = stored();
    ASSERT_EQ(after.size(), 30);
    // 1-2 and 2-2 share the high age 2 and the lower low age goes first, so the changed group
    // stays at the front of the list.
    after.first() = "1-2";
    frmAgeGroups w;
    w.show();
    go(w, 1, 2);
    typeAndPress(w, "2", Qt::Key_Return);
    click(w, "cmdOk");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(boxTexts(), QStringList());
    // Groups that did not fit in the rows are not taken for deleted ones when the shown ones are
    // saved.
    EXPECT_EQ(stored(), after);
}

TEST_F(AgeGroupsWindow, ASaveGonePastKeepsTheFormOpenAndAnAbandonedOneCloses)
{
    const QStringList before = stored();
    club->execute("CREATE TRIGGER refuse BEFORE INSERT ON AGEGROUPS BEGIN SELECT RAISE(ABORT, 'locked'); END");
    frmAgeGroups w;
    w.show();
    click(w, "cmdStdA");
    // Ignore gives up this save but not the form; Abort, further down, closes it. The table is
    // unchanged after either.
    prompts.press(ui::Button::Ignore);
    click(w, "cmdOk");
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(filled(w.NewMultiArray()).first(), "0-10");
    EXPECT_EQ(filled(w.NewMultiArray()).size(), 6); // the rows stay to be saved again
    EXPECT_EQ(stored(), before);

    prompts.press(ui::Button::Abort);
    click(w, "cmdOk");
    EXPECT_FALSE(w.isVisible()); // the form closes
    EXPECT_EQ(stored(), before);
}

TEST_F(AgeGroupsWindow, ReportOnlyUserCannotChangeTheGroups)
{
    // Set before the form is built, so that it opens read-only.
    gUserLevel = 3;
    const QStringList before = stored();
    frmAgeGroups w;
    w.show();
    EXPECT_TRUE(w.readOnly());
    for (const char *name : {"cmdStdA", "cmdStdB", "cmd5YearUS", "cmd5YearFina", "cmdOk"})
        EXPECT_FALSE(w.findChild<QPushButton *>(name)->isEnabled()) << name;
    go(w, 1, 1);
    EXPECT_EQ(editor(w), nullptr);
    // Calling the methods directly goes round the disabled buttons, so each method has to refuse
    // by itself.
    w.fillPreset("A");
    w.cmdOk_Click();
    EXPECT_EQ(filled(w.NewMultiArray()), QStringList({"0-10", "11-12", "19-99"}));
    EXPECT_EQ(stored(), before);
}

} // namespace
} // namespace zt::test
