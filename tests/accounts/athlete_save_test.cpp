/*
 * Runs athlete entries through CheckAthleteRules, which gives the first refusal or nothing, and
 * through WriteAthlete, which stores them and returns the athlete's key. The rules are tried in a
 * fixed order: sex, names, facility, then duplicates of the identifier and of the name. The
 * duplicate checks read athletes already in the club, so those tests insert rows first, some with
 * untidy blanks and letter case. The write test then shows which fields are trimmed, defaulted or
 * kept as typed, and what an edit leaves alone.
 */
#include "accounts/athlete_save.h"
#include "accounts_fixture.h"
#include "core/connections.h"

namespace zt::test {
namespace {

class AthleteSaveTest : public AccountsTest
{
protected:
    // The base set-up has to run first, since it opens the club database that both accounts are
    // inserted into.
    void SetUp() override
    {
        AccountsTest::SetUp();
        family = addAccount(1, QStringLiteral("Ross"));
        other = addAccount(2, QStringLiteral("Vega"));
    }
    // Passes the sex, name and facility rules; the identifier and middle name stay empty, so a
    // test adds only what it is about.
    static AthleteEntries athlete(const QString &last, const QString &first, AthleteSex sex)
    {
        AthleteEntries e;
        e.last_name = last;
        e.first_name = first;
        e.sex = sex;
        e.facility_abbr = QStringLiteral("MAI");
        return e;
    }
    // The defaults describe adding an athlete; an edit passes true and the key of the athlete
    // being edited.
    std::optional<AthleteRefusal> check(const AthleteEntries &e, bool forEdit = false, qint32 current = 0)
    {
        return CheckAthleteRules(*gDataDB, e, forEdit, current);
    }
    // Two accounts, so that a duplicate can belong to a different one from the athlete being
    // entered: the duplicate checks cover the whole club.
    qint32 family = 0;
    qint32 other = 0;
};

TEST_F(AthleteSaveTest, FirstBrokenRuleWins)
{
    using Focus = AthleteRefusal::Focus;
    AthleteEntries none; // no sex, no names, no facility
    auto r = check(none);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, QStringLiteral("You must select the gender of the athlete."));

    // Breaks two rules at once, a first name of blanks and no facility, to show that the names are
    // checked before the facility.
    AthleteEntries blankName = athlete(QStringLiteral("Ross"), QStringLiteral("   "), AthleteSex::Female);
    blankName.facility_abbr.clear();
    r = check(blankName);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, QStringLiteral("You must enter both a First and Last Name."));
    EXPECT_EQ(r->focus, Focus::LastName);

    AthleteEntries noFacility = athlete(QStringLiteral("Ross"), QStringLiteral("Amy"), AthleteSex::Female);
    noFacility.facility_abbr = QStringLiteral(" ");
    r = check(noFacility);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, QStringLiteral("You must select a facility code."));
    EXPECT_EQ(r->focus, Focus::Stay);

    AthleteEntries blankId = athlete(QStringLiteral("Ross"), QStringLiteral("Amy"), AthleteSex::Female);
    blankId.reg_id = QStringLiteral("   ");
    // Stores the same three blanks as the entry's identifier. A plain comparison would match them
    // and refuse every athlete without an identifier.
    addAthlete(other, QStringLiteral("Vega"), QStringLiteral("Ana"), QString(), QStringLiteral("F"),
               QStringLiteral("   "));
    EXPECT_FALSE(check(blankId)); // an identifier of blanks is not looked up
}

TEST_F(AthleteSaveTest, DuplicateIdentifierAcrossAccounts)
{
    using Focus = AthleteRefusal::Focus;
    // The stored last name ends in a blank, yet the message below reads "Ana M Vega": names are
    // trimmed when the message is put together.
    const qint32 ana = addAthlete(other, QStringLiteral("Vega "), QStringLiteral("Ana"), QStringLiteral("M"),
                                  QStringLiteral("F"), QStringLiteral("010203ANAMVEGA"));
    AthleteEntries e = athlete(QStringLiteral("Ross"), QStringLiteral("Amy"), AthleteSex::Female);
    // Differs from the stored identifier in letter case and outer blanks only, and still has to
    // match it.
    e.reg_id = QStringLiteral(" 010203anamvega ");
    qint32 existing = 0;
    // Called directly rather than through the helper, to receive the key of the athlete who holds
    // the identifier in the last argument.
    auto r = CheckAthleteRules(*gDataDB, e, false, 0, &existing);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message,
              QStringLiteral("Duplicate ID Numbers are not allowed in this file when adding athletes.\r"
                             "That ID Number is already on file.  It belongs to an existing athlete named:  \r"
                             "Ana M Vega\r"));
    EXPECT_EQ(r->focus, Focus::ID);
    EXPECT_EQ(existing, ana);

    // Editing another athlete: the message depends on the sexes.
    const qint32 amy =
        addAthlete(family, QStringLiteral("Ross"), QStringLiteral("Amy"), QString(), QStringLiteral("F"));
    r = check(e, true, amy);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->message.endsWith(QStringLiteral("\r\rDuplicate ID Numbers are not allowed.")));
    EXPECT_TRUE(
        r->message.startsWith(QStringLiteral("Warning: you already have an Athlete on file with that ID Number.\r"
                                             "The Athlete with that ID is: Ana M Vega")));
    EXPECT_EQ(r->focus, Focus::ID);
    // Only the entry's sex changes; the row being edited still says "F". The refusal therefore
    // compares the typed sex with that of the identifier's holder, and a mismatch gives another
    // message and leaves the focus where it is.
    e.sex = AthleteSex::Male;
    r = check(e, true, amy);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->message.endsWith(QStringLiteral("You can not have Duplicate ID Numbers with different sexes.")));
    EXPECT_EQ(r->focus, Focus::Stay);

    // The athlete that alone holds the identifier passes when edited.
    AthleteEntries self = athlete(QStringLiteral("Vega"), QStringLiteral("Ana"), AthleteSex::Female);
    // The athlete's own row must not count as a duplicate. "Maria" matches the stored initial M,
    // so the name is her own as well.
    self.reg_id = QStringLiteral("010203ANAMVEGA");
    self.middle_name = QStringLiteral("Maria");
    EXPECT_FALSE(check(self, true, ana));
}

TEST_F(AthleteSaveTest, DuplicateNameAddingAndEditing)
{
    // Blanks and capitals are placed so that only a trimmed comparison without regard to case
    // finds this row; its blank initial counts as no middle name.
    addAthlete(other, QStringLiteral(" VEGA"), QStringLiteral("ana "), QStringLiteral(" "), QStringLiteral("F"));
    // An athlete with another name, edited below as if being renamed to the first one's name.
    const qint32 second =
        addAthlete(family, QStringLiteral("Ross"), QStringLiteral("Lu"), QString(), QStringLiteral("f"));

    const QString head = QStringLiteral("An Athlete with the same name is on file.  \r");
    // Adding: any athlete with the same name counts, whatever its sex.
    auto r = check(athlete(QStringLiteral("vega"), QStringLiteral("Ana"), AthleteSex::Male));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, head + QStringLiteral("Cannot add dupicate Athlete names."));
    // A middle initial makes the name differ.
    AthleteEntries withMiddle = athlete(QStringLiteral("Vega"), QStringLiteral("Ana"), AthleteSex::Female);
    // Only the initial takes part in the comparison: "beth" gives B against the stored blank, so
    // the two names differ.
    withMiddle.middle_name = QStringLiteral("beth");
    EXPECT_FALSE(check(withMiddle));

    // Editing: the same sex passes, another sex (a lower-case "f" counts as another) is refused.
    EXPECT_FALSE(check(athlete(QStringLiteral("Vega"), QStringLiteral("Ana"), AthleteSex::Female), true, second));
    r = check(athlete(QStringLiteral("Vega"), QStringLiteral("Ana"), AthleteSex::Male), true, second);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, head + QStringLiteral("Duplicate Names with different sexes are not allowed."));
}

TEST_F(AthleteSaveTest, WriteStoresTheEntriesAsTheRulesSay)
{
    AthleteEntries e = athlete(QStringLiteral("  Ross "), QStringLiteral(" Amy"), AthleteSex::Female);
    e.middle_name = QStringLiteral(" kate ");
    e.pay_code = QStringLiteral("   ");
    e.pref_name = QStringLiteral(" Ames");
    // The list is stored by position: the first entry goes to `group_abbr` and the fifth to
    // `class_year`.
    e.groups = {QStringLiteral("G"), QString(), QString(), QString(), QStringLiteral("FR")};
    e.begin_date = QDate(2024, 1, 15);
    e.custom = {QStringLiteral("Snacks"), QString(), QString()};
    // The last argument holds the prompts of the custom fields. Each is stored beside the value at
    // the same position, here "Parent Job" with "Snacks".
    const qint32 ath =
        WriteAthlete(*gDataDB, e, false, 0, family, {QStringLiteral("Parent Job"), QString(), QString()});
    const db::ResultSet row = gDataDB->select(QStringLiteral("SELECT * FROM \"AthleteZT\" WHERE ath_no = ?"), {ath});
    ASSERT_EQ(row.size(), 1);
    const auto text = [&](const char *f) { return row.value(0, QString::fromLatin1(f)).toString(); };
    EXPECT_EQ(row.value(0, QStringLiteral("family_no")).toLongLong(), family);
    EXPECT_EQ(text("last_name"), QStringLiteral("Ross"));
    EXPECT_EQ(text("first_name"), QStringLiteral("Amy"));
    EXPECT_EQ(text("middle_name"), QStringLiteral("kate"));
    // Taken from the middle name after trimming, as a capital: " kate " gives "kate" and K.
    EXPECT_EQ(text("initial"), QStringLiteral("K"));
    // Unlike the first, middle and last names, the preferred name keeps its blank.
    EXPECT_EQ(text("pref_name"), QStringLiteral(" Ames"));
    // A pay code of blanks is replaced by the standard code.
    EXPECT_EQ(text("pay_code"), QStringLiteral("STD"));
    EXPECT_EQ(text("ath_sex"), QStringLiteral("F"));
    // An empty age box is stored as 0, while the empty birth date below stays Null.
    EXPECT_EQ(row.value(0, QStringLiteral("ath_Age")).toLongLong(), 0);
    EXPECT_EQ(text("group_abbr"), QStringLiteral("G"));
    EXPECT_EQ(text("class_year"), QStringLiteral("FR"));
    EXPECT_EQ(text("CusPrompt1"), QStringLiteral("Parent Job"));
    EXPECT_EQ(text("CusValue1"), QStringLiteral("Snacks"));
    EXPECT_TRUE(text("begin_date").startsWith(QStringLiteral("2024-01-15")));
    EXPECT_FALSE(row.value(0, QStringLiteral("birth_date")).isValid());

    // An edit with an empty birth-date box keeps the stored date; no middle name stores one blank.
    gDataDB->execute(QStringLiteral("UPDATE \"AthleteZT\" SET birth_date = '2012-06-09 00:00:00' WHERE ath_no = ?"),
                     {ath});
    e.middle_name.clear();
    // The age is stored as typed and not worked out from the birth date.
    e.age = QStringLiteral("11");
    EXPECT_EQ(WriteAthlete(*gDataDB, e, true, ath, family, {}), ath);
    EXPECT_EQ(cell(QStringLiteral("SELECT birth_date FROM \"AthleteZT\" WHERE ath_no = ?"), {ath}).toString(),
              QStringLiteral("2012-06-09 00:00:00"));
    // Clearing the middle name must also replace the earlier K, or the duplicate name check would
    // go on comparing the old initial.
    EXPECT_EQ(cell(QStringLiteral("SELECT initial FROM \"AthleteZT\" WHERE ath_no = ?"), {ath}).toString(),
              QStringLiteral(" "));
    EXPECT_EQ(cell(QStringLiteral("SELECT ath_Age FROM \"AthleteZT\" WHERE ath_no = ?"), {ath}).toLongLong(), 11);
    // Still one athlete, so the edit changed the row and did not add a second.
    EXPECT_EQ(count(QStringLiteral("AthleteZT")), 1);
}

} // namespace
} // namespace zt::test
