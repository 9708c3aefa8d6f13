// The favourite filter window, driven by control name: add, edit, delete and
// their refusals, and the default favourite in OPTIONS and in memory.
#include "core/club_options.h"
#include "core/session_state.h"
#include "lists_fixture.h"
#include "platform/ui/multi_column_combo.h"
#include "setup_lists/ui/favorites_form.h"
#include "setup_lists/ui/setup_commands.h"
#include "shell/code_lists.h"
#include "shell/ui/menu_commands.h"

#include <QAction>
#include <QLabel>
#include <QTest>

namespace zt::test {
namespace {

// Checks the favourites window by pressing its controls and then reading back three places: the
// FAVORITES table, the Favorite column of OPTIONS, and the gFav globals in memory. Before each
// test SetUp reseeds the codes and two favourites, so no test depends on another. The helpers
// stored() and memory() join their six fields in the same order, which lets a table row and the
// globals be compared with the same kind of literal. Answers to message boxes have to be queued in
// prompts before the click or key press that raises the box.
class FavoritesTest : public ListsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the statements below already use club.
        ListsFixture::SetUp();
        club->execute("DELETE FROM GroupCodes");
        // Types 0 to 4 each get a code. Type 0 gets two, so a test can move a favourite from SR to
        // AG.
        for (const auto &[abbr, desc, type] :
             std::initializer_list<std::tuple<const char *, const char *, int>>{{"SR", "Senior", 0},
                                                                                {"AG", "Age Group", 0},
                                                                                {"ELT", "Elite", 1},
                                                                                {"X1", "Sx one", 2},
                                                                                {"X2", "Sx sub", 3},
                                                                                {"FR", "Freshman", 4}})
            club->execute("INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES (?, ?, ?)", {abbr, desc, type});
        // Comes after the inserts, so the codes above are already in the table when it is given
        // club.
        GetGroups(*club);
        club->execute("DELETE FROM FAVORITES");
        // Seniors fills all five code columns and Ages only its group. The unused codes are empty
        // strings, not NULL: stored() joins columns with ||, and one NULL would turn its whole
        // result into NULL.
        club->execute("INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr) VALUES "
                      "('Seniors', 'SR', 'ELT', 'FR', 'X1', 'X2'), ('Ages', 'AG', '', '', '', '')");
    }

    QTableWidget &grid(QWidget &w) { return *child<QTableWidget>(w, "TDBGFav"); }
    // n follows the TYPE numbers seeded in SetUp: a code picked in combo 0 ends up in FavGroup, 1
    // in FavSubGr, 2 in FavSXGroup and 4 in FavClass.
    ui::MultiColumnCombo &combo(QWidget &w, int n)
    {
        return *child<ui::MultiColumnCombo>(w, QStringLiteral("CSCboGroup_%1").arg(n));
    }
    // Makes the row with exactly this name current, since the buttons act on the current row. A
    // missing name is recorded as a failure but does not stop the test, which goes on with
    // whatever row was current before.
    void selectName(QWidget &w, const QString &name)
    {
        QTableWidget &g = grid(w);
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.item(r, 0)->text() == name) {
                g.setCurrentCell(r, 0);
                return;
            }
        ADD_FAILURE() << "no favourite " << name.toStdString();
    }
    // Compares the first list column without surrounding blanks, so a padded entry still matches
    // its code.
    void pickCode(QWidget &w, int n, const QString &code)
    {
        ui::MultiColumnCombo &c = combo(w, n);
        for (int i = 0; i < c.listCount(); ++i)
            if (c.column(i, 0).trimmed() == code) {
                c.setListIndex(i);
                return;
            }
        ADD_FAILURE() << "no code " << code.toStdString();
    }
    // The name is part of the result, so the stored spelling is checked as well. The class comes
    // last here, although the INSERT in SetUp lists it third.
    QString stored(const QString &name)
    {
        return cell("SELECT FavName || '|' || FavGroup || '|' || FavSubGr || '|' || FavSXGroup || '|' || FavSXSubGr "
                    "|| '|' || FavClass FROM FAVORITES WHERE FavName = ?",
                    {name});
    }
    // Six fields give five bars: Ages as default reads "Ages|AG||||", and a cleared default reads
    // "|||||".
    QString memory() const
    {
        return QStringList{gFavorite, gFavGroup, gFavSubGr, gFavSXGroup, gFavSXSubGr, gFavClass}.join('|');
    }
    // The club's OPTIONS row names `name` as the default, as after an open.
    void setDefault(const QString &name)
    {
        club->execute("DELETE FROM OPTIONS");
        club->execute("INSERT INTO OPTIONS (Language, Favorite) VALUES ('English', ?)", {name});
        // Only the name goes into memory here. A test that expects certain codes in memory()
        // without saving first has to set those globals itself.
        gFavorite = name;
    }
    QString label(QWidget &w) { return child<QLabel>(w, "lblFavorite")->text(); }
};

TEST_F(FavoritesTest, AddStoresTrimmedNameAndChosenCodes)
{
    frmFav w;
    EXPECT_EQ(w.windowTitle(), "Favorite Defaults");
    // The comparison is case-sensitive: "none" is expected here, but "None" once a default has
    // been cleared or cannot be found.
    EXPECT_EQ(label(w), "none");
    // Ages comes first although it was inserted second, so the rows are ordered by name and not by
    // insertion.
    EXPECT_EQ(gridRows(grid(w), 6), QStringList({"Ages|AG||||", "Seniors|SR|ELT|X1|X2|FR"}));
    click(w, "SSCTool_0");
    // The window is never shown in this test, so isVisible() would be false for all its children.
    // isVisibleTo() tells whether the panel would appear if the window did.
    EXPECT_TRUE(child<QWidget>(w, "SSFFav")->isVisibleTo(&w));
    EXPECT_FALSE(grid(w).isVisibleTo(&w));
    EXPECT_EQ(combo(w, 4).value().trimmed(), "");
    type(w, "txtFavorite", "  Elite ");
    pickCode(w, 1, "ELT");
    pickCode(w, 4, "FR");
    click(w, "cmdSave_0");
    // The blanks around the typed name are gone, and the combos left alone (0, 2 and 3) are stored
    // as empty strings.
    EXPECT_EQ(stored("Elite"), "Elite||ELT|||FR");
    EXPECT_TRUE(grid(w).isVisibleTo(&w));
    EXPECT_EQ(grid(w).item(grid(w).currentRow(), 0)->text(), "Elite");
}

TEST_F(FavoritesTest, RefusalsKeepThePanelOpenAndStoreNothing)
{
    // The blank name counts as missing, and " seniors " clashes with Seniors, so names are
    // compared without outer blanks and without regard to case.
    const struct
    {
        QString name;
        bool edit; // edit "Ages" instead of adding
        QString message;
    } cases[] = {
        {"   ", false, "You must enter a name for this Favorite"},
        {"O'Neil", false, "No quote marks are allowed in the Favorite Name"},
        {"Tw\"o", true, "No quote marks are allowed in the Favorite Name"},
        {" seniors ", false, "This Filter name already exists.  Please choose another."},
        // Renaming onto another favourite's name is refused the same way.
        {"SENIORS", true, "This Filter name already exists.  Please choose another."},
    };
    frmFav w;
    for (const auto &c : cases) {
        selectName(w, "Ages");
        click(w, c.edit ? "SSCTool_1" : "SSCTool_0");
        type(w, "txtFavorite", c.name);
        // Queued before the click, because the refusal box comes up while the click is being
        // handled.
        prompts.press(ui::Button::Ok);
        click(w, "cmdSave_0");
        EXPECT_EQ(boxTexts().last(), c.message) << c.name.toStdString();
        EXPECT_TRUE(child<QWidget>(w, "SSFFav")->isVisibleTo(&w));
        // Backs out of the panel that the refusal left open, so the next case starts from the list
        // again.
        click(w, "cmdSave_1");
    }
    // The inner ORDER BY gives the joined names a fixed order, so one string shows that nothing
    // was added or renamed.
    EXPECT_EQ(cell("SELECT group_concat(FavName, ',') FROM (SELECT FavName FROM FAVORITES ORDER BY FavName)"),
              "Ages,Seniors");
}

TEST_F(FavoritesTest, EditWritesItsOwnRowAndEmptyCodesStayEmpty)
{
    frmFav w;
    // Editing Ages (no subgroup) right after Seniors (which has one).
    selectName(w, "Seniors");
    click(w, "SSCTool_1");
    EXPECT_EQ(child<QLineEdit>(w, "txtFavorite")->text(), "Seniors");
    EXPECT_EQ(combo(w, 1).value(), "ELT");
    click(w, "cmdSave_1");
    selectName(w, "Ages");
    // Emits the grid's signal directly; a double click on a row opens it for editing just as
    // SSCTool_1 does.
    grid(w).cellDoubleClicked(grid(w).currentRow(), 0);
    // ELT was in this combo a moment ago for Seniors. If loading skipped empty codes, it would
    // still be there and be saved into Ages.
    EXPECT_EQ(combo(w, 1).value().trimmed(), "");
    // Differs from the stored name only in case, so the duplicate check must not count the row
    // being edited as a clash with itself.
    type(w, "txtFavorite", "ages");
    pickCode(w, 2, "X1");
    click(w, "cmdSave_0");
    EXPECT_EQ(stored("ages"), "ages|AG||X1||");
    EXPECT_EQ(stored("Seniors"), "Seniors|SR|ELT|X1|X2|FR");
    // Still two rows: the edit updated Ages and did not insert a second favourite.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM FAVORITES"), "2");
}

TEST_F(FavoritesTest, SetAndClearDefaultWriteOptionsAndMemory)
{
    frmFav w;
    selectName(w, "Seniors");
    click(w, "SSCTool_3");
    EXPECT_EQ(memory(), "Seniors|SR|ELT|X1|X2|FR");
    EXPECT_EQ(cell("SELECT Favorite FROM OPTIONS"), "Seniors");
    EXPECT_EQ(label(w), "Seniors");
    EXPECT_EQ(w.markedDefault(), "Seniors");
    // The menu's Set Default moves the default, and its mark, to Ages.
    selectName(w, "Ages");
    w.findChild<QAction *>("mnuSetDefault")->trigger();
    EXPECT_EQ(memory(), "Ages|AG||||");
    EXPECT_EQ(w.markedDefault(), "Ages");
    click(w, "SSCTool_4");
    EXPECT_EQ(memory(), "|||||");
    EXPECT_EQ(cell("SELECT Favorite FROM OPTIONS"), "");
    EXPECT_EQ(label(w), "None");
    EXPECT_EQ(w.markedDefault(), "");

    // Reopened, the window finds the default (without regard to case).
    gFavorite = "SENIORS";
    // The label keeps the spelling held in gFavorite, while the mark and the current row come from
    // the matching grid row, "Seniors".
    frmFav again;
    EXPECT_EQ(label(again), "SENIORS");
    EXPECT_EQ(again.markedDefault(), "Seniors");
    EXPECT_EQ(grid(again).item(grid(again).currentRow(), 0)->text(), "Seniors");
    // No row has this name, so the label falls back to "None" although gFavorite is not empty.
    gFavorite = "Gone";
    frmFav missing;
    EXPECT_EQ(label(missing), "None");
}

TEST_F(FavoritesTest, RenamingTheDefaultCarriesItIntoOptionsAndMemory)
{
    // Has to precede the window, which takes its current row from the default when it is built.
    setDefault("Seniors");
    frmFav w;
    click(w, "SSCTool_1"); // the default's row is current
    type(w, "txtFavorite", "Top");
    pickCode(w, 0, "AG");
    click(w, "cmdSave_0");
    EXPECT_EQ(stored("Top"), "Top|AG|ELT|X1|X2|FR");
    EXPECT_EQ(cell("SELECT Favorite FROM OPTIONS"), "Top");
    // setDefault() put only the name into memory, so the five codes here show that saving the
    // default favourite refreshes all the globals.
    EXPECT_EQ(memory(), "Top|AG|ELT|X1|X2|FR");
    EXPECT_EQ(label(w), "Top");
    EXPECT_EQ(w.markedDefault(), "Top");
}

TEST_F(FavoritesTest, DeleteAsksAndLeavesTheDefaultAlone)
{
    setDefault("Ages");
    gFavGroup = "AG";
    frmFav w;
    // Used up in this order: No answers the Delete key in the grid, Yes answers the SSCTool_2
    // button.
    prompts.press(ui::Button::No).press(ui::Button::Yes);
    QTest::keyClick(&grid(w), Qt::Key_Delete);
    EXPECT_EQ(prompts.shown().last().title, "Remove Favorite");
    EXPECT_EQ(boxTexts().last(),
              "Warning: This action will remove the selected favorite.Do you still want to remove it?");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM FAVORITES"), "2");
    click(w, "SSCTool_2");
    EXPECT_EQ(gridRows(grid(w), 1), QStringList({"Seniors"}));
    EXPECT_EQ(grid(w).currentRow(), 0);
    // The favourite's row is gone, yet OPTIONS, memory and the label go on naming it.
    EXPECT_EQ(cell("SELECT Favorite FROM OPTIONS"), "Ages");
    EXPECT_EQ(memory(), "Ages|AG||||");
    EXPECT_EQ(label(w), "Ages");

    // The Delete key in the name box asks too; No keeps the row.
    click(w, "SSCTool_0");
    prompts.press(ui::Button::No);
    QTest::keyClick(child<QLineEdit>(w, "txtFavorite"), Qt::Key_Delete);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM FAVORITES"), "1");
}

TEST_F(FavoritesTest, EmptyListDoesNothingAndAsksNothing)
{
    club->execute("DELETE FROM FAVORITES");
    gFavorite = "Old";
    gFavGroup = "SR";
    frmFav w;
    // With no row to act on, even SSCTool_4, which clears the default elsewhere, leaves gFavorite
    // and gFavGroup as they were.
    for (const char *b : {"SSCTool_1", "SSCTool_2", "SSCTool_3", "SSCTool_4"})
        click(w, b);
    QTest::keyClick(&grid(w), Qt::Key_Delete);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_FALSE(child<QWidget>(w, "SSFFav")->isVisibleTo(&w));
    EXPECT_EQ(memory(), "Old|SR||||");
}

TEST_F(FavoritesTest, MenuCommandsOpenTheWindows)
{
    RegisterSetupListCommands();
    QStringList opened;
    // Notes each dialog as it opens. The two message windows share the object name frmInvMessage,
    // so the title is needed to tell them apart.
    driveDialog = [&](QDialog &d) { opened << d.objectName() + ":" + d.windowTitle(); };
    for (CommandId id : {CommandId::FavoriteFilters, CommandId::InvoiceMessages, CommandId::InvoiceEmailMessages})
        ASSERT_EQ(runCommand(id), CommandResult::Ran);
    EXPECT_EQ(opened,
              QStringList({"frmFav:Favorite Defaults", "frmInvMessage:Invoice Messages",
                           "frmInvMessage:Invoice Email Messages"}));
    // Report-only users are turned away before anything opens.
    gUserLevel = 3;
    prompts.press(ui::Button::Ok);
    EXPECT_EQ(runCommand(CommandId::InvoiceMessages), CommandResult::Refused);
    EXPECT_EQ(boxTexts().last(), "Access Denied to Report Only Users");
    // Still the three from the loop: the refused command never reached a dialog.
    EXPECT_EQ(opened.size(), 3);
}

} // namespace
} // namespace zt::test
