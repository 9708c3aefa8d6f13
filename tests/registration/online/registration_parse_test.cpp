// Reading downloaded registrations into the registrant arrays: the element
// table and its conversions, removed registrations, the DAYP1 rule, the
// existence check and the grid's sort.
#include "platform/db/transaction.h"
#include "registration_fixture.h"

namespace zt::test {
namespace {

using namespace zt::online;

// Index 0 holds an empty name, so the 66 distinct names are that blank and the 65 columns from 1
// on. A name given twice would make the set smaller than the list.
TEST(RegistrantArray, FieldNamesNameEveryColumnOnce)
{
    const QStringList names = InitializeArray();
    ASSERT_EQ(names.size(), 66);
    EXPECT_EQ(names.at(0), "");
    EXPECT_EQ(names.at(ATH_SEX), "ATH_SEX");
    EXPECT_EQ(names.at(BIRTH_DATE), "BIRTH_DATE");
    EXPECT_EQ(names.at(PRIMARY_LASTNAME2), "PRIMARY_LASTNAME2");
    EXPECT_EQ(names.at(FACILITY_ABBR), "FACILITY_ABBR");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 66);
    int account = 0, athlete = 0;
    // Starts at 1 because column 0 has no name. A column that goes to both account and athlete is
    // counted with the accounts, so it must not be looked for among the 25.
    for (int c = 1; c <= kRegLastColumn; ++c) {
        account += RegColumnTarget(c) == RegTarget::Account || RegColumnTarget(c) == RegTarget::Both;
        athlete += RegColumnTarget(c) == RegTarget::Athlete;
    }
    EXPECT_EQ(account, 38);
    EXPECT_EQ(athlete, 25); // and GROUP, SUBGR into the SX group fields
}

// Year-first dates and slashed month-first dates are read, each with or without a time behind
// them: 03/05/2007 is March 5 on any machine. Dotted dates give an invalid date, and so does
// February 30, which is not rolled over into March.
TEST(RegistrantArray, ServiceDatesNeverFollowTheLocale)
{
    EXPECT_EQ(ServiceDate("2007-03-05"), QDate(2007, 3, 5));
    EXPECT_EQ(ServiceDate("2007-03-05T00:00:00"), QDate(2007, 3, 5));
    EXPECT_EQ(ServiceDate("03/05/2007"), QDate(2007, 3, 5));
    EXPECT_EQ(ServiceDate("3/5/2007 12:00:00 AM"), QDate(2007, 3, 5));
    EXPECT_FALSE(ServiceDate("05.03.2007").isValid());
    EXPECT_FALSE(ServiceDate("2007-02-30").isValid());
    EXPECT_FALSE(ServiceDate("").isValid());
}

// The stored value is converted and cut while the grid keeps the text as it came: FACILITY "ABCDE"
// is stored as "ABC" but shown whole. States match in any case, yet country names do not, so CNTRY
// "canada" falls back to USA. ETHNIC takes its first two letters, a digit each: "XQ" gives 12,
// "XZQ" gives 10, and "ZX" gives 1 because a leading zero drops out.
TEST_F(RegistrationTest, EachElementLandsInItsColumnConvertedAndCut)
{
    struct Case
    {
        const char *element, *value;
        // With -1 no stored value is compared; the case then shows that an unknown element does
        // not make the parse fail.
        int column;
        // A QVariant rather than text because the type counts too: ETHNIC "x" stores the number 0,
        // where the other ETHNIC cases store strings.
        QVariant stored;
        // The grid column to compare with the text in shown, or -1 where the grid is not looked
        // at.
        int grid;
        const char *shown;
    };
    const QString longName = QString(25, 'L');
    // clang-format off
    const Case cases[] = {
        {"LASTNAME", "Abcdefghijklmnopqrstuvwxy", LAST_NAME, "Abcdefghijklmnopqrst", GridLastName, "Abcdefghijklmnopqrstuvwxy"},
        {"sex", "male", ATH_SEX, "M", GridGen, "M"},
        {"BIRTH", "2007-03-05T00:00:00 with more text", BIRTH_DATE, "2007-03-05T00:00:00 with more text", GridBirthDate, "2007-03-05T00:00:00 with more text"},
        {"INITIAL", "QRS", INITIAL, "QRS", -1, nullptr},
        {"STATE", "Illinois", PRIMARY_STATE, "IL", -1, nullptr},
        {"STATE", "illinois", PRIMARY_STATE, "IL", -1, nullptr},
        {"STATE", "ny", PRIMARY_STATE, "NY", -1, nullptr},
        {"STATE", "I", PRIMARY_STATE, "", -1, nullptr},
        {"STATE", "Atlantis", PRIMARY_STATE, "", -1, nullptr},
        {"STATE2", "Ontario", SEC_STATE, "ON", -1, nullptr},
        {"CNTRY", "Canada", PRIMARY_COUNTRY, "CAN", -1, nullptr},
        {"CNTRY", "canada", PRIMARY_COUNTRY, "USA", -1, nullptr},
        {"CNTRY", "", PRIMARY_COUNTRY, "USA", -1, nullptr},
        {"CNTRY2", "Chile", SEC_COUNTRY, "CAN", -1, nullptr},
        {"CITIZEN", "Ireland", CITIZEN_OF, "IRL", -1, nullptr},
        {"FINAFEDCNTRY", "Nowhere Land", FINAFEDCNTRY, "", -1, nullptr},
        {"BLIND", "tRuE", IS_BLIND, "True", -1, nullptr},
        {"DEAF", "yes", IS_DEAF, "False", -1, nullptr},
        {"ETHNIC", "XQ", ETHNIC_CHOICE, "12", -1, nullptr},
        {"ETHNIC", "Q", ETHNIC_CHOICE, "2", -1, nullptr},
        {"ETHNIC", "ZX", ETHNIC_CHOICE, "1", -1, nullptr},
        {"ETHNIC", "XZQ", ETHNIC_CHOICE, "10", -1, nullptr},
        {"ETHNIC", "x", ETHNIC_CHOICE, 0, -1, nullptr},
        {"ETHNIC", "WVUTSRQXWV", ETHNIC_CHOICE, "87", -1, nullptr},
        {"GROUP_2", "blue", GROUP, "BLU", -1, nullptr},
        {"SUBGR", "ab", SUBGR, "AB", -1, nullptr},
        {"FACILITY", "ABCDE", FACILITY_ABBR, "ABC", GridFacility, "ABCDE"},
        {"MEDCONDITION", "Asthma", MEDCONDITION, "Asthma", -1, nullptr},
        {"EMAILATHLETE", "kid@example.org", ATH_EMAIL, "kid@example.org", -1, nullptr},
        {"PRIMARYLAST2", "Jones", PRIMARY_LASTNAME2, "Jones", -1, nullptr},
        {"SEASONAL", "YN", SEASONAL_CODE, "Y", -1, nullptr},
        {"MIDDLE", "Anne", MIDDLE_NAME, "Anne", GridMiddle, "Anne"},
        {"PREF", "Annie", PREF_NAME, "Annie", GridPrefName, "Annie"},
        {"UNKNOWNTHING", "x", -1, {}, -1, nullptr},
    };
    // clang-format on
    for (const Case &c : cases) {
        // A new run for each case puts the registrant in row 0. DAYP1 is there because a file
        // without it is refused, and the tested element comes last, so that in the LASTNAME case
        // its value replaces "Doe".
        run = RegistrantRun{};
        ASSERT_TRUE(parse({{{"LASTNAME", "Doe"}, {"DAYP1", "1"}, {c.element, c.value}}})) << c.element;
        ASSERT_EQ(run.RegRowCount, 1);
        if (c.column > 0) {
            EXPECT_EQ(run.RegistrantArray.value(0, c.column), c.stored) << c.element << " " << c.value;
        }
        if (c.grid >= 0) {
            EXPECT_EQ(run.gridText(0, c.grid), c.shown) << c.element;
        }
    }
}

TEST_F(RegistrationTest, RegistrationDetailsAreNotedPerFile)
{
    const Fields base{{"LASTNAME", "Doe"}, {"DAYP1", "1"}};
    // Parses one registrant into a new run, so the flag returned owes nothing to the calls before
    // it.
    auto details = [&](const Fields &extra) {
        run = RegistrantRun{};
        parse({base + extra});
        return run.HasRegDetails;
    };
    EXPECT_FALSE(details({}));
    // A flag that does not read true and elements that are present but empty add no details;
    // presence alone is not enough.
    EXPECT_FALSE(details({{"BLIND", "no"}, {"ETHNIC", ""}, {"CITIZEN", ""}}));
    EXPECT_TRUE(details({{"BLIND", "TRUE"}}));
    EXPECT_TRUE(details({{"ETHNIC", "z"}}));
    EXPECT_TRUE(details({{"FINAFEDCNTRY", "Canada"}}));

    // A second product reflects its own file alone.
    run = RegistrantRun{};
    parse({base + Fields{{"COGNITIVE", "true"}}});
    parse({base});
    EXPECT_EQ(run.RegRowCount, 2);
    EXPECT_FALSE(run.HasRegDetails);
}

// The second registrant's date also shows for the third, who has none, while the first stays blank
// because nothing came before it. Text that is no date, such as "soon", is shown as it stands.
// DAYP1 on the first registrant is enough for the whole file to be accepted.
TEST_F(RegistrationTest, ConfirmationDateIsShownAndCarriedToTheNextRegistrant)
{
    ASSERT_TRUE(parse({{{"LASTNAME", "A"}, {"DAYP1", "1"}},
                       {{"LASTNAME", "B"}, {"CONFIRMEDON", "2007-08-20T09:30:00"}},
                       {{"LASTNAME", "C"}},
                       {{"LASTNAME", "D"}, {"CONFIRMEDON", "soon"}}}));
    EXPECT_EQ(run.gridText(0, GridSignedUp), "");
    EXPECT_EQ(run.gridText(1, GridSignedUp), "Mon Aug-20-2007");
    EXPECT_EQ(run.gridText(2, GridSignedUp), "Mon Aug-20-2007");
    EXPECT_EQ(run.gridText(3, GridSignedUp), "soon");
}

TEST_F(RegistrationTest, EveryReadRegistrantIsTickedAndFilesFollowEachOther)
{
    ASSERT_TRUE(parse({registrant("Adams", "Amy"), registrant("Brown", "Ben")}));
    ASSERT_TRUE(parse({registrant("Clark", "Cal")}));
    EXPECT_EQ(run.RegRowCount, 3);
    // RegFileCount belongs to the latest file, which held one registrant, while RegRowCount runs
    // on over both files.
    EXPECT_EQ(run.RegFileCount, 1);
    EXPECT_EQ(run.gridText(0, GridLastName), "Adams");
    EXPECT_EQ(run.gridText(2, GridLastName), "Clark");
    EXPECT_EQ(run.text(2, LAST_NAME), "Clark");
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(run.ticked(r));
}

TEST_F(RegistrationTest, RemovedRegistrationsAreListedUntickedInTheFirstFileAndLeftOutOfLaterOnes)
{
    // Removed in the first file: listed whole, not ticked for import.
    ASSERT_TRUE(parse({registrant("Gone", "Gina",
                                  {{"MEDCONDITION", "Peanut allergy"},
                                   {"CONFIRMEDON", "2007-08-01"},
                                   {"REMOVEDON", "2007-08-02"},
                                   {"EMAIL", "late@example.org"}}),
                       registrant("Kept", "Kim", {{"CONFIRMEDON", ""}})}));
    EXPECT_EQ(run.RegFileCount, 2);
    ASSERT_EQ(run.RegRowCount, 2);
    EXPECT_EQ(run.text(0, LAST_NAME), "Gone");
    EXPECT_EQ(run.text(0, MEDCONDITION), "Peanut allergy");
    // EMAIL stands behind REMOVEDON in the fields above: reading goes on to the end of a removed
    // registrant instead of stopping at the mark.
    EXPECT_EQ(run.text(0, PRIMARY_EMAIL), "late@example.org");
    EXPECT_EQ(run.gridText(0, GridSignedUp), "Wed Aug-01-2007");
    EXPECT_FALSE(run.ticked(0));
    EXPECT_EQ(run.text(1, LAST_NAME), "Kept");
    EXPECT_TRUE(run.ticked(1));

    // Removed in a later file: the next registrant's row carries none of its data.
    run = RegistrantRun{};
    ASSERT_TRUE(parse({registrant("First", "Fay")}));
    ASSERT_TRUE(parse({Fields{{"LASTNAME", "Gone"},
                              {"MEDCONDITION", "Peanut allergy"},
                              {"DOCTORNAME", "Dr Who"},
                              {"CONFIRMEDON", "2007-08-01"},
                              {"REMOVEDON", "2007-08-02"}},
                       Fields{{"LASTNAME", "Next"}, {"DAYP1", "2"}}}));
    // The rows are First and Next; the removed registrant in between takes no row in either array.
    ASSERT_EQ(run.RegRowCount, 2);
    EXPECT_EQ(run.text(1, LAST_NAME), "Next");
    EXPECT_EQ(run.text(1, MEDCONDITION), "");
    EXPECT_EQ(run.text(1, DOCTORNAME), "");
    // A confirmation date normally carries over to the next registrant, but not from one who was
    // left out.
    EXPECT_EQ(run.gridText(1, GridSignedUp), "");
    EXPECT_EQ(run.RegGridArray.rowUpper(), 1);

    // An empty REMOVEDON is no removal.
    ASSERT_TRUE(parse({registrant("Stay", "Sam", {{"REMOVEDON", ""}})}));
    EXPECT_EQ(run.RegRowCount, 3);
}

// isEmpty tells the two refusals apart: a document without registrants sets it, one whose
// registrants lack DAYP1 clears it. The rows of earlier files survive in both cases.
TEST_F(RegistrationTest, AFileWithoutDayPhoneIsRefusedAndItsRowsDropped)
{
    ASSERT_TRUE(parse({registrant("Adams", "Amy")}));
    // Starts as true so that the false expected below has to come from the parse.
    bool isEmpty = true;
    EXPECT_FALSE(parse({Fields{{"LASTNAME", "Other"}, {"FIRSTNAME", "Olga"}}}, &isEmpty));
    EXPECT_FALSE(isEmpty);
    EXPECT_EQ(run.RegRowCount, 1);
    EXPECT_EQ(run.RegGridArray.rowUpper(), 0);

    EXPECT_FALSE(parse({}, &isEmpty));
    EXPECT_TRUE(isEmpty);
    EXPECT_EQ(run.RegRowCount, 1);

    isEmpty = false;
    // A document that breaks off in the middle is refused without being reported as empty, and so
    // the caller can tell a damaged download from one with nobody in it.
    bool ok = ParseRegistrations(run, "<RegistrationInformationList><Reg>", lookups, club, isEmpty);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(isEmpty);
    EXPECT_FALSE(ParseXMLFileActive(run, dir.file("missing.xml"), lookups, club, isEmpty));
    EXPECT_EQ(run.RegRowCount, 1);
}

// Names and sex match in any case, but the initial does not: "q" misses the athlete filed with
// "Q". "Quinn" matches because its first letter is what counts, and a registrant without a middle
// name matches whatever initial is on file.
TEST_F(RegistrationTest, ExistingAthletesAreMarkedByNameSexAndInitial)
{
    const qint32 fam = account(100, "O'Brien", "Pat");
    athlete(fam, "O'Brien", "Sean", "M");
    athlete(fam, "Smith", "Anna", "F", "Q");
    ASSERT_TRUE(
        parse({registrant("o'brien", "SEAN", {{"SEX", "m"}}),  // case and apostrophe
               registrant("O'Brien", "Sean", {{"SEX", "F"}}),  // other sex
               registrant("Smith", "Anna", {{"MIDDLE", "q"}}), // initial differs in case
               registrant("Smith", "Anna", {{"MIDDLE", "Quinn"}}), registrant("Smith", "Anna"), // no middle name
               registrant("", "Nobody")}));
    // In the order of the registrants above. The last one has an empty last name and matches
    // nobody.
    const bool expected[] = {true, false, false, true, true, false};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(run.RegGridArray.value(r, GridExist).toBool(), expected[r]) << r;
}

// A download of 4,000 registrants, checked against a club of 4,000
// athletes, is read in linear time: the bound is one second (a build with
// the sanitizers gets three), where rows added one re-dimension at a time
// and one scan of the club per registrant took well over a minute.
TEST_F(RegistrationTest, FourThousandRegistrantsAreReadInWellUnderASecond)
{
    constexpr int kRegistrants = 4000;
    {
        // One transaction for the whole club spares a commit per athlete. This preparation lies
        // outside the measured time.
        db::Transaction tx(*club);
        const qint32 fam = account(100, "Many", "Pat");
        for (int i = 0; i < kRegistrants; ++i)
            athlete(fam, QStringLiteral("Last%1").arg(i), "Ann", "F");
        tx.commit();
    }
    QList<Fields> many;
    // Registrant i is named Last2i, so the names run over the even numbers up to 7998. The club
    // ends at Last3999, which puts rows 0 to 1999 on file and the remaining 2000 not.
    for (int i = 0; i < kRegistrants; ++i)
        many << registrant(QStringLiteral("Last%1").arg(2 * i), "Ann"); // every other one is on file
    // Built before the clock starts, so that making the document does not count towards the bound.
    const QByteArray document = registrationsXml(many);

    test::CpuClock clock;
    bool isEmpty = false;
    ASSERT_TRUE(online::ParseRegistrations(run, document, lookups, club, isEmpty));
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(run.RegRowCount, kRegistrants);
    EXPECT_EQ(run.RegistrantArray.rowUpper(), kRegistrants - 1);
    EXPECT_EQ(run.RegGridArray.rowUpper(), kRegistrants - 1);
    EXPECT_EQ(run.text(kRegistrants - 1, LAST_NAME), QStringLiteral("Last%1").arg(2 * kRegistrants - 2));
    EXPECT_TRUE(run.RegGridArray.value(1999, GridExist).toBool());  // Last3998
    EXPECT_FALSE(run.RegGridArray.value(2000, GridExist).toBool()); // Last4000
    const qint64 boundMs = qEnvironmentVariableIsSet("ZT_SANITIZE") ? 3000 : 1000;
    EXPECT_LT(ms, boundMs) << kRegistrants << " registrants took " << ms << " ms";
}

// MEDCONDITION repeats each last name in lower case. It is held in RegistrantArray while the name
// is read from the grid, so a sort that moved one array without the other would show at once.
TEST_F(RegistrationTest, SortMovesBothArraysAndBirthDatesSortAsDates)
{
    ASSERT_TRUE(parse({registrant("Cole", "A", {{"BIRTH", "10/1/2005"}, {"MEDCONDITION", "cole"}, {"SEX", "M"}}),
                       registrant("adams", "B", {{"BIRTH", "9/3/2004"}, {"MEDCONDITION", "adams"}}),
                       registrant("Baker", "C", {{"BIRTH", "unknown"}, {"MEDCONDITION", "baker"}}),
                       registrant("Dunn", "D", {{"BIRTH", "2006-01-02"}, {"MEDCONDITION", "dunn"}, {"SEX", "M"}})}));
    // Returns the last names in their present order and checks on the way that both arrays still
    // agree in each row.
    auto lastNames = [&] {
        QStringList l;
        for (int r = 0; r < run.RegRowCount; ++r) {
            l << run.gridText(r, GridLastName);
            EXPECT_EQ(run.text(r, MEDCONDITION), run.gridText(r, GridLastName).toLower()) << "rows apart at " << r;
        }
        return l.join(',');
    };
    // Case is ignored: by character codes "adams" would come after "Dunn".
    SortRegistrants(run, GridLastName, false);
    EXPECT_EQ(lastNames(), "adams,Baker,Cole,Dunn");
    // As text "10/1/2005" would come before "9/3/2004"; as dates 2004 comes first. The unreadable
    // birth date goes to the end.
    SortRegistrants(run, GridBirthDate, false);
    EXPECT_EQ(lastNames(), "adams,Cole,Dunn,Baker");
    // Descending turns the dated rows round but still leaves the unreadable one last.
    SortRegistrants(run, GridBirthDate, true);
    EXPECT_EQ(lastNames(), "Dunn,Cole,adams,Baker");
    // Rows of equal sex keep the order of the sort before: adams stays ahead of Baker and Dunn
    // ahead of Cole. Sorting by one column and then another therefore combines the two.
    SortRegistrants(run, GridGen, false);
    EXPECT_EQ(lastNames(), "adams,Baker,Dunn,Cole");
}

} // namespace
} // namespace zt::test
