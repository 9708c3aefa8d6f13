// Memorized reports: names stored per report type, overwrite only after a
// Yes, the field groups of each type, and the dialog driven offscreen.
#include "engine_fixture.h"

#include "reports/ui/memorized_reports.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace zt;
using namespace zt::reports;

namespace {

class MemorizedReports : public test::EngineFixture
{
protected:
    // StdName is filled although chkStandards is false, so a test can tell a name left out because
    // of its box from one that was never given.
    QVariantMap settings() const
    {
        return {{"Team", "RSC"}, {"Sex", 2},           {"SortBy", 3},       {"chkStandards", false}, {"StdName", "AAA"},
                {"Course", 1},   {"chkRecords", true}, {"RecName", "Club"}, {"Orientation", 1}};
    }
    // A column name cannot be bound as a parameter, so it is quoted into the SQL; the report's
    // name and type are bound.
    QVariant stored(const QString &field, const QString &name, int type)
    {
        return club->scalar(QStringLiteral("SELECT %1 FROM \"CustomRpts\" WHERE \"Name\" = ? AND \"Type\" = ?")
                                .arg(db::quoteIdent(field)),
                            {name, type});
    }
};

TEST_F(MemorizedReports, NamesAreKeptPerTypeAndOverwrittenOnlyAfterYes)
{
    int asked = 0;
    // Builds a callback with a fixed reply that counts its calls in asked, so the tests can tell
    // whether the overwrite question was put at all.
    auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    // The blanks around the name are trimmed before it is stored, and the apostrophe has to
    // survive the SQL. The same name under type 2 is a separate report, so neither save asks.
    EXPECT_EQ(SaveMemorizedReport(*club, 1, "  O'Brien's Top 5  ", settings(), answer(true)), SaveResult::Saved);
    EXPECT_EQ(SaveMemorizedReport(*club, 2, "O'Brien's Top 5", settings(), answer(true)), SaveResult::Saved);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(MemorizedReportNames(*club, 1), QStringList{"O'Brien's Top 5"});

    QVariantMap changed = settings();
    changed["Team"] = "NEW";
    // The lower-case spelling still finds the stored report, so names match without regard to
    // case. After a No the row keeps its old Team.
    EXPECT_EQ(SaveMemorizedReport(*club, 1, "o'brien's top 5", changed, answer(false)), SaveResult::NotOverwritten);
    EXPECT_EQ(stored("Team", "O'Brien's Top 5", 1).toString(), "RSC");
    EXPECT_EQ(SaveMemorizedReport(*club, 1, "O'Brien's Top 5", changed, answer(true)), SaveResult::Saved);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stored("Team", "O'Brien's Top 5", 1).toString(), "NEW");
    // One row for type 1 and one for type 2: the overwrite replaced a row and added none.
    EXPECT_EQ(club->scalar("SELECT count(*) FROM \"CustomRpts\"").toInt(), 2);

    EXPECT_EQ(SaveMemorizedReport(*club, 1, "   ", settings(), answer(true)), SaveResult::NameMissing);
    // 35 characters are cut to 30 on saving, and the list returns the shortened name.
    EXPECT_EQ(SaveMemorizedReport(*club, 3, QString(35, 'L'), settings(), answer(true)), SaveResult::Saved);
    EXPECT_EQ(MemorizedReportNames(*club, 3), QStringList{QString(30, 'L')});
}

TEST_F(MemorizedReports, EachTypeStoresItsOwnFieldGroups)
{
    // The empty callback will do here, because each name is new for its type and no overwrite
    // question comes up.
    SaveMemorizedReport(*club, 0, "Times", settings(), {});
    SaveMemorizedReport(*club, 4, "Meet", settings(), {});
    SaveMemorizedReport(*club, 5, "Five", settings(), {});
    EXPECT_EQ(stored("Course", "Times", 0).toInt(), 1);
    EXPECT_EQ(stored("RecName", "Times", 0).toString(), "Club");
    EXPECT_TRUE(stored("StdName", "Times", 0).isNull()); // standards box not ticked
    EXPECT_TRUE(stored("Orientation", "Times", 0).isNull());
    EXPECT_EQ(stored("Orientation", "Meet", 4).toInt(), 1);
    EXPECT_TRUE(stored("Course", "Meet", 4).isNull());
    // Type 5 keeps Team and Sex but, unlike its neighbours' sort or layout choices, nothing for
    // SortBy even though the settings hold a 3.
    EXPECT_EQ(stored("Team", "Five", 5).toString(), "RSC");
    EXPECT_EQ(stored("Sex", "Five", 5).toInt(), 2);
    EXPECT_TRUE(stored("SortBy", "Five", 5).isNull());
}

TEST_F(MemorizedReports, StandardAndRecordNamesFollowTheirBoxesAsEachGroupWritesThem)
{
    // Neither box ticked: the records' name is still written for every type
    // but 5; the standard's level only by the group of types 0 and 1.
    QVariantMap unticked = settings();
    unticked["chkRecords"] = false;
    unticked["StanAtLeast"] = "AA";
    struct Case
    {
        int type;
        QVariant recName, stanAtLeast;
    };
    // Each row gives the type, then the expected RecName and StanAtLeast, with {} for a NULL
    // column. Type 2, for example, stores "Club" but no level, and type 5 stores neither.
    const Case cases[] = {{0, "Club", "AA"}, {1, "Club", "AA"}, {2, "Club", {}}, {6, "Club", {}}, {5, {}, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(SaveMemorizedReport(*club, c.type, "Unticked", unticked, {}), SaveResult::Saved);
        EXPECT_EQ(stored("RecName", "Unticked", c.type), c.recName);
        EXPECT_EQ(stored("StanAtLeast", "Unticked", c.type), c.stanAtLeast);
        EXPECT_TRUE(stored("StdName", "Unticked", c.type).isNull());
    }
    // With the standards box ticked, type 3 stores the level as well as the standard's name,
    // though it lies outside the group that writes the level regardless.
    QVariantMap standards = unticked;
    standards["chkStandards"] = true;
    ASSERT_EQ(SaveMemorizedReport(*club, 3, "Standards", standards, {}), SaveResult::Saved);
    EXPECT_EQ(stored("StanAtLeast", "Standards", 3).toString(), "AA");
    EXPECT_EQ(stored("StdName", "Standards", 3).toString(), "AAA");
}

TEST_F(MemorizedReports, DialogSavesTheTypedNameOrAsksForOne)
{
    SaveMemorizedReport(*club, 2, "Existing", settings(), {});
    // The proposed name is only the combo's edit text. The list holds the one stored report of
    // type 2, hence a count of 1.
    frmRptSaveCustom form(*club, 2, "Meet Entries", settings(), "Proposed");
    auto *combo = form.findChild<QComboBox *>("cboReports");
    auto *ok = form.findChild<QPushButton *>("cmdOk");
    ASSERT_TRUE(combo && ok);
    EXPECT_EQ(form.windowTitle(), "Save as Memorized Report");
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), "Proposed");

    // Blanks alone count as no name. The message leaves the dialog unaccepted, so its result is
    // still 0.
    combo->setEditText("  ");
    prompts.press(ui::Button::Ok);
    ok->click();
    EXPECT_EQ(prompts.shown().last().text, "You must enter a name.");
    EXPECT_EQ(form.result(), 0);

    combo->setEditText("Existing");
    // The answer has to be queued before the click, because the question is asked and answered
    // inside click().
    prompts.press(ui::Button::No);
    ok->click();
    EXPECT_EQ(prompts.shown().last().text, "That Report already exists.  Overwrite?");
    EXPECT_EQ(form.result(), 0);

    // A new name brings no question, so no answer is queued and the dialog accepts at once.
    combo->setEditText("Spring Entries");
    ok->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(MemorizedReportNames(*club, 2), (QStringList{"Existing", "Spring Entries"}));
}

TEST_F(MemorizedReports, AltCClosesTheDialogWithoutStoring)
{
    frmRptSaveCustom form(*club, 2, "Meet Entries", settings(), "Proposed");
    form.show();
    QApplication::setActiveWindow(&form);
    // Without an active window QApplication::focusWidget() may be null, and the key below would
    // have no widget to go to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto *combo = form.findChild<QComboBox *>("cboReports");
    combo->setFocus();
    // The key goes to the widget that has the focus, not to a button, so Alt+C has to work from
    // within the name box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(MemorizedReportNames(*club, 2).isEmpty());
}

} // namespace
