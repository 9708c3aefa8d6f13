// The registration windows offscreen: the status update's answers to a
// failing statement, and the list browser's rows, columns, keys and close.
#include "core/connections.h"
#include "platform/grid/grid_array_model.h"
#include "registration/ui/registration_browser.h"
#include "registration/ui/status_update_window.h"
#include "registration_fixture.h"
#include "schema/new_database.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>

namespace zt::test {
namespace {

class RegistrationWindows : public RegistrationFixture
{
protected:
    void SetUp() override
    {
        RegistrationFixture::SetUp();
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        gDataDB->execute("INSERT INTO family (acct_no, primary_lastname) VALUES (1, 'Ames')");
        gDataDB->execute("INSERT INTO athletezt (family_no, last_name, first_name, NRCDX_status, batch_no) "
                         "VALUES (1, 'Ames', 'Bo', 'N', 5)");
    }
    void TearDown() override
    {
        gDataDB.reset();
        RegistrationFixture::TearDown();
    }
    static void click(QWidget &w, const QString &name)
    {
        auto *b = w.findChild<QAbstractButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
    }
    QString status() { return gDataDB->scalar("SELECT NRCDX_status || ':' || batch_no FROM athletezt").toString(); }
};

TEST_F(RegistrationWindows, StatusUpdateSaysChangesWereMadeOnlyWhenTheyWere)
{
    // Every change of an athlete fails, as a locked or damaged database would.
    gDataDB->execute("CREATE TRIGGER refuse BEFORE UPDATE ON athletezt BEGIN SELECT RAISE(ABORT, 'refused'); END");
    frmRegStatusUpdate window;
    click(window, "SSOFrom_1");
    click(window, "SSOTo_2");
    // Go on after the error: told that nothing changed.
    prompts.press(ui::Button::Ok).press(ui::Button::Ignore).press(ui::Button::Ok);
    window.UpdateRegStatus();
    ASSERT_EQ(prompts.shown().size(), 3);
    EXPECT_EQ(prompts.shown().at(2).text, "The changes have not been made.\n\nNo athlete was changed.");
    EXPECT_FALSE(window.changedAthletes());
    EXPECT_EQ(status(), "N:5");

    // Once the database takes the change, it is reported with its count.
    gDataDB->execute("DROP TRIGGER refuse");
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    window.UpdateRegStatus();
    EXPECT_TRUE(prompts.shown().last().text.startsWith("The changes have been made."));
    EXPECT_TRUE(prompts.shown().last().text.endsWith("Athletes changed: 1"));
    EXPECT_TRUE(window.changedAthletes());
    EXPECT_EQ(status(), "R:0");

    // Cancel at the question changes nothing; All to Blank is a change.
    click(window, "SSOFrom_0");
    click(window, "SSOTo_0");
    prompts.press(ui::Button::Cancel);
    window.UpdateRegStatus();
    EXPECT_EQ(status(), "R:0");
    prompts.press(ui::Button::Ok).press(ui::Button::Ok);
    click(window, "optAthActive_2");
    window.UpdateRegStatus();
    EXPECT_EQ(status(), ":0");
}

TEST_F(RegistrationWindows, BrowserShowsTheListReadOnlyAndLetsGoOfIt)
{
    GridArray lines;
    QString title;
    ASSERT_TRUE(registration::LoadRegistrationFile(
        list({RegLine("ID1", "Ames", "Bo", "M", "RSC"), RegLine("ID2", QStringLiteral("Müller"), "Di", "F", "RSC"),
              RegLine("ID3", "Cole", "Cy", "M", "MAST")}),
        lines, title, false));
    frmRegBrowse browser;
    browser.setRegArray(&lines);
    browser.setRegTitle(title);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    auto *grid = browser.findChild<QTableView *>("TDBGridReg");
    ASSERT_NE(grid, nullptr);
    const auto headings = [&] {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    const QStringList expected{"Reg ID", "Last Name", "First Name", "Initial", "Gen", "Birth Date", "Team Abbr"};
    EXPECT_EQ(headings(), expected);
    EXPECT_EQ(grid->model()->rowCount(), 4); // three athletes and the empty last row
    EXPECT_EQ(browser.findChild<QLabel *>("TDBGridRegCaption")->text(), title);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("Müller"));
    EXPECT_EQ(grid->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);

    // Set up again at a later activation: the same columns, none twice.
    browser.ConfigureRegGrid();
    EXPECT_EQ(headings(), expected);

    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 1));
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // Alt+C closes the window, which lets go of the list.
    QTest::keyClick(&browser, Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(lines.rowCount(), 4); // the caller's list is untouched
}

} // namespace
} // namespace zt::test
