// The import of ticked registrants into a fixture club: which account and
// athlete each one finds or makes, what is copied, new account numbers,
// siblings, identifiers, group codes and the result list.
#include "core/session_state.h"
#include "registration_fixture.h"

#include "core/error_reporter.h"
#include "registration/online/registrant_import.h"
#include "support/letter_case_names.h"
#include "support/other_workstation.h"

namespace zt::test {
namespace {

using namespace zt::online;

// Each test fills `run` with parse(), calls import() and then checks three things: the counts and
// list in `summary`, the rows in the club database, and any box the prompter was shown.
class Import : public RegistrationTest
{
protected:
    // The chosen facility is MAI, the pool that SetUp() adds. With `uss` left false, new athletes
    // get no identifier, so the tests about identifiers pass true.
    bool import(bool uss = false) { return ImportOnlineRegistrations(*club, run, "MAI", uss, summary); }
    // Flattens the summary list to "name | outcome" lines so that a whole import can be compared
    // at once. Rows are read from 1 up to and including rowUpper(); an upper bound of 0 therefore
    // means an empty list.
    QStringList results() const
    {
        QStringList l;
        for (int r = 1; r <= summary.list.rowUpper(); ++r)
            l << summary.list.value(r, 0).toString() + " | " + summary.list.value(r, 1).toString();
        return l;
    }
    // The column name is joined into the SQL because a bound parameter can only stand for a value;
    // the names are bound, so O'Neil needs no quoting.
    QVariant athleteField(const QString &last, const QString &first, const QString &field)
    {
        return cell("SELECT " + field + " FROM athletezt WHERE last_name = ? AND first_name = ?", {last, first});
    }
    OnlineImportSummary summary;
};

TEST_F(Import, NothingTickedChangesNothing)
{
    ASSERT_TRUE(parse({registrant("Adams", "Amy")}));
    // Registrants come out of parse() ticked, which is why the other tests import straight away.
    // Row 0 is the first registrant, here the only one.
    run.RegGridArray.setValue(0, GridImport, false);
    ASSERT_TRUE(import());
    EXPECT_EQ(summary.added + summary.edited, 0);
    EXPECT_EQ(summary.list.rowUpper(), 0);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM family").toInt(), 0);
    // The question is worded even for zero counts, and its line breaks are bare carriage returns.
    EXPECT_EQ(ImportSummaryQuestion(summary),
              "Added 0 new Athlete(s).\rEdited 0 Athlete(s).\r\rWould you like to "
              "create a report listing the added/edited athletes and those not added ?");
}

TEST_F(Import, SkippedRegistrantsAreListedWithTheirReason)
{
    // Each registrant breaks one rule. "someday" is no date and is reported as a missing birthday.
    // Pia has a parent's first name, the default Pat, but no parent's last name. Quy has two
    // parents' last names but no first name, so neither slot holds a complete parent.
    ASSERT_TRUE(parse({registrant("", "Nola", {{"INITIAL", "Q"}}), registrant("O'Day", "Bea", {{"BIRTH", "someday"}}),
                       registrant("Parker", "Pia", {{"PRIMARYLAST", ""}}),
                       registrant("Quinn", "Quy", {{"PRIMARYFIRST1", ""}, {"PRIMARYLAST2", "Quinn"}})}));
    ASSERT_TRUE(import());
    // In skipped rows the gap for a missing initial stays, hence the two spaces in "Bea  O'Day";
    // imported rows such as "Amy Adams" have one.
    EXPECT_EQ(results(),
              QStringList({"Nola Q | Athlete skipped, No athlete last name",
                           "Bea  O'Day | Athlete skipped, No athlete birthday",
                           "Pia  Parker | Athlete skipped, No parent last names",
                           "Quy  Quinn | Athlete skipped, No parent with a last and first name"}));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt").toInt(), 0);
}

TEST_F(Import, NewFamiliesTakeConsecutiveNumbersAndSiblingsShareTheirAccount)
{
    // Sets the highest account number in use, from which the new ones go on: 251 for Adams and 252
    // for Baker. Al takes no number in between.
    account(250, "Zed", "Zoe");
    // Amy and Al both get the default parent, Pat Adams. Amy's import makes that account and Al's,
    // later in the same run, must already find it, so his line reads "Family edited".
    ASSERT_TRUE(parse({registrant("Adams", "Amy"), registrant("Adams", "Al", {{"SEX", "M"}}),
                       registrant("Baker", "Bo", {{"PRIMARYFIRST1", "Lee"}})}));
    run.RegGridArray.setValue(2, GridImport, "1"); // any value but "0" and False counts as ticked
    ASSERT_TRUE(import());
    EXPECT_EQ(summary.added, 3);
    EXPECT_EQ(results(),
              QStringList({"Amy Adams | Family added and Athlete added", "Al Adams | Family edited and Athlete added",
                           "Bo Baker | Family added and Athlete added"}));
    EXPECT_EQ(cell("SELECT acct_no FROM family WHERE primary_lastname = 'Adams'").toInt(), 251);
    EXPECT_EQ(cell("SELECT acct_no FROM family WHERE primary_lastname = 'Baker'").toInt(), 252);
    EXPECT_EQ(cell("SELECT COUNT(DISTINCT family_no) FROM athletezt WHERE last_name = 'Adams'").toInt(), 1);
    EXPECT_EQ(cell("SELECT facility_abbr FROM family WHERE acct_no = 251").toString(), "MAI");
    EXPECT_EQ(athleteField("Adams", "Amy", "pay_code").toString(), "STD");
    EXPECT_EQ(athleteField("Adams", "Amy", "class_year").toString(), " ");
    EXPECT_EQ(athleteField("Adams", "Amy", "NRCDX_status").toString(), "N");
    EXPECT_EQ(athleteField("Adams", "Amy", "seasonal_code").toString(), "N");
    // The BIRTH answer 2007-03-05 is stored with a midnight time after it.
    EXPECT_EQ(athleteField("Adams", "Amy", "birth_date").toString(), "2007-03-05 00:00:00");
}

TEST_F(Import, ARegistrantsFacilityReplacesTheChosenOneInTheNewAccountAndAthlete)
{
    // The fixture itself adds only MAI, so the registrant's own facility needs a pool row of its
    // own.
    club->execute("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('BAY', 'Bay Pool')");
    ASSERT_TRUE(parse({registrant("Adams", "Amy", {{"FACILITY", "BAY"}}), registrant("Baker", "Bo")}));
    ASSERT_TRUE(import()); // "MAI" chosen
    EXPECT_EQ(cell("SELECT facility_abbr FROM family WHERE primary_lastname = 'Adams'").toString(), "BAY");
    EXPECT_EQ(athleteField("Adams", "Amy", "facility_abbr").toString(), "BAY");
    // Without a facility of its own the registrant takes the chosen one.
    EXPECT_EQ(cell("SELECT facility_abbr FROM family WHERE primary_lastname = 'Baker'").toString(), "MAI");
    EXPECT_EQ(athleteField("Baker", "Bo", "facility_abbr").toString(), "MAI");
}

TEST_F(Import, ParentsMatchTheirOwnSlotOfAnAccount)
{
    // Ann Other is the first parent and Marco Rossi the second; only the second slot can match the
    // registrants below.
    const qint32 second = account(10, "Other", "Ann", "Rossi|Marco");
    // Gia's second parent matches Marco Rossi apart from letter case, and her first parent matches
    // nobody. Lia's answers also contain "Marco" and "Rossi", but in different slots, so they
    // never form one parent.
    ASSERT_TRUE(parse(
        {registrant("Rossi", "Gia",
                    {{"PRIMARYLAST", "Nobody"},
                     {"PRIMARYFIRST1", "Here"},
                     {"PRIMARYLAST2", "ROSSI"},
                     {"PRIMARYFIRST2", "marco"}}),
         registrant("Rossi", "Lia", {{"PRIMARYLAST", ""}, {"PRIMARYFIRST1", "Marco"}, {"PRIMARYLAST2", "Rossi"}})}));
    ASSERT_TRUE(import());
    EXPECT_EQ(athleteField("Rossi", "Gia", "family_no").toInt(), second);
    // Only the second parent's last name and the first parent's first name:
    // the first-parent search runs with them and finds nothing of slot 1.
    EXPECT_NE(athleteField("Rossi", "Lia", "family_no").toInt(), second);
    // A match through the second parent still edits the whole account: Gia's first parent replaces
    // Ann Other.
    EXPECT_EQ(cell("SELECT primary_lastname FROM family WHERE family_no = ?", {second}).toString(), "Nobody");
}

TEST_F(Import, ExistingAthletesAreUpdatedByTheCopyRules)
{
    const qint32 fam = account(7, "Smith", "Pat");
    // The email shows that an empty answer leaves an account field alone, and the inactive mark
    // shows that an import makes the account active again.
    club->execute("UPDATE family SET primary_email = 'keep@example.org', is_inactive = 1 WHERE family_no = ?", {fam});
    // Stored in another letter case than the registrant's "Smith" and "Anna", so the edit below
    // also proves that the match ignores case.
    athlete(fam, "SMITH", "anna", "F");
    club->execute("UPDATE athletezt SET is_inactive = 1, DoctorName = 'Dr Old'");
    // The parent is deliberately someone else than the account's Pat Smith: once the athlete is
    // found, her account is used and takes the new parent's name, and no second account is made.
    ASSERT_TRUE(parse({registrant("Smith", "Anna",
                                  {{"PRIMARYLAST", "Other"},
                                   {"PRIMARYFIRST1", "Person"},
                                   {"EMAIL", ""},
                                   {"CITY", "Newtown"},
                                   {"BLIND", "true"},
                                   {"ETHNIC", "XQ"},
                                   {"MIDDLE", "Beth"}})}));
    ASSERT_TRUE(import(true));
    EXPECT_EQ(results(), QStringList({"Anna Beth Smith | Family edited and Athlete edited"}));
    EXPECT_EQ(summary.edited, 1);
    // the athlete's own account, whatever the parents' names say
    EXPECT_EQ(cell("SELECT COUNT(*) FROM family").toInt(), 1);
    EXPECT_EQ(cell("SELECT primary_email FROM family").toString(), "keep@example.org"); // empty never overwrites
    EXPECT_EQ(cell("SELECT primary_city FROM family").toString(), "Newtown");
    EXPECT_EQ(cell("SELECT primary_lastname FROM family").toString(), "Other");
    EXPECT_EQ(cell("SELECT is_inactive FROM family").toInt(), 0);
    EXPECT_EQ(athleteField("Smith", "Anna", "is_inactive").toInt(), 0);
    // Account and athlete differ here: the empty EMAIL above kept the account's address, while the
    // athlete's own address and doctor are cleared when the document has no answer for them.
    EXPECT_EQ(athleteField("Smith", "Anna", "ath_email").toString(), ""); // absent answer clears it
    EXPECT_EQ(athleteField("Smith", "Anna", "DoctorName").toString(), "");
    EXPECT_EQ(athleteField("Smith", "Anna", "NRCDX_status").toString(), "R"); // empty keeps the old code
    // An identifier already stored is kept, even though this import runs with `uss` true and would
    // give a new athlete one.
    EXPECT_EQ(athleteField("Smith", "Anna", "reg_id").toString(), "OLDID");
    EXPECT_EQ(athleteField("Smith", "Anna", "is_blind").toInt(), 1);
    EXPECT_EQ(athleteField("Smith", "Anna", "ethnic_choice").toInt(), 12);
    // There is no INITIAL answer, so the stored initial is the first letter of MIDDLE, "Beth". The
    // result line above shows the whole middle name.
    EXPECT_EQ(athleteField("Smith", "Anna", "initial").toString(), "B");
    EXPECT_FALSE(athleteField("Smith", "Anna", "Reg_Date").isNull()); // registration data and a full address
    EXPECT_EQ(athleteField("Smith", "Anna", "Batch_no").toInt(), 0);
}

TEST_F(Import, InitialsDecideBetweenAddingAndEditing)
{
    const qint32 fam = account(7, "Smith", "Pat");
    // Her stored initial A conflicts with the B of the registrant below, so that one is added as a
    // second Anna Smith.
    athlete(fam, "Smith", "Anna", "F", "A");
    // Ian is added by his first entry and found again by his second. With Anna B that makes two
    // added and one edited.
    ASSERT_TRUE(
        parse({registrant("Smith", "Anna", {{"INITIAL", "B"}}), registrant("Lee", "Ian"), registrant("Lee", "Ian")}));
    ASSERT_TRUE(import());
    EXPECT_EQ(summary.added, 2);
    EXPECT_EQ(summary.edited, 1); // the same registrant ticked twice
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt WHERE last_name = 'Smith'").toInt(), 2);

    // A fresh run holds only the registrant parsed next, so Anna B and the two Ians are not
    // imported again.
    run = RegistrantRun{};
    ASSERT_TRUE(parse({registrant("Smith", "Anna")})); // no initial: the first match is edited
    ASSERT_TRUE(import());
    // One and not two, although `summary` already held an edit from the first import: the counts
    // start over with each import.
    EXPECT_EQ(summary.edited, 1);
}

TEST_F(Import, IdentifierGroupCodesAndRegistrationDate)
{
    // Both GROUP_2 answers, "blue" and "BLUE", come down to the code BLU: three letters, in
    // capitals. They must share one group row, which the count below checks.
    ASSERT_TRUE(parse({registrant("O'Neil", "Mary Ann", {{"CITIZEN", "Ireland"}, {"GROUP_2", "blue"}}),
                       registrant("Blue", "Bea", {{"GROUP_2", "BLUE"}, {"SUBGR", "x1"}, {"ZIP", ""}})}));
    ASSERT_TRUE(import(true));
    // Built from the birth date as month, day and year (2007-03-05 gives 030507), three letters of
    // the first name (MAR), the initial or "*" when there is none, and four letters of the last
    // name without its apostrophe (ONEI).
    EXPECT_EQ(athleteField("O'Neil", "Mary Ann", "reg_id").toString(), "030507MAR*ONEI");
    EXPECT_EQ(athleteField("O'Neil", "Mary Ann", "sxgroup_abbr").toString(), "BLU");
    EXPECT_FALSE(athleteField("O'Neil", "Mary Ann", "Reg_Date").isNull());
    EXPECT_TRUE(summary.codesOffered);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GROUPCODES WHERE abbr = 'BLU' AND type = 2").toInt(), 1);
    // A code that the club does not have yet is added with a description made from the code
    // itself, "BLU Group" for a group and "X1 Subgroup" for a subgroup.
    EXPECT_EQ(cell("SELECT \"desc\" FROM GROUPCODES WHERE abbr = 'BLU'").toString(), "BLU Group");
    EXPECT_EQ(cell("SELECT \"desc\" FROM GROUPCODES WHERE abbr = 'X1' AND type = 3").toString(), "X1 Subgroup");
    // The second family has no ZIP: no registration date, and no error.
    EXPECT_TRUE(athleteField("Blue", "Bea", "Reg_Date").isNull());

    // Without the national body, no identifier.
    run = RegistrantRun{};
    ASSERT_TRUE(parse({registrant("Other", "Olive", {{"BLIND", "TRUE"}})}));
    ASSERT_TRUE(import(false));
    EXPECT_EQ(athleteField("Other", "Olive", "reg_id").toString(), "");
}

// Names are matched apart from letter case by Unicode case folding: the
// registrant "Weiss" of another family is not the athlete "Weiß" (nor her
// account), "WEIẞ" is. A new athlete's identifier is the athlete editor's,
// and a group code cut to its width keeps it in capitals.
TEST_F(Import, NamesMatchApartFromCaseAndCodesKeepTheirWidth)
{
    for (const CaseName &n : kCaseNames) {
        SCOPED_TRACE(n.other);
        // The checks below count whole tables, so each name pair must start with no athletes,
        // accounts or group codes from the pair before.
        club->execute("DELETE FROM athletezt");
        club->execute("DELETE FROM family");
        club->execute("DELETE FROM GROUPCODES");
        const QString name = caseText(n.name), other = caseText(n.other);
        // `more` is taken by value because the lambda appends to it. BIRTH then replaces the
        // default date in registrant(), and CITIZEN is added at the end.
        const auto registrantNamed = [](const QString &last, Fields more) {
            more << Fields{{"BIRTH", "2014-07-08"}, {"CITIZEN", "Ireland"}};
            return registrant(last, "Amy", more);
        };
        run = RegistrantRun{};
        ASSERT_TRUE(parse({registrantNamed(name, {{"GROUP_2", typedCode(n, 3)}})}));
        ASSERT_TRUE(import(true));
        ASSERT_EQ(results(), QStringList{"Amy " + name + " | Family added and Athlete added"});
        EXPECT_EQ(athleteField(name, "Amy", "reg_id").toString(), caseText(n.uss));
        EXPECT_EQ(athleteField(name, "Amy", "sxgroup_abbr").toString(), storedCode(n, 3));
        // Marks the first athlete's row. If the second import edits it, the new address replaces
        // this one; if it adds another athlete instead, the marked row stays as it is.
        club->execute("UPDATE athletezt SET ath_email = 'kept@example.org', reg_id = 'KEPT'");

        run = RegistrantRun{};
        ASSERT_TRUE(parse({registrantNamed(other, {{"EMAILATHLETE", "new@example.org"}})}));
        ASSERT_TRUE(import(true));
        // When the two spellings count as one name, both the account and the athlete are found
        // again and each table keeps one row. Otherwise the second registrant brings a new account
        // and a new athlete.
        EXPECT_EQ(cell("SELECT COUNT(*) FROM family").toInt(), n.sameName ? 1 : 2);
        EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt").toInt(), n.sameName ? 1 : 2);
        // Tells an edit from an untouched row: 0 when the marked athlete took the new address, 1
        // when she was rightly left alone.
        EXPECT_EQ(
            cell("SELECT COUNT(*) FROM athletezt WHERE reg_id = 'KEPT' AND ath_email = 'kept@example.org'").toInt(),
            n.sameName ? 0 : 1);
        if (!n.sameName) {
            EXPECT_EQ(results(), QStringList{"Amy " + other + " | Family added and Athlete added"});
            // Only the part that does not depend on the last name is compared: 070814 for
            // 2014-07-08, AMY, and "*" for the missing initial, ten characters in all.
            EXPECT_EQ(cell("SELECT reg_id FROM athletezt WHERE last_name = ?", {other}).toString().left(10),
                      "070814AMY*");
        }
    }
}

// A long INITIAL is stored as its first letter; the identifier is built
// from what is stored, whole, and the same registrant finds her again.
TEST_F(Import, ALongInitialGivesTheIdentifierOfTheStoredInitial)
{
    const Fields amy = registrant("Whitfield", "Amy", {{"INITIAL", "Beth-Anne"}, {"CITIZEN", "Ireland"}});
    ASSERT_TRUE(parse({amy}));
    ASSERT_TRUE(import(true));
    EXPECT_EQ(athleteField("Whitfield", "Amy", "initial").toString(), "B");
    // "Beth-Anne" adds only its B: 030507, AMY, B, WHIT. Built from the whole answer, the
    // identifier would no longer have one character for the initial.
    EXPECT_EQ(athleteField("Whitfield", "Amy", "reg_id").toString(), "030507AMYBWHIT");

    // The second import sends the same long INITIAL against a stored "B". Compared unshortened,
    // the two would differ and a second Amy would be added, as happens with differing initials.
    run = RegistrantRun{};
    ASSERT_TRUE(parse({amy}));
    ASSERT_TRUE(import(true));
    EXPECT_EQ(results(), QStringList{"Amy B Whitfield | Family edited and Athlete edited"});
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt").toInt(), 1);
}

TEST_F(Import, ReportOnlyUsersCannotImport)
{
    ASSERT_TRUE(parse({registrant("Adams", "Amy")}));
    gUserLevel = 3;
    // The answer is queued before the call, since the box comes up inside import() and the script
    // has to be ready by then.
    prompts.press(ui::Button::Ok);
    EXPECT_FALSE(import());
    EXPECT_EQ(prompts.shown().last().text, "Access Denied to Report Only Users");
    // The refusal comes before anything is written, although a ticked registrant was waiting.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt").toInt(), 0);
}

TEST_F(Import, AFacilityMustBeChosen)
{
    ASSERT_TRUE(parse({registrant("Adams", "Amy")}));
    prompts.press(ui::Button::Ok);
    // Called directly, because import() would pass MAI. Two spaces show that a blank facility
    // counts as none chosen.
    EXPECT_FALSE(ImportOnlineRegistrations(*club, run, "  ", false, summary));
    EXPECT_EQ(prompts.shown().last().text, "You must select a facility code for these athletes.");
}

TEST_F(Import, AFailedRegistrantLandsWholeOrNotAtAll)
{
    ASSERT_TRUE(parse({registrant("Adams", "Amy"), registrant("Baker", "Bo"), registrant("Cole", "Cy")}));
    // Make the second registrant's athlete fail to be written after its account was made.
    club->execute("CREATE TRIGGER refuse BEFORE INSERT ON athletezt WHEN NEW.last_name = 'Baker' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    prompts.press(ui::Button::Ignore); // go on with the next registrant
    const bool done = import();
    EXPECT_TRUE(done);
    // Adams and Cole; the failure between them stops neither.
    EXPECT_EQ(summary.added, 2);
    // The account is written before the athlete, so at the moment of failure it already existed.
    // Finding none shows that it was undone together with the athlete.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM family WHERE primary_lastname = 'Baker'").toInt(), 0);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt").toInt(), 2);
}

// A registrant that fails (other than by a lock) has the import's
// transaction rolled back before the box is shown: while it is up another
// workstation writes at once. The answer then runs the import again: Retry
// with the registrant (mended meanwhile), Ignore without it, Abort up to it.
TEST_F(Import, AFailedRegistrantIsAskedAboutWithTheClubLetGo)
{
    // `done` is what import() must return for the answer, and `families` lists the accounts that
    // must be left, in alphabetical order as the query below sorts them.
    struct Case
    {
        const char *name;
        ui::Button answer;
        bool done;
        QStringList families;
    };
    const Case cases[] = {
        {"Retry", ui::Button::Retry, true, {"Adams", "Baker", "Cole"}},
        {"Ignore", ui::Button::Ignore, true, {"Adams", "Cole"}},
        {"Abort", ui::Button::Abort, false, {"Adams"}},
    };
    const QString path = dir.file("Club.zdb");
    gDataDB.reset(); // opened again as a workstation of a shared club
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    // The reset above destroyed the database that `club` pointed to, so the pointer must be set
    // again before any helper of the fixture is used.
    club = gDataDB.get();
    db::Database other(path, db::OpenMode::Shared);
    other.setBusyTimeout(0); // a lock still held fails the other workstation at once
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each answer is judged by the whole contents of both tables, so nothing may remain from
        // the case before.
        club->execute("DELETE FROM athletezt");
        club->execute("DELETE FROM family");
        run = RegistrantRun{};
        ASSERT_TRUE(parse({registrant("Adams", "Amy"), registrant("Baker", "Bo"), registrant("Cole", "Cy")}));
        club->execute("CREATE TRIGGER refuse BEFORE INSERT ON athletezt WHEN NEW.last_name = 'Baker' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        int otherWrites = 0;
        // Plays the other workstation through its own connection. With the busy timeout at 0 its
        // update fails at once if the import still holds its transaction.
        PrompterWithHook hook(prompts, [&] {
            try {
                other.execute("UPDATE PoolCodes SET pool_name = ? WHERE pool_abbr = 'MAI'",
                              {QStringLiteral("Main Pool %1").arg(otherWrites + 1)});
                ++otherWrites;
                // Removes the cause of Baker's failure while the question is open, so that the
                // repeated import can write all three registrants.
                if (c.answer == ui::Button::Retry)
                    other.execute("DROP TRIGGER refuse");
            } catch (const db::DbError &e) {
                // Reported here, inside the hook, so that a lock shows up as this test's failure
                // and does not travel as an exception into the import that is showing the box.
                ADD_FAILURE() << "the other workstation was kept out while the box was shown: "
                              << e.description().toStdString();
            }
        });
        prompts.press(c.answer);
        EXPECT_EQ(import(), c.done);
        // One successful write means that the box was shown once: the repeated import must not ask
        // again about a registrant already answered for.
        EXPECT_EQ(otherWrites, 1);
        QStringList families;
        for (const QVariantList &row : club->select("SELECT primary_lastname FROM family ORDER BY 1").rows)
            families << row.at(0).toString();
        // After Abort the import returns false, yet Adams stays: the registrants before the failed
        // one are written again and kept.
        EXPECT_EQ(families, c.families);
        // The three have different parents, so there is one athlete to each account, and a
        // leftover account or athlete would upset the match.
        EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt").toInt(), c.families.size());
        // Retry has already dropped the trigger, Ignore and Abort have not. Left in place, it
        // would make the next round's CREATE TRIGGER fail.
        club->execute("DROP TRIGGER IF EXISTS refuse");
    }
}

} // namespace
} // namespace zt::test
