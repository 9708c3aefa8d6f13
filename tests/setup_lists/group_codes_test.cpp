// The group code list and its editor, driven by control name.
#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/edit_conflict.h"
#include "core/session_state.h"
#include "lists_fixture.h"
#include "setup_lists/ui/group_code_forms.h"
#include "setup_lists/ui/setup_commands.h"
#include "shell/ui/menu_commands.h"
#include "support/other_workstation.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <chrono>
#include <functional>

namespace zt::test {
namespace {

// Checks the group code list and its add and edit dialog, and above all how a changed or deleted
// code spreads to the rows that use it in AthleteZT, FAVORITES and GroupPayCodes. The editor runs
// while the click that opens it is still being handled, so a test first puts its actions in
// driveDialog and its message box answers in prompts, then clicks. Afterwards it reads the tables,
// the grid or the globals. SetUp seeds the same small data set before each test, with SR present
// as both group and subgroup so that a change spilling into the wrong type shows up.
class GroupCodesTest : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        seedCodes();
    }

    // The codes and the rows that use them, afresh.
    void seedCodes()
    {
        // Clears the tables first so that seedCodes() can be called again within a test, as the
        // loop over type changes does. A table name cannot be a bound parameter, so it is put into
        // the statement text.
        for (const char *table : {"GroupCodes", "AthleteZT", "FAVORITES", "GroupPayCodes"})
            club->execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        // Type 3 gets no code, and AG exists as type 0 only, which leaves both free as targets for
        // adding or moving a code.
        for (const auto &[abbr, desc, type] :
             std::initializer_list<std::tuple<const char *, const char *, int>>{{"SR", "Senior", 0},
                                                                                {"AG", "Age Group", 0},
                                                                                {"SR", "Senior Sub", 1},
                                                                                {"X1", "Sx one", 2},
                                                                                {"FR", "Freshman", 4}})
            club->execute("INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES (?, ?, ?)", {abbr, desc, type});
        // Two athletes: one holds SR as group and subgroup, the other X1 as SX group.
        club->execute("INSERT INTO AthleteZT (group_abbr, subgroup_abbr, sxgroup_abbr, class_year) "
                      "VALUES ('SR', 'SR', '', 'FR')");
        // Inserted second, so this athlete's value comes second in what athletes() returns.
        club->execute("INSERT INTO AthleteZT (group_abbr, subgroup_abbr, sxgroup_abbr, class_year) "
                      "VALUES ('AG', '', 'X1', '')");
        club->execute("INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup) "
                      "VALUES ('Main', 'SR', 'SR', 'FR', 'X1')");
        // FAVORITES and GroupPayCodes hold one row each, so the tests can read them without a
        // WHERE clause.
        club->execute("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr) VALUES ('SR', 'SR')");
    }

    QTableWidget &grid(frmCodes &w) { return *child<QTableWidget>(w, "TDBGCodes"); }
    // Needs the type name as well as the code, because SR is listed twice. If no row matches, the
    // failure is recorded and the previous row stays current.
    void selectRow(frmCodes &w, const QString &code, const QString &typeName)
    {
        QTableWidget &g = grid(w);
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.item(r, 0)->text() == code && g.item(r, 2)->text() == typeName) {
                g.setCurrentCell(r, 0);
                return;
            }
        ADD_FAILURE() << "no row " << code.toStdString();
    }
    // Fills the editor (a null text leaves its box) and presses OK.
    std::function<void(QDialog &)> fill(const QString &code, const QString &desc, int type)
    {
        // Captures by copy, since the function runs later, after fill() has returned.
        // ListsFixture::type is written out in full because the int parameter type hides it.
        return [=](QDialog &d) {
            if (!code.isNull())
                ListsFixture::type(d, "txtCode", code);
            if (!desc.isNull())
                ListsFixture::type(d, "txtDesc", desc);
            // A negative type leaves the radio buttons as the editor opened them: the row's own
            // type when editing, none when adding.
            if (type >= 0)
                child<QRadioButton>(d, QStringLiteral("SSOCode_%1").arg(type))->setChecked(true);
            click(d, "cmdSave_0");
        };
    }
    // Empty values keep their place, so the seeded subgroups read "SR," and the seeded SX groups
    // ",X1".
    QString athletes(const char *column)
    {
        QStringList v;
        for (const auto &row : club->select(QStringLiteral("SELECT %1 FROM AthleteZT ORDER BY rowid").arg(column)).rows)
            v << row[0].toString();
        return v.join(',');
    }
};

TEST_F(GroupCodesTest, ListsEveryTypeFiltersAndSortsByHeading)
{
    frmCodes w;
    // The rows come in type order, and AG precedes SR within type 0 although it was inserted
    // later.
    EXPECT_EQ(gridRows(grid(w), 3),
              QStringList({"AG|Age Group|Group", "SR|Senior|Group", "SR|Senior Sub|Subgroup", "X1|Sx one|SX Group",
                           "FR|Freshman|School Year"}));
    EXPECT_TRUE(
        child<QLabel>(w, "lblInfo")->text().startsWith("These 3 character codes can be used for filtering and"));
    EXPECT_EQ(grid(w).horizontalHeaderItem(0)->background().style(), Qt::NoBrush);

    // The number after optType_ is the TYPE to show; 5 stands for all types.
    click(w, "optType_2");
    EXPECT_EQ(gridRows(grid(w), 3), QStringList({"X1|Sx one|SX Group"}));

    click(w, "optType_5");
    grid(w).horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(grid(w).item(0, 1)->text(), "Age Group");
    // Row 4 is the last of the five: by description they run Age Group, Freshman, Senior, Senior
    // Sub, Sx one.
    EXPECT_EQ(grid(w).item(4, 1)->text(), "Sx one");
    EXPECT_EQ(grid(w).horizontalHeaderItem(1)->background().color(), QColor(255, 255, 0));
    // The narrow last column changes neither order nor colours.
    grid(w).horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(w.sortColumn(), 1);
    EXPECT_EQ(grid(w).item(0, 1)->text(), "Age Group");
}

// A Show Types choice and a heading clicked while another workstation keeps
// every reader out, the box answered Ignore or Abort: the rows stay as they
// were, and the choice and the heading's mark go back to what they show.
TEST_F(GroupCodesTest, AChoiceOrHeadingClickedWhileTheListIsKeptOutShowsWhatTheRowsShow)
{
    shareClub();
    frmCodes w;
    // Real mouse clicks follow, and isVisible() is checked later, so unlike in the other list
    // tests the window has to be on screen.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    clickHeading(grid(w), 1);
    const QStringList shown = gridRows(grid(w), 3);
    ASSERT_EQ(shown.first(), "AG|Age Group|Group");
    const struct
    {
        const char *name;
        std::function<void()> click;
    } cases[] = {
        {"Show Types",
         [&] {
             auto *sx = child<QRadioButton>(w, "optType_2");
             // Clicks near the left edge, because the default point, the centre of the widget, can
             // lie outside the part of a radio button that reacts. A real click checks the button
             // before the window tries to read, which is the state that has to be undone.
             QTest::mouseClick(sx, Qt::LeftButton, {}, QPoint(8, sx->height() / 2));
         }},
        {"heading", [&] { clickHeading(grid(w), 2); }},
    };
    for (const auto &c : cases) {
        for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
            SCOPED_TRACE(std::string(c.name) + (answer == ui::Button::Ignore ? " Ignore" : " Abort"));
            // Boxes from earlier rounds stay in the record, so the count is compared with its
            // value before this click.
            const qsizetype boxes = prompts.shown().size();
            {
                // Lives only to the end of this inner block. The other workstation has therefore
                // let go before GetCodes() reads below; otherwise that read would be kept out too.
                OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
                prompts.press(answer);
                c.click();
            }
            EXPECT_EQ(prompts.shown().size(), boxes + 1);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(gridRows(grid(w), 3), shown);
            EXPECT_TRUE(child<QRadioButton>(w, "optType_5")->isChecked());
            EXPECT_FALSE(child<QRadioButton>(w, "optType_2")->isChecked());
            // The filter and sort column are checked apart from the controls, since a button put
            // back on screen while typeFilter() still said 2 would show up only at the next read.
            EXPECT_EQ(w.typeFilter(), 5);
            EXPECT_EQ(w.sortColumn(), 1);
            EXPECT_EQ(grid(w).horizontalHeaderItem(1)->background().color(), QColor(255, 255, 0));
            EXPECT_EQ(grid(w).horizontalHeaderItem(2)->background().style(), Qt::NoBrush);
            // The next read shows the rows in the order and of the types marked.
            ASSERT_TRUE(w.GetCodes());
            EXPECT_EQ(gridRows(grid(w), 3), shown);
        }
    }
    // With the other workstation gone, both take.
    cases[0].click();
    EXPECT_EQ(gridRows(grid(w), 3), QStringList({"X1|Sx one|SX Group"}));
    cases[1].click();
    EXPECT_EQ(w.sortColumn(), 2);
    EXPECT_EQ(grid(w).horizontalHeaderItem(2)->background().color(), QColor(255, 255, 0));
}

TEST_F(GroupCodesTest, EditorRefusesIncompleteAndDuplicateCodes)
{
    struct Case
    {
        QString code, desc;
        int type;
        QString message;
    };
    // Each case breaks a single rule, so the order of the editor's checks is not tested. "sr"
    // clashes with the seeded SR group, which shows that codes are compared without regard to
    // case.
    const Case cases[] = {
        {"NEW", "Something", -1, "You must enter a Code Type"},
        {"   ", "Something", 0, "You must enter a Code"},
        {"NEW", "   ", 0, "You must enter a Description"},
        {"sr", "Other", 0, "That Code/Type combination already exists."},
    };
    frmCodes w;
    for (const Case &c : cases) {
        prompts.press(ui::Button::Ok);
        // fill() only builds a function, so it is called at once with d. The refusal leaves the
        // editor open, and cmdSave_1 then closes it without saving.
        driveDialog = [&](QDialog &d) {
            fill(c.code, c.desc, c.type)(d);
            EXPECT_FALSE(d.result() == QDialog::Accepted);
            click(d, "cmdSave_1");
        };
        click(w, "SSCTool_0");
        EXPECT_EQ(boxTexts().last(), c.message);
    }
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes"), "5");

    // The same code in another type, typed with blanks around it, is a new row.
    driveDialog = fill(" AG ", " Age sub ", 1);
    click(w, "SSCTool_0");
    EXPECT_EQ(cell("SELECT DESC FROM GroupCodes WHERE ABBR = 'AG' AND TYPE = 1"), "Age sub");
    EXPECT_EQ(grid(w).item(grid(w).currentRow(), 1)->text(), "Age sub");
}

TEST_F(GroupCodesTest, ChangedCodeIsCarriedWithinItsTypeTogetherWithTheRow)
{
    frmCodes w;
    selectRow(w, "SR", "Subgroup");
    prompts.press(ui::Button::Yes);
    // The apostrophe would break any SQL that pasted the code in as plain text. The null
    // description and the -1 leave the other fields as loaded.
    driveDialog = fill("S'B", QString(), -1);
    click(w, "SSCTool_1");
    EXPECT_TRUE(boxTexts().last().startsWith("Warning: You have changed the original code from 'SR' to 'S'B'."));
    // The doubled quote is how an SQL literal writes S'B.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes WHERE ABBR = 'S''B' AND TYPE = 1"), "1");
    EXPECT_EQ(athletes("subgroup_abbr"), "S'B,");
    // The same athlete also holds SR as a group, and that must not follow a subgroup's new code.
    EXPECT_EQ(athletes("group_abbr"), "SR,AG");
    EXPECT_EQ(cell("SELECT FavSubGr || '/' || FavGroup FROM FAVORITES"), "S'B/SR");
    EXPECT_EQ(cell("SELECT subgroup_abbr || '/' || group_abbr FROM GroupPayCodes"), "S'B/SR");
}

// Another workstation renames the code (and carries it) while the editor is
// open: a rename here would carry from a code no athlete holds any more, so
// it is refused and the editor shows the row again as stored; the rename
// made over that row is carried.
TEST_F(GroupCodesTest, ACodeChangedHereAndElsewhereIsRefusedAndShownAgain)
{
    frmCodes w;
    selectRow(w, "AG", "Group");
    // Runs while the editor is open and has already loaded AG, so the updates below land between
    // its load and its save.
    driveDialog = [&](QDialog &d) {
        club->execute("UPDATE GroupCodes SET ABBR = 'AX' WHERE ABBR = 'AG' AND TYPE = 0");
        club->execute("UPDATE AthleteZT SET group_abbr = 'AX' WHERE group_abbr = 'AG'");
        prompts.press(ui::Button::Yes);
        // Two boxes follow one press of OK: Yes accepts the warning about the changed code, then
        // Ok closes the notice that the row was changed elsewhere.
        prompts.press(ui::Button::Ok);
        fill("AZ", QString(), -1)(d);
        EXPECT_EQ(boxTexts().last(), RowChangedMessage("group code"));
        EXPECT_NE(d.result(), QDialog::Accepted);
        // The box shows the other workstation's AX, not the AZ typed here, so the editor reloaded
        // the row after refusing.
        EXPECT_EQ(child<QLineEdit>(d, "txtCode")->text(), "AX");
        EXPECT_EQ(athletes("group_abbr"), "SR,AX");

        // This time only the warning comes up, because the editor now starts from AX. The rename
        // is carried from AX to AZ, which turns the athletes' groups from "SR,AX" into "SR,AZ".
        prompts.press(ui::Button::Yes);
        fill("AZ", QString(), -1)(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    click(w, "SSCTool_1");
    EXPECT_EQ(athletes("group_abbr"), "SR,AZ");
    EXPECT_EQ(cell("SELECT DESC FROM GroupCodes WHERE ABBR = 'AZ' AND TYPE = 0"), "Age Group");
}

// A changed code is carried into the columns of the type the row has after
// the edit; a change of the type alone carries nothing.
TEST_F(GroupCodesTest, ChangedCodeIsCarriedIntoTheColumnsOfItsNewType)
{
    // In "used there", the group SR becomes PRX of type 1: the old code is looked up in the
    // subgroup columns, so subgroups turn from SR to PRX while groups keep SR. In "new code, new
    // type", AG becomes SR of type 2, but no athlete has AG as SX group, so nothing changes, not
    // even the athlete whose group is AG.
    const struct
    {
        const char *what;
        const char *code, *typeName; // the row edited
        const char *newCode;         // null: the code stays
        int newType;
        // Afterwards: athletes' groups, subgroups and SX groups; the favourite's
        // group/subgroup; the fee schedule's group/subgroup.
        const char *groups, *subgroups, *sxGroups, *favourite, *fees;
    } cases[] = {
        {"same code, new type", "SR", "Group", nullptr, 2, "SR,AG", "SR,", ",X1", "SR/SR", "SR/SR"},
        {"new code, same type", "SR", "Group", "SX", 0, "SX,AG", "SR,", ",X1", "SX/SR", "SX/SR"},
        {"new code, new type", "AG", "Group", "SR", 2, "SR,AG", "SR,", ",X1", "SR/SR", "SR/SR"},
        {"new code, new type, used there", "SR", "Group", "PRX", 1, "SR,AG", "PRX,", ",X1", "SR/PRX", "SR/PRX"},
        {"SX group into SX subgroups", "X1", "SX Group", "X2", 3, "SR,AG", "SR,", ",X1", "SR/SR", "SR/SR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits the data, so it starts again from the seeded rows and a new window.
        seedCodes();
        frmCodes w;
        selectRow(w, QString::fromLatin1(c.code), QString::fromLatin1(c.typeName));
        // The warning comes up for a changed code but not for a change of type alone, so an answer
        // is queued only when the code changes.
        if (c.newCode)
            prompts.press(ui::Button::Yes);
        driveDialog = fill(c.newCode ? QString::fromLatin1(c.newCode) : QString(), QString(), c.newType);
        click(w, "SSCTool_1");
        EXPECT_EQ(athletes("group_abbr"), QString::fromLatin1(c.groups));
        EXPECT_EQ(athletes("subgroup_abbr"), QString::fromLatin1(c.subgroups));
        EXPECT_EQ(athletes("sxgroup_abbr"), QString::fromLatin1(c.sxGroups));
        EXPECT_EQ(cell("SELECT FavGroup || '/' || FavSubGr FROM FAVORITES"), QString::fromLatin1(c.favourite));
        EXPECT_EQ(cell("SELECT group_abbr || '/' || subgroup_abbr FROM GroupPayCodes"), QString::fromLatin1(c.fees));
        // When the code stays, the row is looked up under its old code and the new type.
        const QString code = QString::fromLatin1(c.newCode ? c.newCode : c.code);
        EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes WHERE ABBR = ? AND TYPE = ?", {code, c.newType}), "1");
    }
}

TEST_F(GroupCodesTest, TypeOnlyChangeIntoATypeHoldingTheCodeIsRefused)
{
    frmCodes w;
    selectRow(w, "SR", "Group");
    prompts.press(ui::Button::Ok);
    driveDialog = [&](QDialog &d) {
        // Moves the group SR to type 1, where an SR already exists. Code and description are left
        // alone, so the type is the sole cause of the clash.
        fill(QString(), QString(), 1)(d);
        click(d, "cmdSave_1");
    };
    click(w, "SSCTool_1");
    // Compares the whole list of boxes, which also shows that no warning about a changed code came
    // before the refusal.
    EXPECT_EQ(boxTexts(), QStringList({"That Code/Type combination already exists."}));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes WHERE ABBR = 'SR'"), "2");
}

TEST_F(GroupCodesTest, CaseOnlyChangeAsksNothingAndCarriesNothing)
{
    // Stores the code in lower case first, so that the edit below changes nothing but its case.
    club->execute("UPDATE GroupCodes SET ABBR = 'ag' WHERE ABBR = 'AG'");
    frmCodes w;
    selectRow(w, "ag", "Group");
    driveDialog = fill("AG", QString(), -1);
    click(w, "SSCTool_1");
    // No answer was queued and no box appeared: a code differing only in case does not count as a
    // changed code.
    EXPECT_TRUE(prompts.shown().isEmpty());
    // Found by type and description, so the result shows the spelling actually stored.
    EXPECT_EQ(cell("SELECT ABBR FROM GroupCodes WHERE TYPE = 0 AND DESC = 'Age Group'"), "AG");
}

TEST_F(GroupCodesTest, AnsweringNoToTheChangeKeepsEverything)
{
    frmCodes w;
    selectRow(w, "SR", "Group");
    prompts.press(ui::Button::No);
    driveDialog = [&](QDialog &d) {
        // Answering No cancels the save but not the editor, so it is still open, not accepted, and
        // is closed with cmdSave_1.
        fill("ZZ", QString(), -1)(d);
        EXPECT_NE(d.result(), QDialog::Accepted);
        click(d, "cmdSave_1");
    };
    click(w, "SSCTool_1");
    EXPECT_EQ(athletes("group_abbr"), "SR,AG");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes WHERE ABBR = 'ZZ'"), "0");
}

TEST_F(GroupCodesTest, DeleteClearsTheCodeOfItsTypeOnly)
{
    // Puts the seeded favourite into memory as the default, so the test can see which globals the
    // deletion clears.
    gFavorite = "Main";
    gFavGroup = "SR";
    gFavSubGr = "SR";
    frmCodes w;
    selectRow(w, "SR", "Group");
    // No goes to the first press of SSCTool_2, after which all five codes remain; Yes goes to the
    // second.
    prompts.press(ui::Button::No).press(ui::Button::Yes);
    click(w, "SSCTool_2");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes"), "5");
    click(w, "SSCTool_2");
    EXPECT_EQ(boxTexts().last(),
              "Warning: This action will remove the selected Code and clear that code from any "
              "athlete that is using it.\r\n\r\nDo you still want to remove: SR : Senior ?");
    EXPECT_EQ(prompts.shown().last().title, "Remove Code");
    EXPECT_EQ(athletes("group_abbr"), ",AG");
    EXPECT_EQ(athletes("subgroup_abbr"), "SR,");
    // The group is emptied in the favourite and the fee schedule alike, while the subgroup SR in
    // the same rows stays.
    EXPECT_EQ(cell("SELECT FavGroup || '/' || FavSubGr FROM FAVORITES"), "/SR");
    EXPECT_EQ(cell("SELECT group_abbr || '/' || subgroup_abbr FROM GroupPayCodes"), "/SR");
    EXPECT_EQ(gFavGroup, "");
    EXPECT_EQ(gFavSubGr, "SR");
    // The next row became current.
    EXPECT_EQ(grid(w).item(grid(w).currentRow(), 2)->text(), "Subgroup");
}

TEST_F(GroupCodesTest, DeletingAnSxGroupLeavesTheFavouriteRows)
{
    gFavorite = "Main";
    gFavSXGroup = "X1";
    frmCodes w;
    selectRow(w, "X1", "SX Group");
    prompts.press(ui::Button::Yes);
    w.findChild<QAction *>("mnuDelete")->trigger();
    EXPECT_EQ(athletes("sxgroup_abbr"), ",");
    // Unlike a deleted group, a deleted SX group stays in the stored favourite; it is cleared from
    // the athletes and from gFavSXGroup in memory.
    EXPECT_EQ(cell("SELECT FavSXGroup FROM FAVORITES"), "X1");
    EXPECT_EQ(gFavSXGroup, "");
}

TEST_F(GroupCodesTest, ClosingReloadsTheGroupListInMemory)
{
    auto *w = new frmCodes;
    driveDialog = fill("NW", "New one", 0);
    click(*w, "SSCTool_0");
    // The new code is already in the table but not yet in gGroupArray, which is reloaded on
    // closing and not after each save.
    EXPECT_TRUE(std::none_of(gGroupArray.begin(), gGroupArray.end(), [](const auto &g) { return g.Abbr == "NW"; }));
    w->close();
    EXPECT_TRUE(std::any_of(gGroupArray.begin(), gGroupArray.end(), [](const auto &g) { return g.Abbr == "NW"; }));
}

TEST_F(GroupCodesTest, MenuCommandShowsOneListBesideTheMainWindow)
{
    RegisterSetupListCommands();
    ASSERT_EQ(runCommand(CommandId::GroupsAndSubgroups), CommandResult::Ran);
    // Looks through the application's top-level windows, since the command hands back no pointer.
    // Hidden lists are skipped.
    auto lists = [] {
        QList<frmCodes *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<frmCodes *>(w); c && c->isVisible())
                found << c;
        return found;
    };
    ASSERT_EQ(lists().size(), 1);
    frmCodes *first = lists().first();
    EXPECT_EQ(first->windowTitle(), "Groups and Subgroups");
    EXPECT_FALSE(first->isModal());
    // Using the command again brings the same window forward.
    ASSERT_EQ(runCommand(CommandId::GroupsAndSubgroups), CommandResult::Ran);
    // Compares pointers, so a second window that replaced the first would fail as well as an extra
    // one.
    EXPECT_EQ(lists(), QList<frmCodes *>{first});
    // Has to go before the refusal is tested, or lists() would still find this window at the end.
    delete first;
    // Report-only users are turned away before anything opens.
    gUserLevel = 3;
    prompts.press(ui::Button::Ok);
    EXPECT_EQ(runCommand(CommandId::GroupsAndSubgroups), CommandResult::Refused);
    EXPECT_EQ(boxTexts().last(), "Access Denied to Report Only Users");
    EXPECT_TRUE(lists().isEmpty());
}

TEST_F(GroupCodesTest, EmptyListIgnoresEditAndDelete)
{
    club->execute("DELETE FROM GroupCodes");
    frmCodes w;
    // With no rows there is no current row, so both buttons return without a box. No answer is
    // queued for them.
    click(w, "SSCTool_1");
    click(w, "SSCTool_2");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

} // namespace
} // namespace zt::test
