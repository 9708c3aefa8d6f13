// Two workstations on one club file in multi-user mode: this program's
// connection (gDataDB, shared) and another workstation's (a second shared
// connection). An editor never saves over what the other one saved while it
// was open, and showing balances reads without waiting for the other one's
// write lock.
#include "accounts/account_balances.h"
#include "accounts/ui/account_editor.h"
#include "accounts/ui/athlete_editor.h"
#include "accounts_fixture.h"
#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/session_state.h"
#include "platform/db/row_image.h"
#include "shell/code_lists.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zt::test {
namespace {

class TwoWorkstations : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        path = gDataDB->path();
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        gSingleUser = false;
        other = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    }
    void TearDown() override
    {
        other.reset();
        AccountsTest::TearDown();
    }

    static QString text(const QString &sql, const QVariantList &params = {}) { return cell(sql, params).toString(); }
    static void click(QWidget &form, const char *name) { control<QPushButton>(form, name)->click(); }

    QString path;
    std::unique_ptr<db::Database> other; // the other workstation's connection
};

TEST_F(TwoWorkstations, AnAccountSavedAtAnotherWorkstationIsNeitherUndoneNorOverwritten)
{
    const qint32 fam = addAccount(7, QStringLiteral("Ortiz"));
    gDataDB->execute(QStringLiteral("UPDATE Family SET primary_homephone = '555-0100', primary_city = 'Salem' "
                                    "WHERE family_no = ?"),
                     {fam});
    gCurAccount = fam;
    frmFamAddEdit mine; // this workstation opens the account
    mine.setForEdit(true);
    ASSERT_TRUE(mine.Form_Load());
    mine.show();
    ASSERT_EQ(control(mine, "txtHomePhone_0")->text(), QStringLiteral("555-0100"));

    // The other workstation opens the same account, changes the home phone
    // and saves, through its own editor's road.
    const db::RowImage theirs = ReadFamilyImage(*other, fam);
    LoadedFamily loaded = *ReadFamily(*other, fam);
    loaded.entries.primary_homephone = QStringLiteral("555-0199");
    ASSERT_EQ(WriteFamily(*other, loaded.entries, true, fam, QDate::currentDate(), &theirs).status,
              FamilySaveResult::Status::Saved);

    // This one changes the city and saves: told, nothing written, the
    // stored account shown again.
    control(mine, "txtCity_0")->setText(QStringLiteral("Eugene"));
    prompts.press(ui::Button::Ok);
    click(mine, "cmdSave_0");
    EXPECT_EQ(shownTexts().value(shownTexts().size() - 1), RowChangedMessage(QStringLiteral("account")));
    EXPECT_EQ(text(QStringLiteral("SELECT primary_homephone FROM Family WHERE family_no = ?"), {fam}),
              QStringLiteral("555-0199"));
    EXPECT_EQ(text(QStringLiteral("SELECT primary_city FROM Family WHERE family_no = ?"), {fam}),
              QStringLiteral("Salem"));
    EXPECT_TRUE(mine.isVisible());
    EXPECT_EQ(control(mine, "txtHomePhone_0")->text(), QStringLiteral("555-0199"));
    EXPECT_EQ(control(mine, "txtCity_0")->text(), QStringLiteral("Salem"));

    // Typed again on what is stored, the change saves and keeps theirs.
    control(mine, "txtCity_0")->setText(QStringLiteral("Eugene"));
    click(mine, "cmdSave_0");
    EXPECT_FALSE(mine.isVisible());
    EXPECT_EQ(
        text(QStringLiteral("SELECT primary_homephone || '/' || primary_city FROM Family WHERE family_no = ?"), {fam}),
        QStringLiteral("555-0199/Eugene"));

    // A balance posted meanwhile by a billing run is no change of the account's own data.
    frmFamAddEdit again;
    again.setForEdit(true);
    ASSERT_TRUE(again.Form_Load());
    again.show();
    other->execute(QStringLiteral("UPDATE Family SET curbal_1 = COALESCE(curbal_1, 0) + 250000 WHERE family_no = ?"),
                   {fam});
    control(again, "txtZip_0")->setText(QStringLiteral("97401"));
    click(again, "cmdSave_0");
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT primary_zip FROM Family WHERE family_no = ?"), {fam}),
              QStringLiteral("97401"));
}

TEST_F(TwoWorkstations, AnAccountDeletedAtAnotherWorkstationClosesTheEditor)
{
    const qint32 fam = addAccount(7, QStringLiteral("Ortiz"));
    gCurAccount = fam;
    frmFamAddEdit mine;
    mine.setForEdit(true);
    ASSERT_TRUE(mine.Form_Load());
    mine.show();
    other->execute(QStringLiteral("DELETE FROM Family WHERE family_no = ?"), {fam});
    control(mine, "txtCity_0")->setText(QStringLiteral("Eugene"));
    prompts.press(ui::Button::Ok);
    click(mine, "cmdSave_0");
    EXPECT_EQ(shownTexts().value(shownTexts().size() - 1), RowGoneMessage(QStringLiteral("account")));
    EXPECT_FALSE(mine.isVisible());
    EXPECT_EQ(count(QStringLiteral("Family")), 0);
}

TEST_F(TwoWorkstations, AnAthleteSavedAtAnotherWorkstationIsNotOverwritten)
{
    const qint32 fam = addAccount(7, QStringLiteral("Ortiz"));
    const qint32 ath =
        addAthlete(fam, QStringLiteral("Ortiz"), QStringLiteral("Ana"), QStringLiteral("A"), QStringLiteral("F"));
    gCurAthlete = ath;
    frmFamAddEditAth mine;
    mine.setForEdit(true);
    mine.setFamilyNo(fam);
    ASSERT_TRUE(mine.Form_Load());
    mine.show();
    other->execute(QStringLiteral("UPDATE AthleteZT SET DoctorName = 'Dr. Reyes' WHERE ath_no = ?"), {ath});
    control(mine, "txtSchoolName")->setText(QStringLiteral("Lincoln"));
    prompts.press(ui::Button::Ok);
    click(mine, "cmdSave_0");
    EXPECT_EQ(shownTexts().value(shownTexts().size() - 1), RowChangedMessage(QStringLiteral("athlete")));
    EXPECT_TRUE(mine.isVisible());
    EXPECT_EQ(control(mine, "txtMed_0")->text(), QStringLiteral("Dr. Reyes"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(school_name, '') FROM AthleteZT WHERE ath_no = ?"), {ath}),
              QString());

    control(mine, "txtSchoolName")->setText(QStringLiteral("Lincoln"));
    click(mine, "cmdSave_0");
    EXPECT_FALSE(mine.isVisible());
    EXPECT_EQ(text(QStringLiteral("SELECT DoctorName || '/' || school_name FROM AthleteZT WHERE ath_no = ?"), {ath}),
              QStringLiteral("Dr. Reyes/Lincoln"));
}

// While the other workstation holds the write lock (a long billing run),
// the balances of an account whose stored balances are right are read and
// shown: no lock is asked for, no error box.
TEST_F(TwoWorkstations, BalancesAreReadWhileAnotherWorkstationWrites)
{
    LoadCodeLists(*gDataDB);
    const qint32 fam = addAccount(7, QStringLiteral("Ortiz")); // previous 25.00, current 125.00
    gDataDB->execute(QStringLiteral("UPDATE Family SET curbal_2 = 0, curbal_3 = 0, curbal_4 = 0, curbal_5 = 0"));
    gDataDB->execute(QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, debit_amount, credit_amount) "
                                    "VALUES (?, 'D', 1000000, 0)"),
                     {fam});
    gDataDB->setBusyTimeout(300);
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));
    other->execute(QStringLiteral("UPDATE Family SET comment_1 = 'billing' WHERE family_no <> ?"), {fam});

    const BalanceRecomputation right = RecomputeAccountBalances(*gDataDB, fam);
    EXPECT_TRUE(right.found);
    EXPECT_EQ(right.balances[0], Money::fromUnits(125));
    EXPECT_EQ(right.columnsWritten, 0);

    // Stored balances that are wrong are still shown right; the write that
    // would mend them waits for the lock and is reported, not the reading.
    other->execute(QStringLiteral("ROLLBACK"));
    gDataDB->execute(QStringLiteral("UPDATE Family SET curbal_1 = 0 WHERE family_no = ?"), {fam});
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));
    const BalanceRecomputation read = ReadAccountBalances(*gDataDB, fam);
    EXPECT_TRUE(read.storedDiffers);
    EXPECT_EQ(read.balances[0], Money::fromUnits(125));
    EXPECT_THROW(RecomputeAccountBalances(*gDataDB, fam), DbError);
    other->execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(RecomputeAccountBalances(*gDataDB, fam).columnsWritten, 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT curbal_1 FROM Family WHERE family_no = ?"), {fam}).toLongLong(),
              Money::fromUnits(125).raw());
}

} // namespace
} // namespace zt::test
