// The invoice message window in both variants, driven by control name: add,
// edit, delete and their refusals, the workstation's current message, and
// the message report against its golden text.
#include "core/connections.h"
#include "core/workstation_options.h"
#include "lists_fixture.h"
#include "setup_lists/ui/invoice_messages_form.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace zt::test {
namespace {

// Drives `frmInvMessage` by control name and checks what each action leaves in the message table,
// in the globals `gInvMsgPtr` and `gInvEmailMsgPtr`, and in the `LocalOptions` row. The
// constructor flag picks the variant: false works on `InvoiceMsg` with twelve lines, true on
// `InvoiceEmailMsg` with eight. A test that needs a certain current message sets the global before
// it builds the window, which reads it on opening. Answers to boxes are queued before the click
// that raises them, and the base fixture fails a test that leaves one unused.
class InvoiceMessagesTest : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // The new club comes with default rows. Both tables are emptied so that names, counts and
        // order depend only on the rows added below; the base `SetUp` has to run first because it
        // sets `club`.
        club->execute("DELETE FROM InvoiceMsg");
        club->execute("DELETE FROM InvoiceEmailMsg");
        // The rows are added in an order that differs from the sorted list, and "autumn" is in
        // lower case, so both list order and case handling show up in the tests.
        spring = add("InvoiceMsg", "Spring", {"Pay by May 1.", " ", "Thank you."}, 12);
        blank = add("InvoiceMsg", "Blank", {}, 12);
        // The twelfth line is filled so that a test can tell whether the last box is loaded as
        // well.
        autumn =
            add("InvoiceMsg", "autumn",
                {"Fees rise in October.", "", "", "", "", "", "", "", "", "", "", "The last of twelve lines."}, 12);
        add("InvoiceEmailMsg", "Your club invoice", {"Dear Member :", " ", "Your invoice is below."}, 8);
    }

    // Inserts one message directly, without the window, and returns its `msg_ptr`. `count` has to
    // fit the table: 12 for `InvoiceMsg`, 8 for `InvoiceEmailMsg`. Lines that are empty or past
    // the end of `lines` are stored as one space, the way the window stores a blank line. With
    // three lines and a count of 12, `msgline_4` to `msgline_12` each hold a space.
    qint32 add(const QString &table, const QString &name, QStringList lines, int count)
    {
        QStringList columns{"msg_name"};
        QVariantList values{name};
        for (int i = 1; i <= count; ++i) {
            columns << QStringLiteral("msgline_%1").arg(i);
            values << (lines.value(i - 1).isEmpty() ? QStringLiteral(" ") : lines.value(i - 1));
        }
        // Only table and column names go into the SQL text; the values are bound. A count of 8
        // gives nine columns with the name, and so nine question marks.
        club->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, columns.join(','), QStringList(columns.size(), "?").join(',')),
                      values);
        return qint32(club->lastInsertRowId());
    }

    QTableWidget &grid(QWidget &w) { return *child<QTableWidget>(w, "TDBGridMsg"); }
    // The names shown as the current message: bold on light blue.
    QStringList shownAsCurrent(QWidget &w)
    {
        // A row counts only if it is both bold and blue. Returning a list lets a test tell no
        // marked row, one, and several apart.
        QStringList names;
        QTableWidget &g = grid(w);
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.item(r, 0)->font().bold() && g.item(r, 0)->background().color() == QColor(0xC0, 0xD8, 0xFF))
                names << g.item(r, 0)->text();
        return names;
    }
    // Box 0 holds the name, or the subject in the e-mail variant; box i holds `msgline_i`.
    QLineEdit &box(QWidget &w, int i) { return *child<QLineEdit>(w, QStringLiteral("txtMsg_%1").arg(i)); }
    void selectName(QWidget &w, const QString &name)
    {
        QTableWidget &g = grid(w);
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.item(r, 0)->text() == name) {
                // Changing the current cell is enough for the window to load the row into the
                // boxes, so no mouse click or shown window is needed. The match is exact,
                // including case and leading spaces.
                g.setCurrentCell(r, 0);
                return;
            }
        ADD_FAILURE() << "no message " << name.toStdString();
    }
    QString label(QWidget &w) { return child<QLabel>(w, "lblFavorite")->text(); }
    QString lines(qint32 ptr, int from, int to, const QString &table = "InvoiceMsg")
    {
        QStringList cols;
        for (int i = from; i <= to; ++i)
            cols << QStringLiteral("msgline_%1").arg(i);
        return cell(QStringLiteral("SELECT msg_name || '|' || %1 FROM %2 WHERE msg_ptr = ?")
                        .arg(cols.join(" || '|' || "), table),
                    {ptr});
    }
    QString localOption(const char *column)
    {
        return gSysDB->scalar(QStringLiteral("SELECT %1 FROM LocalOptions").arg(column)).toString();
    }
    // The last plain report as RPLAIN holds it: bold mark, look-ahead, text.
    QString reportText()
    {
        QStringList out;
        for (const auto &row :
             reports::gRptDB->select("SELECT is_bold, look_ahead, text_line FROM RPLAIN ORDER BY rowid").rows)
            out << (row[0].toInt() ? "B|" : " |") + row[1].toString() + "|" + row[2].toString();
        // The closing newline makes the text comparable with a golden file whose last line ends in
        // one.
        return out.join('\n') + '\n';
    }
    QString golden(const QString &name)
    {
        QFile f(fixturePath("setup_lists/" + name));
        // An unreadable file is reported here by name; the empty text returned then fails the
        // comparison too.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    qint32 spring = 0, blank = 0, autumn = 0;
};

TEST_F(InvoiceMessagesTest, OpensOnTheCurrentMessageAndShowsEachRowsLines)
{
    // Set before the window is built, since the opening row and the label come from it.
    gInvMsgPtr = spring;
    frmInvMessage w(false);
    EXPECT_EQ(w.windowTitle(), "Invoice Messages");
    // The order ignores case: by character code "autumn" would come after "Spring".
    EXPECT_EQ(gridRows(grid(w), 1), QStringList({"autumn", "Blank", "Spring"}));
    EXPECT_EQ(label(w), "Spring");
    EXPECT_EQ(w.markedMessage(), spring);
    EXPECT_EQ(box(w, 0).text(), "Spring");
    EXPECT_EQ(box(w, 3).text(), "Thank you.");
    EXPECT_FALSE(box(w, 0).isEnabled());
    // The window is not shown in this test, so `isVisible` would be false for every control.
    // `isVisibleTo` tells whether the button would appear if the window were shown.
    EXPECT_FALSE(child<QWidget>(w, "cmdOk")->isVisibleTo(&w));
    selectName(w, "autumn");
    EXPECT_EQ(box(w, 12).text(), "The last of twelve lines.");

    // A current value that matches no row shows "None" and stays.
    gInvMsgPtr = 999;
    frmInvMessage other(false);
    EXPECT_EQ(label(other), "None");
    EXPECT_EQ(gInvMsgPtr, 999);
}

TEST_F(InvoiceMessagesTest, AddStoresTheNameAsTypedAndBlankLinesAsOneSpace)
{
    frmInvMessage w(false);
    click(w, "SSCTool_0");
    EXPECT_TRUE(box(w, 0).isEnabled());
    EXPECT_EQ(box(w, 1).text(), "");
    EXPECT_FALSE(grid(w).isEnabled());
    type(w, "txtMsg_0", "  Summer");
    type(w, "txtMsg_1", "Pool closes in August.");
    type(w, "txtMsg_2", "   ");
    click(w, "cmdOk");
    // The name is looked up with its two leading spaces, so a trimmed name would not be found. A
    // missing row gives 0, which the assertion below catches.
    const qint32 ptr = club->scalar("SELECT msg_ptr FROM InvoiceMsg WHERE msg_name = '  Summer'").toInt();
    ASSERT_GT(ptr, 0);
    EXPECT_EQ(lines(ptr, 1, 3), "  Summer|Pool closes in August.| | ");
    EXPECT_EQ(lines(ptr, 12, 12), "  Summer| ");
    EXPECT_FALSE(child<QWidget>(w, "cmdOk")->isVisibleTo(&w));
    EXPECT_TRUE(grid(w).isEnabled());
    // After the save the new message is the current row in the list.
    EXPECT_EQ(grid(w).item(grid(w).currentRow(), 0)->text(), "  Summer");
}

TEST_F(InvoiceMessagesTest, RefusalsLeaveTheMessagesAsTheyWere)
{
    // The duplicate check ignores case and surrounding spaces, although names are stored as typed:
    // " SPRING  " collides with "Spring", and "Autumn" with "autumn".
    const struct
    {
        bool edit; // edit "Blank" instead of adding
        QString name;
        QString message;
    } cases[] = {
        {false, "  ", "Message Name cannot be blank."},
        {false, "O'Brien", "No quote marks are allowed in the Message Name"},
        {true, "Say \"hi\"", "No quote marks are allowed in the Message Name"},
        {false, " SPRING  ", "This Message Name already exists.  Please choose another."},
        // An edit that renames onto another message's name.
        {true, "Autumn", "This Message Name already exists.  Please choose another."},
    };
    frmInvMessage w(false);
    for (const auto &c : cases) {
        // Each round starts from the same row, so that after Cancel the name box has a known value
        // to return to.
        selectName(w, "Blank");
        click(w, c.edit ? "SSCTool_1" : "SSCTool_0");
        type(w, "txtMsg_0", c.name);
        prompts.press(ui::Button::Ok);
        click(w, "cmdOk");
        EXPECT_EQ(boxTexts().last(), c.message) << c.name.toStdString();
        EXPECT_TRUE(child<QWidget>(w, "cmdOk")->isVisibleTo(&w)) << "the edit stays open";
        click(w, "cmdCancel");
        EXPECT_EQ(box(w, 0).text(), "Blank") << "Cancel shows the stored row again";
    }
    // Five refusals later the names are the same and in the same `msg_ptr` order, so nothing was
    // added, renamed or removed.
    EXPECT_EQ(cell("SELECT group_concat(msg_name, ',') FROM (SELECT msg_name FROM InvoiceMsg ORDER BY msg_ptr)"),
              "Spring,Blank,autumn");
}

TEST_F(InvoiceMessagesTest, EditWritesTheRowItWasOpenedOn)
{
    frmInvMessage w(false);
    selectName(w, "Spring");
    click(w, "SSCTool_1");
    // Whatever becomes current in the list meanwhile, the edit stays on Spring.
    selectName(w, "Blank");
    // The new name differs from the row's own only in case. It is accepted because the duplicate
    // check does not count the row being edited.
    type(w, "txtMsg_0", "spring");
    type(w, "txtMsg_3", "");
    click(w, "cmdOk");
    EXPECT_EQ(lines(spring, 1, 3), "spring|Pay by May 1.| | ");
    EXPECT_EQ(lines(blank, 1, 1), "Blank| ");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM InvoiceMsg"), "3");
}

TEST_F(InvoiceMessagesTest, AddEditModeRefusesTheToolbarButNotSetClearReport)
{
    // The report at the end of this test writes to the work database, which has to be open by
    // then.
    openReportDatabase();
    frmInvMessage w(false);
    selectName(w, "Blank");
    click(w, "SSCTool_0");
    for (const char *b : {"SSCTool_1", "SSCTool_2", "SSCTool_3", "SSCTool_5"}) {
        prompts.press(ui::Button::Ok);
        click(w, b);
        EXPECT_EQ(boxTexts().last(), "You are in add/edit mode. Click Ok or Cancel first.") << b;
    }
    // This one answer is for `mnuEdit`. Set and Report have to run without a box even though the
    // add is still open.
    prompts.press(ui::Button::Ok);
    w.findChild<QAction *>("mnuEdit")->trigger();
    w.findChild<QAction *>("mnuSet")->trigger();
    // While a message is being added, Set works on the row current in the list, not on the unsaved
    // one.
    EXPECT_EQ(gInvMsgPtr, blank);
    w.findChild<QAction *>("mnuReport")->trigger();
    EXPECT_EQ(shownReports.size(), 1);
    EXPECT_TRUE(child<QWidget>(w, "cmdOk")->isVisibleTo(&w));
}

TEST_F(InvoiceMessagesTest, EmptyListAnswersEachAction)
{
    club->execute("DELETE FROM InvoiceMsg");
    // Built after the delete, so the window opens on an empty list.
    frmInvMessage w(false);
    const struct
    {
        const char *button;
        const char *message;
    } cases[] = {{"SSCTool_1", "Nothing to edit"},       {"SSCTool_2", "Nothing to edit"},
                 {"SSCTool_3", "There are no messages"}, {"SSCTool_4", "There are no messages"},
                 {"SSCTool_5", "Nothing to print"},      {"mnuSet", "There are no messages"},
                 {"mnuClear", "There are no messages"},  {"mnuReport", "Nothing to print"}};
    for (const auto &c : cases) {
        prompts.press(ui::Button::Ok);
        // The table mixes menu actions and toolbar buttons. A button is not a `QAction`, so the
        // lookup gives null for it and it is clicked instead.
        if (QAction *a = w.findChild<QAction *>(c.button))
            a->trigger();
        else
            click(w, c.button);
        EXPECT_EQ(boxTexts().last(), c.message) << c.button;
    }
}

TEST_F(InvoiceMessagesTest, CurrentMessageIsKeptPerWorkstationAndSurvivesADelete)
{
    // The fixture's insert fills only `InvMsg_ptr`. A known 0 here shows that the paper variant
    // leaves the e-mail column alone.
    gSysDB->execute("UPDATE LocalOptions SET InvEmailMsg_ptr = 0");
    frmInvMessage w(false);
    selectName(w, "autumn");
    click(w, "SSCTool_3");
    EXPECT_EQ(gInvMsgPtr, autumn);
    EXPECT_EQ(localOption("InvMsg_ptr"), QString::number(autumn));
    EXPECT_EQ(localOption("InvEmailMsg_ptr"), "0");
    EXPECT_EQ(label(w), "autumn");
    EXPECT_EQ(w.markedMessage(), autumn);
    EXPECT_EQ(shownAsCurrent(w), QStringList{"autumn"});

    prompts.press(ui::Button::Yes);
    click(w, "SSCTool_2");
    EXPECT_EQ(prompts.shown().last().title, "Remove Favorite");
    EXPECT_EQ(boxTexts().last(),
              "Warning: This action will remove the selected Message.Do you still want to remove it?");
    EXPECT_EQ(gridRows(grid(w), 1), QStringList({"Blank", "Spring"}));
    EXPECT_EQ(box(w, 0).text(), "Blank");
    // Deleting the message does not clear the choice: the global and the stored value keep the
    // deleted row's number until Clear sets both to 0.
    EXPECT_EQ(gInvMsgPtr, autumn);
    EXPECT_EQ(localOption("InvMsg_ptr"), QString::number(autumn));

    w.findChild<QAction *>("mnuClear")->trigger();
    EXPECT_EQ(gInvMsgPtr, 0);
    EXPECT_EQ(localOption("InvMsg_ptr"), "0");
    EXPECT_EQ(label(w), "None");
    EXPECT_EQ(shownAsCurrent(w), QStringList{});

    frmInvMessage email(true);
    // The e-mail list has one row, so Set has a row to act on without a selection, and the paper
    // value has to stay 0.
    click(email, "SSCTool_3");
    EXPECT_GT(gInvEmailMsgPtr, 0);
    EXPECT_EQ(localOption("InvEmailMsg_ptr"), QString::number(gInvEmailMsgPtr));
    EXPECT_EQ(localOption("InvMsg_ptr"), "0");
}

// A current message that could not be stored is not shown as current, nor
// used by the invoices of this run: the window goes back to the stored one.
TEST_F(InvoiceMessagesTest, ACurrentMessageNotStoredLeavesTheStoredOneCurrent)
{
    frmInvMessage w(false);
    selectName(w, "Spring");
    click(w, "SSCTool_3");
    // The checks below compare against this stored choice, so the test stops here if it was not
    // made.
    ASSERT_EQ(gInvMsgPtr, spring);
    // The trigger aborts every update of `LocalOptions`, so Set and Clear both fail at the write
    // itself. Being temporary, it exists only on this connection.
    gSysDB->execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON LocalOptions "
                    "BEGIN SELECT RAISE(ABORT, 'the workstation database refused the write'); END");
    // `SSCTool_3` sets the selected message and `SSCTool_4` clears the choice. After either one
    // fails, the global, the stored value, the label and the marked row must all still say Spring.
    for (const char *button : {"SSCTool_3", "SSCTool_4"}) {
        SCOPED_TRACE(button);
        selectName(w, "autumn");
        prompts.press(ui::Button::Ignore);
        click(w, button);
        EXPECT_EQ(prompts.shown().last().title, "Program Error");
        EXPECT_EQ(gInvMsgPtr, spring);
        EXPECT_EQ(localOption("InvMsg_ptr"), QString::number(spring));
        EXPECT_EQ(label(w), "Spring");
        EXPECT_EQ(shownAsCurrent(w), QStringList{"Spring"});
    }
    gSysDB->execute("DROP TRIGGER refuse");
}

TEST_F(InvoiceMessagesTest, EmailVariantHasASubjectAndEightLines)
{
    frmInvMessage w(true);
    EXPECT_EQ(w.windowTitle(), "Invoice Email Messages");
    EXPECT_TRUE(box(w, 8).isVisibleTo(&w));
    EXPECT_FALSE(box(w, 9).isVisibleTo(&w));
    click(w, "SSCTool_0");
    // The subject takes 60 typed characters.
    box(w, 0).setFocus();
    // Sent as key presses so that the limit is met the way a user meets it: the 61st character is
    // not taken.
    QTest::keyClicks(&box(w, 0), QString(61, 'S'));
    EXPECT_EQ(box(w, 0).text(), QString(60, 'S'));
    type(w, "txtMsg_0", QString(60, 'S'));
    type(w, "txtMsg_8", "Eighth line");
    click(w, "cmdOk");
    // The only other subject, "Your club invoice", is shorter, so the length finds the new row
    // alone.
    EXPECT_EQ(cell("SELECT msgline_8 FROM InvoiceEmailMsg WHERE length(msg_name) = 60"), "Eighth line");
}

// A line of wide letters, wider than 79 characters of average width, is
// shown whole from its beginning, on opening and on moving to another
// message: the boxes are as wide as the widest line.
TEST_F(InvoiceMessagesTest, LongLinesShowFromTheirFirstWord)
{
    // 28 characters plus 50 make 78, fewer than 79, yet the wide letters take more room than 79
    // average ones.
    const QString longLine = QStringLiteral("Your invoice appears below. ") + QString(50, 'W');
    // Making this message current has the window open on it, which covers the opening case;
    // `selectName` below covers the move to another message.
    gInvEmailMsgPtr = add("InvoiceEmailMsg", "Invoice for", {"Dear Member :", " ", longLine}, 8);
    add("InvoiceEmailMsg", "Another", {longLine}, 8);
    frmInvMessage w(true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Checks the premise under the font in use. If the line were not this wide, the width test
    // below would prove little.
    ASSERT_GT(box(w, 3).fontMetrics().horizontalAdvance(longLine), 79 * box(w, 3).fontMetrics().averageCharWidth());
    EXPECT_GT(box(w, 3).width(), box(w, 3).fontMetrics().horizontalAdvance(longLine));
    EXPECT_EQ(box(w, 3).text(), longLine);
    // A line edit scrolls its text to keep the cursor in view, and setting text puts the cursor at
    // the end. Only with the cursor back at 0 does the line show from its first word.
    EXPECT_EQ(box(w, 3).cursorPosition(), 0);
    selectName(w, "Another");
    EXPECT_EQ(box(w, 1).text(), longLine);
    EXPECT_EQ(box(w, 1).cursorPosition(), 0);
}

// Typing a line past the part of the panel in sight scrolls the panel
// along: the cursor stays in sight.
TEST_F(InvoiceMessagesTest, TheCursorStaysInSightAsALineIsTypedPastThePanel)
{
    frmInvMessage w(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // At its smallest width the window cannot show the whole panel, which gives the panel
    // something to scroll. The events are processed so that the new size reaches the scroll area
    // before its range is read.
    w.resize(w.minimumWidth(), w.height());
    QApplication::processEvents();
    auto *area = child<QScrollArea>(w, "scrMessage");
    ASSERT_GT(area->horizontalScrollBar()->maximum(), 0) << "the panel shows whole in " << w.width() << " px";
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    click(w, "SSCTool_1");
    QLineEdit &line = box(w, 1);
    line.setFocus();
    // Typing starts before any text already in the line, so after 50 letters the cursor stands at
    // 50 whatever the message held.
    line.setCursorPosition(0);
    QTest::keyClicks(&line, QString(50, 'W'));
    ASSERT_EQ(line.cursorPosition(), 50);
    // The cursor's place is worked out from the width of the text before it, then mapped through
    // the panel to the visible area. This relies on the box showing its text from the first
    // character.
    const int x = line.fontMetrics().horizontalAdvance(line.text().left(line.cursorPosition()));
    const QPoint cursor = line.mapTo(area->viewport(), QPoint(x, line.height() / 2));
    EXPECT_TRUE(area->viewport()->rect().contains(cursor))
        << cursor.x() << " in a panel " << area->viewport()->width() << " px wide";
    EXPECT_GT(area->horizontalScrollBar()->value(), 0);
}

TEST_F(InvoiceMessagesTest, TheListShowsEveryNameWholeEvenInBold)
{
    // The new club's e-mail message, chosen: it shows in bold.
    gInvEmailMsgPtr = add("InvoiceEmailMsg", "Invoice for", {"Dear Member :"}, 8);
    frmInvMessage w(true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A picture of the whole screen with the window, where ZT_MESSAGES_SHOT says.
    if (qEnvironmentVariableIsSet("ZT_MESSAGES_SHOT")) {
        QTest::qWait(800);
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZT_MESSAGES_SHOT"));
    }
    QTableWidget &g = grid(w);
    for (int r = 0; r < g.rowCount(); ++r) {
        const QTableWidgetItem *item = g.item(r, 0);
        // Measured with the item's own font, because the current message is bold and needs more
        // room than the same name in plain type.
        const int needed = QFontMetrics(item->font()).horizontalAdvance(item->text());
        EXPECT_GE(g.visualItemRect(item).width(), needed + 4) << item->text().toStdString();
    }
    EXPECT_EQ(shownAsCurrent(w), QStringList{"Invoice for"});
}

TEST_F(InvoiceMessagesTest, ReportsMatchTheirGoldenText)
{
    // Both reports are written to the same work database, which has to be open before the first
    // one.
    openReportDatabase();
    frmInvMessage paper(false);
    click(paper, "SSCTool_5");
    // Read before the second report is made: `reportText` returns all of `RPLAIN`, and the next
    // report replaces its rows.
    EXPECT_EQ(reportText(), golden("invoice_messages.txt"));
    frmInvMessage email(true);
    // The paper report is started from the toolbar and this one from the menu, so both ways in are
    // covered.
    email.findChild<QAction *>("mnuReport")->trigger();
    EXPECT_EQ(reportText(), golden("invoice_email_messages.txt"));
    ASSERT_EQ(shownReports.size(), 2);
}

} // namespace
} // namespace zt::test
