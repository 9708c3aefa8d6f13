// The standard fee grid of the billing window as the user types into it:
// each fee is stored when its cell is left, a refused entry stores nothing
// and keeps the cursor in its cell, Tab runs from the fifth fee to the first
// fee of the next row (Enter as Tab), and the arrows wrap at the ends of the
// fees.
#include "billing/ui/zudur_window.h"
#include "billing_fixture.h"
#include "platform/prompt/prompter.h"
#include "support/editor_warnings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

using namespace zt;
using namespace zt::test;

class FeeGrid : public BillingFixture
{
protected:
    void typeInCell(QTableView *grid, const QString &text, Qt::Key leave)
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors of cells left
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << "no cell editor open";
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, leave);
        QApplication::processEvents();
    }
};

TEST_F(FeeGrid, TypedFeesAreStoredOrRefusedAndTabWraps)
{
    club->execute("DELETE FROM GroupCodes");
    club->execute("INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('AG', 'Age Group', 0), ('SR', 'Senior', 0)");
    LoadCodeLists(*club);
    frmZudurArorera w;
    w.show();
    w.activateWindow();
    w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab"))->setCurrentIndex(3);
    auto *grid = w.findChild<QTableView *>(QStringLiteral("TDBGridStdFees"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 2));

    typeInCell(grid, QStringLiteral("12.5"), Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 3));
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("12.50"));
    grid->setCurrentIndex(grid->model()->index(0, 6));
    typeInCell(grid, QStringLiteral("7"), Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2)); // the first fee of the next row
    // The second fee, passed through untyped, keeps its empty value.
    EXPECT_EQ(rows("SELECT group_abbr, std_1, std_2, std_5 FROM GroupPayCodes"), QStringList{"AG|125000|<null>|70000"});

    // A minus is dropped: a fee is never negative.
    typeInCell(grid, QStringLiteral("-5"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("5.00"));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 3));
    EXPECT_EQ(rows("SELECT group_abbr, std_1 FROM GroupPayCodes WHERE group_abbr = 'SR'"), QStringList{"SR|50000"});

    prompts.press(ui::Button::Ok);
    typeInCell(grid, QStringLiteral("1.2.3"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("Fees must be between 0.00 and 9,999.99"));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 3));
    EXPECT_EQ(rows("SELECT group_abbr, std_2 FROM GroupPayCodes WHERE group_abbr = 'SR'"), QStringList{"SR|<null>"});
    w.close();
}

TEST_F(FeeGrid, LeftAndRightWrapAtTheEndsOfTheFees)
{
    club->execute("DELETE FROM GroupCodes");
    club->execute("INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('AG', 'Age Group', 0), ('SR', 'Senior', 0)");
    LoadCodeLists(*club);
    EditorWarnings warnings;
    frmZudurArorera w;
    w.show();
    w.activateWindow();
    w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab"))->setCurrentIndex(3);
    auto *grid = w.findChild<QTableView *>(QStringLiteral("TDBGridStdFees"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();

    // Right after typing at the fifth fee: stored, and on to the first fee of the next row.
    grid->setCurrentIndex(grid->model()->index(0, 6));
    typeInCell(grid, QStringLiteral("4"), Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 2));
    EXPECT_EQ(rows("SELECT group_abbr, std_5 FROM GroupPayCodes"), QStringList{"AG|40000"});
    // Left from the first fee with its text untouched: back to the fifth fee of the row above.
    typeInCell(grid, QString(), Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 6));
    // Inside the fees an arrow moves one cell; on the last row Right stops on the blank column.
    typeInCell(grid, QString(), Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 5));
    grid->setCurrentIndex(grid->model()->index(1, 6));
    typeInCell(grid, QStringLiteral("2"), Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 7));
    EXPECT_EQ(cell("SELECT std_5 FROM GroupPayCodes WHERE group_abbr = 'SR'"), QStringLiteral("20000"));
    // The cell the tab opened on was already being edited: it is not opened twice.
    EXPECT_EQ(warnings.seen().join(QLatin1Char('\n')).toStdString(), "");
    w.close();
}

// Enter typed after each fee stores it under the athlete rank of its own
// column and moves exactly one fee on (from the fifth fee to the first fee of
// the next row), in both fee grids.
TEST_F(FeeGrid, EnterStoresEachFeeInItsColumnAndMovesOneFeeOn)
{
    club->execute("DELETE FROM GroupCodes");
    club->execute("INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('AG', 'Age Group', 0), ('SR', 'Senior', 0)");
    LoadCodeLists(*club);
    specialFees("SKP", {});
    specialFees("TWO", {});
    const struct
    {
        int tab;
        const char *grid;
        int first; // the grid column of the first fee
        const char *stored;
    } grids[] = {
        {3, "TDBGridStdFees", 2, "SELECT group_abbr, std_1, std_2, std_3, std_4, std_5 FROM GroupPayCodes"},
        {4, "TDBGridSpecFees", 1, "SELECT pay_code, std_1, std_2, std_3, std_4, std_5 FROM SpecialPayCodes"},
    };
    for (const auto &g : grids) {
        SCOPED_TRACE(g.grid);
        frmZudurArorera w;
        w.show();
        w.activateWindow();
        w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab"))->setCurrentIndex(g.tab);
        auto *grid = w.findChild<QTableView *>(QString::fromLatin1(g.grid));
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        const auto at = [&](int row, int fee) { return grid->model()->index(row, g.first + fee - 1); };
        grid->setCurrentIndex(at(0, 1));

        typeInCell(grid, QStringLiteral("100"), Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex(), at(0, 2));
        typeInCell(grid, QStringLiteral("80"), Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex(), at(0, 3));
        typeInCell(grid, QStringLiteral("60"), Qt::Key_Enter); // the keypad's Enter
        EXPECT_EQ(grid->currentIndex(), at(0, 4));
        typeInCell(grid, QString(), Qt::Key_Return);
        typeInCell(grid, QStringLiteral("40"), Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex(), at(1, 1)); // the first fee of the next row
        typeInCell(grid, QStringLiteral("7"), Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex(), at(1, 2));
        EXPECT_EQ(at(0, 2).data().toString(), QStringLiteral("80.00"));
        // The stored rows (the special codes in code order: SKP, TWO; the groups AG, SR).
        const QStringList stored = rows(QString::fromLatin1(g.stored) + " ORDER BY 1");
        ASSERT_EQ(stored.size(), 2) << stored.join("; ").toStdString();
        // The fourth fee, passed through untyped, keeps its empty value.
        EXPECT_TRUE(stored[0].endsWith("|1000000|800000|600000|<null>|400000")) << stored[0].toStdString();
        EXPECT_TRUE(stored[1].endsWith("|70000|<null>|<null>|<null>|<null>")) << stored[1].toStdString();

        // A refused entry ended by Enter keeps the cursor in its cell; the next accepted one moves on.
        prompts.press(ui::Button::Ok);
        typeInCell(grid, QStringLiteral("1.2.3"), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(prompts.shown().last().text, QStringLiteral("Fees must be between 0.00 and 9,999.99"));
        EXPECT_EQ(grid->currentIndex(), at(1, 2));
        typeInCell(grid, QStringLiteral("3"), Qt::Key_Return);
        EXPECT_EQ(grid->currentIndex(), at(1, 3));
        w.close();
    }
}
