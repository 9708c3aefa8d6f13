// The facility and invoice-category lists of the set-up window and the
// editor behind their toolbars: list order and contents, deletion rules,
// tick flips stored at once, the entry rules, duplicate codes and a changed
// code carried into every row that holds it.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/edit_conflict.h"
#include "settings/facility_lists.h"
#include "settings/ui/facility_editor_dialog.h"
#include "settings/ui/facility_setup_window.h"
#include "settings_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace zt::test {
namespace {

// The window is opened against the fresh club database of the base fixture. Tests write rows
// straight into the tables, so rows added after openWindow reach the lists only through a reload.
class FacilityLists : public SettingsFixture
{
protected:
    // The base SetUp must come first because it opens gDataDB. The OPTIONS row also gives the
    // later UPDATE OPTIONS statement a row to change; an UPDATE on an empty table succeeds without
    // doing anything.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        gDataDB->execute("INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport) "
                         "VALUES ('English', 2, '25')");
    }
    // The return address and payee names are filled in because the editor refuses to save a
    // facility without them. A test can therefore load this row, change one box and save.
    void addFacility(const QString &code, const QString &name)
    {
        gDataDB->execute("INSERT INTO PoolCodes (pool_abbr, pool_name, pool_returnaddrname, pool_payck1) "
                         "VALUES (?, ?, 'Return', 'Payee')",
                         {code, name});
    }
    // Every account gets acct_no 1, so a test that adds two has to tell them apart by facility or
    // by family_no.
    qint64 addAccount(const QString &facility)
    {
        gDataDB->execute("INSERT INTO Family (acct_no, facility_abbr) VALUES (1, ?)", {facility});
        return gDataDB->lastInsertRowId();
    }
    // The family number is a fixed 0, whatever accounts the test has added, so the athlete is tied
    // to a facility by its own facility_abbr.
    void addAthlete(const QString &facility)
    {
        gDataDB->execute("INSERT INTO athletezt (family_no, last_name, facility_abbr) VALUES (0, 'Ng', ?)", {facility});
    }
    // Also used to read 0/1 flags. A Null reads as 0 here; use cell() where Null has to be told
    // from zero.
    int count(const QString &sql, const QVariantList &params = {}) { return gDataDB->scalar(sql, params).toInt(); }

    // On a second call the new window is built before the assignment destroys the old one.
    void openWindow()
    {
        window = std::make_unique<frmFacilitySetup>();
        showActive(window.get());
    }
    QTableWidget *grid(const char *name) { return window->findChild<QTableWidget *>(QString::fromLatin1(name)); }
    void tool(const char *name) { window->findChild<QToolButton *>(QString::fromLatin1(name))->click(); }

    // Destroyed with the fixture: after TearDown has hidden the window and reset the databases,
    // but before the base's prompter and secret store go.
    std::unique_ptr<frmFacilitySetup> window;
};

// Sorted by plain character codes, "aquatic center" would come last, since small letters follow
// capitals. Expected here is AQ, B2, ZZ, which is the order of the names and not of the codes.
TEST_F(FacilityLists, FacilitiesAreListedByNameIgnoringCaseAndCategoriesByRow)
{
    gDataDB->execute("DELETE FROM PoolCodes");
    addFacility(" B2", "Bay Pool");
    addFacility("AQ", "aquatic center");
    addFacility("ZZ", "Zebra Lane Aquatics Ctr");
    // Three special rows for the category list: number 3 is missing, number 4 has a Null code, and
    // number 6 holds a code but lies past the end of the list.
    gDataDB->execute("DELETE FROM InvoiceCodes WHERE row_no = 3");
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = NULL WHERE row_no = 4");
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = 'Q' WHERE row_no = 6");

    const GridArray facilities = settings::LoadFacilityGrid(*gDataDB);
    // GridArray rows count from 1 here, so an upper bound of 3 means three facilities. The table
    // widgets used further down count from 0.
    ASSERT_EQ(facilities.rowUpper(), 3);
    EXPECT_EQ(facilities.value(1, 0).toString(), "AQ");
    // The stored code " B2" is listed without its leading blank.
    EXPECT_EQ(facilities.value(2, 0).toString(), "B2");
    // Column 5 holds the name in capitals, filled up with blanks to 23 characters. "Zebra Lane
    // Aquatics Ctr" is exactly 23 long and needs no filling.
    EXPECT_EQ(facilities.value(2, 5).toString(), "BAY POOL               ");
    EXPECT_EQ(facilities.value(3, 5).toString().size(), 23);

    const GridArray categories = settings::LoadInvGrid(*gDataDB);
    ASSERT_EQ(categories.rowUpper(), 5);
    EXPECT_EQ(categories.value(1, 1).toString(), "D");
    // The deleted row still has its line, with its number in columns 0 and 7, so line r stands for
    // row_no r even where the table has a gap.
    EXPECT_EQ(categories.value(3, 0).toString(), "3");
    EXPECT_EQ(categories.value(3, 7).toString(), "3");
    // A missing row gives an empty code, while a Null code in an existing row gives one blank.
    EXPECT_EQ(categories.value(3, 1).toString(), "");
    EXPECT_EQ(categories.value(4, 1).toString(), " ");
    for (int r = 1; r <= 5; ++r)
        EXPECT_NE(categories.value(r, 1).toString(), "Q");

    gDataDB->execute("DELETE FROM PoolCodes");
    // With no facilities at all the grid still has one line.
    EXPECT_EQ(settings::LoadFacilityGrid(*gDataDB).rowUpper(), 1);
}

// Three outcomes are tried in turn: the only facility, a facility in use, and a free one that is
// deleted only after Yes.
TEST_F(FacilityLists, DeletingAFacilityFollowsItsRules)
{
    gDataDB->execute("DELETE FROM PoolCodes");
    addFacility("PL1", "Alpha");
    openWindow();
    // The answer has to be scripted before the click, because the message box comes up inside it.
    // TearDown fails the test if an answer is left over.
    prompter.press(ui::Button::Ok);
    tool("SSCTool_2");
    EXPECT_EQ(boxTexts().last(), "Cannot delete the only facility code.");

    addFacility("PL2", "Beta");
    addAthlete("pl1"); // only an athlete holds it, in another letter case
    // PL2 was inserted behind the window's back, so the list is read and laid out again before its
    // rows are used.
    window->LoadFacilityGrid();
    window->ConfigFacilityGrid();
    prompter.press(ui::Button::Ok);
    // The current row is still the first, Alpha with code PL1. The athlete's "pl1" blocks the
    // deletion, so the check ignores letter case and looks at athletes even when no account holds
    // the code.
    tool("SSCTool_2");
    EXPECT_EQ(boxTexts().last(), "Cannot delete this facility while it is assigned to an account or athlete.");

    grid("TDBGridFacility")->setCurrentCell(1, 0);
    prompter.press(ui::Button::No);
    tool("SSCTool_2");
    EXPECT_EQ(boxTexts().last(), "Are you sure you want to delete the facility code PL2 ?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PoolCodes"), 2);

    // The row is chosen again so that this attempt does not depend on where the declined one left
    // the current cell.
    grid("TDBGridFacility")->setCurrentCell(1, 0);
    prompter.press(ui::Button::Yes);
    tool("SSCTool_2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PoolCodes WHERE pool_abbr = 'PL2'"), 0);
    EXPECT_EQ(grid("TDBGridFacility")->rowCount(), 1);
    // The deleted row was the last one, so the current row has to fall back to one that exists.
    EXPECT_EQ(grid("TDBGridFacility")->currentRow(), 0);
}

TEST_F(FacilityLists, MovingOntoATickCellFlipsAndStoresItAtOnce)
{
    openWindow();
    QTableWidget *categories = grid("TDBGridInvoice");
    // Widget row 1 shows row_no 2, as the widget counts from 0 and the table from 1.
    const int before = count("SELECT is_escrow FROM InvoiceCodes WHERE row_no = 2");
    categories->setCurrentCell(1, 5);
    // The flag is 0 or 1, so 1 - before is its opposite, whatever the default row holds.
    EXPECT_EQ(count("SELECT is_escrow FROM InvoiceCodes WHERE row_no = 2"), 1 - before);
    EXPECT_EQ(categories->item(1, 5)->checkState(), before ? Qt::Unchecked : Qt::Checked);
    categories->setCurrentCell(1, 2); // other columns flip nothing
    EXPECT_EQ(count("SELECT is_escrow FROM InvoiceCodes WHERE row_no = 2"), 1 - before);

    // Closing without saving the invoice settings keeps the flag.
    window->findChild<QPushButton *>("cmdSave_1")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(count("SELECT is_escrow FROM InvoiceCodes WHERE row_no = 2"), 1 - before);
}

// The expected flag is worked out from the number of flips so far, so the test holds for either
// starting value.
TEST_F(FacilityLists, AnyKeyThatBeginsAnEditFlipsTheCurrentTickCell)
{
    openWindow();
    QTableWidget *categories = grid("TDBGridInvoice");
    const int before = count("SELECT use_payck2 FROM InvoiceCodes WHERE row_no = 3");
    categories->setCurrentCell(2, 6); // the move flips it once
    int flips = 1;
    // Each key must flip once. Starting from 0, the move makes it 1, then x gives 0, the space 1,
    // the digit 0 and F2 1. The text only labels a failure.
    for (const auto &[key, text] : std::initializer_list<std::pair<Qt::Key, const char *>>{
             {Qt::Key_X, "x"}, {Qt::Key_Space, " "}, {Qt::Key_1, "1"}, {Qt::Key_F2, ""}}) {
        QTest::keyClick(categories, key);
        ++flips;
        EXPECT_EQ(count("SELECT use_payck2 FROM InvoiceCodes WHERE row_no = 3"), (before + flips) % 2) << text;
    }
    // Keys that begin no edit flip nothing.
    QTest::keyClick(categories, Qt::Key_Shift);
    // Neither Shift alone nor a Ctrl shortcut may count as typing into the cell.
    QTest::keyClick(categories, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT use_payck2 FROM InvoiceCodes WHERE row_no = 3"), (before + flips) % 2);
    EXPECT_EQ(categories->item(2, 6)->checkState(), (before + flips) % 2 ? Qt::Checked : Qt::Unchecked);
}

TEST_F(FacilityLists, AFlagThatCannotBeStoredKeepsTheListOnTheStoredValue)
{
    openWindow();
    QTableWidget *categories = grid("TDBGridInvoice");
    const int before = count("SELECT is_escrow FROM InvoiceCodes WHERE row_no = 2");
    // The trigger aborts each update of InvoiceCodes, which makes the write fail while reads go on
    // working. It is created after the window has loaded its list.
    gDataDB->execute("CREATE TRIGGER refuse BEFORE UPDATE ON InvoiceCodes BEGIN SELECT RAISE(ABORT, 'locked'); END");
    prompter.press(ui::Button::Ignore);
    categories->setCurrentCell(1, 5);
    // One failed write must bring up one error box, not a second one from putting the tick back.
    EXPECT_EQ(boxTexts().size(), 1);
    EXPECT_EQ(count("SELECT is_escrow FROM InvoiceCodes WHERE row_no = 2"), before);
    // The tick must agree with the table again, or the next flip would start from a value that was
    // never stored.
    EXPECT_EQ(categories->item(1, 5)->checkState(), before ? Qt::Checked : Qt::Unchecked);
}

// The title tells which editor came up. The last case uses a tick column, where the first click
// already moves onto the cell and flips its flag; the double click must open the editor all the
// same.
TEST_F(FacilityLists, ADoubleClickAnywhereOnEitherListOpensItsEditor)
{
    addFacility("PL1", "Pool");
    openWindow();
    struct Case
    {
        const char *grid;
        int column;
        const char *title;
    };
    const Case cases[] = {{"TDBGridFacility", 0, "Edit Facility"},
                          {"TDBGridInvoice", 1, "Edit Invoice Category"},
                          {"TDBGridInvoice", 5, "Edit Invoice Category"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.grid) + " column " + std::to_string(c.column));
        QTableWidget *g = grid(c.grid);
        QString opened;
        QTimer closer; // closes the editor from inside its modal loop; goes with this case
        // The double click does not return while the editor's modal loop runs, so only a timer
        // firing inside that loop can read the title and close the editor.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = modal->windowTitle();
                modal->reject();
                closer.stop();
            }
        });
        closer.start(5);
        const QRect rect = g->visualItemRect(g->item(0, c.column));
        // Without a valid rectangle the clicks would miss the cell and the case would prove
        // nothing.
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center()); // the first click, then the second
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rect.center());
        // If no editor opened, the title is still empty and the comparison fails.
        EXPECT_TRUE(opened.startsWith(QString::fromLatin1(c.title))) << opened.toStdString();
    }
}

// Runs the editor without the set-up window. It is shown with show() and not modally, so a test
// can fill the boxes, press the button and look at the dialog afterwards.
class CodeEditor : public FacilityLists
{
protected:
    // The fields must be set before Prepare, which loads the editor from them. For type "F"
    // dataRow is the facility code, for "I" the row_no as text, and it is empty when adding.
    // twoCks brings up the controls for the second payee.
    std::unique_ptr<frmFacilityAddEdit> editor(const char *type, bool forEdit, const QString &dataRow,
                                               bool twoCks = false)
    {
        auto dialog = std::make_unique<frmFacilityAddEdit>();
        dialog->EditType = QString::fromLatin1(type);
        dialog->ForEdit = forEdit;
        dialog->DataRow = dataRow;
        dialog->YesTwoCks = twoCks;
        dialog->Prepare();
        dialog->show();
        return dialog;
    }
    // Box 0 is the code in both types. Boxes 1 to 4 of a facility are name, return address name,
    // payee and second payee; boxes 1 to 3 of a category are description and the two report names.
    static QLineEdit *box(frmFacilityAddEdit &d, int i)
    {
        return d.findChild<QLineEdit *>(QStringLiteral("txtDesc_%1").arg(i));
    }
    // The save and its message boxes run inside click(), so answers must be scripted before this
    // call.
    static void ok(frmFacilityAddEdit &d) { d.findChild<QPushButton *>("cmdSave_0")->click(); }
};

// Each case breaks one rule and fills the other required boxes. A box holding only a blank counts
// as empty, and the second payee is required only with two checks.
TEST_F(CodeEditor, EntryRulesRefuseInTheirOrder)
{
    struct Case
    {
        const char *type;
        bool twoCks;
        QStringList boxes;
        const char *message;
    };
    const Case cases[] = {
        {"F", false, {" ", "Pool", "Ret", "Pay", ""}, "A code is required"},
        {"F", false, {"P1", "", "Ret", "Pay", ""}, "You must enter a Facilty Name"},
        {"F", false, {"P1", "Pool", " ", "Pay", ""}, "You must enter a Return Address Name"},
        {"F", false, {"P1", "Pool", "Ret", "", ""}, "You must enter a Check Payable To Name"},
        {"F", true, {"P1", "Pool", "Ret", "Pay", " "}, "You must enter a 2nd Check Payable To Name"},
        {"I", false, {"X", "", "R1", "R2", ""}, "You must enter a Description"},
        {"I", false, {"X", "Dues", " ", "", ""}, "You must enter a Report Name 1 or Report Name 2 or both"},
    };
    const QString categoryBefore = cell("SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1");
    for (const Case &c : cases) {
        // Facility cases add a new row, while category cases edit row 1.
        auto d = editor(c.type, c.type[0] == 'I', c.type[0] == 'I' ? "1" : "", c.twoCks);
        for (int i = 0; i < 5; ++i)
            box(*d, i)->setText(c.boxes.at(i));
        prompter.press(ui::Button::Ok);
        ok(*d);
        EXPECT_EQ(boxTexts().last(), QString::fromLatin1(c.message));
        EXPECT_TRUE(d->isVisible());
    }
    // Only the default facility is there, so none of the refused entries was stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PoolCodes"), 1);
    EXPECT_EQ(cell("SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1"), categoryBefore);
}

TEST_F(CodeEditor, TypingStopsAtTheStoredWidthOfEveryBox)
{
    struct Case
    {
        const char *type;
        int box;
        int width;
        const char *column;
    };
    const Case cases[] = {
        {"F", 0, 3, "pool_abbr"},     {"F", 1, 23, "pool_name"},           {"F", 2, 30, "pool_returnaddrname"},
        {"F", 3, 30, "pool_payck1"},  {"F", 4, 30, "pool_payck2"},         {"I", 0, 1, "invoice_abbr"},
        {"I", 1, 25, "invoice_desc"}, {"I", 2, 10, "invoice_reportname1"}, {"I", 3, 10, "invoice_reportname2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const bool facility = c.type[0] == 'F';
        // Leaves a single facility, so that the SELECT without a WHERE further down can only read
        // the edited row.
        gDataDB->execute("DELETE FROM PoolCodes");
        addFacility("PL1", "Alpha");
        // The fifth box is shown only when there are two payees, so typing into it needs twoCks.
        auto d = editor(c.type, true, facility ? "PL1" : "1", c.box == 4);
        QLineEdit *b = box(*d, c.box);
        b->setFocus();
        // The typing has to replace the loaded text; otherwise that text would use up part of the
        // width.
        b->selectAll();
        // Codes are typed in small letters and shown in capitals.
        const QString typed = QString(c.width + 1, QLatin1Char(c.box == 0 ? 'w' : 'W'));
        // One character more than fits is typed. For the facility code, width 3, "wwww" must end
        // as "WWW". Real key events are needed, since setText does not go through the capitals.
        QTest::keyClicks(b, typed);
        EXPECT_EQ(b->text(), typed.left(c.width).toUpper());
        if (c.box == 0) {
            // A changed code would be carried into the accounts: the typing is what counts here.
            d->reject();
            continue;
        }
        QTest::mouseClick(d->findChild<QPushButton *>("cmdSave_0"), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible()) << boxTexts().join('|').toStdString();
        // Column names cannot be bound as SQL parameters, so they are put into the statement text.
        const QString stored = facility
            ? cell(QStringLiteral("SELECT %1 FROM PoolCodes").arg(c.column))
            : cell(QStringLiteral("SELECT %1 FROM InvoiceCodes WHERE row_no = 1").arg(c.column));
        EXPECT_EQ(stored, typed.left(c.width));
    }
}

TEST_F(CodeEditor, AddingADuplicateFacilityIsRefusedAndANewOneIsStoredAsTyped)
{
    addFacility("PL1", "Alpha");
    auto d = editor("F", false, "");
    EXPECT_EQ(d->windowTitle(), "Add New Facility Information");
    EXPECT_FALSE(box(*d, 4)->isVisible());
    for (const auto &[i, text] : {std::pair{0, "pl1"}, {1, "Copy"}, {2, "Ret"}, {3, "Pay"}})
        box(*d, i)->setText(text);
    // "pl1" collides with the stored "PL1": the duplicate check ignores letter case.
    prompter.press(ui::Button::Ok);
    ok(*d);
    EXPECT_EQ(boxTexts().last(), "That code already exists.");

    // The leading blank is kept when storing, although the facility list shows codes without it.
    box(*d, 0)->setText(" PL");
    ok(*d);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(cell("SELECT pool_name FROM PoolCodes WHERE pool_abbr = ' PL'"), "Copy");
}

TEST_F(CodeEditor, AChangedFacilityCodeWithAnApostropheReachesAccountsAndAthletes)
{
    addFacility("PL1", "Alpha");
    addFacility("PL2", "Beta");
    addAccount("PL1");
    addAccount("PL2");
    // The athlete's "pl1" must follow the change from PL1 as well, so holders are matched without
    // regard to case. The account under PL2 must stay as it is.
    addAthlete("pl1");
    auto d = editor("F", true, "PL1");
    EXPECT_EQ(box(*d, 1)->text(), "Alpha");
    box(*d, 0)->setText("O'B");
    ok(*d);
    EXPECT_FALSE(d->isVisible());
    // Two apostrophes inside an SQL literal stand for one, so 'O''B' is the code O'B.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PoolCodes WHERE pool_abbr = 'O''B' AND pool_name = 'Alpha'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Family WHERE facility_abbr = 'O''B'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM athletezt WHERE facility_abbr = 'O''B'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Family WHERE facility_abbr = 'PL2'"), 1);

    // A change of case alone is a change too.
    auto again = editor("F", true, "O'B");
    // setText gets small letters into the box, which typing would turn into capitals. This change
    // from capitals to small letters is carried; a stored small-letter code typed in capitals is
    // not.
    box(*again, 0)->setText("o'b");
    ok(*again);
    EXPECT_FALSE(again->isVisible());
    // Both accounts have acct_no 1; the lowest family_no is the one added first, under PL1.
    EXPECT_EQ(cell("SELECT facility_abbr FROM Family WHERE acct_no = 1 ORDER BY family_no LIMIT 1"), "o'b");
    EXPECT_EQ(cell("SELECT facility_abbr FROM athletezt"), "o'b");
}

TEST_F(CodeEditor, AChangedCategoryCodeReachesPostingsHistoryAuditRowsAndTheSecondPayee)
{
    // secnd_paytoabbr is a string of one-letter category codes. When D becomes an apostrophe, only
    // that letter may change, so "DT" becomes "'T" in the table and in the global that mirrors it.
    gDataDB->execute("UPDATE OPTIONS SET secnd_paytoabbr = 'DT'");
    gSecondPayToAbbr = "DT";
    // Transaction is an SQL keyword and must be quoted as a table name. The E rows are there to
    // show that other codes are left alone.
    for (const char *table : {"\"Transaction\"", "History", "TranEdit"}) {
        gDataDB->execute(QStringLiteral("INSERT INTO %1 (trans_abbr) VALUES ('D')").arg(table));
        gDataDB->execute(QStringLiteral("INSERT INTO %1 (trans_abbr) VALUES ('E')").arg(table));
    }
    auto d = editor("I", true, "1", true);
    EXPECT_EQ(d->windowTitle(), "Edit Invoice Category");
    EXPECT_EQ(box(*d, 0)->text(), "D");
    EXPECT_TRUE(d->findChild<QCheckBox *>("chk2ndPayable")->isVisible());
    box(*d, 0)->setText("'");
    d->findChild<QCheckBox *>("chkEscrow")->setChecked(true);
    d->findChild<QCheckBox *>("chk2ndPayable")->setChecked(false);
    ok(*d);
    // In SQL || joins the two flags as text, so "10" means escrow on and second payee off.
    EXPECT_EQ(cell("SELECT is_escrow || use_payck2 FROM InvoiceCodes WHERE row_no = 1"), "10");
    EXPECT_FALSE(d->isVisible());
    for (const char *table : {"\"Transaction\"", "History", "TranEdit"}) {
        // The literal '''' is a string holding a single apostrophe.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE trans_abbr = ''''").arg(table)), 1) << table;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE trans_abbr = 'E'").arg(table)), 1) << table;
    }
    EXPECT_EQ(cell("SELECT secnd_paytoabbr FROM OPTIONS"), "'T");
    EXPECT_EQ(gSecondPayToAbbr, "'T");
}

TEST_F(CodeEditor, ABlankCodeIsCarriedIntoOtherRowsOnlyOnTheUsersWord)
{
    // Rows without a code belong to nobody in particular.
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = '' WHERE row_no = 4");
    gDataDB->execute("INSERT INTO \"Transaction\" (trans_abbr) VALUES (''), ('')");
    gDataDB->execute("DELETE FROM PoolCodes");
    addFacility(" ", "Unnamed Pool");
    gDataDB->execute("INSERT INTO Family (acct_no, facility_abbr) VALUES (7, ' ')");
    // The placeholders take the rows concerned, the kind of code and the new code, in that order.
    const QString question = "The original code was blank.\r%1 without a code may not belong to this %2.\r\r"
                             "Give every one of them the new code '%3' ?";

    prompter.press(ui::Button::No);
    auto category = editor("I", true, "4");
    box(*category, 0)->setText("Z");
    ok(*category);
    EXPECT_EQ(boxTexts().last(), question.arg("Transactions", "category", "Z"));
    EXPECT_FALSE(category->isVisible());
    // No holds back only the carrying over; the category itself still gets its new code.
    EXPECT_EQ(cell("SELECT invoice_abbr FROM InvoiceCodes WHERE row_no = 4"), "Z");
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE trans_abbr = ''"), 2);

    // The code is blanked again so that the second round starts like the first, this time answered
    // with Yes.
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = '' WHERE row_no = 4");
    prompter.press(ui::Button::Yes);
    category = editor("I", true, "4");
    box(*category, 0)->setText("Z");
    ok(*category);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE trans_abbr = 'Z'"), 2);

    prompter.press(ui::Button::No);
    // A facility code of one blank counts as blank too, and still finds its row when passed as
    // dataRow.
    auto facility = editor("F", true, " ");
    box(*facility, 0)->setText("NEW");
    ok(*facility);
    EXPECT_EQ(boxTexts().last(), question.arg("Accounts and athletes", "facility", "NEW"));
    EXPECT_EQ(cell("SELECT pool_abbr FROM PoolCodes"), "NEW");
    EXPECT_EQ(cell("SELECT facility_abbr FROM Family WHERE acct_no = 7"), " ");
}

TEST_F(CodeEditor, ACategoryCodeHeldByAnyOtherRowIsRefused)
{
    // Row 7 lies past the five rows of the category list, yet its code still counts as taken.
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = 'R' WHERE row_no = 7");
    auto d = editor("I", true, "3");
    box(*d, 0)->setText("R");
    prompter.press(ui::Button::Ok);
    ok(*d);
    EXPECT_EQ(boxTexts().last(), "That code already exists.");
    box(*d, 0)->setText("e"); // row 2 holds E
    prompter.press(ui::Button::Ok);
    ok(*d);
    // The text would be the same as before, so the number of boxes shows that the second attempt
    // was refused too.
    EXPECT_EQ(boxTexts().size(), 2);
    EXPECT_EQ(cell("SELECT invoice_abbr FROM InvoiceCodes WHERE row_no = 3"), "T");
}

// The code box upper-cases what is typed: a code stored in small letters
// and typed again in capitals is the same code, so nothing is carried into
// the accounts, athletes or postings that hold it.
TEST_F(CodeEditor, ACodeStoredInSmallLettersTypedInCapitalsIsCarriedNowhere)
{
    addFacility("pl1", "Alpha");
    addAccount("pl1");
    addAthlete("pl1");
    auto facility = editor("F", true, "pl1");
    box(*facility, 0)->setText("PL1");
    ok(*facility);
    EXPECT_FALSE(facility->isVisible());
    // The code row itself takes the capitals; only its holders keep the old spelling, which still
    // matches because codes are compared without regard to case.
    EXPECT_EQ(cell("SELECT pool_abbr FROM PoolCodes WHERE pool_name = 'Alpha'"), "PL1");
    EXPECT_EQ(cell("SELECT facility_abbr FROM Family"), "pl1");
    EXPECT_EQ(cell("SELECT facility_abbr FROM athletezt"), "pl1");

    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = 't' WHERE row_no = 3");
    gDataDB->execute("INSERT INTO \"Transaction\" (trans_abbr) VALUES ('t')");
    auto category = editor("I", true, "3");
    box(*category, 0)->setText("T");
    ok(*category);
    EXPECT_FALSE(category->isVisible());
    EXPECT_EQ(cell("SELECT invoice_abbr FROM InvoiceCodes WHERE row_no = 3"), "T");
    EXPECT_EQ(cell("SELECT trans_abbr FROM \"Transaction\""), "t");
}

// Abandon at an error of either report closes the set-up window, as its
// own closing does.
TEST_F(FacilityLists, AbandonInAReportClosesTheWindow)
{
    for (const char *button : {"SSCTool_3", "SSCInvTool_3"}) {
        SCOPED_TRACE(button);
        // Each report needs a fresh window, as Abandon has closed the previous one.
        openWindow();
        prompter.press(ui::Button::Abort); // no report database: the plain report's error
        tool(button);
        EXPECT_TRUE(boxTexts().last().contains("basReport.gPlainReport")) << boxTexts().last().toStdString();
        EXPECT_FALSE(window->isVisible());
    }
}

// The save must find the row under the code it was loaded with. If it is gone, the editor closes
// after the message and writes nothing: it neither adds PL1 again nor changes the row now called
// PL9.
TEST_F(CodeEditor, AFacilityDeletedOrRenamedMeanwhileIsNotWrittenAgain)
{
    // Deleted, or given another code, at another workstation after the editor loaded it.
    for (const char *elsewhere : {"DELETE FROM PoolCodes WHERE pool_abbr = 'PL1'",
                                  "UPDATE PoolCodes SET pool_abbr = 'PL9' WHERE pool_abbr = 'PL1'"}) {
        SCOPED_TRACE(elsewhere);
        gDataDB->execute("DELETE FROM PoolCodes");
        addFacility("PL1", "Alpha");
        auto d = editor("F", true, "PL1");
        gDataDB->execute(elsewhere);
        box(*d, 1)->setText("Beta");
        prompter.press(ui::Button::Ok);
        ok(*d);
        EXPECT_EQ(boxTexts().last(), RowGoneMessage("facility"));
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(count("SELECT COUNT(*) FROM PoolCodes WHERE pool_name = 'Beta'"), 0);
    }
}

// Saving W on the strength of the old code T would miss the transaction, which now holds V. The
// save is therefore refused and the stored row is loaded over what was typed.
TEST_F(CodeEditor, ACategoryCodeChangedHereAndElsewhereIsRefusedAndShownAgain)
{
    gDataDB->execute("INSERT INTO \"Transaction\" (trans_abbr) VALUES ('T')");
    auto d = editor("I", true, "3");
    // Another workstation gives the category the code V, carried into the transaction.
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = 'V', invoice_desc = 'Travel' WHERE row_no = 3");
    gDataDB->execute("UPDATE \"Transaction\" SET trans_abbr = 'V' WHERE trans_abbr = 'T'");
    box(*d, 0)->setText("W");
    prompter.press(ui::Button::Ok);
    ok(*d);
    EXPECT_EQ(boxTexts().last(), RowChangedMessage("invoice category"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(box(*d, 0)->text(), "V");
    EXPECT_EQ(box(*d, 1)->text(), "Travel");
    EXPECT_EQ(cell("SELECT invoice_abbr FROM InvoiceCodes WHERE row_no = 3"), "V");
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE trans_abbr = 'V'"), 1);

    // Changed again over what is stored now, it is saved and carried.
    box(*d, 0)->setText("W");
    ok(*d);
    EXPECT_FALSE(d->isVisible());
    // Code and description joined: the new W together with the other workstation's "Travel", which
    // must survive the second save.
    EXPECT_EQ(cell("SELECT invoice_abbr || invoice_desc FROM InvoiceCodes WHERE row_no = 3"), "WTravel");
    // The carry now starts from V, the code loaded after the refusal, and so reaches the
    // transaction.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"Transaction\" WHERE trans_abbr = 'W'"), 1);
}

} // namespace
} // namespace zt::test
