/*
 * Checks how fixed-width roster and SDIF lines become fields of the records held in the context. A
 * test builds a line from column and text pairs, hands it to a loader and reads the outcome from
 * ctx: ctx.athlete for the roster loaders, ctx.team, ctx.z0, ctx.d0 and their like for the rest.
 * The context lives for the whole test, so a load starts from what the previous one left.
 * Continuation lines depend on this, because they append to a value begun by an earlier line, and
 * reordering those calls changes the result. Fields that fail to convert pass through the
 * fixture's policy, which notes them in `failed` and returns `answer`.
 */
#include "interchange/interchange_builder.h"
#include "interchange/read/record_loaders.h"
#include "reader_fixture.h"

namespace zt {
namespace {

using test::At;
using K = InterchangeKind;

class RecordTest : public test::InterchangeTest
{
protected:
    // One line of the kind's width with the fields in place.
    static QString line(K kind, const QString &code, std::initializer_list<At> fields)
    {
        // A new builder per call, so the wanted line is element 0 and nothing from an earlier call
        // gets in.
        test::InterchangeBuilder b(kind);
        b.line(code, fields);
        return b.lines()[0];
    }
    // Returns a reference to the context's own record, so a call after a load shows that load's
    // values without copying.
    const ImportAthleteRecord &ath() const { return ctx.athlete; }
};

TEST_F(RecordTest, Ob3AthleteD1)
{
    // Columns count from 1 and the code takes the first two, so fields start at 3. The padded
    // values matter: "  Smith" must lose its leading blanks, "  9" must read as 9, and 02292000
    // (month, day, year) is a real leap day.
    const QString d1 = line(K::Ob3, "D1",
                            {{3, "F"},
                             {4, "00042"},
                             {9, "  Smith"},
                             {29, "Mary"},
                             {49, "Molly"},
                             {69, "A"},
                             {70, " ABC123"},
                             {89, "02292000"},
                             {97, "  9"},
                             {100, "FR"},
                             {106, "SEN"},
                             {109, "A1"},
                             {112, " "},
                             {113, "USA"}});
    ASSERT_TRUE(LoadOB3AthleteRec(ctx, d1, u"D1"));
    EXPECT_EQ(ath().ath_sex, "F");
    EXPECT_EQ(ath().file_ath_no, "00042");
    EXPECT_EQ(ath().last_name, "Smith");
    EXPECT_EQ(ath().first_name, "Mary");
    EXPECT_EQ(ath().Pref_name, "Molly");
    EXPECT_EQ(ath().Initial, "A");
    EXPECT_EQ(ath().reg_id, "ABC123");
    EXPECT_EQ(ath().birth_date, QDate(2000, 2, 29));
    EXPECT_EQ(ath().ath_age, 9);
    EXPECT_EQ(ath().class_year, "FR");
    EXPECT_EQ(ath().sxgroup_abbr, "SEN");
    EXPECT_EQ(ath().sxsubgroup_abbr, "A1");
    // A blank mark stays one blank and is not trimmed to empty, unlike the names above.
    EXPECT_EQ(ath().inactive_mark, " ");
    EXPECT_EQ(ath().citizen_of, "USA");
    EXPECT_EQ(ath().Reg_Date, ctx.emptyDate); // cleared by the D1 line
    EXPECT_TRUE(failed.isEmpty());

    // Blank and impossible dates end differently: eight blanks give kZeroDate, while month 13
    // gives kInterchangeBaseDate. An age reads its leading digits, so "12A" is 12, and blanks
    // count as 0.
    const struct
    {
        const char *birth;
        QDate date;
        const char *age;
        int value;
    } cases[] = {
        {"        ", kZeroDate, "   ", 0},
        {"13012000", kInterchangeBaseDate, "12A", 12},
        {"07041976", QDate(1976, 7, 4), " 1 ", 1},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(LoadOB3AthleteRec(ctx, line(K::Ob3, "D1", {{89, c.birth}, {97, c.age}}), u"D1"));
        EXPECT_EQ(ath().birth_date, c.date) << c.birth;
        EXPECT_EQ(ath().ath_age, c.value) << c.age;
    }
}

TEST_F(RecordTest, FailedFieldFollowsThePolicy)
{
    // Unlike "12A", the age "9E9" is a conversion error. The name at column 9 lies before it, the
    // class year at 100 and the country at 113 after it, so the asserts can tell how far the
    // loader got.
    const QString d1 = line(K::Ob3, "D1", {{9, "Smith"}, {97, "9E9"}, {100, "SO"}, {113, "CAN"}});
    // Go on: the age keeps its cleared value, the later fields are read.
    EXPECT_TRUE(LoadOB3AthleteRec(ctx, d1, u"D1"));
    EXPECT_EQ(failed, QStringList{"basImpDX.LoadOB3AthleteRec:6"});
    EXPECT_EQ(ath().ath_age, 0);
    EXPECT_EQ(ath().citizen_of, "CAN");
    // Abandon: the fields after the failed one are not reached.
    answer = 2;
    // The earlier load went on past the age and met "SO" at column 100. An empty class year here
    // therefore also shows that a D1 line clears the record before filling it, so an abandoned
    // load leaves no values of the previous one.
    EXPECT_FALSE(LoadOB3AthleteRec(ctx, d1, u"D1"));
    EXPECT_EQ(ath().last_name, "Smith");
    EXPECT_EQ(ath().class_year, "");
    // Retry that keeps failing gives up after a few tries.
    answer = 0;
    failed.clear();
    EXPECT_FALSE(LoadOB3AthleteRec(ctx, d1, u"D1"));
    // At least two entries prove that the field was tried again, and the upper bound that the
    // retries end. The exact number of tries is left open.
    EXPECT_GE(failed.size(), 2);
    EXPECT_LE(failed.size(), 5);
}

TEST_F(RecordTest, Ob3ContinuationsAndMultiLineTexts)
{
    // The address must be exactly 36 characters, the width of the D3 part, so that the D7 part
    // joins without a gap.
    const QString email36 = QStringLiteral("a.very.long.address.of.36@example.co");
    ASSERT_EQ(email36.size(), 36);
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D1", {}), u"D1");
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D3", {{93, email36}}), u"D3");
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D7", {{113, "m.x"}}), u"D7");
    EXPECT_EQ(ath().primary_email, email36 + "m.x");
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D3", {{93, "short@x"}}), u"D3");
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D7", {{113, "abc"}}), u"D7");
    // "short@x" has 7 characters, so 29 blanks fill the 36 columns before "abc" is added: the
    // continuation keeps its position even after a short first part.
    EXPECT_EQ(ath().primary_email, QStringLiteral("short@x") + QString(29, ' ') + "abc");
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D3", {{93, "short@x"}}), u"D3");
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D7", {}), u"D7");
    // With a blank continuation the padding goes, and only the trimmed first part remains.
    EXPECT_EQ(ath().primary_email, "short@x");

    // The city fills its 20 columns, so the rest of the name has to come from D5. The state is
    // split inside this one line: "NY" at 93 plus "X" at 108 gives "NYX".
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D2", {{63, "Llanfairpwllgwyngyll"}, {93, "NY"}, {108, "X"}, {105, "US"}}),
                      u"D2");
    // The 20th character is the blank before "the Sea". Trimming this part when it is loaded would
    // join the words as "bythe Sea".
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D4", {{73, "North Lauderdale by "}}), u"D4");
    LoadOB3AthleteRec(ctx, line(K::Ob3, "D5", {{108, "gogogoch"}, {118, "the Sea"}, {92, "01152020"}}), u"D5");
    EXPECT_EQ(ath().primary_city, "Llanfairpwllgwyngyllgogogoch");
    EXPECT_EQ(ath().sec_city, "North Lauderdale by the Sea");
    EXPECT_EQ(ath().primary_state, "NYX");
    EXPECT_EQ(ath().primary_country, "US ");
    EXPECT_EQ(ath().sec_state, "  "); // blank state columns stay two blanks
    EXPECT_EQ(ath().Reg_Date, QDate(2020, 1, 15));

    LoadOB3AthleteRec(ctx, line(K::Ob3, "D8", {{3, "Asthma|Peanut allergy"}}), u"D8");
    // The "|" of the file is stored as a carriage return and line feed.
    EXPECT_EQ(ath().MedCondition, "Asthma\r\nPeanut allergy");
    // The first part has 35 characters for the 36 columns 3 to 38, so one padding blank stands
    // before "example.org" in the joined address.
    LoadOB3AthleteRec(
        ctx,
        line(K::Ob3, "DE", {{3, "first.part.of.the.second.address.at"}, {89, "example.org"}, {39, "sec@example.org"}}),
        u"DE");
    EXPECT_EQ(ath().primary_emailp2, "first.part.of.the.second.address.at example.org");
    EXPECT_EQ(ath().sec_emailp2, "sec@example.org");
    // A code outside D1-DF changes nothing.
    EXPECT_TRUE(LoadOB3AthleteRec(ctx, line(K::Ob3, "E1", {{3, "XXXX"}}), u"E1"));
    // The loader goes by the code it is given, not by the start of the line. Lower-case "d1"
    // matches none, so this D1 line neither clears the record nor sets a name, and the medical
    // text survives.
    EXPECT_TRUE(LoadOB3AthleteRec(ctx, line(K::Ob3, "D1", {{9, "Gone"}}), u"d1"));
    EXPECT_EQ(ath().MedCondition, "Asthma\r\nPeanut allergy");
}

TEST_F(RecordTest, TdxAthlete)
{
    // TDX keeps the overflow of a value on the same line: 15 characters of last name at 9 continue
    // at 99, 12 of first name at 24 continue at 104, and the group "SE" at 68 takes its "N" from
    // 115.
    const QString d1 = line(K::Tdx, "D1",
                            {{3, "M"},
                             {9, "Vanderbergheim-"},
                             {99, "Smits"},
                             {24, "Christophers"},
                             {104, "on"},
                             {54, "03/15-05"},
                             {62, "19"},
                             {68, "SE"},
                             {115, "N"},
                             {96, "X"},
                             {70, "Springfield"},
                             {90, "IL"}});
    ASSERT_TRUE(LoadTDXAthleteRec(ctx, d1, u"D1"));
    EXPECT_EQ(ath().last_name, "Vanderbergheim-Smits");
    EXPECT_EQ(ath().first_name, "Christopherson");
    EXPECT_EQ(ath().Pref_name, " ");
    // The separators may be mixed, as in 03/15-05. Two-digit years land in different centuries: 05
    // is 2005 here, and 95 below is 1995.
    EXPECT_EQ(ath().birth_date, QDate(2005, 3, 15));
    EXPECT_EQ(ath().ath_age, 19);
    EXPECT_EQ(ath().sxgroup_abbr, "SEN");
    EXPECT_EQ(ath().inactive_mark, "X");
    EXPECT_EQ(ath().primary_state, "IL");

    ASSERT_TRUE(LoadTDXAthleteRec(ctx, line(K::Tdx, "D1", {{54, "03/15/95"}}), u"D1"));
    EXPECT_EQ(ath().birth_date, QDate(1995, 3, 15));
    // A blank birth date is an athlete without one, not an error.
    ASSERT_TRUE(LoadTDXAthleteRec(ctx, line(K::Tdx, "D1", {{9, "Jones"}, {70, "North Lauderdale by "}}), u"D1"));
    EXPECT_TRUE(failed.isEmpty()) << failed.join(' ').toStdString();
    EXPECT_EQ(ath().birth_date, ctx.emptyDate);
    EXPECT_EQ(ath().last_name, "Jones");
    // D1 alone trims the city's trailing blank, yet the D6 line further down must get it back when
    // it appends "the Sea".
    EXPECT_EQ(ath().primary_city, "North Lauderdale by");
    // A bad one still is.
    ASSERT_TRUE(LoadTDXAthleteRec(ctx, line(K::Tdx, "D1", {{9, "Jones"}, {54, "AB/CD/EF"}}), u"D1"));
    EXPECT_EQ(failed, QStringList{"basImpDX.LoadTDXAthleteRec:13"});
    EXPECT_EQ(ath().birth_date, ctx.emptyDate);
    failed.clear();

    // Continuations: a blank one leaves the first part trimmed; otherwise the
    // first part filled its columns, and blanks at the split belong to the
    // value (the 20th character of the city, the 26th of the address, the
    // 31st of the mailing name).
    LoadTDXAthleteRec(ctx, line(K::Tdx, "D1", {{9, "Jones"}, {70, "North Lauderdale by "}}), u"D1");
    LoadTDXAthleteRec(
        ctx, line(K::Tdx, "D2", {{3, "1234 Saint Lawrence Blvd."}, {28, "Unit 4  "}, {78, "555-123-4567"}}), u"D2");
    LoadTDXAthleteRec(ctx, line(K::Tdx, "D6", {{33, "Shelbyville"}, {109, "the Sea"}}), u"D6");
    LoadTDXAthleteRec(
        ctx, line(K::Tdx, "D7", {{73, " East"}, {83, "x89"}, {43, "The Montgomery-Fitzgerald Clan"}, {107, " and Co"}}),
        u"D7");
    EXPECT_EQ(ath().primary_city, "North Lauderdale by the Sea");
    EXPECT_EQ(ath().primary_address1, "1234 Saint Lawrence Blvd. East");
    EXPECT_EQ(ath().primary_address2, "Unit 4");
    EXPECT_EQ(ath().primary_homephone, "555-123-4567x89");
    EXPECT_EQ(ath().primary_MailTo, "The Montgomery-Fitzgerald Clan and Co");
    // A blank TDX state is three blanks, where the OB3 one above is two.
    EXPECT_EQ(ath().sec_state, "   ");
    // The medical text's first part counts each line break as the one "|"
    // the file carries.
    const QString medical = QStringLiteral("Asthma|").leftJustified(115) + QLatin1Char('|');
    // The first part is 116 characters in the file, but its two "|" become two characters each, so
    // it is stored as 118. Measuring the stored text against 116 without allowing for that would
    // misplace "Mild".
    LoadTDXAthleteRec(ctx, line(K::Tdx, "DA", {{3, medical}}), u"DA");
    LoadTDXAthleteRec(ctx, line(K::Tdx, "DC", {{103, "Mild"}}), u"DC");
    EXPECT_EQ(ath().MedCondition, QStringLiteral("Asthma\r\n").leftJustified(116) + QStringLiteral("\r\nMild"));
    LoadTDXAthleteRec(ctx, line(K::Tdx, "DA", {{3, "Asthma|"}}), u"DA");
    LoadTDXAthleteRec(ctx, line(K::Tdx, "DC", {{103, "    "}}), u"DC");
    // The blank continuation removes the padding but not the line break, although a plain trim
    // would take both.
    EXPECT_EQ(ath().MedCondition, "Asthma\r\n");
    LoadTDXAthleteRec(ctx, line(K::Tdx, "DE", {{81, "Jonesy"}}), u"DE");
    EXPECT_EQ(ath().Pref_name, "Jonesy");

    LoadTDXAthleteRec(ctx, line(K::Tdx, "D1", {{9, "Fitzgerald-Mont"}, {99, "oya"}}), u"D1");
    EXPECT_EQ(ath().last_name, "Fitzgerald-Montoya");
    // Three blanks end the 15 columns of the first part and two begin the continuation, so all
    // five stay inside the name.
    LoadTDXAthleteRec(ctx, line(K::Tdx, "D1", {{9, "Van Der Berg   "}, {99, "  Ten"}}), u"D1");
    EXPECT_EQ(ath().last_name, "Van Der Berg     Ten");
}

TEST_F(RecordTest, AthleteWalk)
{
    test::InterchangeBuilder b(K::Ob3);
    b.line("D1", {{9, "First"}})
        .line("D2", {{3, "1 Main St"}})
        .line("E1", {{3, "XXXXXX"}})
        .line("F1")
        .line("D1", {{9, "Second"}})
        .line("D6", {{3, "Dr Okafor"}});
    // The index names the D1 line to start from. The E1 line must not touch the athlete, and the
    // empty doctor's name shows that the walk stops before the second athlete's D6 line.
    ASSERT_TRUE(LoadOb3Athlete(ctx, b.lines(), 0));
    EXPECT_EQ(ath().last_name, "First");
    EXPECT_EQ(ath().primary_address1, "1 Main St");
    EXPECT_EQ(ath().DoctorName, "");
    ASSERT_TRUE(LoadOb3Athlete(ctx, b.lines(), 4));
    EXPECT_EQ(ath().last_name, "Second");
    EXPECT_EQ(ath().DoctorName, "Dr Okafor");
    // The second walk starts from a cleared record, so the first athlete's street is gone.
    EXPECT_EQ(ath().primary_address1, "");
    // A D1 line that fails and is abandoned shows the athlete problem box.
    answer = 2;
    const QStringList bad{line(K::Ob3, "D1", {{97, "9E9"}})};
    // The walk tells the user through the box and still returns true, so a caller cannot detect
    // this failure from the result.
    EXPECT_TRUE(LoadOb3Athlete(ctx, bad, 0));
    EXPECT_EQ(boxes.texts, QStringList{"Problem loading Athlete data"});
}

TEST_F(RecordTest, Ob3TeamLines)
{
    // The producer decides whether C2 supplies ExtraCode2: with "SX" column 109 is stored, with
    // "HD" the same column is passed over and "EXT2" stays.
    ctx.importProducer = "SX";
    LoadOb3C2Rec(ctx, line(K::Ob3, "C2", {{3, "1 Pool Road"}, {93, "CA"}, {108, "N"}, {109, "EXT2"}}));
    EXPECT_EQ(ctx.team.ExtraCode2, "EXT2");
    EXPECT_EQ(ctx.team.State, "CAN");
    ctx.importProducer = "HD";
    LoadOb3C2Rec(ctx, line(K::Ob3, "C2", {{109, "NEW2"}}));
    EXPECT_EQ(ctx.team.ExtraCode2, "EXT2");
    LoadOb3C1Rec(ctx, line(K::Ob3, "C1", {{3, "RSC1X"}, {8, "Riverside"}, {54, "PC"}, {117, "E3 "}, {120, "E1 "}}));
    EXPECT_EQ(ctx.team.FullTeamCode, "RSC1X");
    // Team texts keep their full column width, here 30, so comparisons must pad the expected
    // value.
    EXPECT_EQ(ctx.team.TeamName, QStringLiteral("Riverside").leftJustified(30));
    EXPECT_EQ(ctx.team.Lsc, "PC");
    EXPECT_EQ(ctx.team.ExtraCode1, "   ");
    EXPECT_EQ(ctx.team.Address1, QStringLiteral("").leftJustified(30)); // the HD C2 line blanked it; C1 leaves it
}

TEST_F(RecordTest, SdifFileAndTeamRecords)
{
    ASSERT_TRUE(LoadC1Rec(
        ctx,
        line(K::Sd3, "C1", {{12, "PC"}, {14, "AB12"}, {18, "Riverside Aquatics"}, {64, "22 characters address."}})));
    EXPECT_EQ(ctx.team.FullTeamCode, "AB12 ");
    EXPECT_EQ(ctx.team.Address1, QStringLiteral("22 characters address.") + QString(8, ' '));
    ASSERT_TRUE(LoadC1Rec(ctx, line(K::Sd3, "C1", {{14, "AB1"}, {150, "X"}})));
    // The fifth character of the team code comes from column 150 and is set directly after the
    // trimmed code: "AB1 " and "X" give "AB1X ", padded to five, while TeamCode keeps its four
    // columns.
    EXPECT_EQ(ctx.team.FullTeamCode, "AB1X ");
    EXPECT_EQ(ctx.team.TeamCode, "AB1 ");

    ASSERT_TRUE(LoadA0Rec(ctx, line(K::Sd3, "A0", {{12, "02"}, {106, "03152024"}})));
    EXPECT_EQ(ctx.a0.CheckValue, "  ");
    EXPECT_EQ(ctx.a0.CreationDate, QDate(2024, 3, 15));

    QString meet;
    // The callback holds a reference to the local `meet`, so B1 lines may be loaded through this
    // context only while the test body runs.
    ctx.onMeetLoaded = [&](const QString &name, const QDate &) { meet = name; };
    ASSERT_TRUE(LoadB1Rec(ctx, line(K::Sd3, "B1", {{12, "Spring Open"}, {122, "02301999"}, {150, "Y"}})));
    EXPECT_EQ(meet, QStringLiteral("Spring Open").leftJustified(30));
    // February 30 is unreadable and becomes the base date, whereas the blank end date becomes
    // kZeroDate.
    EXPECT_EQ(ctx.b1.StartDate, kInterchangeBaseDate);
    EXPECT_EQ(ctx.b1.EndDate, kZeroDate);
    EXPECT_EQ(ctx.b1.Course, "Y");

    // A short line: fields past its end are blank, 0 or the blank date.
    ASSERT_TRUE(LoadB1Rec(ctx, u"B11"));
    EXPECT_EQ(ctx.b1.MeetName, QString(30, ' '));
    EXPECT_EQ(ctx.b1.StartDate, kZeroDate);
}

TEST_F(RecordTest, Z0Counts)
{
    ASSERT_TRUE(LoadZ0Rec(ctx, line(K::Sd3, "Z0", {{44, "  1"}, {58, "  12.5"}, {64, "  13.5"}})));
    EXPECT_EQ(ctx.z0.BRecords, 1);
    // Halves round to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
    EXPECT_EQ(ctx.z0.DRecords, 12);
    EXPECT_EQ(ctx.z0.Swimmers, 14);
    // Counts above the 16-bit range read (a big meet's results file).
    ASSERT_TRUE(LoadZ0Rec(ctx, line(K::Sd3, "Z0", {{58, "040000"}})));
    EXPECT_EQ(ctx.z0.DRecords, 40000);
    // Puts 12 back in place of 40000, so the next load has a known earlier value to keep.
    ASSERT_TRUE(LoadZ0Rec(ctx, line(K::Sd3, "Z0", {{58, "  12.5"}})));
    ASSERT_TRUE(LoadZ0Rec(ctx, line(K::Sd3, "Z0", {{58, "9E9   "}, {64, "     7"}})));
    EXPECT_EQ(failed, QStringList{"basImpDX.LoadZ0Rec:6"});
    EXPECT_EQ(ctx.z0.DRecords, 12); // skipped: the previous Z0's value
    EXPECT_EQ(ctx.z0.Swimmers, 7);
}

TEST_F(RecordTest, SdifAthleteRecords)
{
    // "H" in column 72 sends the loader to column 150 for the stroke. The event " 12A" splits into
    // number 12 and letter A, and "UN10" gives the age 10.
    ASSERT_TRUE(LoadD0Rec(ctx,
                          line(K::Sd3, "D0",
                               {{12, "Smith, John A"},
                                {72, "H"},
                                {73, " 12A"},
                                {77, "UN10"},
                                {89, "NT"},
                                {116, "245.50"},
                                {139, "12.5"},
                                {150, "1"}})));
    // A reference, so the asserts after the second LoadD0Rec see the new values.
    const auto &d0 = ctx.d0;
    // Times are whole hundredths of a second: 245.50 is 24550, and 1:02.34 below is 6000 + 234 =
    // 6234. "NT" counts as 0 but keeps its text.
    EXPECT_EQ(d0.FinalsTime, 24550);
    EXPECT_EQ(d0.FinalsText, "245.50  ");
    EXPECT_EQ(d0.Stroke, "1");
    EXPECT_EQ(d0.EventNumber, 12);
    EXPECT_EQ(d0.EventLetter, "A");
    EXPECT_EQ(d0.EventAge, 10);
    EXPECT_EQ(d0.SeedTime, 0);
    EXPECT_EQ(d0.SeedText, "NT      ");
    // Points are stored in tenths, so 12.5 becomes 125.
    EXPECT_EQ(d0.Points, 125);
    ASSERT_TRUE(LoadD0Rec(ctx, line(K::Sd3, "D0", {{72, "1"}, {73, "12A "}, {77, "1112"}, {116, "1:02.34"}})));
    EXPECT_EQ(d0.FinalsTime, 6234);
    EXPECT_EQ(d0.Stroke, "1");
    EXPECT_EQ(d0.EventLetter, " ");
    EXPECT_EQ(d0.EventAge, 1112);

    ASSERT_TRUE(LoadD1Rec(ctx, line(K::Sd3, "D1", {{14, "AB12"}, {18, "X"}, {72, "FR"}, {64, "07041990"}})));
    // A class such as "FR" is no number and gives "0 ", while "09" loses its zero and gives "9 ".
    EXPECT_EQ(ctx.d1.AgeOrClass, "0 ");
    // The two dates treat blanks differently: a blank registration date becomes the base date, a
    // blank birth date kZeroDate.
    EXPECT_EQ(ctx.d1.RegistrationDate, kInterchangeBaseDate);
    EXPECT_EQ(ctx.d1.BirthDate, QDate(1990, 7, 4));
    EXPECT_EQ(ctx.d1.FullTeamCode, "AB12X");
    ASSERT_TRUE(LoadD1Rec(ctx, line(K::Sd3, "D1", {{72, "09"}, {149, "01152024"}})));
    EXPECT_EQ(ctx.d1.AgeOrClass, "9 ");
    EXPECT_EQ(ctx.d1.RegistrationDate, QDate(2024, 1, 15));
    EXPECT_EQ(ctx.d1.BirthDate, kZeroDate);

    ASSERT_TRUE(LoadD2Rec(ctx, line(K::Sd3, "D2", {{141, "   90210"}})));
    // Leading blanks are dropped and the value is padded again on the right, here to 10 characters
    // and for RegNo below to 14.
    EXPECT_EQ(ctx.d2.Zip, "90210     ");
    ASSERT_TRUE(LoadD3Rec(ctx, line(K::Sd3, "D3", {{3, "  ABCDEFGHIJ"}, {34, "YN"}, {43, "TFTF"}})));
    EXPECT_EQ(ctx.d3.RegNo, "ABCDEFGHIJ    ");
    EXPECT_EQ(ctx.d3.Aff2, "N");
    EXPECT_EQ(ctx.d3.Cognitive, "F");
}

} // namespace
} // namespace zt
