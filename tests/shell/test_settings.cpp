// Club and workstation settings: the loaders fill the program-wide state from
// the OPTIONS and LocalOptions rows; the on-demand readers fetch one value.
#include "core/club_options.h"
#include "core/session_state.h"
#include "core/workstation_options.h"
#include "settings_fixture.h"

#include "core/settings.h"
#include "platform/db/money.h"
#include "platform/db/table_schema.h"

#include <QDir>

using namespace zt;
using zt::test::ClubFixture;

namespace {

// Writes known values into the settings tables, runs the loaders and compares the program-wide
// variables with what was stored. Club settings sit in the OPTIONS row of the club database,
// workstation settings in the LocalOptions row of the system database. An empty table makes its
// loader add a row of defaults, while NULL values in an existing row take fallbacks in memory.
// Several tests first give a variable a value the loader must not leave behind, since a default
// could otherwise pass for a loaded one. Readers that fetch a single value return it directly or
// through their arguments and are checked without a loader.
class SettingsTest : public ClubFixture
{
protected:
    // The assignments go into the statement as SQL text, and the values fill its question marks in
    // order. Columns not named keep what an earlier call in the same test stored.
    void setOptions(const QString &assignments, const QVariantList &values = {})
    {
        // An UPDATE on an empty table succeeds but changes nothing, so a row has to exist first.
        if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
            club->execute("INSERT INTO OPTIONS (Line1) VALUES ('')");
        club->execute("UPDATE OPTIONS SET " + assignments, values);
    }
};

TEST_F(SettingsTest, EmptyOptionsTableGainsOneEnglishRowAndTheSettingsComeFromIt)
{
    club->execute("DELETE FROM OPTIONS");
    // The new row has no team name, so this text has to be replaced by an empty one and not merely
    // left alone.
    gTeamName = "left over";
    GetOptions(*club);

    EXPECT_EQ(cell("SELECT COUNT(*) FROM OPTIONS"), "1");
    EXPECT_EQ(cell("SELECT Language FROM OPTIONS"), "English");
    EXPECT_EQ(gLanguage, "English");
    EXPECT_EQ(gTeamName, "");
    EXPECT_EQ(gSport, 0);
    // The table's own defaults of the new row.
    EXPECT_TRUE(gShowMI);
    EXPECT_TRUE(gShowClass);
    EXPECT_TRUE(gUseAthPrefName);
    EXPECT_FALSE(gShowFirstFirst);
    EXPECT_TRUE(gAthPunct0); // ath_punctuation defaults to 0
    EXPECT_EQ(gSalesTaxRate, Money());
}

TEST_F(SettingsTest, OptionsRowFillsTheClubSettings)
{
    // The amounts are bound in the order of their question marks: 1500 cents, or 15.00, for the
    // entry fee trigger, then the tax rate. Raw units are ten-thousandths, so 7.25 is stored as
    // 72500.
    setOptions("default_sport = 2, default_RegType = 'USS', team_abbr = 'SHARK', team_name = 'Shark Swim Club', "
               "default_LSC = 'PC', Language = 'Spanish', ShowFirstFirst = 1, Favorite = 'Seniors', "
               "ShowMI = 0, ShowClass = 0, UseAth_PrefName = 0, LabelType = 3, two_invoicepayto = 1, "
               "Secnd_paytoabbr = 'ET', entryfee_trigger = ?, salestax_rate = ?",
               {QVariant::fromValue(Money::fromCents(1500)), QVariant::fromValue(Money::fromRaw(72500))});
    GetOptions(*club);

    EXPECT_EQ(gSport, 2);
    EXPECT_EQ(gRegBody, "USS");
    EXPECT_EQ(gTeamAbbr, "SHARK");
    EXPECT_EQ(gTeamName, "Shark Swim Club");
    EXPECT_EQ(gDefaultLSC, "PC");
    EXPECT_EQ(gLanguage, "Spanish");
    EXPECT_TRUE(gShowFirstFirst);
    EXPECT_EQ(gFavorite, "Seniors");
    EXPECT_FALSE(gShowMI);
    EXPECT_FALSE(gShowClass);
    EXPECT_FALSE(gUseAthPrefName);
    EXPECT_EQ(gLabelType, 3);
    EXPECT_TRUE(gTwoInvoicePayTo);
    EXPECT_EQ(gSecondPayToAbbr, "ET");
    EXPECT_EQ(gEntryFeeTrigger, Money::fromCents(1500));
    EXPECT_EQ(gSalesTaxRate, Money::fromRaw(72500)); // 7.25 percent, exact
}

TEST_F(SettingsTest, NullOrEmptyValuesTakeTheirFallbacksAndLeaveTheRowAlone)
{
    // Each entry is a piece of SQL, quotes included, because the keyword NULL and an empty text
    // are different stored values that must both load as English.
    for (const char *language : {"NULL", "''"}) {
        SCOPED_TRACE(language);
        setOptions(QString("Language = %1, default_sport = NULL, default_RegType = NULL, Favorite = NULL, "
                           "salestax_rate = NULL, entryfee_trigger = NULL")
                       .arg(language));
        // Values other than the fallbacks, so that a loader which skips NULL columns would be
        // noticed.
        gSalesTaxRate = Money::fromUnits(9);
        gRegBody = "AUST";
        GetOptions(*club);
        EXPECT_EQ(gLanguage, "English");
        EXPECT_EQ(gRegBody, "");
        EXPECT_EQ(gFavorite, "");
        EXPECT_EQ(gSport, 0);
        EXPECT_EQ(gSalesTaxRate, Money());
        EXPECT_EQ(gEntryFeeTrigger, Money());
        // COALESCE makes a stored NULL visible as text. Without it, NULL and '' could look alike
        // here, and a loader that wrote its fallback back would be harder to tell apart.
        EXPECT_EQ(cell("SELECT COALESCE(Language, '<null>') FROM OPTIONS"),
                  QString(language) == "NULL" ? "<null>" : "");
    }
}

// The stored number sets at most one of the two flags: 0 the first, 1 the second, 2 neither. NULL
// also sets neither, so it must not be read as 0, although an empty QVariant converts to 0.
TEST_F(SettingsTest, NamePunctuationFlags)
{
    const struct
    {
        QVariant stored;
        bool properCase;
        bool upperCase;
    } cases[] = {
        {0, true, false},
        {1, false, true},
        {2, false, false},
        {QVariant(), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        setOptions("ath_punctuation = ?", {c.stored});
        GetOptions(*club);
        EXPECT_EQ(gAthPunct0, c.properCase);
        EXPECT_EQ(gAthPunct1, c.upperCase);
    }
}

TEST_F(SettingsTest, MissingColumnIsReportedAndOnlyItsSettingKeepsItsValue)
{
    setOptions("team_abbr = 'NEW', team_name = 'New Name', Favorite = 'Fav'");
    club->execute("ALTER TABLE OPTIONS DROP COLUMN team_name");
    gTeamName = "Old Name";
    // The answer is queued before the load because the message comes up inside GetOptions. Ignore
    // lets the remaining settings load.
    prompter.press(ui::Button::Ignore); // go on with the next statement
    GetOptions(*club);

    // This has to be an ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown().first().text.contains("basUtil.GetOptions"));
    EXPECT_EQ(gTeamName, "Old Name");
    EXPECT_EQ(gTeamAbbr, "NEW");
    EXPECT_EQ(gFavorite, "Fav");
}

TEST_F(SettingsTest, EmptyLocalOptionsGainsARowOfDefaults)
{
    GetLocalOptions(*sys);

    EXPECT_EQ(sys->scalar("SELECT COUNT(*) FROM LocalOptions").toInt(), 1);
    EXPECT_TRUE(gBrowseShowAges);
    EXPECT_TRUE(gBrowseShowBirthDate);
    EXPECT_TRUE(gBrowseShowRegID);
    EXPECT_FALSE(gInvInclMsg);
    EXPECT_EQ(gInvMsgPtr, 0);
    EXPECT_EQ(gHistSinceDate, QDate::currentDate().addDays(-365));
}

TEST_F(SettingsTest, LocalOptionsRowFillsTheWorkstationSettings)
{
    // The balance-due column is not named, and its setting comes out false. The two message
    // numbers differ, 7 and 9, so that swapped columns would show up.
    sys->execute("INSERT INTO LocalOptions (Browser_ShowAthAges, Browser_ShowAthPrefName, InvMsg_ptr, "
                 "InvEmailMsg_ptr, InvIncl_Msg, InvSkipIf_NoTrans, InvShow_AthleteGroups, InvSort_Order, "
                 "HistSince_Date, HistSort_Order) VALUES (0, 0, 7, 9, 1, 1, 1, 1, ?, 1)",
                 {QDate(2024, 1, 15)});
    GetLocalOptions(*sys);

    // A row that is already there is used as it is; defaults are added only to an empty table.
    EXPECT_EQ(sys->scalar("SELECT COUNT(*) FROM LocalOptions").toInt(), 1);
    EXPECT_FALSE(gBrowseShowAges);
    EXPECT_FALSE(gBrowseShowPrefName);
    EXPECT_EQ(gInvMsgPtr, 7);
    EXPECT_EQ(gInvEmailMsgPtr, 9);
    EXPECT_TRUE(gInvInclMsg);
    EXPECT_FALSE(gInvSkipIfBalDueLessThan);
    EXPECT_TRUE(gInvSkipIfNoTrans);
    EXPECT_TRUE(gInvShowAthleteGroups);
    EXPECT_EQ(gInvSortOrder, 1);
    EXPECT_EQ(gHistSinceDate, QDate(2024, 1, 15));
    EXPECT_EQ(gHistSortOrder, 1);
}

// The report choices follow the stored row; the paper index means the same
// as when the report preferences save it, so letter (0) stays letter.
TEST_F(SettingsTest, PreviewChoiceAndPaperSizeFollowTheWorkstationRow)
{
    // Paper values 0, 1 and 2 are taken over as stored, while -3 and NULL both fall back to 0.
    struct Case
    {
        QVariant preview;
        QVariant paper;
        bool previewFirst;
        qint16 paperSize;
    } const cases[] = {
        {1, 0, true, 0}, {0, 2, false, 2}, {1, 1, true, 1}, {0, -3, false, 0}, {1, QVariant(), true, 0},
    };
    for (const Case &c : cases) {
        sys->execute("DELETE FROM LocalOptions");
        sys->execute("INSERT INTO LocalOptions (Preview_First, Paper_size) VALUES (?, ?)", {c.preview, c.paper});
        // The opposite of the expected choice, and a paper size that no case expects, prove that
        // both variables were really written.
        gPreviewFirst = !c.previewFirst;
        gPaperSize = 7;
        GetLocalOptions(*sys);
        EXPECT_EQ(gPreviewFirst, c.previewFirst) << c.paper.toString().toStdString();
        EXPECT_EQ(gPaperSize, c.paperSize) << c.paper.toString().toStdString();
    }

    // A new workstation previews first on letter paper.
    sys->execute("DELETE FROM LocalOptions");
    gPreviewFirst = false;
    gPaperSize = 2;
    GetLocalOptions(*sys);
    EXPECT_TRUE(gPreviewFirst);
    EXPECT_EQ(gPaperSize, 0);
}

TEST_F(SettingsTest, RegistrationDateAgeUpDateAndCustomPrompts)
{
    club->execute("DELETE FROM OPTIONS");
    QString p1 = "a", p2 = "b", p3 = "c";
    // Without a row the three arguments keep what the caller passed in. Once a row exists, a NULL
    // prompt empties its argument and the others are trimmed.
    GetCustomPrompts(*club, p1, p2, p3);
    EXPECT_EQ(QStringList({p1, p2, p3}), QStringList({"a", "b", "c"}));
    EXPECT_FALSE(GetSysAgeUp(*club).has_value());
    // With no stored date GetRegDate answers with the current time, so the result is held between
    // two clock readings with a second of slack on either side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(GetRegDate(*club), before);

    setOptions("RegDate = NULL, SysAgeUp = NULL, CusPrompt1 = ' Shirt size ', CusPrompt2 = NULL, "
               "CusPrompt3 = 'Doctor'");
    EXPECT_GE(GetRegDate(*club), before);
    EXPECT_LE(GetRegDate(*club), QDateTime::currentDateTime().addSecs(1));
    EXPECT_FALSE(GetSysAgeUp(*club).has_value());
    GetCustomPrompts(*club, p1, p2, p3);
    EXPECT_EQ(QStringList({p1, p2, p3}), QStringList({"Shirt size", "", "Doctor"}));

    setOptions("RegDate = ?, SysAgeUp = ?", {QDate(2025, 9, 1), QDate(2025, 12, 31)});
    // A stored date without a time comes back as midnight of that day.
    EXPECT_EQ(GetRegDate(*club), QDateTime(QDate(2025, 9, 1), QTime(0, 0)));
    EXPECT_EQ(GetSysAgeUp(*club), QDate(2025, 12, 31));
}

TEST_F(SettingsTest, FavoriteDirectoryOnlyWhileItExists)
{
    EXPECT_EQ(GetFavoriteDirectory(*sys, kImportDir), ""); // empty table

    const QString kept = dir.file("imports");
    // This folder is recorded in the table but never created, so its stored path must not be
    // returned.
    const QString gone = dir.file("old-backups");
    ASSERT_TRUE(QDir().mkpath(kept));
    sys->execute("INSERT INTO LocalOptions (Import_Dir, Backup_Dir, Restore_Dir) VALUES (?, ?, NULL)", {kept, gone});

    EXPECT_EQ(GetFavoriteDirectory(*sys, kImportDir), kept);
    EXPECT_EQ(GetFavoriteDirectory(*sys, kBackupDir), "");  // deleted since
    EXPECT_EQ(GetFavoriteDirectory(*sys, kRestoreDir), ""); // never set
    EXPECT_EQ(GetFavoriteDirectory(*sys, 4), "");
    EXPECT_EQ(GetFavoriteDirectory(*sys, -1), "");

    // Even a missing table gives an empty answer, and the check on the prompter shows that no
    // message comes up for it.
    db::dropTable(*sys, "LocalOptions");
    EXPECT_EQ(GetFavoriteDirectory(*sys, kImportDir), "");
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(SettingsTest, BatchNumberIsTheHighestBelow999)
{
    EXPECT_EQ(GetBatch(*club), 0);
    // NULL, 999 and 1500 are passed over, which leaves 3 and 12, so the answer is 12. A plain
    // maximum would give 1500.
    for (const QVariant &batch : {QVariant(3), QVariant(999), QVariant(), QVariant(12), QVariant(1500)})
        club->execute("INSERT INTO AthleteZT (family_no, last_name, batch_no) VALUES (1, 'Kai', ?)", {batch});
    EXPECT_EQ(GetBatch(*club), 12);
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, where rounding away
// from zero would give 3, 4 and -3. Empty values and text that is no number count as 0.
TEST(WholeNumberOf, ReadsTextAndRoundsHalvesToEven)
{
    const struct
    {
        QVariant value;
        qint64 expected;
    } cases[] = {
        {QVariant(), 0}, {QString(""), 0}, {QString("7"), 7}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {QString("x"), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WholeNumberOf(c.value), c.expected) << c.value.toString().toStdString();
}

} // namespace
