// The registration form's rules without its window: the year options, the
// values shown for a stored athlete, the checks of Print and OK, the save
// with its batch decision, the family e-mail choice, and the ethnicity code
// read and written both ways.
#include "core/ethnicity_codes.h"
#include "registration/registration_form.h"
#include "registration_form_fixture.h"

namespace zt::test {
namespace {

using namespace zt::registration;

// The day the form opens picks one of three rules. In the March and May rows only the current year
// is offered and it is preselected; in July and August both years are open and neither is
// preselected; in October and December only the next year is left.
TEST(RegistrationYears, OptionsFollowTheMonthOfOpening)
{
    struct Case
    {
        QDate today;
        bool firstChosen, firstEnabled, secondEnabled;
        int kept;
        int printedFirst, printedSecond; // the year a print takes with either option chosen
    };
    // clang-format off
    const Case cases[] = {
        {QDate(2012, 3, 10),  true,  true,  false, 2012, 2012, 2012},
        {QDate(2012, 5, 31),  true,  true,  false, 2012, 2012, 2012},
        {QDate(2012, 7, 10),  false, true,  true,  2012, 2012, 2013},
        {QDate(2012, 8, 31),  false, true,  true,  2012, 2012, 2013},
        {QDate(2012, 10, 10), false, false, true,  2013, 2013, 2013},
        {QDate(2012, 12, 31), false, false, true,  2013, 2013, 2013},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        const YearOptions o = YearOptionsFor(c.today);
        EXPECT_EQ(o.caption(0), QStringLiteral("Year %1").arg(c.today.year()));
        EXPECT_EQ(o.caption(1), QStringLiteral("Year %1").arg(c.today.year() + 1));
        EXPECT_EQ(o.firstChosen, c.firstChosen);
        EXPECT_EQ(o.firstEnabled, c.firstEnabled);
        EXPECT_EQ(o.secondEnabled, c.secondEnabled);
        EXPECT_EQ(o.keptYear, c.kept);
        // The flag says whether the second option is chosen. It matters only in the July and
        // August rows, where false gives 2012 and true 2013; in the others both calls give
        // keptYear, since one option is disabled.
        EXPECT_EQ(RegistrationYearAtPrint(o, false, c.today), c.printedFirst);
        EXPECT_EQ(RegistrationYearAtPrint(o, true, c.today), c.printedSecond);
    }
    // Opened on 31 August, printed on 1 September: still the summer rule.
    const YearOptions august = YearOptionsFor(QDate(2012, 8, 31));
    EXPECT_EQ(RegistrationYearAtPrint(august, true, QDate(2012, 9, 1)), 2013);
    // The first option is what tells the rules apart: the October rows print 2013 for it, while
    // the rule fixed at opening still gives 2012.
    EXPECT_EQ(RegistrationYearAtPrint(august, false, QDate(2012, 9, 1)), 2012);
}

// A stored code holds up to two box numbers as decimal digits, and digits outside 2 to 8 tick
// nothing. So 36 ticks boxes 3 and 6, 29 ticks only box 2, and 123 ticks box 3 but not box 2. The
// letters run the other way, higher box first: 36 reads UR, with U for 6 and R for 3.
TEST(RegistrationEthnicity, StoredCodesTickBoxesAndBoxesGiveCodesAndLetters)
{
    struct Case
    {
        int stored;
        std::vector<int> boxes;
        const char *letters; // as files and reports carry them
    };
    // clang-format off
    const Case cases[] = {
        {0,   {},     "X"},
        {5,   {5},    "T"},
        {36,  {3, 6}, "UR"},
        {28,  {2, 8}, "WQ"},
        {1,   {},     "X"},
        {9,   {},     "X"},
        {19,  {},     "X"},
        {91,  {},     "X"},
        {29,  {2},    "Q"},
        {123, {3},    "R"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        QVariantMap row{{"ethnic_choice", c.stored}};
        // Empty defaults are enough here, as only the ethnicity boxes of the result are looked at.
        const RegistrationEntries e = EntriesOfRow(row, {});
        std::vector<int> ticked;
        // The array index is the box number itself, so the loop starts at 2. Counting upwards
        // gives the ascending order in which the table lists the boxes.
        for (int box = 2; box <= 8; ++box)
            if (e.ethnic[size_t(box)])
                ticked.push_back(box);
        EXPECT_EQ(ticked, c.boxes);
        EXPECT_EQ(ethnicity::TextOfChoice(c.stored), QString::fromLatin1(c.letters));
        // What the form writes back for those boxes reads as the same boxes.
        const int written = EthnicChoiceOf(e);
        // The comparison is by boxes and not with c.stored, because an odd code does not survive a
        // save: 0, 1, 9, 19 and 91 all carry the letter X, so all must be written as the one
        // number that X stands for.
        EXPECT_EQ(ethnicity::BoxesOfChoice(written), c.boxes);
        EXPECT_EQ(ethnicity::ChoiceOfText(QString::fromLatin1(c.letters)), std::optional<int>(written));
    }
    RegistrationEntries two;
    two.ethnic[8] = two.ethnic[2] = true;
    // The lower box becomes the tens digit, so boxes 2 and 8 give 28 and not 82.
    EXPECT_EQ(EthnicChoiceOf(two), 28);
}

TEST(RegistrationEntriesOfRow, StoredValuesAndTheirDefaults)
{
    const RegistrationDefaults defaults{QDate(2024, 2, 1), "USA"};
    // Status: Null shows New; an empty text or a lower-case letter shows X - No Reg.
    struct StatusCase
    {
        QVariant stored;
        int shown;
    };
    // The numbers are the positions of N, R, C, D and X, which the save turns back into letters. A
    // null and an empty string are separate cases, 0 and 4; converting the value to text before
    // testing for null would merge them.
    const StatusCase statuses[] = {{QVariant(), 0},   {QString("N"), 0}, {QString("R"), 1}, {QString("C"), 2},
                                   {QString("D"), 3}, {QString("X"), 4}, {QString(""), 4},  {QString("n"), 4}};
    for (const StatusCase &c : statuses)
        EXPECT_EQ(EntriesOfRow({{"nrcdx_status", c.stored}}, defaults).status, c.shown)
            << c.stored.toString().toStdString();

    // Dates before 1980 and empty ones show the club's default date.
    EXPECT_EQ(EntriesOfRow({{"reg_date", "1899-12-30 00:00:00"}}, defaults).regDate, QDate(2024, 2, 1));
    // A row without the column at all takes the same fallback as an early date.
    EXPECT_EQ(EntriesOfRow({}, defaults).regDate, QDate(2024, 2, 1));
    EXPECT_EQ(EntriesOfRow({{"reg_date", "2023-09-15 00:00:00"}}, defaults).regDate, QDate(2023, 9, 15));

    // Season: an unknown code leaves Year Round.
    EXPECT_EQ(EntriesOfRow({{"seasonal_code", "2"}}, defaults).season, 2);
    EXPECT_EQ(EntriesOfRow({{"seasonal_code", "Z"}}, defaults).season, 0);

    // Citizenship falls back on the club's default country.
    EXPECT_EQ(EntriesOfRow({{"citizen_of", "  "}}, defaults).citizenOf, "USA");
    EXPECT_EQ(EntriesOfRow({{"citizen_of", "CAN"}}, defaults).citizenOf, "CAN");

    // The federation's country and competition show only for a member.
    const RegistrationEntries notMember =
        EntriesOfRow({{"is_finafed", false}, {"finafedcntry", "GBR"}, {"finacompeted", true}}, defaults);
    EXPECT_FALSE(notMember.finaFed);
    EXPECT_TRUE(notMember.finaCountry.isEmpty());
    EXPECT_FALSE(notMember.finaCompeted);
    const RegistrationEntries member =
        EntriesOfRow({{"is_finafed", true}, {"finafedcntry", "GBR"}, {"finacompeted", true}}, defaults);
    EXPECT_TRUE(member.finaFed);
    EXPECT_EQ(member.finaCountry, "GBR");
    EXPECT_TRUE(member.finaCompeted);

    // A stored graduation year of 0 shows an empty box.
    EXPECT_EQ(EntriesOfRow({{"hsgrad_year", 0}}, defaults).gradYear, "");
    EXPECT_EQ(EntriesOfRow({{"hsgrad_year", 2029}}, defaults).gradYear, "2029");

    // A middle name replaces the initial only when it holds more than blanks, so " " leaves the B
    // while "Beatrice" takes its place.
    EXPECT_EQ(
        RegistrationHeading({{"last_name", "Okafor"}, {"first_name", "Ada"}, {"initial", "B"}, {"middle_name", " "}}),
        "Okafor, Ada B");
    EXPECT_EQ(RegistrationHeading(
                  {{"last_name", "Okafor"}, {"first_name", "Ada"}, {"initial", "B"}, {"middle_name", "Beatrice"}}),
              "Okafor, Ada Beatrice");
    EXPECT_EQ(BatchText({{"batch_no", 4}}), "4");
    // Batch 0, the value a save with a batch reset stores, shows as blank and not as "0".
    EXPECT_EQ(BatchText({{"batch_no", 0}}), "");
}

// One set of entries is carried through: each fault is repaired before the next is added, so an
// expectation meets a single fault at a time. The flag is true for OK and false for Print.
TEST(RegistrationChecks, PrintAndOkRefuseInTheirOrder)
{
    RegistrationEntries e;
    EXPECT_EQ(CheckEntries(e, true), EntryRefusal::None);
    e.finaFed = true;
    EXPECT_EQ(CheckEntries(e, false), EntryRefusal::Federation);
    EXPECT_EQ(RefusalMessage(EntryRefusal::Federation),
              "You have selected Yes for another Fina Federation.\rYou must either select a Federation or change your "
              "selection to No.");
    e.finaCountry = "GBR";
    e.newsletter = true;
    // Blanks alone count as no address.
    e.regEmail = "   ";
    EXPECT_EQ(CheckEntries(e, false), EntryRefusal::Newsletter);
    e.regEmail = "a@example.org";
    e.ethnic[2] = e.ethnic[3] = e.ethnic[4] = true;
    EXPECT_EQ(CheckEntries(e, false), EntryRefusal::None); // Print leaves the ethnicity to the form print
    EXPECT_EQ(CheckEntries(e, true), EntryRefusal::Ethnicity);
    EXPECT_EQ(RefusalMessage(EntryRefusal::Ethnicity), "You are only allowed a maximum of 2 ethnicity codes.");

    struct YearCase
    {
        const char *typed;
        bool passes;
    };
    // With 2024 as the current year the accepted range runs from 1980 to 2044, which is 2024 + 20,
    // and both ends are tested from either side. Empty, blank and "0" pass as no year given; "12"
    // is not expanded to a full year.
    const YearCase years[] = {{"", true},     {"0", true},     {"1980", true}, {"1979", false},
                              {"2044", true}, {"2045", false}, {" ", true},    {"12", false}};
    for (const YearCase &c : years)
        EXPECT_EQ(GraduationYearValid(QString::fromLatin1(c.typed), 2024), c.passes) << c.typed;
}

// Works on the club database alone, so these tests do not call openSystemAndReports.
class RegistrationSave : public RegistrationFormFixture
{ };

TEST_F(RegistrationSave, WritesTheEntriesAndDecidesTheBatch)
{
    const qint32 ath = addAthlete("Ada",
                                  {{"batch_no", 4},
                                   {"FinaFedCntry", "GBR"},
                                   {"is_FinaFed", true},
                                   {"FINACompeted", true},
                                   {"dual_citizen", true},
                                   {"RegEMail", "old@example.org"}});
    // Starting from the stored row carries untouched fields through the save. The row has no
    // citizenship or registration date, so both defaults enter the entries here and are stored
    // later. The dereference relies on the athlete having just been added.
    RegistrationEntries e = EntriesOfRow(*ReadRegistrationRow(*club, ath), {QDate(2024, 2, 1), "USA"});
    e.finaFed = false; // "No" keeps the stored country and clears the competition
    e.finaCompeted = true;
    e.status = 4;
    e.season = 3;
    e.ethnic[8] = e.ethnic[2] = true;
    // The first and third flags are read back below as is_blind and has_physicaldisab.
    e.disability = {true, false, true, false};
    e.newsletter = false; // the address is still saved as it stands
    e.regEmail = "kept@example.org";
    e.gradYear = "";

    EXPECT_EQ(SaveRegistration(*club, ath, e, false), SaveOutcome::Saved);
    EXPECT_EQ(field(ath, "citizen_of").toString(), "USA");
    EXPECT_EQ(field(ath, "is_FinaFed").toInt(), 0);
    EXPECT_EQ(field(ath, "FinaFedCntry").toString(), "GBR");
    EXPECT_EQ(field(ath, "FINACompeted").toInt(), 0);
    EXPECT_EQ(field(ath, "NRCDX_status").toString(), "X");
    EXPECT_EQ(field(ath, "seasonal_code").toString(), "3");
    EXPECT_EQ(field(ath, "ethnic_choice").toInt(), 28);
    EXPECT_EQ(field(ath, "is_blind").toInt(), 1);
    EXPECT_EQ(field(ath, "has_physicaldisab").toInt(), 1);
    EXPECT_EQ(field(ath, "RegEMail").toString(), "kept@example.org");
    // An empty year is stored as 0, which EntriesOfRow shows as an empty box again.
    EXPECT_EQ(field(ath, "HSGrad_Year").toInt(), 0);
    EXPECT_EQ(db::dateFromText(field(ath, "reg_date").toString()), QDate(2024, 2, 1));
    EXPECT_EQ(field(ath, "batch_no").toInt(), 4); // the batch is left
    EXPECT_EQ(field(ath, "dual_citizen").toInt(), 1);

    // The entries are the same as in the first save, so the cleared batch can only come from the
    // last argument.
    EXPECT_EQ(SaveRegistration(*club, ath, e, true), SaveOutcome::Saved);
    EXPECT_EQ(field(ath, "batch_no").toInt(), 0);
}

TEST_F(RegistrationSave, AnInvalidDateKeepsTheStoredOneAndATooLongAddressStoresNothing)
{
    const qint32 ath = addAthlete("Ada", {{"reg_date", QDate(2023, 9, 1)}, {"NRCDX_status", "R"}});
    RegistrationEntries e = EntriesOfRow(*ReadRegistrationRow(*club, ath), {QDate(2024, 2, 1), {}});
    // A default-constructed QDate is invalid. The save skips only the date: the status set beside
    // it still reaches the row as C.
    e.regDate = QDate();
    e.status = 2;
    EXPECT_EQ(SaveRegistration(*club, ath, e, false), SaveOutcome::Saved);
    EXPECT_EQ(db::dateFromText(field(ath, "reg_date").toString()), QDate(2023, 9, 1));
    EXPECT_EQ(field(ath, "NRCDX_status").toString(), "C");

    // An address longer than its field is refused by the database; abandoning stores nothing.
    e.status = 3;
    e.regEmail = QString(51, QLatin1Char('a'));
    // The answer must be queued before the call, because the prompt comes up inside
    // SaveRegistration.
    prompts.press(ui::Button::Abort);
    EXPECT_EQ(SaveRegistration(*club, ath, e, false), SaveOutcome::Abandoned);
    // Status 3 was sent together with the long address; finding C from the earlier save shows that
    // no part of the refused write was kept.
    EXPECT_EQ(field(ath, "NRCDX_status").toString(), "C");
    // A count of one also shows that the invalid date above raised no message. It is an ASSERT
    // because first() below needs a non-empty list.
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown().first().text.contains("frmRegis.cmdSave")
                || prompts.shown().first().title.contains("frmRegis.cmdSave"))
        << prompts.shown().first().text.toStdString();
}

TEST_F(RegistrationSave, FamilyEmailChoiceTakesEachStoredAddress)
{
    const qint32 ath = addAthlete("Ada", {{"ath_email", "ada@example.org"}});
    // The position is the option number: 0 is the athlete's own address, 1 and 2 the family's
    // primary pair, 3 and 4 the second pair, and 5 no address.
    const char *expected[] = {"ada@example.org",     "father@example.org",  "mother@example.org",
                              "second1@example.org", "second2@example.org", ""};
    for (int option = 0; option < 6; ++option)
        EXPECT_EQ(FamilyEmailChoice(*club, ath, option), QString::fromLatin1(expected[option])) << option;
    // An athlete number without a row gives an empty text, even for an option that would name a
    // family address.
    EXPECT_EQ(FamilyEmailChoice(*club, 9999, 2), "");
}

TEST_F(RegistrationSave, DefaultsComeFromTheSettingsRow)
{
    const QDate today(2024, 3, 10);
    // The settings row has no registration date yet, so today stands in; once a date is stored it
    // wins, and with the row deleted today is used again.
    EXPECT_EQ(ReadRegistrationDefaults(*club, today).regDate, today);
    club->execute("UPDATE \"OPTIONS\" SET RegDate = ?, default_country = ?", {QDate(2023, 12, 1), "USA"});
    const RegistrationDefaults d = ReadRegistrationDefaults(*club, today);
    EXPECT_EQ(d.regDate, QDate(2023, 12, 1));
    EXPECT_EQ(d.defaultCountry, "USA");
    club->execute("DELETE FROM \"OPTIONS\"");
    EXPECT_EQ(ReadRegistrationDefaults(*club, today).regDate, today);
    // A missing athlete gives an empty optional, so callers must test the result unless they know
    // the row exists.
    EXPECT_FALSE(ReadRegistrationRow(*club, 12345).has_value());
}

} // namespace
} // namespace zt::test
