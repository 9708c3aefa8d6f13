// The account browser offscreen on a small club: filters, letters, heading
// sorts, the Inact tick, the views with their balances, and what is kept
// when the window closes.
#include "accounts/account_query.h"
#include "accounts/ui/account_browser.h"
#include "accounts/ui/athlete_editor.h"
#include "accounts/ui/browser_grids.h"
#include "browser_fixture.h"
#include "core/connections.h"
#include "core/date_text.h"
#include "core/session_state.h"
#include "core/workstation_options.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/ui/date_box.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "support/frozen_rows.h"
#include "support/modal_script.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace zt::test {
namespace {

// Adds the open browser window to the club. Controls are found by object name and lists are
// compared as the texts they show, so the tests depend on those names and on the column numbers of
// the models.
class Browser : public BrowserClub
{
protected:
    void open()
    {
        browser = new frmFamily(*gDataDB, gSysDB.get());
        browser->familyModel().settle();
        browser->resize(1200, 800);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    }
    void TearDown() override
    {
        // The browser was given a reference to gDataDB, so it has to be closed and deleted before
        // the base class lets go of the database. The pointer is null here when the test never
        // opened a browser or has already seen it deleted.
        if (browser)
            browser->close();
        // The closed window goes now, as the event loop would delete it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BrowserClub::TearDown();
    }

    template <class T> T *child(const QString &name) const
    {
        T *w = browser->findChild<T *>(name);
        // A fatal ASSERT can't be used in a function that returns a value, so a missing control is
        // reported here and the caller still receives null.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Sends a real mouse press and release to the widget, unlike press(), which calls click() on
    // the button in code.
    void click(const QString &name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    // The texts of one column of a list, top to bottom.
    static QStringList column(const KeyedQueryModel &model, int c)
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.cellText(r, c);
        return texts;
    }
    // Column 1 of the account list is the last name.
    QStringList accounts() const { return column(browser->familyModel(), 1); }
    // Column 2 holds the first name only while the lower list shows athletes; in the transactions
    // view the same number is another column.
    QStringList athletes() const { return column(browser->lowerModel(), 2); }

    void chooseCombo(const QString &name, const QString &code) { pick(*browser, name, code); }
    static void pick(QWidget &form, const QString &name, const QString &code)
    {
        auto *combo = form.findChild<ui::MultiColumnCombo *>(name);
        ASSERT_NE(combo, nullptr) << name.toStdString();
        // Codes are compared without surrounding blanks, and an empty code picks the blank entry,
        // which the tests use to lift a filter. Without a match the selection stays as it was;
        // with several matches the last one wins.
        for (int r = 0; r < combo->listCount(); ++r)
            if (combo->column(r, 0).trimmed() == code)
                combo->setListIndex(r);
    }
    static void type(QWidget &form, const QString &name, const QString &text)
    {
        auto *box = form.findChild<QLineEdit *>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        // setText replaces the whole content and sends no key events, so nothing that hangs on
        // Return or on leaving the box happens here.
        box->setText(text);
    }
    static void press(QWidget &form, const QString &name)
    {
        auto *button = form.findChild<QAbstractButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    static void settle()
    {
        // Handling one event can post another, hence several rounds. processEvents does not carry
        // out deferred deletions, which is why tests that need a closed window gone also send
        // those events themselves.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The last row the right pane of `grid` shows whole.
    static int lastWholeRow(const FrozenColumnsView &grid)
    {
        const QTableView *right = grid.mainView();
        const int height = right->viewport()->height();
        // Takes the row at the bottom pixel and steps back one if that row is cut off. With a
        // viewport 100 high and rows of 30, unscrolled, pixel 99 lies in row 3, which ends at 120,
        // so the answer is row 2. rowAt gives -1 when the rows end above the bottom; the last row
        // of the model is used then.
        int row = right->rowAt(height - 1);
        if (row < 0)
            row = right->model()->rowCount() - 1;
        if (right->rowViewportPosition(row) + right->rowHeight(row) > height)
            --row;
        return row;
    }

    QPoint cellCentre(QTableView *view, int row, int column) const
    {
        // The point is in viewport coordinates, so clicks must be sent to view->viewport(), and
        // the row must already be scrolled into view.
        return view->visualRect(view->model()->index(row, column)).center();
    }

    // The lists the account editor reads from the system database.
    static void editorLists()
    {
        // SetUp creates only LocalOptions in the system database, so a test that opens the account
        // editor has to call this first.
        ASSERT_TRUE(CreateSysCountryTable(*gSysDB));
        ASSERT_TRUE(CreateSysStateTable(*gSysDB));
    }

    // The browser at 1024 x 768 on 300 accounts ("Young 001" to "Young 300"),
    // more than its account list shows.
    void openOnALongList()
    {
        // Numbers run from 10001 to 10300 and the names are padded to three digits, so name order
        // and number order agree: "Young 300" is account 10300 and stands last.
        gDataDB->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                         "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, facility_abbr, "
                         "is_inactive) SELECT 10000 + i, printf('Young %03d', i), 'Pat', 'B', 0 FROM n");
        editorLists();
        open();
        browser->resize(1024, 768);
        settle();
    }

    // Becomes null by itself when the window is deleted, which lets TearDown and the tests tell a
    // closed browser from an open one.
    QPointer<frmFamily> browser;
    // Scripts are queued with then() before the click or key that opens a dialog, because a modal
    // dialog holds the test inside that click until it is closed.
    ModalScript modals;
};

TEST_F(Browser, OpensOnTheAccountsByNameWithTheFirstAccountsAthletes)
{
    fillClub();
    open();
    // Names typed in small letters stay as typed and sort without regard to case.
    EXPECT_EQ(accounts(), (QStringList{"Adams", "baker", "Carter", "Ellis", "Young"}));
    // gCurAccount holds the row id, while the text in the next check is the account number the
    // user sees.
    EXPECT_EQ(gCurAccount, adams);
    EXPECT_EQ(browser->CurAcctNoText(), "10");
    EXPECT_EQ(athletes(), (QStringList{"Al", "Amy"}));
    EXPECT_EQ(browser->familyModel().highlightedColumn(), 1);
    EXPECT_EQ(browser->lowerModel().headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 0));
    // SetUp removed the file, so its presence here means that this opening wrote it.
    EXPECT_TRUE(QFile::exists(FamilyPrefsPath())) << "first opening writes the default filter states";
}

TEST_F(Browser, NoAccountsLeavesNothingSelectedAndRefusesAccountCommands)
{
    // fillClub() is left out on purpose: the club has its code rows but no account.
    open();
    EXPECT_EQ(browser->familyModel().rowCount(), 0);
    EXPECT_EQ(gCurAccount, 0);
    EXPECT_EQ(browser->CurAcctNoText(), " ");
    EXPECT_EQ(browser->lowerModel().rowCount(), 0);
    // One answer is queued for each of the three commands below, since each of them shows a box.
    prompter.press(ui::Button::Ok).press(ui::Button::Ok).press(ui::Button::Ok);
    browser->SSCTool_Click(1);
    browser->SSCTool_Click(2);
    browser->SSCAthTool_Click(0);
    ASSERT_EQ(prompter.shown().size(), 3);
    EXPECT_EQ(prompter.shown()[0].text, "No Accounts available.");
    EXPECT_EQ(prompter.shown()[1].text, "No Accounts available.");
    EXPECT_EQ(prompter.shown()[2].text, "Must add an account first");
}

TEST_F(Browser, ActivityPairAndFacilityFilterTheAccountList)
{
    fillClub();
    open();
    click("chkFamActive_0");
    EXPECT_EQ(accounts(), (QStringList{"Adams", "Carter", "Ellis", "Young"}));
    click("chkFamActive_1");
    // The two boxes exclude each other but may both be clear, which gives three states. As the
    // checks below show, "1" stands for inactive only and "2" for no restriction.
    EXPECT_FALSE(child<QCheckBox>("chkFamActive_0")->isChecked()) << "ticking one box of the pair clears the other";
    EXPECT_EQ(accounts(), (QStringList{"baker"}));
    EXPECT_EQ(browser->FamilyPrefs()[0], "1");
    // Adams was current until now and is filtered out, so the selection can't stay on it.
    EXPECT_EQ(gCurAccount, baker) << "the list fell back to its first row";
    EXPECT_EQ(athletes(), (QStringList{"Bo"}));
    click("chkFamActive_1");
    EXPECT_EQ(browser->FamilyPrefs()[0], "2");

    // Facility X belongs to baker alone, and the blank code afterwards brings all five accounts
    // back.
    chooseCombo("cboFacility_0", "X");
    EXPECT_EQ(accounts(), (QStringList{"baker"}));
    chooseCombo("cboFacility_0", "");
    EXPECT_EQ(accounts().size(), 5);
}

TEST_F(Browser, LetterButtonsMoveTheListsWithoutRequerying)
{
    fillClub();
    open();
    // Taken after the opening has loaded the list, so any further fetch caused by a letter would
    // show as a higher number.
    const int blocks = browser->familyModel().blocksFetched();
    // The buttons count from A as 0, so 2 is C and 25 is Z. The athlete letters go on from 26,
    // which makes their C number 28.
    click("cmdLetter_2"); // C
    EXPECT_EQ(gCurAccount, carter);
    EXPECT_EQ(athletes(), (QStringList{"Cat", "Cy"})) << "the lower list follows the new account";
    // The last name, Young, sorts before Z. With nothing to move to, the selection stays on
    // Carter.
    click("cmdLetter_25"); // Z: no name at or after it
    EXPECT_EQ(gCurAccount, carter);
    EXPECT_EQ(browser->familyModel().blocksFetched(), blocks) << "letters only move";

    click("cmdLetter_28"); // C in the athlete letters: Cat
    EXPECT_EQ(gCurAthlete, cat);
}

TEST_F(Browser, EachAccountHeadingSortsByItsOrder)
{
    fillClub();
    open();
    struct Case
    {
        int column;
        QStringList names;
    };
    // The data tell the orders apart. Account numbers sort as numbers (1, 3, 5, 7, 10), where text
    // order would put 10 right after 1. Column 4 is the facility, with four accounts in B by name
    // and then baker in X. Column 8 is the city, so Ellis, who has none, comes first and the two
    // accounts in Austin follow.
    const QList<Case> cases = {
        {0, {"Young", "baker", "Ellis", "Carter", "Adams"}},
        {1, {"Adams", "baker", "Carter", "Ellis", "Young"}},
        {4, {"Adams", "Carter", "Ellis", "Young", "baker"}},
        {5, {"baker", "Carter", "Adams", "Ellis", "Young"}}, // largest escrow first, ties by name
        {8, {"Ellis", "baker", "Young", "Carter", "Adams"}},
    };
    for (const Case &c : cases) {
        browser->FamilyHeaderClick(c.column);
        EXPECT_EQ(accounts(), c.names) << "column " << c.column;
        EXPECT_EQ(browser->familyModel().highlightedColumn(), c.column);
    }
    // Inact, E-mail and the phones do not sort: order and highlight stay.
    for (int column : {3, 12, 13, 16}) {
        browser->FamilyHeaderClick(column);
        // The last heading that did sort was column 8, so its order and its highlight have to
        // survive these clicks.
        EXPECT_EQ(accounts(), cases.last().names);
        EXPECT_EQ(browser->familyModel().highlightedColumn(), 8);
    }
    // An order exists for columns 0 to 2 and 4 to 11; for 3 and for 12 to 16 the function returns
    // no value.
    for (int column = 0; column < 17; ++column)
        EXPECT_EQ(FamilySortOrder(column).has_value(), column != 3 && column < 12) << column;
}

TEST_F(Browser, AthleteHeadingsSortAndToggleTheirDirection)
{
    fillClub();
    open();
    click("chkShowAllAth");
    // Ticked is kept as "-1" and clear as "0", and the saved preferences file uses the same texts.
    EXPECT_EQ(browser->FamilyPrefs()[1], "-1");
    EXPECT_EQ(athletes(), (QStringList{"Al", "Amy", "Bo", "Cat", "Cy"}));

    browser->LowerHeaderClick(4); // Gen: ascending first
    EXPECT_EQ(column(browser->lowerModel(), 4).first(), "F");
    browser->LowerHeaderClick(4);
    EXPECT_EQ(column(browser->lowerModel(), 4).first(), "M");

    browser->LowerHeaderClick(9); // Birth: youngest first
    EXPECT_EQ(athletes(), (QStringList{"Bo", "Cat", "Amy", "Cy", "Al"}));
    // The direction is remembered across headings and not for each one, so the outcome of a click
    // depends on the clicks before it. Adding or removing a heading click above would change what
    // is expected here.
    browser->LowerHeaderClick(10); // Age right after: the shared toggle gives youngest first again
    EXPECT_EQ(athletes().first(), "Bo");
    browser->LowerHeaderClick(10);
    EXPECT_EQ(athletes().first(), "Al");

    // Untrimmed, Cat's " G" would sort before "B" and she would stand ahead of Al. Trimmed, she
    // shares a place with Amy, and the two stand in name order.
    browser->LowerHeaderClick(13); // Group, trimmed: blank, "B", "G" (" G" sorts with "G")
    EXPECT_EQ(athletes(), (QStringList{"Bo", "Cy", "Al", "Amy", "Cat"}));
    browser->LowerHeaderClick(5); // Inact does not sort
    EXPECT_EQ(browser->lowerModel().highlightedColumn(), 13);
}

TEST_F(Browser, AthleteFiltersCombineByConjunction)
{
    fillClub();
    open();
    click("chkShowAllAth");
    click("chkAthGender_0");
    EXPECT_EQ(athletes(), (QStringList{"Amy", "Cat"}));
    // Male clears Female, as with the account pair, so the list changes over instead of growing.
    click("chkAthGender_1");
    EXPECT_EQ(athletes(), (QStringList{"Al", "Bo", "Cy"}));
    click("chkAthActive_0");
    EXPECT_EQ(athletes(), (QStringList{"Bo", "Cy"})) << "Al is inactive; Bo's inactive account does not matter";
    // Both boxes are cleared again so that the age checks start from all five athletes.
    click("chkAthGender_1");
    click("chkAthActive_0");

    // Ages on 15 June 2024: Cat 10 (birthday today), Amy 12, Cy 13 (tomorrow 14), Al 14, Bo 9.
    auto *low = child<QLineEdit>("txtAge_0");
    auto *high = child<QLineEdit>("txtAge_1");
    // Both ends count: Cat at 10 and Amy at 12 are listed, Bo at 9 and Cy at 13 are not.
    low->setText("10");
    high->setText("12");
    // The new ages are applied by Return; the texts were only set in code before.
    QTest::keyClick(low, Qt::Key_Return);
    EXPECT_EQ(athletes(), (QStringList{"Amy", "Cat"}));
    // With the high age dropped only "12 or older" remains, which gives Amy at 12, Cy at 13 and Al
    // at 14.
    low->setText("12");
    high->setText("10");
    QTest::keyClick(high, Qt::Key_Return);
    EXPECT_EQ(athletes(), (QStringList{"Al", "Amy", "Cy"})) << "a high age below the low one is ignored";
    // A text that is no number and an empty box both mean no limit, so everyone is listed again.
    low->setText("abc");
    high->clear();
    QTest::keyClick(low, Qt::Key_Return);
    EXPECT_EQ(athletes().size(), 5);

    chooseCombo("CSCboGroup_0", "G");
    // Cat's group is stored as " G" and is not found by "G", although the sort by group puts the
    // two together. The filter compares the code as stored.
    EXPECT_EQ(athletes(), (QStringList{"Amy"}));
    chooseCombo("CSCboGroup_0", "");
    // The athlete's own facility counts here. Bo's account is in X, but Bo himself was inserted
    // with the default B, so nobody is left.
    chooseCombo("cboFacility_1", "X");
    EXPECT_TRUE(athletes().isEmpty());
}

TEST_F(Browser, WithAllAthletesTheAccountListFollowsTheSelectedAthlete)
{
    fillClub();
    open();
    click("chkShowAllAth");
    // Rows are looked up by key, since the position of an athlete depends on the sort and the
    // filters.
    browser->selectLowerRow(browser->lowerModel().rowOfKey(cy));
    EXPECT_EQ(gCurAthlete, cy);
    EXPECT_EQ(gCurAccount, carter);
    EXPECT_EQ(browser->familyModel().key(browser->familyRow()), carter);

    // An account without athletes puts the athlete list on its first row
    // and the account list stays where the user put it.
    browser->selectFamilyRow(browser->familyModel().rowOfKey(young));
    EXPECT_EQ(browser->lowerRow(), 0);
    // Row 2 in name order is Bo of baker's account, yet the account list does not follow him,
    // unlike after the choice of Cy above.
    browser->selectLowerRow(2);
    EXPECT_EQ(gCurAccount, young);
}

// After an editor closes, the browser stands on the account and the
// athlete that were edited, whatever was changed in it before: the boxes,
// the View menu, a sort, the view, or the browser closed and opened again
// from the main window. The lists are driven through their panes, the
// editors through their boxes and OK, as a user does; Down then goes on to
// the athlete below the edited one.
class BrowserEdits : public Browser
{
protected:
    void SetUp() override
    {
        Browser::SetUp();
        editorLists();
        // The groups are cut down to two known codes and read into memory again, so that the
        // athlete editor can offer DV for the change made in the test.
        gDataDB->execute("DELETE FROM GroupCodes");
        gDataDB->execute("INSERT INTO GroupCodes (ABBR, \"DESC\", \"TYPE\") VALUES ('AG', 'Age Group', 0), "
                         "('DV', 'Development', 0)");
        GetGroups(*gDataDB);
        // Nine accounts of two athletes each and one without athletes.
        for (int i = 1; i <= 9; ++i) {
            // Names run from Fam01 to Fam09 while the cities run from City 9 down to City 1, so a
            // sort by city reverses the name order and visibly moves the rows.
            const QString last = QStringLiteral("Fam%1").arg(i, 2, 10, QLatin1Char('0'));
            const qint32 f = account(100 + i, last, QStringLiteral("B"), false, QStringLiteral("City %1").arg(10 - i));
            const qint32 ann =
                athlete(f, last, QStringLiteral("Ann"), QStringLiteral("F"), QDate(2010, 1, i), QStringLiteral("AG"));
            athlete(f, last, QStringLiteral("Bob"), QStringLiteral("M"), QDate(2011, 1, i), QStringLiteral("AG"));
            // The sixth account is the one edited. In name order it has rows above and below it,
            // so a list that fell back to its first row would be noticed.
            if (i == 6) {
                edited = f;
                ann6 = ann;
            }
        }
        young = account(1, QStringLiteral("Young"), QStringLiteral("B"), false, QStringLiteral("City 0"));
        RegisterAccountCommands();
        window = std::make_unique<frmMDI>();
        window->resize(1024, 768);
        window->show();
        QApplication::setActiveWindow(window.get());
        // The wait box takes no focus on a display; the offscreen platform
        // gives it the focus all the same, and none back when it goes: the
        // main window stays active, as on a display.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, window.get(), [this](QWindow *w) {
            if (!w || w->objectName() == QLatin1String("frmWaitWindow"))
                QApplication::setActiveWindow(window.get());
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // The order matters: the browser goes before the main window that holds it, and the base
        // class closes the databases last. The command registry outlives the test, so the handler
        // is taken out of it as well.
        closeBrowser();
        window.reset();
        commandRegistry().setHandler(CommandId::Accounts, {});
        Browser::TearDown();
    }

    // The Accounts menu of the main window.
    void openFromMenu()
    {
        // Here the command creates the browser inside the main window, so the test picks it up
        // from instance() and does not build it as open() does.
        ASSERT_EQ(runCommand(CommandId::Accounts, CommandContext{window.get()}), CommandResult::Ran);
        browser = frmFamily::instance();
        ASSERT_NE(browser, nullptr);
        settle();
    }
    void closeBrowser()
    {
        // Returning early lets both a test and TearDown call this without asking whether a browser
        // is still open.
        if (!browser)
            return;
        QTest::keyClick(browser->familyGrid().frozenView(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        // The old window must really be gone, or the next opening from the menu would only bring
        // it forward again.
        ASSERT_TRUE(browser.isNull());
    }

    // A click on the row of `key` in the left pane of `grid`, scrolled to first.
    void clickRow(FrozenColumnsView &grid, const KeyedQueryModel &model, qint64 key)
    {
        const int row = model.rowOfKey(key);
        ASSERT_GE(row, 0) << "no row of " << key;
        QTableView *left = grid.frozenView();
        // A point in a row outside the viewport can't be clicked, so the row is brought into view
        // before its centre is worked out.
        left->scrollTo(model.index(row, 1));
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, cellCentre(left, row, 1));
        settle();
    }
    // The user chooses Ann of Fam06, first her account when the athletes
    // of another account are listed.
    void chooseAnn()
    {
        if (browser->lowerModel().rowOfKey(ann6) < 0)
            clickRow(browser->familyGrid(), browser->familyModel(), edited);
        clickRow(browser->lowerGrid(), browser->lowerModel(), ann6);
        ASSERT_EQ(gCurAthlete, ann6);
    }
    void clickHeader(FrozenColumnsView &grid, int column)
    {
        // Both panes number the columns alike. Those below the frozen count are shown on the left,
        // the rest on the right, and the click has to go to the header that shows the column.
        QTableView *view = column < grid.frozenColumnCount() ? grid.frozenView() : grid.mainView();
        QHeaderView *header = view->horizontalHeader();
        // The middle of the section is used because a press near its edge would start a resize
        // instead of a sort.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        settle();
    }
    void menu(const QString &item)
    {
        auto *action = browser->findChild<QAction *>(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
        settle();
    }

    std::unique_ptr<frmMDI> window;
    qint32 edited = 0, ann6 = 0;
};

TEST_F(BrowserEdits, AfterAnEditorClosesTheListsStandOnWhatWasEdited)
{
    using Change = std::function<void()>;
    const auto showAll = [this] { click("chkShowAllAth"); };
    // Each entry is something a user may do between opening the browser and editing. The text goes
    // into the trace, so a failure names the situation it happened in.
    const struct
    {
        const char *what;
        Change change;
    } changes[] = {{"Show All Athletes ticked after the opening", showAll},
                   {"the browser opened again after work on Fam06's Ann, then Show All Athletes ticked",
                    [&] {
                        // gCurAccount and gCurAthlete outlive the window. That is how the second
                        // opening can stand on Fam06 and Ann again.
                        chooseAnn();
                        closeBrowser();
                        openFromMenu();
                        EXPECT_EQ(browser->familyModel().key(browser->familyRow()), edited)
                            << "the browser opens again on the account last worked on";
                        EXPECT_EQ(browser->lowerModel().key(browser->lowerRow()), ann6) << "and on its athlete";
                        showAll();
                    }},
                   {"with Show All Athletes an account without athletes chosen",
                    [&] {
                        showAll();
                        clickRow(browser->familyGrid(), browser->familyModel(), young);
                    }},
                   {"athletes sorted by group",
                    [&] {
                        showAll();
                        clickHeader(browser->lowerGrid(), 13);
                    }},
                   {"accounts sorted by city",
                    [&] {
                        showAll();
                        clickHeader(browser->familyGrid(), 8);
                    }},
                   {"Last Account Entered First", [&] { menu("mnuViewList_0"); }},
                   {"Last Athlete Entered First",
                    [&] {
                        showAll();
                        menu("mnuViewList_1");
                    }},
                   {"Show Athlete Age",
                    [&] {
                        showAll();
                        menu("mnuViewList_2");
                    }},
                   {"Female Only and Active Only accounts",
                    [&] {
                        showAll();
                        click("chkAthGender_0");
                        click("chkFamActive_0");
                    }},
                   {"the transactions view and back", [&] {
                        menu("mnuTransactions");
                        menu("mnuAthletes");
                    }}};

    // Ten changes with two editors make twenty rounds. Each round opens its own browser and closes
    // it at the end, so no sort or filter is carried into the next.
    for (const bool athleteEditor : {true, false}) {
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(athleteEditor ? "athlete editor after " : "account editor after ") + c.what);
            // A fresh session: no account worked on yet, the boxes as a new workstation has them.
            gCurAccount = gCurAthlete = 0;
            gBrowseShowAges = false;
            QFile::remove(FamilyPrefsPath());
            // An earlier round may have left Ann in DV. Without this the check for DV could pass
            // although the editor saved nothing.
            gDataDB->execute("UPDATE AthleteZT SET group_abbr = 'AG'");
            openFromMenu();
            c.change();
            chooseAnn();
            // The account editor works on the account the upper list stands on, which need not be
            // Ann's: when all athletes are shown, an account without athletes can stay selected
            // while Ann is chosen below. The athlete editor is expected to leave the list on Ann's
            // own account.
            const qint64 account = athleteEditor ? edited : browser->familyModel().key(browser->familyRow());
            QTableView *lower = browser->lowerGrid().frozenView();
            if (athleteEditor) {
                // The new group sorts after AG, so under the sort by group Ann's row moves and the
                // browser has to find her again by key.
                modals.then([](QDialog &d) {
                    pick(d, "CSCboGroup_0", "DV");
                    press(d, "cmdSave_0");
                });
                QTest::keyClick(lower, Qt::Key_F4);
            } else {
                // "Edited" sorts after every "City n", so under the sort by city the account moves
                // away from the row it was edited on.
                modals.then([](QDialog &d) {
                    type(d, "txtCity_0", "Edited");
                    press(d, "cmdSave_0");
                });
                click("SSCTool_1");
            }
            settle();
            // A script still waiting would mean that no editor opened, and the checks below would
            // then say nothing about an edit.
            ASSERT_EQ(modals.pending(), 0);
            if (athleteEditor)
                EXPECT_EQ(gDataDB->scalar("SELECT group_abbr FROM AthleteZT WHERE ath_no = ?", {ann6}).toString(),
                          "DV");
            else
                EXPECT_EQ(gDataDB->scalar("SELECT primary_city FROM Family WHERE family_no = ?", {account}).toString(),
                          "Edited");
            EXPECT_EQ(browser->familyModel().key(browser->familyRow()), account);
            EXPECT_EQ(gCurAccount, account);
            const int row = browser->lowerRow();
            EXPECT_EQ(browser->lowerModel().key(row), ann6);
            EXPECT_EQ(gCurAthlete, ann6);
            // The next athlete is the one below the edited one.
            if (row + 1 < browser->lowerModel().rowCount()) {
                QTest::keyClick(lower, Qt::Key_Down);
                settle();
                EXPECT_EQ(gCurAthlete, browser->lowerModel().key(row + 1));
            }
            closeBrowser();
        }
    }
}

TEST_F(Browser, OnlyAClickOrSpaceTicksInact)
{
    fillClub();
    open();
    QTableView *right = browser->familyGrid().mainView();
    // Read from the database and not from the model, so the checks are on what was stored and not
    // on what is drawn.
    const auto inactive = [](qint32 family) {
        return gDataDB->scalar("SELECT is_inactive FROM Family WHERE family_no = ?", {family}).toInt();
    };
    // Moving onto the Inact cell with the keys changes nothing.
    right->setFocus();
    browser->selectFamilyRow(0, 3);
    // Each pair of keys leads away from the cell and back to it, so the Inact cell is entered by
    // arrow and by tab.
    QTest::keyClick(right, Qt::Key_Down);
    QTest::keyClick(right, Qt::Key_Up);
    QTest::keyClick(right, Qt::Key_Tab);
    QTest::keyClick(right, Qt::Key_Backtab);
    EXPECT_EQ(inactive(adams), 0);

    QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, cellCentre(right, 0, 3));
    EXPECT_EQ(inactive(adams), 1);
    EXPECT_EQ(browser->familyModel().data(browser->familyModel().index(0, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(right->currentIndex().column(), 1) << "the cursor moves on to Last Name";

    // The click moved the cursor to Last Name, so it has to be put back on Inact before Space can
    // act on the box.
    browser->selectFamilyRow(0, 3);
    QTest::keyClick(right, Qt::Key_Space);
    EXPECT_EQ(inactive(adams), 0);

    // The athletes' Inact column the same way.
    QTableView *lowerRight = browser->lowerGrid().mainView();
    const int alRow = browser->lowerModel().rowOfKey(al);
    // Al starts inactive, so one click has to clear the flag: 1 becomes 0.
    QTest::mouseClick(lowerRight->viewport(), Qt::LeftButton, {}, cellCentre(lowerRight, alRow, 5));
    EXPECT_EQ(gDataDB->scalar("SELECT is_inactive FROM AthleteZT WHERE ath_no = ?", {al}).toInt(), 0);
}

TEST_F(Browser, TransactionViewShowsAndStoresTheBalances)
{
    fillClub();
    // Raw amounts count ten-thousandths, so adding 5000 to the raw value of 1234 units below makes
    // 1,234.50.
    gDataDB->execute("UPDATE Family SET prevbal_1 = ? WHERE family_no = ?", {Money::fromUnits(50).raw(), carter});
    gDataDB->execute(
        "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, trans_description, debit_amount, "
        "credit_amount) VALUES (?, 'D', '2024-01-05 00:00:00', 'Dues', ?, 0), (?, 'D', '2024-02-01 00:00:00', "
        "'Payment', 0, ?), (?, 'B', '2024-02-02 00:00:00', 'Odd', ?, 0)",
        {carter, Money::fromUnits(1234).raw() + 5000, carter, Money::fromUnits(30).raw(), carter,
         Money::fromUnits(9).raw()});
    open();
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    browser->findChild<QAction *>("mnuTransactions")->trigger();
    EXPECT_EQ(browser->ViewType(), 1);
    EXPECT_EQ(gCurAthlete, 0);
    EXPECT_EQ(browser->lowerModel().rowCount(), 3);
    EXPECT_EQ(column(browser->lowerModel(), 3), (QStringList{"9.00", "1,234.50", "0.00"}));
    // The posting with code B has a blank category. It is listed but does not enter the dues
    // balance checked below.
    EXPECT_EQ(column(browser->lowerModel(), 5), (QStringList{" ", "Dues", "Dues"}));
    EXPECT_EQ(child<QLabel>("lblLowerCaption")->text(), "       Current Transactions for Account # 7");
    // The previous balance of 50.00 plus the charge of 1,234.50 less the payment of 30.00 gives
    // 1,254.50. The 9.00 of the third posting is left out.
    EXPECT_TRUE(child<QLabel>("lblBalances_1")->text().startsWith(" |  Dues:  1,254.50  |  Entry Fee:  0.00"));
    // Showing the view also writes the worked-out balance to the account, here 1,254.50 in
    // curbal_1.
    EXPECT_EQ(gDataDB->scalar("SELECT curbal_1 FROM Family WHERE family_no = ?", {carter}).toLongLong(),
              Money::fromCents(125450).raw());
    EXPECT_TRUE(child<QWidget>("vsAthCombos")->isHidden());

    // The amounts sort by value. As texts, "1,234.50" would come before "9.00".
    browser->LowerHeaderClick(3);
    EXPECT_EQ(column(browser->lowerModel(), 3), (QStringList{"0.00", "9.00", "1,234.50"}));
    browser->LowerHeaderClick(5); // Category: no sort, no highlight
    EXPECT_EQ(browser->lowerModel().highlightedColumn(), 3);

    // Another account: caption and balances follow.
    browser->selectFamilyRow(browser->familyModel().rowOfKey(adams));
    EXPECT_EQ(child<QLabel>("lblLowerCaption")->text(), "       Current Transactions for Account # 10");
    EXPECT_EQ(browser->lowerModel().rowCount(), 0);

    // The toolbar changes with the view: button 7 replaces button 0 here, and view 0 brings back
    // the athlete filters and hides the balance line.
    browser->SwitchView(2);
    EXPECT_TRUE(child<QToolButton>("SSCAthTool_7")->isVisible());
    EXPECT_FALSE(child<QToolButton>("SSCAthTool_0")->isVisible());
    browser->SwitchView(0);
    EXPECT_FALSE(child<QLabel>("lblBalances_1")->isVisible());
    EXPECT_FALSE(child<QWidget>("vsAthCombos")->isHidden());
    EXPECT_EQ(browser->lowerGrid().frozenColumnCount(), 5);
}

// Multi-user: while another workstation holds the write lock (a long
// billing run), moving from account to account shows each one's balances.
// Balances right as stored are only read; a stored balance that needs
// mending says that its write could not be made, and the line still shows.
TEST_F(Browser, BalancesShowWhileAnotherWorkstationWrites)
{
    fillClub();
    // With all balances at zero and no postings, every account is right as stored. The two updates
    // that follow then set up one account that is right and one that is not.
    gDataDB->execute("UPDATE Family SET prevbal_1 = 0, prevbal_2 = 0, prevbal_3 = 0, prevbal_4 = 0, prevbal_5 = 0, "
                     "curbal_1 = 0, curbal_2 = 0, curbal_3 = 0, curbal_4 = 0, curbal_5 = 0");
    gDataDB->execute("UPDATE Family SET prevbal_1 = ?, curbal_1 = ? WHERE family_no = ?",
                     {Money::fromUnits(25).raw(), Money::fromUnits(25).raw(), carter});
    gDataDB->execute("UPDATE Family SET prevbal_1 = ?, curbal_1 = ? WHERE family_no = ?",
                     {Money::fromUnits(40).raw(), Money::fromUnits(999).raw(), adams}); // stored wrong
    const QString path = gDataDB->path();
    // The creating connection is closed first, then the same file is opened in shared mode by two
    // connections that stand for two workstations.
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    // A short wait for the lock keeps the refused write from holding up the test.
    gDataDB->setBusyTimeout(300);
    db::Database other(path, db::OpenMode::Shared);
    open();
    // The browser opens on Adams, so the selection leaves him before the balances are shown.
    // Otherwise his wrong 999 would be mended before the lock is taken, and no write would be left
    // to fail.
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    browser->SwitchView(1);
    auto *line = child<QLabel>("lblBalances_1");

    // IMMEDIATE takes the write lock at once and not at the first change; other connections can go
    // on reading.
    other.execute("BEGIN IMMEDIATE");
    other.execute("UPDATE Family SET comment_1 = 'billing'");
    prompter.press(ui::Button::Ignore);
    browser->selectFamilyRow(browser->familyModel().rowOfKey(adams));
    // The line shows the balance as worked out, 40.00, and not the stored 999, even though it
    // could not be written.
    EXPECT_TRUE(line->text().startsWith(" |  Dues:  40.00")) << line->text().toStdString();
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown().last().text.contains("3218")) << prompter.shown().last().text.toStdString();
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    EXPECT_EQ(prompter.shown().size(), 1); // right as stored: read, no box
    EXPECT_TRUE(line->text().startsWith(" |  Dues:  25.00")) << line->text().toStdString();
    other.execute("ROLLBACK");
    // With the lock released, coming back to Adams makes the write that failed before.
    browser->selectFamilyRow(browser->familyModel().rowOfKey(adams));
    EXPECT_EQ(gDataDB->scalar("SELECT curbal_1 FROM Family WHERE family_no = ?", {adams}).toLongLong(),
              Money::fromUnits(40).raw());
}

TEST_F(Browser, TransactionToolbarKeepsWholeCaptionsAndTheWholeBalanceLine)
{
    fillClub();
    // Large amounts of both signs make the line long: a negative balance is shown with CR after
    // it, which takes more room than a minus sign.
    gDataDB->execute("UPDATE Family SET prevbal_1 = ?, prevbal_2 = ?, prevbal_3 = ?, prevbal_4 = ?, prevbal_5 = ? "
                     "WHERE family_no = ?",
                     {Money::fromUnits(-12345).raw(), Money::fromUnits(23456).raw(), Money::fromUnits(-3456).raw(),
                      Money::fromUnits(45678).raw(), Money::fromUnits(-5678).raw(), carter});
    open();
    browser->resize(1024, 700);
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    browser->SwitchView(1);
    // The layout has to be carried out before the widths are read, or they would be those from
    // before the change of view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (int i = 0; i < 8; ++i) {
        auto *b = child<QToolButton>(QStringLiteral("SSCAthTool_%1").arg(i));
        // Buttons that do not belong to this view are hidden and may have any width.
        if (b->isVisible()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    }
    auto *line = child<QLabel>("lblBalances_1");
    EXPECT_TRUE(line->text().contains("12,345.00 CR"));
    EXPECT_GE(line->width(), line->sizeHint().width()) << line->text().toStdString();
}

// A club of several hundred accounts in a window of 1024 x 768, where the
// data pane has a horizontal scroll bar and the name pane none. After End,
// a resize and an edit that moves the account to the other end of the list,
// a click on the Inact box of the last row in view ticks the account whose
// name is beside it.
TEST_F(Browser, InactClickAtTheEndOfALongListTicksTheAccountNamedBesideIt)
{
    openOnALongList();
    FrozenColumnsView &grid = browser->familyGrid();
    QTableView *left = grid.frozenView();
    QTableView *right = grid.mainView();
    // The bar takes height from the right pane only, so the two panes differ in how far they can
    // scroll. Without it the test would not reach the case it is meant for.
    ASSERT_TRUE(right->horizontalScrollBar()->isVisible());
    const auto ticked = [](const QString &name) {
        return gDataDB->scalar("SELECT is_inactive FROM Family WHERE primary_lastname = ?", {name}).toInt();
    };
    // Clicks the Inact box of the last row in view; returns the name beside it.
    const auto tickLastRowInView = [&] {
        const int row = lastWholeRow(grid);
        // The name is read from the left pane at the same height and not from the row number,
        // because a user goes by what stands beside the box. It has to be read before the click.
        const int beside = LeftRowBeside(grid, row, 3);
        const QString name = browser->familyModel().cellText(beside, 1);
        QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, cellCentre(right, row, 3));
        settle();
        return name;
    };

    // The click gives the left pane its current row before End is pressed.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, cellCentre(left, 0, 1));
    QTest::keyClick(left, Qt::Key_End);
    settle();
    EXPECT_EQ(browser->familyModel().cellText(browser->familyRow(), 1), "Young 300");
    EXPECT_EQ(RowsOutOfLine(grid).join(QLatin1Char('\n')).toStdString(), "") << "after End";
    QString name = tickLastRowInView();
    EXPECT_EQ(name, "Young 300");
    EXPECT_EQ(ticked(name), 1) << "the account named beside the box";
    // Exactly one inactive account shows that the click did not reach a second row.
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE is_inactive <> 0").toInt(), 1);

    browser->resize(900, 600);
    settle();
    QTest::keyClick(right, Qt::Key_End);
    settle();
    EXPECT_EQ(RowsOutOfLine(grid).join(QLatin1Char('\n')).toStdString(), "") << "after a resize";
    // The last row is again Young 300, ticked above, so this click clears its flag.
    name = tickLastRowInView();
    EXPECT_EQ(ticked(name), 0) << name.toStdString() << " ticked again clears";

    // The last account renamed so that it sorts first: the list moves with it to the top.
    modals.then([](QDialog &d) {
        type(d, "txtLastNameMr_0", "Aaron");
        press(d, "cmdSave_0");
    });
    const int last = browser->familyModel().rowCount() - 1;
    // The single click selects the row and the double click opens the editor on it.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, cellCentre(left, last, 1));
    QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, cellCentre(left, last, 1));
    settle();
    ASSERT_EQ(modals.opened(), QStringList{"frmFamAddEdit"});
    EXPECT_EQ(browser->familyModel().cellText(browser->familyRow(), 1), "Aaron");
    EXPECT_EQ(RowsOutOfLine(grid).join(QLatin1Char('\n')).toStdString(), "")
        << "after an edit moved the account to the top";
    QTest::keyClick(right, Qt::Key_End);
    settle();
    EXPECT_EQ(RowsOutOfLine(grid).join(QLatin1Char('\n')).toStdString(), "") << "after End again";
    name = tickLastRowInView();
    // Young 300 is now Aaron at the top, so Young 299 has become the last account.
    EXPECT_EQ(name, "Young 299");
    EXPECT_EQ(ticked(name), 1);
}

// An account added to a list longer than the window, its name sorting
// last: the list stands on it with its row whole in view in both panes.
TEST_F(Browser, AccountAddedAtTheEndOfALongListIsScrolledIntoView)
{
    openOnALongList();
    FrozenColumnsView &grid = browser->familyGrid();
    for (const bool atTheEnd : {false, true}) {
        SCOPED_TRACE(atTheEnd ? "from the end of the list" : "from the top of the list");
        if (atTheEnd) {
            QTest::keyClick(grid.frozenView(), Qt::Key_End);
            settle();
        }
        // "Zz Last" sorts after "Zyx", so the account added in the second round is again the last
        // one.
        const QString name = atTheEnd ? QStringLiteral("Zz Last") : QStringLiteral("Zyx");
        modals.then([name](QDialog &d) {
            type(d, "txtLastNameMr_0", name);
            type(d, "txtFirstNameMr_0", "Xavier");
            pick(d, "cboFacility_0", "B");
            // The scripts that add a record press cmdSave_0 and then cmdSave_1, while those that
            // edit one press cmdSave_0 alone.
            press(d, "cmdSave_0");
            press(d, "cmdSave_1");
        });
        click("SSCTool_0");
        settle();
        const int row = browser->familyRow();
        EXPECT_EQ(browser->familyModel().cellText(row, 1), name);
        for (QTableView *pane : {grid.frozenView(), grid.mainView()}) {
            // The top edge must not be negative and the bottom edge must lie within the viewport.
            // Both panes are checked, since one may scroll without the other.
            const int top = pane->rowViewportPosition(row);
            EXPECT_GE(top, 0) << "the added account's row is above the view";
            EXPECT_LE(top + pane->rowHeight(row), pane->viewport()->height())
                << "the added account's row is below the view";
        }
        EXPECT_EQ(RowsOutOfLine(grid).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// An account whose athletes fill the lower list, its data pane made to
// scroll sideways by widening a column: after an athlete is added and
// End pressed, the new athlete's birth date is beside his name, and the
// Inact box of the last row in view ticks the athlete named beside it.
TEST_F(Browser, AthleteAddedAtTheEndShowsHisOwnCellsBesideHisName)
{
    fillClub();
    // The remainders keep every date valid, with months 1 to 12 and days 1 to 28. Kid 40, for
    // example, is born on 13 May 2000. No two children share a date or a group, so a cell beside
    // the wrong name would show.
    for (int i = 1; i <= 40; ++i)
        athlete(carter, QStringLiteral("Carter"), QStringLiteral("Kid %1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("F"), QDate(2000 + i % 20, 1 + i % 12, 1 + i % 28), QStringLiteral("G%1").arg(i));
    // Set before open(), so that both columns are on show from the start.
    gBrowseShowBirthDate = gBrowseShowPrefName = true;
    open();
    browser->resize(1024, 768);
    settle();
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    FrozenColumnsView &grid = browser->lowerGrid();
    QTableView *right = grid.mainView();
    right->horizontalHeader()->resizeSection(12, 400); // the user widens Preferred Name
    settle();
    ASSERT_TRUE(right->horizontalScrollBar()->isVisible());

    modals.then([](QDialog &d) {
        type(d, "txtFirst", "Zoe");
        pick(d, "cboFacility_0", "B");
        d.findChild<ui::DateBox *>("SSDBirth")->setDate(QDate(2013, 5, 6));
        // Setting the date in code moves no focus, so the handler that runs when the box is left
        // is called by hand.
        static_cast<frmFamAddEditAth &>(d).SSDBirth_LostFocus();
        d.findChild<QRadioButton *>("optSex_1")->setChecked(true);
        press(d, "cmdSave_0");
        press(d, "cmdSave_1");
    });
    right->setFocus();
    QTest::keyClick(right, Qt::Key_F3);
    settle();
    ASSERT_EQ(modals.opened(), QStringList{"frmFamAddEditAth"});
    // Only Carter's athletes are listed, and Zoe sorts after Cat, Cy and the forty called Kid: row
    // 42 of 43.
    const int zoe = browser->lowerModel().rowCount() - 1;
    ASSERT_EQ(browser->lowerModel().cellText(zoe, 2), "Zoe");
    QTest::keyClick(right, Qt::Key_End);
    settle();
    EXPECT_EQ(browser->lowerRow(), zoe);
    EXPECT_EQ(RowsOutOfLine(grid).join(QLatin1Char('\n')).toStdString(), "") << "after the athlete was added";
    EXPECT_EQ(LeftRowBeside(grid, zoe, 9), zoe) << "Zoe's birth date beside another name";

    const int row = lastWholeRow(grid);
    // Column 5 is Inact. As in the account test, the name is taken from the left pane at the
    // height of the box before the box is clicked.
    const QString first = browser->lowerModel().cellText(LeftRowBeside(grid, row, 5), 2);
    QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, cellCentre(right, row, 5));
    settle();
    EXPECT_EQ(first, "Zoe");
    EXPECT_EQ(gDataDB->scalar("SELECT is_inactive FROM AthleteZT WHERE first_name = ?", {first}).toInt(), 1);
}

// The account list's keys in name order, with or without a facility, come
// from an index alone, not from a read of every account's row (a club of
// many thousand accounts opens its browser at once); the transaction view's
// caption names the account all the same where the row moved to was never
// on show.
TEST_F(Browser, AccountKeysComeFromAnIndexAndTheCaptionStillNamesTheAccount)
{
    for (const QString &facility : {QString(), QStringLiteral("B")}) {
        AccountFilter filter;
        filter.facility = facility;
        const db::KeyedSource source = AccountListSource(*gDataDB, filter, kDefaultFamilyOrder);
        const db::ResultSet plan = gDataDB->select("EXPLAIN QUERY PLAN " + source.keySql, source.params);
        // An empty plan would let the loop below pass without having checked anything.
        ASSERT_FALSE(plan.rows.isEmpty());
        // The last column of a plan row is SQLite's description of the step. It says COVERING
        // INDEX when the index holds all that the step needs and the table itself is not read.
        for (const QVariantList &step : plan.rows)
            EXPECT_TRUE(step.last().toString().contains("COVERING INDEX")) << step.last().toString().toStdString();
    }

    openOnALongList();
    browser->findChild<QAction *>("mnuTransactions")->trigger();
    QTableView *left = browser->familyGrid().frozenView();
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, cellCentre(left, 0, 1));
    // End jumps from the first row to the last without showing the rows between, so the account
    // number in the caption can't come from a row that was drawn before.
    QTest::keyClick(left, Qt::Key_End);
    settle();
    EXPECT_EQ(browser->familyModel().cellText(browser->familyRow(), 1), "Young 300");
    EXPECT_EQ(child<QLabel>("lblLowerCaption")->text(), "       Current Transactions for Account # 10300");
}

// Add New Account in the transactions view: the caption and the balance
// line are the new account's at once.
TEST_F(Browser, AddedAccountShowsItsOwnBalanceLine)
{
    fillClub();
    // Carter gets a balance other than zero, so that his line can't be mistaken for the new
    // account's 0.00.
    gDataDB->execute("UPDATE Family SET prevbal_1 = ?, curbal_1 = ? WHERE family_no = ?",
                     {Money::fromUnits(75).raw(), Money::fromUnits(75).raw(), carter});
    editorLists();
    open();
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    browser->SwitchView(1);
    auto *line = child<QLabel>("lblBalances_1");
    ASSERT_TRUE(line->text().startsWith(" |  Dues:  75.00  |")) << line->text().toStdString();

    modals.then([](QDialog &d) {
        type(d, "txtLastNameMr_0", "Newman");
        type(d, "txtFirstNameMr_0", "Nina");
        type(d, "txtAcctNo", "55");
        pick(d, "cboFacility_0", "B");
        press(d, "cmdSave_0");
        press(d, "cmdSave_1");
    });
    click("SSCTool_0");
    ASSERT_EQ(modals.opened(), QStringList{"frmFamAddEdit"});
    // The new account is selected as soon as the editor closes, so the caption and the line have
    // to belong to it without a further click.
    EXPECT_EQ(browser->familyModel().cellText(browser->familyRow(), 1), "Newman");
    EXPECT_EQ(child<QLabel>("lblLowerCaption")->text(), "       Current Transactions for Account # 55");
    EXPECT_TRUE(line->text().startsWith(" |  Dues:  0.00  |")) << line->text().toStdString();
}

TEST_F(Browser, ViewMenuColumnsAreStoredWhenTheBrowserCloses)
{
    fillClub();
    open();
    EXPECT_TRUE(browser->lowerGrid().isColumnHidden(10));
    browser->findChild<QAction *>("mnuViewList_2")->trigger(); // Show Athlete Age
    EXPECT_TRUE(gBrowseShowAges);
    EXPECT_FALSE(browser->lowerGrid().isColumnHidden(10));
    // Ages count on today's date.
    const QDate today = QDate::currentDate();
    // The expected ages are worked out in the test, because the column goes by the current date
    // and not by gAsOfDate; fixed numbers would be wrong after a birthday.
    EXPECT_EQ(column(browser->lowerModel(), 10),
              (QStringList{QString::number(AgeOnDate(QDate(2009, 7, 1), today)),
                           QString::number(AgeOnDate(QDate(2012, 3, 1), today))}));
    EXPECT_EQ(gSysDB->scalar("SELECT COUNT(*) FROM LocalOptions WHERE Browser_ShowAthAges <> 0").toInt(), 0)
        << "stored only at close";

    // Male only is ticked so that one filter differs from its default in the file read below.
    click("chkAthGender_1");
    browser->close();
    EXPECT_EQ(gSysDB->scalar("SELECT Browser_ShowAthAges FROM LocalOptions").toInt(), 1);
    QFile prefs(FamilyPrefsPath());
    ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
    // The four lines are account activity, Show All Athletes, athlete activity and gender. Here
    // that is no restriction, off, no restriction and male only.
    EXPECT_EQ(prefs.readAll(), QByteArray("2\r\n0\r\n2\r\n1\r\n"));
}

TEST_F(Browser, SavedFilterStatesComeBackAtTheNextOpening)
{
    fillClub();
    QFile prefs(FamilyPrefsPath());
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    // Active accounts, all athletes on, inactive athletes only, male only. Of the five athletes
    // only Al is both inactive and male. The file has to be there before open() reads it.
    prefs.write("0\r\n-1\r\n1\r\n1\r\n");
    prefs.close();
    gCurAccount = carter; // the account last worked on
    open();
    EXPECT_TRUE(child<QCheckBox>("chkFamActive_0")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkShowAllAth")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkAthActive_1")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkAthGender_1")->isChecked());
    EXPECT_EQ(accounts(), (QStringList{"Adams", "Carter", "Ellis", "Young"}));
    EXPECT_EQ(athletes(), (QStringList{"Al"}));
    // Al, the only athlete listed, belongs to Adams, but the account last worked on decides where
    // the account list stands.
    EXPECT_EQ(browser->familyModel().key(browser->familyRow()), carter);
}

TEST_F(Browser, DeletionsAreRefusedInMultiUserModeAndFindTakesQuotes)
{
    fillClub();
    gSingleUser = false;
    open();
    // Both refusals only need an Ok. Had a deletion been offered instead, the texts checked below
    // would differ.
    prompter.press(ui::Button::Ok).press(ui::Button::Ok);
    browser->SSCTool_Click(2);
    browser->SSCAthTool_Click(2);
    ASSERT_EQ(prompter.shown().size(), 2);
    EXPECT_EQ(prompter.shown()[0].text, "Must be Admin User in Single-User Mode  to Delete Accounts.");
    EXPECT_EQ(prompter.shown()[1].text, "Must be Admin User in Single-User Mode  to Delete Athletes.");
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family").toInt(), 5);

    // The quote must reach the search as part of the name. In order, Ellis comes before O'Brien
    // and Young after, so Young is chosen.
    prompter.type("O'Brien");
    browser->SSCTool_Click(4);
    EXPECT_EQ(gCurAccount, young) << "the first name not before O'Brien";
    EXPECT_EQ(prompter.shown().last().text, "Enter the Account Name to look for: ");
}

TEST_F(Browser, DeletingAnAccountInSingleUserModeMovesToTheNextOne)
{
    fillClub();
    open();
    browser->selectFamilyRow(browser->familyModel().rowOfKey(baker));
    prompter.press(ui::Button::Yes);
    browser->SSCTool_Click(2);
    EXPECT_EQ(accounts(), (QStringList{"Adams", "Carter", "Ellis", "Young"}));
    // Baker stood between Adams and Carter, so the next row is Carter's.
    EXPECT_EQ(gCurAccount, carter);
    // Bo goes together with the account, so no athlete is left that refers to a missing one.
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM AthleteZT WHERE family_no = ?", {baker}).toInt(), 0);
}

TEST_F(Browser, AbandoningAFailedTransactionDeletionClosesTheBrowser)
{
    fillClub();
    gDataDB->execute(
        "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, trans_description, debit_amount, "
        "credit_amount) VALUES (?, 'D', '2024-01-05 00:00:00', 'Dues', 10000, 0)",
        {carter});
    // The trigger makes every deletion from the table fail, which gives a repeatable database
    // error without a second connection.
    gDataDB->executeScript("CREATE TRIGGER keep_dues BEFORE DELETE ON \"Transaction\" "
                           "BEGIN SELECT RAISE(ABORT, 'the row is locked'); END");
    open();
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    browser->findChild<QAction *>("mnuTransactions")->trigger();
    ASSERT_EQ(browser->lowerModel().rowCount(), 1);
    browser->selectLowerRow(0);

    // Go on keeps the browser; abandon closes it.
    prompter.press(ui::Button::Yes).press(ui::Button::Ignore);
    browser->SSCAthTool_Click(2);
    EXPECT_TRUE(browser->isVisible());
    prompter.press(ui::Button::Yes).press(ui::Button::Abort);
    browser->SSCAthTool_Click(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A deleted window leaves the pointer null, and the null test comes first so that isVisible()
    // is not called on it.
    EXPECT_TRUE(browser.isNull() || !browser->isVisible());
    // The posting has to survive both attempts, whichever way the error box was answered.
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\" WHERE family_no = ?", {carter}).toInt(), 1);
}

TEST_F(Browser, F7DeletesTheSelectedAthleteAfterAYes)
{
    fillClub();
    open();
    browser->selectFamilyRow(browser->familyModel().rowOfKey(carter));
    ASSERT_EQ(athletes(), (QStringList{"Cat", "Cy"}));
    // Row 1 is Cy, the last of Carter's two athletes, which sets up the deletion at the end of the
    // list below.
    browser->selectLowerRow(1);
    QTableView *lower = browser->lowerGrid().mainView();
    lower->setFocus();

    prompter.press(ui::Button::No);
    QTest::keyClick(lower, Qt::Key_F7);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].title, "Remove Athlete");
    EXPECT_EQ(prompter.shown()[0].text,
              "Warning: This action will remove the selected athlete.\r\rDo you still want to remove: Carter, Cy ?");
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM AthleteZT WHERE ath_no = ?", {cy}).toInt(), 1);
    EXPECT_EQ(browser->lowerRow(), 1) << "No keeps the list where it was";

    // Yes on the last row: the row goes, the cursor lands on the new last row.
    prompter.press(ui::Button::Yes);
    QTest::keyClick(lower, Qt::Key_F7);
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM AthleteZT WHERE ath_no = ?", {cy}).toInt(), 0);
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM AthleteZT").toInt(), 4) << "no other athlete goes";
    EXPECT_EQ(athletes(), (QStringList{"Cat"}));
    EXPECT_EQ(gCurAthlete, cat);
    EXPECT_EQ(browser->familyModel().key(browser->familyRow()), carter);

    // The only athlete left: the list ends empty; F7 then refuses.
    prompter.press(ui::Button::Yes).press(ui::Button::Ok);
    QTest::keyClick(lower, Qt::Key_F7);
    EXPECT_TRUE(athletes().isEmpty());
    QTest::keyClick(lower, Qt::Key_F7);
    EXPECT_EQ(prompter.shown().last().text, "No Athletes available.");
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM AthleteZT WHERE family_no = ?", {carter}).toInt(), 0);
}

TEST_F(Browser, AccountsMenuOpensOneBrowserInTheMainWindowAndRefusesReportOnlyUsers)
{
    fillClub();
    RegisterAccountCommands();
    auto window = std::make_unique<frmMDI>();
    window->show();
    const CommandContext context{window.get()};
    gDBOpen = true; // the fixture's club stands for a database opened through File > Open

    // Level 3 is turned away with a message and no browser is created; level 2 is let in.
    gUserLevel = 3;
    prompter.press(ui::Button::Ok);
    EXPECT_EQ(runCommand(CommandId::Accounts, context), CommandResult::Refused);
    EXPECT_EQ(prompter.shown().last().text, "Access Denied to Report Only Users");
    EXPECT_EQ(frmFamily::instance(), nullptr);

    gUserLevel = 2;
    EXPECT_EQ(runCommand(CommandId::Accounts, context), CommandResult::Ran);
    browser = frmFamily::instance();
    ASSERT_NE(browser, nullptr);
    // The browser's parent is the frame that the main window's area puts around it, so that frame
    // tells where the browser was opened.
    auto *sub = qobject_cast<QMdiSubWindow *>(browser->parentWidget());
    ASSERT_NE(sub, nullptr) << "a child window of the main window";
    EXPECT_EQ(sub->mdiArea(), window->mdiArea());
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(accounts(), (QStringList{"Adams", "baker", "Carter", "Ellis", "Young"}));

    // A second choice of the menu brings the open browser forward.
    EXPECT_EQ(runCommand(CommandId::Accounts, context), CommandResult::Ran);
    EXPECT_EQ(frmFamily::instance(), browser.data());
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);

    // The browser is closed and deleted while the main window still exists, so the next checks
    // show that it signs off by itself and not because its parent was destroyed.
    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmFamily::instance(), nullptr);
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    window.reset();
    // The handler would otherwise stay registered for the tests that run after this one.
    commandRegistry().setHandler(CommandId::Accounts, {});
}

} // namespace
} // namespace zt::test
