/*
 * Takes the roster import from the choice of a file to its closing message, and checks what is
 * stored when a write, a commit or an undo fails on the way. The scan tests build roster lines
 * with the fixture, run them through RunAccountImportScan with a function that stands for the
 * account choice, and read the rows back by SQL. Failures come from triggers that raise an error,
 * from another connection's lock or from a disk that reports itself full. Answers to boxes must be
 * queued before the scan begins, since the boxes take them from the script while it runs.
 */
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/ethnicity_codes.h"
#include "import/accounts/athlete_import.h"
#include "import/accounts/import_acceptance.h"
#include "import/accounts/import_header.h"
#include "import/accounts/import_scan.h"
#include "import_fixture.h"
#include "interchange/read/athlete_matcher.h"
#include "support/failing_disk.h"
#include "support/other_workstation.h"
#include "support/test_support.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zt {
namespace {

using test::ImportTest;
using test::RosterAthlete;

// An OB3 or TDX first line with a purpose code and a program tag, and a DX2
// first line with file code, producer and kind.
QString ob3Header(const QString &purpose, const QString &tag)
{
    // The line is filled with blanks first because the fields go in by position, and
    // QString::replace does nothing at a position beyond the end.
    QString l(130, QLatin1Char(' '));
    l.replace(0, 2, QStringLiteral("A1"));
    l.replace(2, 2, purpose);
    // As many columns are overwritten as the tag has characters, so the line keeps its length and
    // the columns after a short tag stay blank.
    l.replace(44, tag.size(), tag);
    return l;
}
QString tdxHeader(const QString &purpose, const QString &tag)
{
    QString l(120, QLatin1Char(' '));
    l.replace(0, 2, QStringLiteral("A1"));
    l.replace(2, 2, purpose);
    // The tag stands ten columns further right than in an OB3 line. An empty tag changes nothing
    // and gives a header that names no program.
    l.replace(54, tag.size(), tag);
    return l;
}
QString dx2Header(const QString &fileCode, const QString &producer, const QString &kind)
{
    // This line has to be longer than the others, as producer and kind sit in columns 149 to 152,
    // counted from 0.
    QString l(160, QLatin1Char(' '));
    l.replace(0, 2, QStringLiteral("A0"));
    l.replace(11, 2, fileCode);
    l.replace(149, 2, producer);
    l.replace(151, 2, kind);
    return l;
}

// The purpose may be padded with a blank or a zero, and tags count in either case, also with a
// version after them. Accounts need purpose 3 and a known program tag. Entry fees take other
// purposes, and for TDX the purpose alone names the maker: 2 gives SX and 5 gives HD. For DX2,
// file code, producer and kind have to fit together, so 02 with HD and 40 passes while 02 with SX
// and 40 does not.
TEST(ImportAcceptance, ByKindPurposeProducerAndTag)
{
    using O = ImportAcceptance::Outcome;
    const auto A = ImportMode::AccountsAthletes;
    const auto F = ImportMode::EntryFees;
    struct Case
    {
        ImportMode mode;
        bool track;
        const char *ext;
        QString first;
        O outcome;
        // The maker is filled for accepted files alone; refused and ended ones expect it empty.
        const char *maker;
    };
    // clang-format off
    const Case cases[] = {
        {F, false, ".OB3", ob3Header(" 2", "WIN-SX"),        O::Accepted, "SX"},
        {F, false, ".OB3", ob3Header("07", "HEATDESK"),      O::Accepted, "HD"},
        {A, false, ".OB3", ob3Header("07", "HEATDESK"),      O::Refused,  ""},
        {A, false, ".OB3", ob3Header("03", "win-sx 2.1"),    O::Accepted, "SX"},
        {A, false, ".OB3", ob3Header(" 3", "Zentally 5.0"),  O::Accepted, "ZT"},
        {F, false, ".OB3", ob3Header("03", "WIN-SX"),        O::Refused,  ""},
        {A, false, ".OB3", ob3Header("03", "OTHER"),         O::Refused,  ""},
        {A, false, ".OB3", ob3Header("09", "ZENTALLY"),      O::Refused,  ""},
        {F, false, ".DX2", dx2Header("02", "HD", "40"),      O::Accepted, "HD"},
        {F, false, ".DX2", dx2Header("01", "HD", "40"),      O::Refused,  ""},
        {F, false, ".DX2", dx2Header("07", "SX", "41"),      O::Accepted, "SX"},
        {F, false, ".DX2", dx2Header("02", "SX", "40"),      O::Refused,  ""},
        {A, false, ".DX2", dx2Header("02", "HD", "40"),      O::Ends,     ""},
        {A, false, ".SD3", dx2Header("02", "HD", "40"),      O::Ends,     ""},
        {F, false, ".SD3", dx2Header("02", "HD", "40"),      O::Ends,     ""},
        {F, true,  ".TDX", tdxHeader(" 2", ""),              O::Accepted, "SX"},
        {F, true,  ".TDX", tdxHeader("05", ""),              O::Accepted, "HD"},
        {F, true,  ".TDX", tdxHeader("03", "WIN-SX"),        O::Refused,  ""},
        {A, true,  ".TDX", tdxHeader("03", "SX 2.0"),        O::Accepted, "SX"},
        {A, true,  ".TDX", tdxHeader("03", "zt 4"),          O::Accepted, "ZT"},
        {A, true,  ".TDX", tdxHeader("03", "TX 4.0"),        O::Refused,  ""},
        {A, true,  ".TDX", tdxHeader("01", "ZT"),            O::Refused,  ""},
        {A, false, ".TXT", ob3Header("03", "ZENTALLY"),      O::Ends,     ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        // The file is given as its first line alone, so the decision cannot lean on later lines.
        const ImportAcceptance got = AcceptImportFile(c.mode, c.track, QString::fromLatin1(c.ext), {c.first});
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.ext), c.first.left(60)).toStdString());
        EXPECT_EQ(got.outcome, c.outcome);
        EXPECT_EQ(got.maker, QLatin1String(c.maker));
        // An accepted file has no message, and a file with an unknown extension ends without one
        // too; the other rows that are turned down must give their reason.
        EXPECT_EQ(got.message.isEmpty(), c.outcome == O::Accepted || QLatin1String(c.ext) == QLatin1String(".TXT"));
    }
    EXPECT_EQ(AcceptImportFile(A, false, ".OB3", {ob3Header("03", "X")}).message,
              "OB3 Files must be Athlete files from SX II or Account/Athlete files from Zentally.");
    // For accounts a DX2 file is turned down by its extension: the first line is empty here and
    // the message still comes. Its beginning is compared, not the whole text.
    EXPECT_TRUE(AcceptImportFile(A, false, ".DX2", {QString()})
                    .message.startsWith("DX2 files are not eligible for Account/Athlete import.\rOnly OB3 Files"));
}

TEST(ImportAcceptance, BackupArchivesByName)
{
    const auto A = ImportMode::AccountsAthletes;
    // The name is recognised with the digits that follow the marker, and in capitals or small
    // letters, as TFSXBK1.ZIP below shows. The end of the message follows the import mode.
    EXPECT_EQ(importBackupRefusal("/x/swhdbk0312.zip", false, A),
              "The file you selected is a OMBREL HEATDESK Backup file and cannot be used to import Accounts/Athletes.");
    EXPECT_TRUE(importBackupRefusal("/x/swhdbk0312.zip", true, A).isEmpty()); // a swimming marker on the track road
    EXPECT_EQ(importBackupRefusal("/x/TFSXBK1.ZIP", true, ImportMode::EntryFees),
              "The file you selected is a OMBREL SQUADRIX Backup file and cannot be used to import Entry Fees.");
    EXPECT_TRUE(importBackupRefusal("/x/OBBACKUP.zip", false, A).contains("WIN-SX, DOS-HD, or DOS-ZT"));
    EXPECT_TRUE(importBackupRefusal("/x/SWHDBK.zip", false, ImportMode::EntryFees).contains("Swim HD"));
    // An empty text means that the archive is not refused, so an ordinary zip name goes on to the
    // import.
    EXPECT_TRUE(importBackupRefusal("/x/roster.zip", false, A).isEmpty());
}

TEST(ImportFields, SharedConversionRules)
{
    // The two constants stand for "no date" in a loaded record and must be refused like an invalid
    // date, or they would be stored as birthdays. An early but real date such as the last day of
    // 1899 passes.
    EXPECT_FALSE(IsAcceptedImportDate(kImportBlankDate));
    EXPECT_FALSE(IsAcceptedImportDate(kImportBaseDate));
    EXPECT_FALSE(IsAcceptedImportDate(QDate()));
    EXPECT_TRUE(IsAcceptedImportDate(QDate(1899, 12, 31)));
    // Exactly one capital Y means yes; neither a small letter nor a longer word starting with Y
    // will do.
    EXPECT_TRUE(ImportYes("Y"));
    EXPECT_FALSE(ImportYes("y"));
    EXPECT_FALSE(ImportYes(""));
    EXPECT_FALSE(ImportYes("YES"));
    // Positions are counted from 1: two letters and nine blanks fill 1 to 11, so T, F and T stand
    // at 12, 13 and 14, and the text ends there.
    const QString flags = QStringLiteral("WS         TFT");
    EXPECT_TRUE(ImportRegFlag(flags, 12));
    EXPECT_FALSE(ImportRegFlag(flags, 13));
    EXPECT_TRUE(ImportRegFlag(flags, 14));
    EXPECT_FALSE(ImportRegFlag(flags, 15)); // beyond the field: false
    EXPECT_EQ(ImportHsGradYear("2027"), 2027);
    // Reading stops at the first character that is no digit, so "20x7" gives 20; with no digit in
    // front the year is 0.
    EXPECT_EQ(ImportHsGradYear("20x7"), 20);
    EXPECT_EQ(ImportHsGradYear(""), 0);
    EXPECT_EQ(ImportHsGradYear("abc"), 0);
    // The width comes from the club's own column, found whatever the case of table and column
    // name: 30 characters become 20 for a last name, and 130 become 120 for the medical text. The
    // age column leaves its value uncut.
    EXPECT_EQ(FitClubColumn("family", "PRIMARY_LASTNAME", QString(30, 'x')).size(), 20);
    EXPECT_EQ(FitClubColumn("athletezt", "MedCondition", QString(130, 'x')).size(), 120);
    EXPECT_EQ(FitClubColumn("athletezt", "ath_age", "12345"), "12345");
}

TEST_F(ImportTest, CustomPromptsTakeOverOnceAndCompareByNumber)
{
    // An athlete has to exist, because prompts taken over are written to the athletes as well as
    // to OPTIONS.
    const qint32 fam = account(1, "Lee", "Ann");
    athlete(fam, "Lee", "Kim", "F");
    // A file without prompts changes nothing and gives false, leaving the place free for the first
    // file that has one.
    EXPECT_FALSE(UpdateCustomPrompts(*gDataDB, "", "", ""));
    // A prompt with an apostrophe goes in as it stands.
    EXPECT_TRUE(UpdateCustomPrompts(*gDataDB, "Parent's job", "", ""));
    EXPECT_EQ(cell("SELECT CusPrompt1 FROM OPTIONS").toString(), "Parent's job");
    EXPECT_EQ(cell("SELECT CusPrompt1 FROM athletezt").toString(), "Parent's job");
    EXPECT_EQ(cell("SELECT CusPrompt2 FROM athletezt").toString(), "");
    // The same prompt in other letters counts as equal and gives true, but the stored spelling
    // stays as it was first taken over.
    EXPECT_TRUE(UpdateCustomPrompts(*gDataDB, "PARENT'S JOB", "", ""));
    // Prompts are compared place by place: the stored first prompt offered as the second one does
    // not match, and nothing is taken over.
    EXPECT_FALSE(UpdateCustomPrompts(*gDataDB, "", "Parent's job", ""));
    EXPECT_EQ(cell("SELECT CusPrompt1 FROM OPTIONS").toString(), "Parent's job");
}

// Gives the record the import would load for one athlete, by writing a whole roster and reading
// that athlete's lines back, so the tests below use the loader's own conversions.
ImportAthleteRecord loadedRecord(const RosterAthlete &a, const QString &program = QStringLiteral("WIN-SX 2.1"))
{
    InterchangeContext ctx;
    // A blank date in the file becomes this marker, which IsAcceptedImportDate refuses; that is
    // how a blank birth date later leaves the stored one alone.
    ctx.emptyDate = kImportBlankDate;
    const QStringList lines = test::ob3Roster({a}, program).lines();
    // The roster begins with an athlete of another team, so the wanted D1 line is the last one.
    // The pattern ends in ".*" because the list search has to match a whole line.
    const qsizetype d1 = lines.lastIndexOf(QRegularExpression(QStringLiteral("^D1.*")));
    LoadOb3Athlete(ctx, lines, d1);
    return ctx.athlete;
}

TEST_F(ImportTest, UpdateWritesIfSetAndAlwaysFields)
{
    const qint32 fam = account(1, "Smith", "Old");
    // These values have no counterpart in the file, so they show whether an update keeps what the
    // file leaves empty.
    gDataDB->execute("UPDATE Family SET primary_email = 'keep@x.org', primary_firstname2 = 'Kept' WHERE family_no = ?",
                     {fam});
    const qint32 ath = athlete(fam, "Smith", "Ann", "F");
    // The old values differ from what the file holds, so each check below can tell a written
    // column from one left alone.
    gDataDB->execute("UPDATE athletezt SET group_abbr = 'OLD', pay_code = 'XYZ', hsgrad_year = 5 WHERE ath_no = ?",
                     {ath});
    RosterAthlete a{"Smith", "Ann"};
    a.contactLast = "Smithson";
    a.doctor.clear();
    // The bar becomes a line break of two characters, so the text has 70 + 2 + 60 = 132 characters
    // before it is cut to the column's 120.
    a.medical = QString(70, 'a') + "|" + QString(60, 'b');
    a.flags = "WS         T";
    a.group = "NEW";
    a.sxGroup = "SXG";
    a.inactive = "Y";
    ImportAthleteRecord rec = loadedRecord(a);
    // The last value is the day on which the age is reckoned: born on 14 May 2010, the athlete is
    // 14 on 14 May 2024, the birthday itself included.
    ImportSettings s{"SX", true, false, 0, QDate(2024, 5, 14)};
    UpdateImportedAthlete(*gDataDB, rec, fam, ath, s);

    // Account: names from the file where set, the rest kept.
    EXPECT_EQ(cell("SELECT primary_lastname FROM Family").toString(), "Smithson");
    // On an update the mail-to line "John and Mary Smith" goes into its own column and is not
    // split into first names, so "Old" stays.
    EXPECT_EQ(cell("SELECT primary_firstname1 FROM Family").toString(), "Old");
    EXPECT_EQ(cell("SELECT primary_firstname2 FROM Family").toString(), "Kept");
    EXPECT_EQ(cell("SELECT primary_email FROM Family").toString(), "keep@x.org");
    EXPECT_EQ(cell("SELECT primary_city FROM Family").toString(), "Riverside");
    EXPECT_EQ(cell("SELECT primary_MailTo FROM Family").toString(), "John and Mary Smith");
    // Athlete: an empty doctor keeps the old one; the long medical text is cut.
    EXPECT_EQ(cell("SELECT DoctorName FROM athletezt").toString(), "Dr Old");
    EXPECT_EQ(cell("SELECT MedCondition FROM athletezt").toString().size(), 120);
    EXPECT_TRUE(cell("SELECT MedCondition FROM athletezt").toString().contains("a\r\nb"));
    EXPECT_EQ(cell("SELECT birth_date FROM athletezt").toString(), "2010-05-14 00:00:00");
    EXPECT_EQ(cell("SELECT ath_age FROM athletezt").toInt(), 14);
    // "SX": club groups, inactive and pay code untouched; roster groups written.
    EXPECT_EQ(cell("SELECT group_abbr FROM athletezt").toString(), "OLD");
    EXPECT_EQ(cell("SELECT sxgroup_abbr FROM athletezt").toString(), "SXG");
    EXPECT_EQ(cell("SELECT is_inactive FROM athletezt").toInt(), 0);
    EXPECT_EQ(cell("SELECT pay_code FROM athletezt").toString(), "XYZ");
    // A roster group the club does not know gets a group code of its own, and exactly one.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM GroupCodes WHERE Abbr = 'SXG' AND Type = 2").toInt(), 1);
    EXPECT_EQ(cell("SELECT is_blind FROM athletezt").toInt(), 1);
    EXPECT_EQ(cell("SELECT ethnic_choice FROM athletezt").toInt(), ethnicity::ChoiceOfText(u"WS").value());
    EXPECT_EQ(cell("SELECT hsgrad_year FROM athletezt").toInt(), 0); // swimming: always written

    // "ZT", groups: the club pair too, inactive from the file.
    s.maker = "ZT";
    // The same record is written again with another maker, so the differences that follow come
    // from the maker alone.
    UpdateImportedAthlete(*gDataDB, rec, fam, ath, s);
    EXPECT_EQ(cell("SELECT group_abbr FROM athletezt").toString(), "NEW");
    EXPECT_EQ(cell("SELECT is_inactive FROM athletezt").toInt(), 1);
    // For this maker the pay code is taken from the record even when it is blank, so XYZ is gone.
    EXPECT_EQ(cell("SELECT pay_code FROM athletezt").toString().trimmed(), "");
}

// A birth date that the calendar does not have (30 February, month 13) is
// left empty by both roster kinds, never moved to another day; a real one
// is stored with its age.
TEST_F(ImportTest, ABirthDateThatIsNoDateIsLeftEmpty)
{
    // One account serves all rounds; naming it in the choice keeps the rounds from making new
    // accounts.
    const qint32 fam = account(1, "Smith", "John");
    const struct
    {
        bool track;
        const char *birth;
        const char *stored;
        int age;
    } cases[] = {
        {true, "02/30-10", "", 0},
        {true, "13/45-10", "", 0},
        {true, "00/15-10", "", 0},
        {true, "03/15-10", "2010-03-15 00:00:00", 14},
        {false, "02302010", "", 0},
        {false, "13452010", "", 0},
        {false, "03152010", "2010-03-15 00:00:00", 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.birth);
        // Without this the next round would find Nia already in the club and never ask for the
        // account choice.
        gDataDB->execute("DELETE FROM athletezt");
        RosterAthlete nia{"New", "Nia"};
        nia.birth = c.birth;
        QStringList lines = test::ob3Roster({nia}).lines();
        if (c.track) {
            // A TDX roster has its own columns and writes the date with separators, so the same
            // athlete needs other lines than in OB3.
            test::InterchangeBuilder b(InterchangeKind::Tdx);
            b.tdxA1(3, "SX 2.0")
                .line("C1", {{3, "RIV"}, {9, "Riverside"}})
                .line("D1", {{3, "F"}, {9, "New"}, {24, "Nia"}, {54, c.birth}});
            lines = b.lines();
        }
        // The age day is 14 May 2024, so a birthday on 15 March 2010 gives 14; without a birth
        // date the age is stored as 0.
        ImportScanInput input{lines, "RIV", ImportOption::AddNew,
                              ImportSettings{"SX", false, false, c.track ? 1 : 0, QDate(2024, 5, 14)}};
        const ImportScanResult r =
            RunAccountImportScan(*gDataDB, input, [&](const ImportAthleteRecord &rec, const ImportSettings &s) {
                NewAthleteChoice choice;
                choice.facility = "MAI";
                choice.familyNo = fam;
                AddImportedAthlete(*gDataDB, rec, choice, s);
                return ChoiceOutcome::Added;
            });
        // A date that cannot be read does not cost the athlete: the row is added in every round.
        EXPECT_EQ(r.added, 1);
        // COALESCE makes a column without a value read as empty text, so either way of storing "no
        // date" passes.
        EXPECT_EQ(cell("SELECT COALESCE(birth_date, '') FROM athletezt WHERE first_name = 'Nia'").toString(),
                  QLatin1String(c.stored));
        EXPECT_EQ(cell("SELECT ath_age FROM athletezt WHERE first_name = 'Nia'").toInt(), c.age);
    }
}

TEST_F(ImportTest, UpdateLeavesAccountAloneWithoutContactOrRow)
{
    const qint32 fam = account(1, "Smith", "Old");
    const qint32 ath = athlete(fam, "Smith", "Ann", "F");
    RosterAthlete a{"Smith", "Ann"};
    // The roster's contact last name is empty already; without the mail-to line the file names no
    // contact, and its city must not replace the account's.
    a.mailTo.clear();
    a.birth = "        "; // blank: kept
    ImportAthleteRecord rec = loadedRecord(a);
    gDataDB->execute("UPDATE athletezt SET birth_date = '2011-01-01 00:00:00' WHERE ath_no = ?", {ath});
    // The athlete's own fields are written even when the account part is passed over, which the
    // new doctor shows.
    UpdateImportedAthlete(*gDataDB, rec, fam, ath, ImportSettings{"SX", false, false, 2, QDate(2024, 1, 1)});
    EXPECT_EQ(cell("SELECT primary_city FROM Family").toString(), "Oldtown");
    EXPECT_EQ(cell("SELECT birth_date FROM athletezt").toString(), "2011-01-01 00:00:00");
    EXPECT_EQ(cell("SELECT DoctorName FROM athletezt").toString(), "Dr Who");
    // A missing account row: the athlete part still runs.
    a.mailTo = "Pat Smith";
    a.doctor = "Dr New";
    rec = loadedRecord(a);
    // No account has the number 999. The update must neither stop there nor make the account: the
    // doctor is written and the count of accounts stays 1.
    UpdateImportedAthlete(*gDataDB, rec, 999, ath, ImportSettings{"SX", false, false, 2, QDate(2024, 1, 1)});
    EXPECT_EQ(cell("SELECT DoctorName FROM athletezt").toString(), "Dr New");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family").toInt(), 1);
}

TEST_F(ImportTest, AddChecksAndNewAccount)
{
    // This is the highest account number in the club, so the next new account has to get 58.
    account(57, "Other", "Olga");
    RosterAthlete a{"Brown", "Bea"};
    // The blank after ten characters splits the line into a first name of 10 and a last name of 29
    // characters, and the last name must be cut to the column's 20.
    a.mailTo = QString(40, 'M').replace(10, 1, ' '); // a 40-character mail-to line
    ImportAthleteRecord rec = loadedRecord(a);
    ImportSettings s{"SX", false, true, 0, QDate(2024, 5, 14)};
    NewAthleteChoice c;
    c.clubPrompts[0] = "Club prompt";
    // The three checks, in order; nothing written.
    EXPECT_EQ(AddImportedAthlete(*gDataDB, rec, c, s).refusal, AddRefusal::NoFacility);
    c.facility = "MAI";
    // The choice says "ticked account" while no account number is set, which has to be refused
    // instead of quietly making a new account.
    c.toTickedAccount = true;
    EXPECT_EQ(AddImportedAthlete(*gDataDB, rec, c, s).refusal, AddRefusal::NoTickedAccount);
    c.toTickedAccount = false;
    ImportAthleteRecord nameless = rec;
    // Without a mail-to line or contact name there is nothing to name the account by; a second
    // last name alone is not enough.
    nameless.primary_MailTo.clear();
    nameless.Primary_lastname2 = "Jones";
    EXPECT_EQ(AddImportedAthlete(*gDataDB, nameless, c, s).refusal, AddRefusal::NoAccountName);
    // Checks come before the first write, so three refused adds leave just the account made at the
    // top and no athlete.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family").toInt(), 1);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt").toInt(), 0);

    const AddResult added = AddImportedAthlete(*gDataDB, rec, c, s);
    // The checks below look rows up by the numbers in this result, so the test ends here if the
    // add was refused.
    ASSERT_EQ(added.refusal, AddRefusal::None);
    EXPECT_EQ(cell("SELECT acct_no FROM Family WHERE family_no = ?", {added.familyNo}).toInt(), 58);
    EXPECT_EQ(cell("SELECT primary_lastname FROM Family WHERE family_no = ?", {added.familyNo}).toString().size(), 20);
    // The start date of a new account is the day given in the settings, stored as text with a time
    // of midnight, not the day the test runs.
    EXPECT_EQ(cell("SELECT start_date FROM Family WHERE family_no = ?", {added.familyNo}).toString(),
              "2024-05-14 00:00:00");
    EXPECT_EQ(cell("SELECT reference_no FROM Family WHERE family_no = ?", {added.familyNo}).toString(), " ");
    EXPECT_EQ(cell("SELECT family_no FROM athletezt WHERE ath_no = ?", {added.athNo}).toInt(), added.familyNo);
    EXPECT_EQ(cell("SELECT pay_code FROM athletezt").toString(), "STD");
    EXPECT_EQ(cell("SELECT CusPrompt1 FROM athletezt").toString(), "Club prompt");
    EXPECT_EQ(cell("SELECT facility_abbr FROM athletezt").toString(), "MAI");

    // To a ticked account: that account, unchanged.
    c.familyNo = 1;
    rec.first_name = "Bo";
    // The account number alone sends the athlete there: the ticked flag was put back to false
    // above. The account's own name stays, although the record carries another.
    const AddResult second = AddImportedAthlete(*gDataDB, rec, c, s);
    EXPECT_EQ(second.familyNo, 1);
    EXPECT_EQ(cell("SELECT primary_lastname FROM Family WHERE family_no = 1").toString(), "Other");
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family").toInt(), 2);
}

TEST_F(ImportTest, AddSplitsMailToAndUsesSecondLastName)
{
    RosterAthlete a{"Brown", "Bea"};
    ImportAthleteRecord rec = loadedRecord(a);
    NewAthleteChoice c;
    c.facility = "MAI";
    const ImportSettings s{"ZT", false, false, 0, QDate(2024, 5, 14)};
    // With no contact name in the file, the account's names come from the mail-to line: "John and
    // Mary Smith" gives the last name Smith and the first names John and Mary.
    AddImportedAthlete(*gDataDB, rec, c, s);
    EXPECT_EQ(cell("SELECT primary_lastname || '/' || primary_firstname1 || '/' || primary_firstname2 FROM Family")
                  .toString(),
              "Smith/John/Mary");
    // The query below reads the first account it finds, so the earlier one has to go first.
    gDataDB->execute("DELETE FROM Family");
    rec.Primary_lastname2 = "Jones";
    rec.primary_MailTo = "Bob Smith";
    // The second last name wins over the "Smith" in the mail-to line and lands in both last-name
    // columns.
    AddImportedAthlete(*gDataDB, rec, c, s);
    EXPECT_EQ(cell("SELECT primary_lastname || '/' || primary_lastname2 FROM Family").toString(), "Jones/Jones");
}

// The scan over a roster: matched, unmatched, and the team filter.
TEST_F(ImportTest, ScanCountsListsAndWrites)
{
    const qint32 fam = account(1, "Smith", "John");
    athlete(fam, "Known", "Kim", "F");
    // The four athletes take four different ways through the scan: updated without a question,
    // added, skipped, and the answer that ends it.
    const QStringList lines = test::ob3Roster({RosterAthlete{"Known", "Kim"}, RosterAthlete{"New", "Nia"},
                                               RosterAthlete{"Skip", "Sue"}, RosterAthlete{"Stop", "Stan"}})
                                  .lines();
    ImportScanInput input{lines, "RIV", ImportOption::AddAndUpdate, ImportSettings{"SX", false, false, 0, {}}};
    QStringList asked;
    const ImportScanResult r =
        RunAccountImportScan(*gDataDB, input, [&](const ImportAthleteRecord &rec, const ImportSettings &s) {
            asked << rec.first_name;
            if (rec.first_name == "Nia") {
                NewAthleteChoice c;
                c.facility = "MAI";
                c.familyNo = fam;
                // The callback does the writing itself; the outcome it returns tells the scan what
                // to count and list.
                AddImportedAthlete(*gDataDB, rec, c, s);
                return ChoiceOutcome::Added;
            }
            return rec.first_name == "Sue" ? ChoiceOutcome::Skipped : ChoiceOutcome::Quit;
        });
    EXPECT_EQ(asked, QStringList({"Nia", "Sue", "Stan"}));
    // Stan was asked about, but the answer Quit ends the scan before he is counted, so Kim, Nia
    // and Sue make 3.
    EXPECT_EQ(r.scanned, 3);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt WHERE first_name = 'Nia'").toInt(), 1);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM athletezt WHERE first_name = 'Sam'").toInt(), 0); // other team
    EXPECT_EQ(cell("SELECT DoctorName FROM athletezt WHERE first_name = 'Kim'").toString(), "Dr Who");
    const QStringList report = importReportLines(r.rows);
    // The lines are read by index next, so a shorter report has to end the test here.
    ASSERT_EQ(report.size(), 3);
    // The name is padded to 41 columns so that the actions line up under each other.
    EXPECT_EQ(report[0], QString("Known, Kim").leftJustified(41) + "Administrative data updated");
    EXPECT_EQ(report[1], QString("New, Nia").leftJustified(41) + "Added to database");
    // Lines are parted by a carriage return alone, and the wording does not change for a count of
    // 1.
    EXPECT_EQ(importResultsMessage(r),
              "Results of the import:\r\r3 athletes scanned.\r1 athletes added.\r1 athletes "
              "updated.\r1 athletes skipped.\r\rWould you like to create a report listing the "
              "athletes ?");
}

// One scan writes many rows through the same statements: each added and
// each updated row holds its own athlete's values, also where a value goes
// from set to empty and back, and after a row that failed.
TEST_F(ImportTest, ScanRowsKeepTheirOwnValues)
{
    // Bad is refused by the database when the athlete row is inserted, so the statements have
    // already failed once when Bea is written with them.
    gDataDB->execute("CREATE TRIGGER refuse BEFORE INSERT ON athletezt WHEN NEW.first_name = 'Bad' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QList<RosterAthlete> roster;
    const struct
    {
        const char *first, *regId, *doctor, *city, *contact, *birth;
    } rows[] = {{"Ann", "R1", "Dr Who", "Riverside", "ParentA", "05142010"},
                {"Bad", "R9", "Dr No", "Elsewhere", "ParentX", "01012011"},
                {"Bea", "", "", "Town", "ParentB", "02022012"},
                {"Cat", "R3", "Dr Who", "Riverside", "ParentC", "05142010"}};
    // Bea's empty fields stand between rows with values, so a value left over from an earlier
    // athlete would show up in her row.
    for (const auto &r : rows) {
        RosterAthlete a{"New", r.first};
        a.regId = r.regId;
        a.doctor = r.doctor;
        a.city = r.city;
        a.contactLast = r.contact;
        a.birth = r.birth;
        roster << a;
    }
    // The roster is read when the function is called, so changes made to it between two calls
    // reach the second scan.
    auto scan = [&](ImportOption option) {
        return RunAccountImportScan(
            *gDataDB, {test::ob3Roster(roster).lines(), "RIV", option, ImportSettings{"SX", false, false, 0, {}}},
            [&](const ImportAthleteRecord &rec, const ImportSettings &s) {
                NewAthleteChoice c;
                c.facility = "MAI";
                // The error is caught here and turned into a skip, which lets the scan go on to
                // the athletes after Bad.
                try {
                    AddImportedAthlete(*gDataDB, rec, c, s);
                    return ChoiceOutcome::Added;
                } catch (const db::DbError &) {
                    return ChoiceOutcome::Skipped;
                }
            });
    };
    // One text holds all athletes, put in order by the inner query. The join leaves out an athlete
    // without an account, and a NULL in any joined column would drop the whole entry, so either
    // would show in the comparison.
    const char *const stored = "SELECT group_concat(v, ' | ') FROM (SELECT a.first_name || ',' || a.reg_id || ',' || "
                               "a.DoctorName || ',' || substr(a.birth_date, 1, 10) || ',' || f.primary_lastname || "
                               "',' || f.primary_city AS v FROM athletezt a JOIN Family f ON f.family_no = "
                               "a.family_no ORDER BY a.ath_no)";
    EXPECT_EQ(scan(ImportOption::AddAndUpdate).added, 3);
    EXPECT_EQ(cell(stored).toString(),
              "Ann,R1,Dr Who,2010-05-14,ParentA,Riverside | Bea,,,2012-02-02,ParentB,Town | "
              "Cat,R3,Dr Who,2010-05-14,ParentC,Riverside");

    // Updated from a roster whose values changed: an empty field keeps the
    // stored value, a set one replaces it.
    roster[0].doctor.clear();
    // The entries are Ann, Bad, Bea and Cat at 0 to 3. Ann's doctor was emptied and must stay "Dr
    // Who" in the club, while her new city replaces the old one.
    roster[0].city = "Hill";
    roster[2].doctor = "Dr Bea";
    roster[2].regId = "R2";
    roster[2].city = "Riverside";
    roster[3].contactLast = "ParentD";
    // Bad has no row in the club, so a scan that only updates passes it by and counts three of the
    // four.
    EXPECT_EQ(scan(ImportOption::UpdateOnly).updated, 3);
    EXPECT_EQ(cell(stored).toString(),
              "Ann,R1,Dr Who,2010-05-14,ParentA,Hill | Bea,R2,Dr Bea,2012-02-02,ParentB,"
              "Riverside | Cat,R3,Dr Who,2010-05-14,ParentD,Riverside");
}

// A failed update is reported and counted as skipped, not as updated.
TEST_F(ImportTest, FailedUpdateIsNotCountedAsUpdated)
{
    const qint32 fam = account(1, "Smith", "John");
    athlete(fam, "Known", "Kim", "F");
    // The trigger hangs on one column that the athlete update writes, so adding the test's rows
    // and reading them are not disturbed.
    gDataDB->execute(
        "CREATE TRIGGER refuse BEFORE UPDATE OF ath_sex ON athletezt BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // Without a queued answer the error box would count as unexpected, and the fixture's TearDown
    // would fail the test.
    prompts.press(ui::Button::Ignore); // the error box: go on
    const QStringList lines = test::ob3Roster({RosterAthlete{"Known", "Kim"}}).lines();
    const ImportScanResult r = RunAccountImportScan(
        *gDataDB, {lines, "RIV", ImportOption::UpdateOnly, ImportSettings{"SX", false, false, 0, {}}},
        [](const ImportAthleteRecord &, const ImportSettings &) { return ChoiceOutcome::None; });
    EXPECT_EQ(r.updated, 0);
    EXPECT_EQ(r.skipped, 1);
    // The athlete must still be listed, with the failure as its action, so that the user can find
    // out who was not updated.
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].action, import_action::UpdateFailed);
}

// Imports the new athletes Ann, Bad and Cat (each with a new account and a
// new roster group named after it) into a club where the athlete row of Bad
// is refused; gives the first names whose add failed. The scan writes in
// batches: the club is opened alone, or shared with the account choice
// answered without asking (`asksUser` false).
QStringList importWithBadAthlete(ImportScanResult &r, bool asksUser = true)
{
    // On a shared club with a real question each athlete is committed alone, and there would be no
    // batch for the failure to happen in.
    EXPECT_TRUE(gDataDB->mode() == db::OpenMode::Exclusive || !asksUser);
    gDataDB->execute("CREATE TRIGGER refuse BEFORE INSERT ON athletezt WHEN NEW.first_name = 'Bad' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QList<RosterAthlete> roster;
    for (const char *first : {"Ann", "Bad", "Cat"}) {
        RosterAthlete a{"New", first};
        // Each athlete brings a contact and a group of its own, so a leftover of Bad can be told
        // from the rows of the other two.
        a.contactLast = QStringLiteral("Parent") + first;
        a.sxGroup = QString(first).toUpper();
        roster << a;
    }
    const QStringList lines = test::ob3Roster(roster).lines();
    ImportScanInput input{lines, "RIV", ImportOption::AddAndUpdate, ImportSettings{"SX", false, false, 0, {}},
                          asksUser};
    QStringList failed;
    r = RunAccountImportScan(*gDataDB, input, [&](const ImportAthleteRecord &rec, const ImportSettings &s) {
        // Ann is the first to be asked about, so the batch must be open before the first choice is
        // made.
        if (failed.isEmpty() && rec.first_name == QLatin1String("Ann")) {
            EXPECT_TRUE(gDataDB->inTransaction()); // the add joins the scan's batch
        }
        NewAthleteChoice c;
        c.facility = "MAI";
        // The scan itself sees no error, just a skip; the names gathered here tell the test which
        // add failed.
        try {
            AddImportedAthlete(*gDataDB, rec, c, s);
            return ChoiceOutcome::Added;
        } catch (const db::DbError &) {
            failed << rec.first_name;
            return ChoiceOutcome::Skipped;
        }
    });
    return failed;
}

// What is left of the import of Ann, Bad and Cat: Ann and Cat whole, and
// nothing of Bad.
void expectAnnAndCatOnly(const ImportScanResult &r)
{
    EXPECT_EQ(r.added, 2);
    const db::ResultSet accounts =
        gDataDB->select("SELECT family_no, acct_no, primary_lastname FROM Family ORDER BY family_no");
    // This ends the helper before rows that are not there are read; the calling test goes on but
    // is marked as failed.
    ASSERT_EQ(accounts.size(), 2);
    // Account number and family number run 1, 2 without a gap, so Cat got the numbers that Bad had
    // used for a moment.
    EXPECT_EQ(accounts.rows[0], QVariantList({1, 1, "ParentAnn"}));
    EXPECT_EQ(accounts.rows[1], QVariantList({2, 2, "ParentCat"}));
    // SQLite keeps the highest number it ever gave to an AUTOINCREMENT table here. A value of 2
    // shows that Bad's number was taken back as well, not just its row.
    EXPECT_EQ(gDataDB->scalar("SELECT seq FROM sqlite_sequence WHERE name = 'Family'").toInt(), 2);
    EXPECT_EQ(gDataDB
                  ->scalar("SELECT group_concat(first_name || ':' || family_no) FROM (SELECT * FROM athletezt ORDER "
                           "BY ath_no)")
                  .toString(),
              "Ann:1,Cat:2");
    // The club may hold other group codes, so the search is limited to the three names this roster
    // could have made.
    EXPECT_EQ(gDataDB
                  ->scalar("SELECT group_concat(Abbr) FROM (SELECT Abbr FROM GroupCodes WHERE Type = 2 AND Abbr IN "
                           "('ANN', 'BAD', 'CAT') ORDER BY Code)")
                  .toString(),
              "ANN,CAT");
    // If the counter stood above the highest code in use, the undone group would have left a gap
    // behind.
    EXPECT_EQ(gDataDB->scalar("SELECT MAX(Code) FROM GroupCodes").toInt(),
              gDataDB->scalar("SELECT seq FROM sqlite_sequence WHERE name = 'GroupCodes'").toInt());
}

// Inside the batch of a club opened alone, an athlete whose second write
// fails leaves nothing of its first: no account, no group code, its account
// number and AutoNumber given to the next athlete; the batch goes on.
TEST_F(ImportTest, AddFailingAfterItsAccountLeavesNothing)
{
    ImportScanResult r;
    // The fixture's club is used as it was created, opened alone, so the adds are batched although
    // the choice counts as asking the user.
    EXPECT_EQ(importWithBadAthlete(r), QStringList{"Bad"});
    expectAnnAndCatOnly(r);
}

// The same on a shared club whose account choice is answered at once, where
// the adds land in the scan's short batches.
TEST_F(ImportTest, SharedBatchAddFailingAfterItsAccountLeavesNothing)
{
    const QString path = gDataDB->path();
    // The connection that has the club to itself must be closed before the shared one is opened;
    // its path is copied above because it goes with it.
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    ImportScanResult r;
    EXPECT_EQ(importWithBadAthlete(r, false), QStringList{"Bad"});
    expectAnnAndCatOnly(r);
}

// When even the undo fails, the open batch is given up rather than keep an
// account without its athlete, and the results list what it held as not
// added.
TEST_F(ImportTest, FailedUndoGivesUpTheBatchNotHalfAnAthlete)
{
    // Taking Bad's new account back means deleting it from Family, so refusing every delete there
    // makes the undo itself fail.
    gDataDB->execute("CREATE TRIGGER keep BEFORE DELETE ON Family BEGIN SELECT RAISE(ABORT, 'kept'); END");
    ImportScanResult r;
    EXPECT_EQ(importWithBadAthlete(r), QStringList{"Bad"});
    // Ann was in the same open batch and is lost with it; Cat comes after and is stored in a new
    // one.
    EXPECT_EQ(cell("SELECT group_concat(primary_lastname) FROM Family").toString(), "ParentCat");
    EXPECT_EQ(cell("SELECT group_concat(first_name) FROM athletezt").toString(), "Cat");
    EXPECT_EQ(r.added, 1);
    QStringList actions;
    for (const ImportResultRow &row : r.rows)
        actions << row.action;
    // Ann's entry turns from added to failed once her batch is given up. Bad keeps the skip that
    // the callback answered, and Cat is the one add that counts.
    EXPECT_EQ(actions, (QStringList{import_action::AddFailed, import_action::UserSkipped, import_action::Added}));
}

// The same for an update: the failed athlete's account keeps every old value.
TEST_F(ImportTest, UpdateFailingAfterItsAccountLeavesItAsItWas)
{
    // The test is about a failure inside a batch, which needs the club opened alone.
    ASSERT_EQ(gDataDB->mode(), db::OpenMode::Exclusive);
    const qint32 kimFamily = account(1, "Smith", "John");
    athlete(kimFamily, "Known", "Kim", "F");
    // Lee has an account of his own and comes after Kim in the roster, which shows that the batch
    // goes on after the failure.
    athlete(account(2, "Jones", "Jo"), "Known", "Lee", "F");
    gDataDB->execute("CREATE TRIGGER refuse BEFORE UPDATE OF ath_sex ON athletezt WHEN OLD.first_name = 'Kim' "
                     "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    // The whole row is kept, so a change in any column of the account is noticed, not just in the
    // name.
    const QVariantList before = gDataDB->select("SELECT * FROM Family WHERE family_no = ?", {kimFamily}).rows.value(0);
    prompts.press(ui::Button::Ignore); // the error box: go on
    RosterAthlete kim{"Known", "Kim"}, lee{"Known", "Lee"};
    kim.contactLast = "Newname";
    lee.contactLast = "Newname";
    const ImportScanResult r =
        RunAccountImportScan(*gDataDB,
                             {test::ob3Roster({kim, lee}).lines(), "RIV", ImportOption::UpdateOnly,
                              ImportSettings{"SX", false, false, 0, {}}},
                             [](const ImportAthleteRecord &, const ImportSettings &) { return ChoiceOutcome::None; });
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(gDataDB->select("SELECT * FROM Family WHERE family_no = ?", {kimFamily}).rows.value(0), before);
    EXPECT_EQ(cell("SELECT primary_lastname || '/' || primary_city FROM Family WHERE acct_no = 2").toString(),
              "Newname/Riverside");
}

// Another workstation that writes (without waiting) when a box is shown,
// before the box is answered from the script.
class OtherWorkstation final : public ui::Prompter
{
public:
    // The script is held by reference and has to live as long as this object; the path is copied,
    // as each box opens a new connection from it.
    OtherWorkstation(ui::ScriptedPrompter &script, QString club) : m_script(script), m_club(std::move(club)) { }
    ui::Button message(const ui::MessageRequest &r) override
    {
        db::Database other(m_club, db::OpenMode::Shared);
        // With no waiting time a lock held by the scan fails the write at once, so a club that is
        // not free cannot go unnoticed.
        other.setBusyTimeout(0);
        // A refused write must not throw through the scan that is showing the box; it just leaves
        // `wrote` false for the test to check.
        try {
            other.execute("UPDATE OPTIONS SET CusPrompt3 = 'other'");
            wrote = true;
        } catch (const db::DbError &) {
        }
        // The answer is fetched after the write, so the write happens while the scan still waits
        // for the user.
        return m_script.message(r);
    }
    // Other kinds of question go straight to the script, without a write.
    std::optional<QString> input(const ui::InputRequest &r) override { return m_script.input(r); }
    std::optional<QString> file(const ui::FileRequest &r) override { return m_script.file(r); }
    std::optional<QString> folder(const ui::FolderRequest &r) override { return m_script.folder(r); }
    bool wrote = false;

private:
    ui::ScriptedPrompter &m_script;
    QString m_club;
};

// On a shared club the scan's batch is let go before an error is reported:
// another workstation can write while the error box waits for its answer,
// and the athlete updated before the failure stays.
TEST_F(ImportTest, SharedClubIsLeftFreeWhileAnErrorIsAsked)
{
    // Lee is updated before Kim fails, so his changes are in the open batch at the moment the
    // error is reported.
    athlete(account(1, "Jones", "Jo"), "Known", "Lee", "F");
    athlete(account(2, "Smith", "John"), "Known", "Kim", "F");
    gDataDB->execute("CREATE TRIGGER refuse BEFORE UPDATE OF ath_sex ON athletezt WHEN OLD.first_name = 'Kim' "
                     "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    OtherWorkstation other(prompts, path);
    // This goes on top of the fixture's prompter, so the scan's boxes reach the writing
    // workstation first and the script through it.
    ui::ScopedPrompter otherFirst(other);
    prompts.press(ui::Button::Ignore); // the error box: go on
    RosterAthlete lee{"Known", "Lee"}, kim{"Known", "Kim"};
    lee.contactLast = kim.contactLast = "Newname";
    const ImportScanResult r =
        RunAccountImportScan(*gDataDB,
                             {test::ob3Roster({lee, kim}).lines(), "RIV", ImportOption::UpdateOnly,
                              ImportSettings{"SX", false, false, 0, {}}},
                             [](const ImportAthleteRecord &, const ImportSettings &) { return ChoiceOutcome::None; });
    // One failure must give one box: letting the batch go before asking may not bring up a second
    // question.
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(other.wrote);
    EXPECT_EQ(r.updated, 1);
    // The inner query orders by account, so the text reads Lee's account first, changed, and then
    // Kim's, still with its old name.
    EXPECT_EQ(cell("SELECT group_concat(primary_lastname) FROM (SELECT primary_lastname FROM Family ORDER BY acct_no)")
                  .toString(),
              "Newname,Smith");
    EXPECT_EQ(cell("SELECT CusPrompt3 FROM OPTIONS").toString(), "other");
}

// A batch of several athletes whose commit another workstation's read
// keeps waiting is rolled back whole: Retry scans its athletes again and
// stores each once; Ignore and Abort list them as not updated, and nothing
// of them is stored.
TEST_F(ImportTest, ABatchCommitKeptWaitingByAReadIsRedoneOrListedAsNotStored)
{
    athlete(account(1, "Jones", "Jo"), "Known", "Lee", "F");
    athlete(account(2, "Smith", "John"), "Known", "Kim", "F");
    athlete(account(3, "Brown", "Bo"), "Known", "Max", "F");
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    // The waiting time is short so that a commit gives up after a tenth of a second instead of
    // outlasting the reader's 30 seconds.
    gDataDB->setBusyTimeout(100);
    const struct
    {
        ui::Button answer;
        const char *stored;
        qsizetype updated;
        const QString &action;
    } cases[] = {
        {ui::Button::Ignore, "Jones,Smith,Brown", 0, import_action::UpdateFailed},
        {ui::Button::Abort, "Jones,Smith,Brown", 0, import_action::UpdateFailed},
        {ui::Button::Retry, "Newname,Newname,Newname", 3, import_action::Updated},
    };
    // Retry stands last in the table because it is the one answer that changes the accounts; the
    // rounds before it need the old names.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        std::optional<test::OtherWorkstation> reader;
        // With SQLite's rollback journal a reader lets others prepare their writes but holds up
        // the commit, so the updates succeed and the failure comes at the end of the batch.
        reader.emplace(path, test::OtherWorkstation::Reading, std::chrono::seconds(30));
        // The reader goes away when the box is shown, so a Retry meets a free club and can commit.
        const test::PrompterWithHook letGo(prompts, [&] { reader->gone(); });
        prompts.press(c.answer);
        // The script keeps its boxes over all rounds, so each round counts from where the last one
        // ended.
        const qsizetype shown = prompts.shown().size();
        QList<RosterAthlete> roster{{"Known", "Lee"}, {"Known", "Kim"}, {"Known", "Max"}};
        for (RosterAthlete &a : roster)
            a.contactLast = "Newname";
        const ImportScanResult r = RunAccountImportScan(
            *gDataDB,
            {test::ob3Roster(roster).lines(), "RIV", ImportOption::UpdateOnly,
             ImportSettings{"SX", false, false, 0, {}}},
            [](const ImportAthleteRecord &, const ImportSettings &) { return ChoiceOutcome::None; });
        EXPECT_EQ(prompts.shown().size(), shown + 1);
        EXPECT_EQ(r.updated, c.updated);
        // An athlete scanned again after Retry is counted once: 3, not 6.
        EXPECT_EQ(r.scanned, 3);
        ASSERT_EQ(r.rows.size(), 3);
        for (const ImportResultRow &row : r.rows)
            EXPECT_EQ(row.action, c.action);
        EXPECT_EQ(
            cell("SELECT group_concat(primary_lastname) FROM (SELECT primary_lastname FROM Family ORDER BY acct_no)")
                .toString(),
            c.stored);
    }
}

// A disk that fills at every commit (the file grows only then), while the
// statements before it land in the journal: every batch's commit fails and
// rolls back. Retry scans the batch again as often as a step is retried,
// then the scan is given up, its athletes listed as not updated and the
// results saying so.
TEST_F(ImportTest, ABatchWhoseCommitKeepsFailingIsGivenUpAfterTheLastRetry)
{
    athlete(account(1, "Jones", "Jo"), "Known", "Lee", "F");
    athlete(account(2, "Smith", "John"), "Known", "Kim", "F");
    const QString path = gDataDB->path();
    gDataDB.reset();
    // The failing disk is put in place while the club is closed, so the connection opened next is
    // the one that works on it.
    test::FailingDisk::install();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    RefreshAthleteMatchKeys(*gDataDB); // stored already: the scan's look-ups write nothing
    sqlite3_commit_hook(
        gDataDB->handle(),
        [](void *club) {
            // SQLite calls this just before it commits, and the 0 lets the commit go on. The
            // failure thus comes from the disk while the commit is written, not from the hook
            // turning it down.
            test::FailingDisk::fail(*static_cast<const QString *>(club), test::FailingDisk::Full);
            return 0;
        },
        const_cast<QString *>(&path));
    // Every statement begins on a disk with room again.
    sqlite3_trace_v2(
        gDataDB->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *, void *, void *) {
            // SQLite reports a statement as it starts to run. For the COMMIT itself this comes
            // first and the commit hook after it, so the disk is full again by the time the file
            // is written.
            test::FailingDisk::heal();
            return 0;
        },
        nullptr);
    // These answers are used up one by one by the failing commits; the last try is followed by no
    // further question.
    for (int i = 0; i < ErrorGuard::kMaxRetries; ++i)
        prompts.press(ui::Button::Retry);
    QList<RosterAthlete> roster{{"Known", "Lee"}, {"Known", "Kim"}};
    for (RosterAthlete &a : roster)
        a.contactLast = "Newname";
    const ImportScanResult r = RunAccountImportScan(
        *gDataDB,
        {test::ob3Roster(roster).lines(), "RIV", ImportOption::UpdateOnly, ImportSettings{"SX", false, false, 0, {}}},
        [](const ImportAthleteRecord &, const ImportSettings &) { return ChoiceOutcome::None; });
    // The hooks are taken off before the checks, as the commit hook holds a pointer to the local
    // path and the queries below need a working disk.
    sqlite3_commit_hook(gDataDB->handle(), nullptr, nullptr);
    sqlite3_trace_v2(gDataDB->handle(), 0, nullptr, nullptr);
    test::FailingDisk::heal();
    QStringList shown;
    for (const ui::ShownPrompt &p : prompts.shown())
        shown << p.text;
    // The first try and the retries make one try more than there are boxes: with n retries there
    // are n boxes and n + 1 tries, the number the message names.
    EXPECT_EQ(shown.size(), ErrorGuard::kMaxRetries) << shown.join('|').toStdString();
    // Both marks are set: the scan did not reach its regular end, and the reason was that the
    // retries ran out.
    EXPECT_TRUE(r.abandoned);
    EXPECT_TRUE(r.givenUp);
    EXPECT_EQ(r.updated, 0);
    for (const ImportResultRow &row : r.rows)
        EXPECT_EQ(row.action, import_action::UpdateFailed);
    const QString message = importResultsMessage(r);
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("The import was given up after %1 tries").arg(ErrorGuard::kMaxRetries + 1)))
        << message.toStdString();
    EXPECT_TRUE(message.contains("0 athletes updated.")) << message.toStdString();
    // The results and the club have to agree: what is listed as not updated must not have been
    // stored by one of the failed commits.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE primary_lastname = 'Newname'").toInt(), 0);
}

// A batch of updates with an athlete the user skipped in it, whose commit
// another workstation's read keeps waiting. Abort stops the scan there;
// Retry scans the batch again, but the other workstation has taken the
// whole club meanwhile and the scan's first read is kept out until it is
// given up. Either way the results list every athlete of the batch, none
// stored, with the user's skip, and the ending says what stopped the scan
// in the box's words.
TEST_F(ImportTest, AScanStoppedInABatchScannedAgainListsTheBatchAsAbortDoes)
{
    athlete(account(1, "Jones", "Jo"), "Known", "Lee", "F");
    athlete(account(2, "Smith", "John"), "Known", "Kim", "F");
    athlete(account(3, "Brown", "Bo"), "Known", "Max", "F");
    const QString path = gDataDB->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    gDataDB->setBusyTimeout(100);
    // The list follows the order of the roster, with the skipped newcomer between the known
    // athletes, so an entry that is lost, doubled or moved is noticed.
    const QStringList listed = {
        "Known, Lee|" + import_action::UpdateFailed, "Newcomer, Zed|" + import_action::UserSkipped,
        "Known, Kim|" + import_action::UpdateFailed, "Known, Max|" + import_action::UpdateFailed};
    const struct
    {
        ui::Button answer;
        QString endingBegins;
    } cases[] = {
        {ui::Button::Abort, "The import was stopped by an error: the rest of the file was not imported."},
        {ui::Button::Retry,
         QStringLiteral("The import was given up after %1 tries: the rest of the file was not "
                        "imported.")
             .arg(ErrorGuard::kMaxRetries + 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        std::optional<test::OtherWorkstation> other;
        // At first the other workstation just reads, which lets the batch be scanned and holds up
        // its commit.
        other.emplace(path, test::OtherWorkstation::Reading, std::chrono::seconds(30));
        int boxes = 0;
        const test::PrompterWithHook takingTheClub(prompts, [&] {
            // The change is made at the first box alone. The reader has to be gone before the
            // workstation that keeps readers out can take the club, and later boxes must leave
            // that one in place.
            if (++boxes == 1) {
                other.reset();
                other.emplace(path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
            }
        });
        const qsizetype shown = prompts.shown().size();
        if (c.answer == ui::Button::Abort) {
            prompts.press(ui::Button::Abort);
        } else {
            // The loop queues one answer more than there are retries: the first answers the failed
            // commit, the others the scan's first read, which then fails for the last time and
            // brings the closing box.
            for (int i = 0; i <= ErrorGuard::kMaxRetries; ++i)
                prompts.press(ui::Button::Retry);
            prompts.press(ui::Button::Ok); // the work given up
        }
        QList<RosterAthlete> roster{{"Known", "Lee"}, {"Newcomer", "Zed"}, {"Known", "Kim"}, {"Known", "Max"}};
        for (RosterAthlete &a : roster)
            a.contactLast = "Newname";
        ImportScanInput input{test::ob3Roster(roster).lines(), "RIV", ImportOption::AddAndUpdate,
                              ImportSettings{"SX", false, false, 0, {}}};
        // With the choice answered at once the batch stays open across the newcomer, so all four
        // athletes stand or fall with the same commit.
        input.choiceAsksUser = false;
        const ImportScanResult r =
            RunAccountImportScan(*gDataDB, input, [](const ImportAthleteRecord &, const ImportSettings &) {
                return ChoiceOutcome::Skipped;
            });
        // The other workstation must let go of the club before the count at the end can read it.
        other.reset();
        QStringList said;
        // Boxes of the round before are left out, so the last text belongs to this round.
        for (const ui::ShownPrompt &p : prompts.shown().mid(shown))
            said << p.text;
        QStringList rows;
        for (const ImportResultRow &row : r.rows)
            rows << row.name.trimmed() + "|" + row.action;
        EXPECT_EQ(rows, listed) << said.join("\n---\n").toStdString();
        EXPECT_EQ(r.scanned, 4);
        EXPECT_EQ(r.updated, 0);
        // The three known athletes whose update was lost count as skipped, together with the one
        // the user skipped.
        EXPECT_EQ(r.skipped, 4);
        const QString ending = importResultsMessage(r);
        EXPECT_TRUE(ending.startsWith(c.endingBegins)) << ending.toStdString();
        if (c.answer == ui::Button::Retry) {
            // The last text is read next, which must not be tried on an empty list.
            ASSERT_FALSE(said.isEmpty());
            EXPECT_TRUE(
                said.last().endsWith(QStringLiteral("given up after %1 tries.").arg(ErrorGuard::kMaxRetries + 1)))
                << said.last().toStdString();
        }
        // Neither round stores a new name, so the second one starts from the same accounts as the
        // first.
        EXPECT_EQ(cell("SELECT COUNT(*) FROM Family WHERE primary_lastname = 'Newname'").toInt(), 0);
    }
}

TEST(ImportHeader, DatesAndMeetLine)
{
    // The columns for the creation date are left blank, which must give an invalid date while
    // maker and purpose are still read.
    QString a1(130, ' ');
    a1.replace(0, 2, "A1").replace(4, 12, "Rosters Only").replace(44, 10, "ZENTALLY 5");
    QString b1(130, ' ');
    // The two dates stand side by side, eight digits each: 03012024 is 1 March 2024, and ab012024
    // has no month that can be read, so nothing follows the "to" in the meet line.
    b1.replace(0, 2, "B1").replace(2, 9, "Spring Go").replace(92, 16, "03012024ab012024");
    HeaderDisplay h = RosterHeaderDisplay({a1, b1}, false, "/x/r.zip");
    EXPECT_FALSE(h.createDate.isValid()); // blank: no date, no failure
    EXPECT_EQ(h.maker, " from ZENTALLY 5");
    EXPECT_EQ(h.purpose, "Rosters Only");
    EXPECT_EQ(h.fileName, "/x/r.zip");
    // The date is written in the manner of the locale in use, so the expected text is chosen
    // between two spellings.
    EXPECT_EQ(h.meetName, zt::test::underLocale("Spring Go 3/1/2024 to ", "Spring Go 1 Mar 2024 to "));
    // A file without line ends arrives as one single line, which is why a missing second line is
    // explained in that way.
    EXPECT_EQ(RosterHeaderDisplay({a1}, false, "x").meetName, "File cannot be imported; carriage returns are missing");
    // A second line that is no B1 line means a roster without a meet, which is no error.
    EXPECT_EQ(RosterHeaderDisplay({a1, "C1"}, false, "x").meetName, "(Not Applicable)");
    // The sign before the year may be a hyphen or a slash, and two digits are completed to a near
    // century: 04 gives 2004 and 98 gives 1998.
    EXPECT_EQ(TdxHeaderDate(u"06/12-04"), QDate(2004, 6, 12));
    EXPECT_EQ(TdxHeaderDate(u"06/12/98"), QDate(1998, 6, 12));
    EXPECT_FALSE(TdxHeaderDate(u"  /  /  ").isValid());
    EXPECT_FALSE(TdxHeaderDate(u"ab/12/98").isValid());
}

TEST_F(ImportTest, ScanOptionsSkipWithoutLoading)
{
    const qint32 fam = account(1, "Smith", "John");
    athlete(fam, "Known", "Kim", "F");
    RosterAthlete known{"Known", "Kim"};
    // The prompt is carried by the known athlete alone, so it can reach OPTIONS only if that
    // athlete's lines are really loaded.
    known.prompt1 = "Shirt";
    const QStringList lines = test::ob3Roster({known, RosterAthlete{"New", "Nia"}}).lines();
    // Standing in for the account choice, this fails the test when it is called: an athlete passed
    // over because of the option, or of another team, must not lead to a question.
    auto never = [](const ImportAthleteRecord &, const ImportSettings &) {
        ADD_FAILURE() << "no account choice expected";
        return ChoiceOutcome::None;
    };
    // The team is asked for in small letters and is still found, so both the choice and the file's
    // code are compared without regard to case.
    ImportScanResult r = RunAccountImportScan(
        *gDataDB, {lines, "riv", ImportOption::UpdateOnly, ImportSettings{"SX", false, false, 0, {}}}, never);
    EXPECT_EQ(r.rows[0].action, import_action::Updated);
    EXPECT_EQ(r.rows[1].action, import_action::UpdateOnly);
    EXPECT_EQ(cell("SELECT CusPrompt1 FROM OPTIONS").toString(), "Shirt"); // taken over at the first loaded athlete

    // No team in the file has this code, so no athlete is counted and the message says so instead
    // of listing zeros.
    r = RunAccountImportScan(*gDataDB, {lines, "XXX", ImportOption::AddNew, ImportSettings{"SX", false, false, 0, {}}},
                             never);
    EXPECT_EQ(importResultsMessage(r), "No athletes found in the import file.");
}

} // namespace
} // namespace zt
