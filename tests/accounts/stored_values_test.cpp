// The account and athlete editors load a row whose every text holds as much
// as its column does (and numbers wider than the boxes' typing limits), or
// codes that their lists lack, and OK writes the row back exactly as it
// was; and the athlete editor's date boxes: the whole date text, a typed
// impossible date refused with a word, the calendar driven by the keyboard.
#include "accounts/ui/account_editor.h"
#include "accounts/ui/athlete_editor.h"
#include "accounts_fixture.h"
#include "core/connections.h"
#include "core/date_text.h"
#include "core/session_state.h"
#include "platform/db/money.h"
#include "platform/ui/date_box.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/code_lists.h"
#include "support/modal_script.h"
#include "support/screen_shot.h"
#include "support/stored_values.h"
#include "support/user_typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>

namespace zt::test {
namespace {

class StoredValues : public AccountsTest
{
protected:
    static void ok(QWidget &form) { control<QPushButton>(form, "cmdSave_0")->click(); }

    // Codes that the editors choose from lists of the club's codes: a code
    // the lists do not hold is a separate matter from a box that cuts text.
    static QStringList chosenCodes()
    {
        return {QStringLiteral("primary_State"),   QStringLiteral("sec_State"),     QStringLiteral("primary_country"),
                QStringLiteral("sec_country"),     QStringLiteral("facility_abbr"), QStringLiteral("pay_code"),
                QStringLiteral("group_abbr"),      QStringLiteral("subgroup_abbr"), QStringLiteral("sxgroup_abbr"),
                QStringLiteral("sxsubgroup_abbr"), QStringLiteral("ath_sex"),       QStringLiteral("class_year")};
    }
};

TEST_F(StoredValues, AccountEditorWritesBackEveryStoredValueWhole)
{
    for (int sport : {0, 2}) { // the e-mail box types 40 characters in sport 2, its column holds 50
        SCOPED_TRACE(sport);
        gSport = sport;
        const qint32 fam = addAccount(12345678, QStringLiteral("Lee"));
        FillTextColumnsToWidth(*gDataDB, QStringLiteral("Family"), QStringLiteral("family_no"), fam, chosenCodes());
        // An escrow shown with a thousands comma; codes the lists hold.
        gDataDB->execute(
            QStringLiteral("UPDATE Family SET entryfee_escrow = ?, primary_State = 'CA', sec_State = 'OR', "
                           "primary_country = 'USA', sec_country = 'CAN' WHERE family_no = ?"),
            {Money::fromCents(1234567).raw(), fam});
        const auto before = RowValues(*gDataDB, QStringLiteral("Family"), QStringLiteral("family_no"), fam);

        gCurAccount = fam;
        frmFamAddEdit edit;
        edit.setForEdit(true);
        edit.setTitleForForm(QStringLiteral("For Pat Lee"));
        ASSERT_TRUE(edit.Form_Load());
        edit.show();
        EXPECT_EQ(control(edit, "txtAcctNo")->text(), QStringLiteral("12345678"));
        EXPECT_EQ(control(edit, "txtEscrow")->text(), QStringLiteral("12,345.67"));
        ok(edit);
        EXPECT_EQ(edit.result(), QDialog::Accepted) << shownTexts().join('|').toStdString();

        const auto after = RowValues(*gDataDB, QStringLiteral("Family"), QStringLiteral("family_no"), fam);
        EXPECT_EQ(ChangedColumns(before, after), QStringList()) << "nothing was changed by the user";
        gDataDB->execute(QStringLiteral("DELETE FROM Family"));
    }
}

TEST_F(StoredValues, AthleteEditorWritesBackEveryStoredValueWhole)
{
    for (int sport : {0, 2}) { // the registration id box types 14 or 15 characters, its column holds 17
        SCOPED_TRACE(sport);
        gSport = sport;
        const qint32 fam = addAccount(1, QStringLiteral("Ross"));
        const qint32 ath = addAthlete(fam, QStringLiteral("Ross"), QStringLiteral("Amy"), {}, QStringLiteral("F"));
        FillTextColumnsToWidth(*gDataDB, QStringLiteral("AthleteZT"), QStringLiteral("ath_no"), ath, chosenCodes());
        gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET birth_date = ?, begin_date = ?, class_year = '', "
                                        "group_abbr = '', subgroup_abbr = '', sxgroup_abbr = '', sxsubgroup_abbr = '', "
                                        "pay_code = 'STD' WHERE ath_no = ?"),
                         {QDate(2010, 12, 28), QDate(2020, 9, 30), ath});
        const auto before = RowValues(*gDataDB, QStringLiteral("AthleteZT"), QStringLiteral("ath_no"), ath);

        gCurAthlete = ath;
        frmFamAddEditAth edit;
        edit.setForEdit(true);
        edit.setFamilyNo(fam);
        edit.setTitleForForm(QStringLiteral("For Amy Ross"));
        ASSERT_TRUE(edit.Form_Load());
        edit.show();
        ok(edit);
        EXPECT_EQ(edit.result(), QDialog::Accepted) << shownTexts().join('|').toStdString();

        const auto after = RowValues(*gDataDB, QStringLiteral("AthleteZT"), QStringLiteral("ath_no"), ath);
        // The stored age is recomputed from the birth date on every save, and
        // the custom field captions are the club's current ones.
        EXPECT_EQ(ChangedColumns(before, after,
                                 {QStringLiteral("ath_Age"), QStringLiteral("CusPrompt1"), QStringLiteral("CusPrompt2"),
                                  QStringLiteral("CusPrompt3")}),
                  QStringList());
        gDataDB->execute(QStringLiteral("DELETE FROM AthleteZT"));
        gDataDB->execute(QStringLiteral("DELETE FROM Family"));
    }
}

// A stored code that its list lacks, or an empty one, is shown as it is and
// written back unchanged by a plain OK (Enter in the real dialog); the
// list's default is for new records only. An empty facility, which the save
// requires, is refused with a word rather than replaced by the club's only
// facility.
class StoredCodes : public StoredValues
{
protected:
    void SetUp() override
    {
        StoredValues::SetUp();
        gDataDB->execute(QStringLiteral("DELETE FROM GroupCodes"));
        gDataDB->execute(QStringLiteral(
            "INSERT INTO GroupCodes (ABBR, \"DESC\", \"TYPE\") VALUES ('AG', 'Age Group', 0), ('SR', 'Senior', 1), "
            "('X1', 'Sx one', 2), ('X2', 'Sx two', 3), ('FR', 'Freshman', 4), ('SO', 'Sophomore', 4), "
            "('JR', 'Junior', 4), ('SR', 'Senior', 4)"));
        gDataDB->execute(QStringLiteral("INSERT INTO SpecialPayCodes (pay_code) VALUES ('SP1')"));
        GetGroups(*gDataDB);
        GetPayCodes(*gDataDB);
    }

    // A plain OK: the edit ends in `box` and OK is clicked. With a `refusal`
    // the save says it and the dialog stays open; otherwise the dialog
    // closes, saved.
    void plainOk(QDialog &dialog, const char *box, const char *refusal)
    {
        if (refusal)
            prompts.press(ui::Button::Ok);
        QApplication::setActiveWindow(&dialog);
        control(dialog, box)->setFocus();
        QTest::mouseClick(control<QPushButton>(dialog, "cmdSave_0"), Qt::LeftButton);
        if (refusal) {
            EXPECT_EQ(shownTexts().last(), QString::fromLatin1(refusal));
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << shownTexts().join('|').toStdString();
        }
    }

    // The stored value of each list-backed column beside what its list shows.
    static QStringList shownCodes(QWidget &form, const QMap<QString, QVariant> &row,
                                  const QList<std::pair<const char *, const char *>> &lists)
    {
        QStringList differ;
        for (const auto &[combo, column] : lists) {
            QString stored;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    stored = it.value().toString();
            const QString shown = control<ui::MultiColumnCombo>(form, combo)->value();
            if (shown.trimmed() != stored.trimmed())
                differ << QString::fromLatin1(column) + QStringLiteral(": ") + stored + QStringLiteral(" shown as ")
                        + shown;
        }
        return differ;
    }
};

TEST_F(StoredCodes, AthleteEditorKeepsCodesItsListsLackOrThatAreEmpty)
{
    const QList<std::pair<const char *, const char *>> lists = {
        {"cboFacility_0", "facility_abbr"}, {"cboPayCode_0", "pay_code"},     {"CSCboGroup_0", "group_abbr"},
        {"CSCboGroup_1", "subgroup_abbr"},  {"CSCboGroup_2", "sxgroup_abbr"}, {"CSCboGroup_3", "sxsubgroup_abbr"},
        {"CSCboGroup_4", "class_year"}};
    const struct
    {
        const char *what;
        const char *facility, *payCode, *group, *subgroup, *sxGroup, *sxSubgroup, *schoolYear;
        const char *refusal; // the save's word when a plain OK cannot store the row as it is
    } cases[] = {
        // "A" and "S" begin codes of their lists ("AG", "SR"), and are none of them.
        {"missing from their lists", "OLD", "XYZ", "A", "S", "zz", "x2", "2", nullptr},
        {"empty", "MAI", "", "", "", "", "", "", nullptr},
        {"empty facility", "", "SP1", "AG", "SR", "X1", "X2", "FR", "You must select a facility code."},
    };
    const qint32 fam = addAccount(1, QStringLiteral("Ross"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 ath = addAthlete(fam, QStringLiteral("Ross"), QStringLiteral("Amy"), {}, QStringLiteral("F"));
        FillTextColumnsToWidth(*gDataDB, QStringLiteral("AthleteZT"), QStringLiteral("ath_no"), ath, chosenCodes());
        gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET facility_abbr = ?, pay_code = ?, group_abbr = ?, "
                                        "subgroup_abbr = ?, sxgroup_abbr = ?, sxsubgroup_abbr = ?, class_year = ?, "
                                        "birth_date = ?, begin_date = ? WHERE ath_no = ?"),
                         {QString::fromLatin1(c.facility), QString::fromLatin1(c.payCode), QString::fromLatin1(c.group),
                          QString::fromLatin1(c.subgroup), QString::fromLatin1(c.sxGroup),
                          QString::fromLatin1(c.sxSubgroup), QString::fromLatin1(c.schoolYear), QDate(2010, 12, 28),
                          QDate(2020, 9, 30), ath});
        const auto before = RowValues(*gDataDB, QStringLiteral("AthleteZT"), QStringLiteral("ath_no"), ath);

        gCurAthlete = ath;
        frmFamAddEditAth edit;
        edit.setForEdit(true);
        edit.setFamilyNo(fam);
        edit.setTitleForForm(QStringLiteral("For Amy Ross"));
        ASSERT_TRUE(edit.Form_Load());
        edit.show();
        ShootScreen(edit, QStringLiteral("athlete-") + QString::fromLatin1(c.what).replace(' ', '-'));
        EXPECT_EQ(shownCodes(edit, before, lists), QStringList());
        plainOk(edit, "txtFirst", c.refusal);

        const auto after = RowValues(*gDataDB, QStringLiteral("AthleteZT"), QStringLiteral("ath_no"), ath);
        EXPECT_EQ(ChangedColumns(before, after,
                                 {QStringLiteral("ath_Age"), QStringLiteral("CusPrompt1"), QStringLiteral("CusPrompt2"),
                                  QStringLiteral("CusPrompt3")}),
                  QStringList());
        // Opened again, the editor shows the codes as they are stored.
        frmFamAddEditAth again;
        again.setForEdit(true);
        again.setFamilyNo(fam);
        ASSERT_TRUE(again.Form_Load());
        again.show();
        EXPECT_EQ(shownCodes(again, after, lists), QStringList());
        gDataDB->execute(QStringLiteral("DELETE FROM AthleteZT")); // its filled identifier would be a duplicate
    }
}

TEST_F(StoredCodes, AccountEditorKeepsCodesItsListsLackOrThatAreEmpty)
{
    const QList<std::pair<const char *, const char *>> lists = {{"cboFacility_0", "facility_abbr"},
                                                                {"CSCboState_0", "primary_State"},
                                                                {"CSCboState_1", "sec_State"},
                                                                {"CSCboCountry_0", "primary_country"},
                                                                {"CSCboCountry_1", "sec_country"}};
    const struct
    {
        const char *what;
        const char *facility, *state, *secState, *country, *secCountry;
        const char *refusal;
    } cases[] = {
        {"missing from their lists", "OLD", "C", "WA", "US", "MEX", nullptr},
        {"empty", "MAI", "", "", "", "", nullptr},
        {"empty facility", "", "CA", "OR", "USA", "CAN", "You must select a facility code."},
    };
    // The club's defaults are for new accounts.
    gDataDB->execute(QStringLiteral("UPDATE OPTIONS SET default_State = 'OR', default_country = 'USA'"));
    int acctNo = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 fam = addAccount(++acctNo, QStringLiteral("Lee"));
        FillTextColumnsToWidth(*gDataDB, QStringLiteral("Family"), QStringLiteral("family_no"), fam, chosenCodes());
        gDataDB->execute(QStringLiteral("UPDATE Family SET facility_abbr = ?, primary_State = ?, sec_State = ?, "
                                        "primary_country = ?, sec_country = ?, entryfee_escrow = 0 "
                                        "WHERE family_no = ?"),
                         {QString::fromLatin1(c.facility), QString::fromLatin1(c.state),
                          QString::fromLatin1(c.secState), QString::fromLatin1(c.country),
                          QString::fromLatin1(c.secCountry), fam});
        const auto before = RowValues(*gDataDB, QStringLiteral("Family"), QStringLiteral("family_no"), fam);

        gCurAccount = fam;
        frmFamAddEdit edit;
        edit.setForEdit(true);
        edit.setTitleForForm(QStringLiteral("For Pat Lee"));
        ASSERT_TRUE(edit.Form_Load());
        edit.show();
        ShootScreen(edit, QStringLiteral("account-") + QString::fromLatin1(c.what).replace(' ', '-'));
        EXPECT_EQ(shownCodes(edit, before, lists), QStringList());
        plainOk(edit, "txtCity_0", c.refusal);

        const auto after = RowValues(*gDataDB, QStringLiteral("Family"), QStringLiteral("family_no"), fam);
        EXPECT_EQ(ChangedColumns(before, after), QStringList());
        frmFamAddEdit again;
        again.setForEdit(true);
        ASSERT_TRUE(again.Form_Load());
        again.show();
        EXPECT_EQ(shownCodes(again, after, lists), QStringList());
    }
}

class DateBoxes : public StoredValues
{ };

TEST_F(DateBoxes, ThePickedOrStoredDateIsShownWholeInEveryLocale)
{
    // The C locale writes "28 Dec 2010": eleven characters.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        ui::DateBox box(QDate(1900, 1, 1), QDate(2050, 1, 1));
        for (const QDate date : {QDate(2010, 12, 28), QDate(2014, 9, 9), QDate(1925, 5, 31)}) {
            box.setDate(date);
            EXPECT_EQ(box.text(), FormatShortDate(date));
            EXPECT_EQ(box.date(), date) << box.text().toStdString();
            // Typed in full, the same.
            box.clear();
            box.setFocus();
            QTest::keyClicks(&box, FormatShortDate(date));
            EXPECT_EQ(box.date(), date) << box.text().toStdString();
        }
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(DateBoxes, AnImpossibleTypedDateIsRefusedWithAWordAndKeepsTheFocus)
{
    const qint32 fam = addAccount(1, QStringLiteral("Ross"));
    frmFamAddEditAth add;
    add.setForEdit(false);
    add.setFamilyNo(fam);
    add.setFamilyLastName(QStringLiteral("Ross"));
    ASSERT_TRUE(add.Form_Load());
    add.show();
    QApplication::setActiveWindow(&add);
    control(add, "txtFirst")->setText(QStringLiteral("Amy"));
    control<QRadioButton>(add, "optSex_1")->setChecked(true);
    auto *birth = control<ui::DateBox>(add, "SSDBirth");
    for (const char *typed : {"2/31/2012", "31/02/2012", "13/13/2013", "1/1/1899"}) {
        SCOPED_TRACE(typed);
        birth->setText(QString::fromLatin1(typed));
        prompts.press(ui::Button::Ok);
        ok(add);
        EXPECT_EQ(prompts.shown().last().text, birth->invalidDateMessage(QString::fromLatin1(typed)));
        EXPECT_TRUE(prompts.shown().last().text.startsWith(QStringLiteral("\"") + QString::fromLatin1(typed)));
        EXPECT_EQ(QApplication::focusWidget(), birth);
        EXPECT_EQ(count(QStringLiteral("AthleteZT")), 0) << "nothing saved";
    }
    birth->setText(FormatShortDate(QDate(2012, 2, 29)));
    ok(add);
    ASSERT_EQ(count(QStringLiteral("AthleteZT")), 1);
    EXPECT_EQ(DateFromValue(cell(QStringLiteral("SELECT birth_date FROM AthleteZT"))), QDate(2012, 2, 29));
}

// Under the C settings the program shows "14 May 2010"; a club in the
// United States types "05/14/2010" and gets the 14th of May.
TEST_F(DateBoxes, UnderTheCSettingsADateTypedInNumbersIsReadMonthFirst)
{
    QLocale::setDefault(QLocale::c());
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    const qint32 fam = addAccount(1, QStringLiteral("Ross"));
    frmFamAddEditAth add;
    add.setForEdit(false);
    add.setFamilyNo(fam);
    add.setFamilyLastName(QStringLiteral("Ross"));
    ASSERT_TRUE(add.Form_Load());
    add.show();
    QApplication::setActiveWindow(&add);
    control(add, "txtFirst")->setText(QStringLiteral("Amy"));
    control<QRadioButton>(add, "optSex_1")->setChecked(true);
    auto *birth = control<QLineEdit>(add, "SSDBirth");
    TypeAsUser(*birth, QStringLiteral("05/14/2010"));
    EXPECT_EQ(birth->text(), QStringLiteral("14 May 2010"));
    ok(add);
    ASSERT_EQ(count(QStringLiteral("AthleteZT")), 1) << shownTexts().join('|').toStdString();
    EXPECT_EQ(DateFromValue(cell(QStringLiteral("SELECT birth_date FROM AthleteZT"))), QDate(2010, 5, 14));
}

TEST_F(DateBoxes, TheCalendarIsDrivenByTheKeyboard)
{
    ui::DateBox box(QDate(1900, 1, 1), QDate(2050, 1, 1));
    box.setDate(QDate(2010, 12, 28));
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();

    ModalScript calendars;
    // F4 drops the calendar down; a typed year and Enter choose that day in that year.
    calendars.then([](QDialog &popup) {
        auto *year = popup.findChild<QSpinBox *>(QStringLiteral("spnYear"));
        ASSERT_NE(year, nullptr);
        EXPECT_EQ(popup.focusWidget(), year);
        QTest::keyClicks(year, QStringLiteral("1998"));
        QTest::keyClick(year, Qt::Key_Return);
    });
    QTest::keyClick(&box, Qt::Key_F4);
    EXPECT_EQ(box.date(), QDate(1998, 12, 28));
    EXPECT_EQ(box.text(), FormatShortDate(QDate(1998, 12, 28)));

    // In the calendar itself the arrows move the day and Enter chooses it.
    calendars.then([](QDialog &popup) {
        auto *calendar = popup.findChild<QCalendarWidget *>(QStringLiteral("calDate"));
        ASSERT_NE(calendar, nullptr);
        QWidget *grid = calendar->findChild<QAbstractItemView *>();
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(box.date(), QDate(1999, 1, 5));

    // Esc leaves the box as it was.
    calendars.then([](QDialog &popup) { QTest::keyClick(&popup, Qt::Key_Escape); });
    QTest::keyClick(&box, Qt::Key_F4);
    EXPECT_EQ(box.date(), QDate(1999, 1, 5));
    EXPECT_EQ(calendars.opened().size(), 3);
}

} // namespace
} // namespace zt::test
