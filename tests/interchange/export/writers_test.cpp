// The line writers of the roster and registration files: the value rules,
// golden lines placed column by column as the record layouts give them, and
// round trips of whole files through the interchange readers.
#include "core/connections.h"
#include "core/error_reporter.h"
#include "core/ethnicity_codes.h"
#include "export_fixture.h"
#include "interchange/export/export_files.h"
#include "interchange/export/fixed_line.h"
#include "interchange/interchange_builder.h"
#include "interchange/read/line_checks.h"
#include "interchange/read/line_reader.h"
#include "interchange/read/record_loaders.h"
#include "platform/text/cp1252.h"

#include <QFileInfo>

using namespace zt;
using namespace zt::exp;
using zt::test::At;

namespace {

// A line of `width` blanks with each value placed from its column, then the
// kind's check value, as the record layouts read.
QString golden(InterchangeKind kind, const QString &code, std::initializer_list<At> fields)
{
    // The builder is given one line only, so first() is that line with its check value already in
    // place.
    test::InterchangeBuilder b(kind);
    b.line(code, fields);
    return b.lines().first();
}

// Builds an expected registration line: 160 blanks with each value laid over them, and no check
// value. Columns count from 1, hence the minus one. Each value replaces as many characters as it
// has, so the width stays 160 as long as the value ends by column 160; one that runs past it makes
// the line longer and the comparison fails.
QString sdif(std::initializer_list<At> fields)
{
    QString l(160, QLatin1Char(' '));
    for (const At &f : fields)
        l.replace(f.first - 1, f.text.size(), f.text);
    return l;
}

} // namespace

// A character that would break a line, or that the code page lacks, becomes exactly one blank. It
// is not dropped, because dropping it would shift every later column.
TEST(ExportValues, LineCharactersNeverBreakALine)
{
    FixedLine l(20);
    // The blanks stand for, in order, the carriage return and line feed, the tab, the control
    // character 1, the arrow (not in the code page), the delete character and U+0085. The euro
    // sign and the accented e are in the code page and stay.
    l.put(1, 20, QStringLiteral("a\r\nb\tc\x01\u20AC\u2192\u00E9\x7F\u0085z"));
    EXPECT_EQ(l.text(), QStringLiteral("a  b c \u20AC \u00E9  z").leftJustified(20, QLatin1Char(' ')));
    // One byte for each character, the euro sign included, so the width in columns is also the
    // width in bytes.
    EXPECT_EQ(encodeCp1252(l.text()).size(), 20);
    FixedLine r(8);
    // Right placement pads on the left and cuts on the left: "12" in five columns gives three
    // blanks and 12, and "123456" in three columns keeps 456.
    r.putRight(1, 5, u"12");
    r.putRight(6, 3, u"123456");
    EXPECT_EQ(r.text(), QStringLiteral("   12456"));
}

// A line is kept as the file's bytes: its check value and its bytes are
// those of the same line as text, characters of the code page's upper half
// and its extra characters included.
TEST(ExportValues, LineBytesCarryTheTextsCheckValue)
{
    // The value mixes a plain upper-half letter, two of the code page's extra characters (the euro
    // sign and the curly apostrophe), the last code 0xFF, and U+0100, which lies just past it.
    const QString value = QStringLiteral("Mu\u00F1oz \u20AC\u2019 \u00FF\u0100 Z\u00E9");
    for (const int width : {130, 120}) {
        FixedLine l(width);
        l.put(1, 2, u"D1");
        l.put(3, 40, value);
        l.put(60, 30, value);
        // The text is taken before the check value is set, so both ways of computing it start from
        // the same content.
        QString text = l.text();
        if (width == 130) {
            l.putOb3Check();
            PutOb3CheckSum(text);
        } else {
            l.putTdxCheck();
            PutTdxCheckSum(text);
        }
        EXPECT_EQ(l.text(), text) << width;
        EXPECT_EQ(l.bytes(), encodeCp1252(text)) << width;
        // The value starts in column 3, which is byte 2. The euro sign is its seventh character,
        // so it lands in byte 8.
        EXPECT_EQ(l.bytes().at(8), char(0x80)) << width; // the euro sign's byte
    }
    // A total past the 16-bit range is the same error either way.
    FixedLine full(130);
    full.put(1, 128, QString(128, QChar(0xFF)));
    EXPECT_THROW(full.putOb3Check(), NumberedError);
    // The same content as the FixedLine above: 128 characters, and the two columns left unfilled
    // as blanks, 130 in all.
    QString fullText = QString(128, QChar(0xFF)) + QStringLiteral("  ");
    EXPECT_THROW(PutOb3CheckSum(fullText), NumberedError);
}

// A file whose writes fail (a full disk) is not taken as written.
TEST(ExportValues, ALineFileThatCannotBeWrittenSaysSo)
{
    // /dev/full is a Linux device that takes an open but fails each write as if the disk were
    // full. Systems without it skip the test.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    ExportLineFile file(QStringLiteral("/dev/full"));
    FixedLine l(130);
    l.put(1, 2, u"D1");
    for (int i = 0; i < 10; ++i)
        file.add(l);
    QString error;
    // The failure is read from commit alone, which must both return false and fill in the error
    // text. What add does with a line is not looked at.
    EXPECT_FALSE(file.commit(&error));
    EXPECT_FALSE(error.isEmpty());
}

// The small text rules that the writers share. A carriage return with its line feed counts as one
// break and gives one blank or one bar, and a lone carriage return gives one blank too.
TEST(ExportValues, TextRules)
{
    EXPECT_EQ(JoinLines(QStringLiteral("a\r\nb\r")), QStringLiteral("a b "));
    EXPECT_EQ(LineBreaksToBars(QStringLiteral("one\r\ntwo")), QStringLiteral("one|two"));
    EXPECT_EQ(LineBreaksToBlanks(QStringLiteral("O'\r\nBrien")), QStringLiteral("O' Brien"));
    // The two numbers are the first and last column, counted from 1, not a start and a length:
    // columns 2 to 5 are four characters, so "bc" is filled up with two blanks.
    EXPECT_EQ(Piece(QStringLiteral("abc"), 2, 5), QStringLiteral("bc  "));
    const struct
    {
        // Raw money counts ten-thousandths: 125000 is 12.50. The text has at least two decimals
        // and a third only where the amount needs it, as 21250 gives 2.125. There is no thousands
        // separator, and the minus sign goes before the digits even when the whole part is zero.
        qint64 raw;
        const char *text;
    } escrow[] = {{125000, "12.50"},
                  {1000000, "100.00"},
                  {12345600, "1234.56"},
                  {0, "0.00"},
                  {21250, "2.125"},
                  {-5000, "-0.50"},
                  {-12345600, "-1234.56"},
                  {-21250, "-2.125"},
                  {9999999999900, "999999999.99"}};
    for (const auto &e : escrow)
        EXPECT_EQ(EscrowText(Money::fromRaw(e.raw)), QLatin1String(e.text)) << e.text;
    // The OB3 time fills nine columns and the TDX time eight, both right-aligned. Hour 0 is
    // written as 12 AM and hour 12 stays 12 PM, so midnight and noon are the cases that a plain
    // remainder by 12 would get wrong.
    EXPECT_EQ(Ob3TimeText(QTime(0, 5)), QStringLiteral(" 12:05 AM"));
    EXPECT_EQ(Ob3TimeText(QTime(12, 30)), QStringLiteral(" 12:30 PM"));
    EXPECT_EQ(Ob3TimeText(QTime(9, 5)), QStringLiteral("  9:05 AM"));
    EXPECT_EQ(TdxTimeText(QTime(21, 5)), QStringLiteral(" 9:05 PM"));
    EXPECT_EQ(TdxTimeText(QTime(0, 5)), QStringLiteral("12:05 AM"));
}

TEST(ExportValues, RegistrationNamesAndFlags)
{
    EXPECT_EQ(FormatRegName(QStringLiteral("John"), QStringLiteral("Smith"), QStringLiteral("Q")),
              QStringLiteral("Smith, John Q"));
    // The result is held to 28 characters by shortening the first name, never the initial:
    // "Fitzgerald-Montague, " takes 21, "Alexa" brings it to 26, and the blank with J makes 28.
    EXPECT_EQ(FormatRegName(QStringLiteral("Alexandra"), QStringLiteral("Fitzgerald-Montague"), QStringLiteral("J")),
              QStringLiteral("Fitzgerald-Montague, Alexa J"));
    // Without an initial nothing is kept back for one, and the name may use all 28 characters.
    EXPECT_EQ(FormatRegName(QString(40, QLatin1Char('f')), QStringLiteral("L"), QString()).size(), 28);
    const struct
    {
        // The first two characters are the code of the ethnic choice, one letter and a blank or
        // two letters, and thirteen T or F flags follow. Choice 10 gives the same X as choice 0.
        // The deaf flag is character 13 of the 15.
        int ethnic;
        bool deaf;
        const char *flags;
    } cases[] = {
        {0, false, "X FFFFFFFFFFFFF"},  {4, false, "S FFFFFFFFFFFFF"}, {28, false, "WQFFFFFFFFFFFFF"},
        {35, false, "TRFFFFFFFFFFFFF"}, {0, true, "X FFFFFFFFFFTFF"},  {10, false, "X FFFFFFFFFFFFF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PackRegistrationFlags(c.ethnic, false, c.deaf, false, false), QLatin1String(c.flags)) << c.ethnic;
    // The other three flags have places of their own around the deaf one: the second argument sets
    // character 12, and the last two set characters 14 and 15.
    EXPECT_EQ(PackRegistrationFlags(0, true, false, true, true), QStringLiteral("X FFFFFFFFFTFTT"));
}

namespace {

using zt::test::ExportTest;

// Sets up one account and one athlete whose values are chosen to fill or overrun the columns, so
// that the expected lines show where each format cuts a value and where it puts the rest. Expected
// values not set here, such as Pat Rivera, 555-0100 or the birth date, come from the defaults of
// ExportTest.
class WriterTest : public ExportTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, since the calls below already store rows and use the
        // club it prepares.
        ExportTest::SetUp();
        // The city has 30 characters and the state three letters because the roster records split
        // such values. The secondary address differs from the primary one in each part set here,
        // so a line shows which of the two was used.
        family = addAccount(
            101, QStringLiteral("Rivera"),
            {{QStringLiteral("primary_firstname2"), QStringLiteral("Lee")},
             {QStringLiteral("primary_lastname2"), QStringLiteral("Chen")},
             {QStringLiteral("primary_address2"), QStringLiteral("Apt 4")},
             {QStringLiteral("primary_city"), QStringLiteral("Port Saint Lucie Westbrook Hts")}, // 30
             {QStringLiteral("primary_state"), QStringLiteral("ONT")},
             {QStringLiteral("primary_country"), QStringLiteral("CAN")},
             {QStringLiteral("primary_offphone"), QStringLiteral("555-0101")},
             {QStringLiteral("primary_faxphone"), QStringLiteral("555-0102")},
             {QStringLiteral("primary_email"), QStringLiteral("pat.rivera.family.household@example-mail.org")},
             {QStringLiteral("primary_emailp2"), QStringLiteral("lee@example.org")},
             {QStringLiteral("primary_cellphone"), QStringLiteral("555-0103")},
             {QStringLiteral("sec_mailto"), QStringLiteral("Sam Rivera")},
             {QStringLiteral("sec_lastname"), QStringLiteral("Rivera")},
             {QStringLiteral("sec_firstname1"), QStringLiteral("Sam")},
             {QStringLiteral("sec_address1"), QStringLiteral("9 Side Rd")},
             {QStringLiteral("sec_address2"), QStringLiteral("Unit B")},
             {QStringLiteral("sec_city"), QStringLiteral("Portland")},
             {QStringLiteral("sec_state"), QStringLiteral("OR")},
             {QStringLiteral("sec_zip"), QStringLiteral("97201")},
             {QStringLiteral("sec_email"), QStringLiteral("sam@example.org")},
             {QStringLiteral("sec_offphone"), QStringLiteral("555-0201-extension-9")},
             {QStringLiteral("start_date"), QDate(2019, 1, 15)},
             {QStringLiteral("entryfee_escrow"), 125000}});
        // The stored age is 12 on purpose, while the birth date gives 13 on the run date, so a
        // line shows which of the two its writer took. The registration number has 14 characters,
        // two more than some records hold. The line break in the medical condition has to survive
        // a format made of lines.
        athlete =
            addAthlete(family, QStringLiteral("Rivera-Montgomery-Xy"), QStringLiteral("Christabellamarie"), // 20 and 17
                       {{QStringLiteral("initial"), QStringLiteral("J")},
                        {QStringLiteral("pref_name"), QStringLiteral("Alex")},
                        {QStringLiteral("middle_name"), QStringLiteral("Jane")},
                        {QStringLiteral("reg_id"), QStringLiteral("040510ALEJRIVE")},
                        {QStringLiteral("ath_age"), 12},
                        {QStringLiteral("class_year"), QStringLiteral("07")},
                        {QStringLiteral("group_abbr"), QStringLiteral("SR")},
                        {QStringLiteral("subgroup_abbr"), QStringLiteral("AM")},
                        {QStringLiteral("sxgroup_abbr"), QStringLiteral("ABC")},
                        {QStringLiteral("sxsubgroup_abbr"), QStringLiteral("XYZ")},
                        {QStringLiteral("citizen_of"), QStringLiteral("USA")},
                        {QStringLiteral("dual_citizen"), true},
                        {QStringLiteral("use_secondary"), true},
                        {QStringLiteral("pay_code"), QStringLiteral("FULL")},
                        {QStringLiteral("ethnic_choice"), 35},
                        {QStringLiteral("is_deaf"), true},
                        {QStringLiteral("HSGrad_Year"), 2028},
                        {QStringLiteral("is_FinaFed"), true},
                        {QStringLiteral("FinaFedCntry"), QStringLiteral("CAN")},
                        {QStringLiteral("FINACompeted"), true},
                        {QStringLiteral("USSDonation"), true},
                        {QStringLiteral("USSNewsLetter"), true},
                        {QStringLiteral("RegEMail"), QStringLiteral("news@example.org")},
                        {QStringLiteral("seasonal_code"), QStringLiteral("2")},
                        {QStringLiteral("school_name"), QStringLiteral("Lincoln Middle")},
                        {QStringLiteral("begin_date"), QDate(2020, 6, 1)},
                        {QStringLiteral("DoctorName"), QStringLiteral("Dr. Okafor")},
                        {QStringLiteral("EmerContact"), QStringLiteral("Aunt May")},
                        {QStringLiteral("EmerPhone"), QStringLiteral("555-0300")},
                        {QStringLiteral("MedCondition"), QStringLiteral("Asthma\r\nMild")},
                        {QStringLiteral("CusPrompt1"), QStringLiteral("Shirt")},
                        {QStringLiteral("CusValue1"), QStringLiteral("M")},
                        {QStringLiteral("ath_phone"), QStringLiteral("555-0400")},
                        {QStringLiteral("ath_email"), QStringLiteral("alex@example.org")}});
        options.club = club;
        // A fixed run time keeps the header date, the time and the athlete's age the same on every
        // run. Five past midnight also tests the hour written as 12.
        options.runTime = QDateTime(QDate(2024, 3, 15), QTime(0, 5));
    }

    // Loads the fixture's athlete afresh, so changes made to the database are seen. It may be
    // called only while that athlete is the single one the default filters find, since a test that
    // adds another would fail the size check here.
    exp::ExportRow row()
    {
        const auto rows = LoadExportAthletes(*gDataDB, {});
        EXPECT_EQ(rows.size(), 1u);
        return rows.front();
    }

    // Keys returned by addAccount and addAthlete. They are not the account number 101, which is
    // only passed in.
    qint32 family = 0, athlete = 0;
    RosterOptions options;
};

} // namespace

TEST_F(WriterTest, Ob3GoldenLines)
{
    const auto K = InterchangeKind::Ob3;
    // The time fills columns 67 to 75 with its leading blank, so the club name in 76 follows it
    // directly.
    EXPECT_EQ(Ob3A1Line(options),
              golden(K, QStringLiteral("A1"),
                     {{3, QStringLiteral("03")},
                      {5, QStringLiteral("Rosters Only")},
                      {30, QStringLiteral("Ombrel, Ltd")},
                      {45, QStringLiteral("Zentally 5.1Fe")},
                      {59, QStringLiteral("03152024")},
                      {67, QStringLiteral(" 12:05 AM")},
                      {76, QStringLiteral("Aqua Blue Club")}}));
    EXPECT_EQ(
        Ob3C1Line(club),
        golden(K, QStringLiteral("C1"),
               {{3, QStringLiteral("ABCDE")}, {8, QStringLiteral("Aqua Blue Club")}, {54, QStringLiteral("XY")}}));
    const QStringList lines = Ob3AthleteLines(row(), options);
    QStringList codes;
    for (const QString &l : lines)
        codes << l.left(2);
    // No D9 (no medication) and no D9's empty neighbours; the rest hold something.
    EXPECT_EQ(codes.join(QLatin1Char(' ')), QStringLiteral("D1 D2 D3 D4 D5 D6 D7 D8 DA DB DC DD DE DF"));
    // The athlete's key is right-aligned in columns 4 to 8; a key of 1 would be four blanks and a
    // 1.
    const QString ath = QString::number(athlete).rightJustified(5, QLatin1Char(' '));
    // The last name fills columns 9 to 28 exactly, with no blank before the first name in 29. The
    // age in 97 is 13, from the birth date 5 April 2010 and the run date, not the stored 12.
    EXPECT_EQ(lines[0],
              golden(K, QStringLiteral("D1"),
                     {{3, QStringLiteral("F")},
                      {4, ath},
                      {9, QStringLiteral("Rivera-Montgomery-Xy")},
                      {29, QStringLiteral("Christabellamarie")},
                      {49, QStringLiteral("Alex")},
                      {69, QStringLiteral("J")},
                      {70, QStringLiteral("040510ALEJRIVE")},
                      {89, QStringLiteral("04052010")},
                      {97, QStringLiteral(" 13")},
                      {100, QStringLiteral("07")},
                      {106, QStringLiteral("ABC")},
                      {109, QStringLiteral("XYZ")},
                      {113, QStringLiteral("USA")}}));
    // This line carries parts of different things. Column 43 has the second line of the secondary
    // address, 73 the fifteen flag characters, 100 the three answers for federation, dual citizen
    // and inactive, and 108 the last 10 of the primary city's 30 characters, the first 20 of which
    // go elsewhere.
    EXPECT_EQ(lines[4],
              golden(K, QStringLiteral("D5"),
                     {{3, QStringLiteral("Pat Rivera")},
                      {43, QStringLiteral("Unit B")},
                      {73, QStringLiteral("TRFFFFFFFFFFTFF")},
                      {88, QStringLiteral("2028")},
                      {92, QStringLiteral("09012024")},
                      {100, QStringLiteral("YYN")},
                      {103, QStringLiteral("FULL")},
                      {107, QStringLiteral("M")},
                      {108, QStringLiteral("tbrook Hts")}}));
    // The line break is written as one bar, which the reader turns back into a line break.
    EXPECT_EQ(lines[7], golden(K, QStringLiteral("D8"), {{3, QStringLiteral("Asthma|Mild")}}));
    EXPECT_EQ(lines[10],
              golden(K, QStringLiteral("DC"),
                     {{3, QStringLiteral("Lincoln Middle")},
                      {33, QStringLiteral("06012020")},
                      {41, QStringLiteral("01152019")},
                      {49, QStringLiteral("N12.50")},
                      {56, QStringLiteral("MAIMAI")}}));
    // Without addresses the athlete has its D1 line alone.
    options.includeAddresses = false;
    // Only the option differs from the first call. The fixture is built anew for each test, so the
    // change does not reach the others.
    EXPECT_EQ(Ob3AthleteLines(row(), options), QStringList{lines[0]});
}

TEST_F(WriterTest, TdxGoldenLines)
{
    const auto K = InterchangeKind::Tdx;
    // Date and time stand side by side without a blank: 03/15-24 in columns 63 to 70 and 12:05 AM
    // in 71 to 78.
    EXPECT_EQ(TdxA1Line(options),
              golden(K, QStringLiteral("A1"),
                     {{3, QStringLiteral("03")},
                      {5, QStringLiteral("Rosters Only")},
                      {30, QStringLiteral("Aqua Blue Club")},
                      {55, QStringLiteral("ZT 5.1Fe")},
                      {63, QStringLiteral("03/15-2412:05 AM")},
                      {79, QStringLiteral(" 1")}}));
    // The club code has four columns here, so ABCDE loses its last letter. The OB3 line has five.
    EXPECT_EQ(TdxC1Line(club),
              golden(K, QStringLiteral("C1"), {{3, QStringLiteral("ABCD")}, {7, QStringLiteral("Aqua Blue Club")}}));
    const QStringList lines = TdxAthleteLines(row(), options);
    const QString ath = QString::number(athlete).rightJustified(5, QLatin1Char(' '));
    // Short columns are made up for further along the line. The last name is cut at 15 with
    // "ry-Xy" in 99, the first name at 12 with "marie" in 104, ONT is ON in 90 and T in 98, and
    // ABC is AB in 68 with its C in 115, right after XYZ. The registration number is simply cut to
    // 12 characters.
    EXPECT_EQ(lines[0],
              golden(K, QStringLiteral("D1"),
                     {{3, QStringLiteral("F")},
                      {4, ath},
                      {9, QStringLiteral("Rivera-Montgome")},
                      {24, QStringLiteral("Christabella")},
                      {36, QStringLiteral("J")},
                      {37, QStringLiteral("040510ALEJRI")},
                      {54, QStringLiteral("04/05-10")},
                      {62, QStringLiteral("13")},
                      {64, QStringLiteral("07")},
                      {68, QStringLiteral("AB")},
                      {70, QStringLiteral("Port Saint Lucie Wes")},
                      {90, QStringLiteral("ON")},
                      {98, QStringLiteral("T")},
                      {99, QStringLiteral("ry-Xy")},
                      {104, QStringLiteral("marie")},
                      {112, QStringLiteral("XYZC")}}));
    QStringList codes;
    for (const QString &l : lines)
        codes << l.left(2);
    // The codes do not run on without gaps: D5 and DB are absent for this athlete, so lines[4] is
    // the D6 line and not a D5.
    EXPECT_EQ(codes.join(QLatin1Char(' ')), QStringLiteral("D1 D2 D3 D4 D6 D7 D8 D9 DA DC DD DE DF"));
    // The secondary address, with the last 10 characters of the primary city at the end. Its first
    // 20 are in column 70 of the D1 line.
    EXPECT_EQ(lines[4],
              golden(K, QStringLiteral("D6"),
                     {{33, QStringLiteral("Portland")},
                      {63, QStringLiteral("OR")},
                      {66, QStringLiteral("97201")},
                      {79, QStringLiteral("9 Side Rd")},
                      {109, QStringLiteral("tbrook Hts")}}));
    EXPECT_EQ(lines.last(),
              golden(K, QStringLiteral("DF"),
                     {{3, QStringLiteral("Lincoln Middle")},
                      {33, QStringLiteral("06012020")},
                      {41, QStringLiteral("01152019")},
                      {49, QStringLiteral("N12.50")},
                      {56, QStringLiteral("M")},
                      {66, QStringLiteral("N")}}));
}

TEST_F(WriterTest, RegistrationGoldenLines)
{
    RegistrationOptions o;
    o.club = club;
    o.statuses = QStringLiteral("N");
    // The batch takes its date from here and not from the clock. It shows up in the first line as
    // 09202024 and in the last as 09-20-2024.
    o.today = QDate(2024, 9, 20);
    const RegistrationBatch b = BuildRegistrationBatch(LoadExportAthletes(*gDataDB, {}), o);
    // The file's first line, the club line, four lines for the athlete and the totals line. The
    // test must stop on another count, because the lines are indexed below.
    ASSERT_EQ(b.lines.size(), 7);
    EXPECT_EQ(b.exported, QList<qint32>{athlete});
    EXPECT_EQ(b.lines[0],
              sdif({{1, QStringLiteral("A01V3")},
                    {12, QStringLiteral("10USS Registration")},
                    {44, QStringLiteral("Ombrel, Ltd")},
                    {64, QStringLiteral("     5.1FeOmbrel, Ltd")},
                    {94, QStringLiteral("000-000-0000")},
                    {106, QStringLiteral("09202024")},
                    {150, QStringLiteral("ZT43")},
                    {158, QStringLiteral("N")}}));
    // The club code ABCDE is split: its first four letters follow XY in columns 14 to 17, and the
    // E stands alone in column 150.
    EXPECT_EQ(b.lines[1],
              sdif({{1, QStringLiteral("C11")},
                    {12, QStringLiteral("XYABCDAqua Blue Club")},
                    {150, QStringLiteral("E")},
                    {158, QStringLiteral("N")}}));
    const QString name = QStringLiteral("Rivera-Montgomery-Xy, Chri J"); // cut to 26, blank, initial
    // Here the fifth letter of the club code follows the first four, so the name fills columns 19
    // to 46. The registration number is cut to 12 characters, and the age is the stored 12; the
    // birth date would give 14 on the batch date.
    EXPECT_EQ(b.lines[2],
              sdif({{1, QStringLiteral("D11")},
                    {12, QStringLiteral("XYABCDE") + name + QStringLiteral("J040510ALEJRI")},
                    {61, QStringLiteral("2AL04052010")},
                    {72, QStringLiteral("12FSR")},
                    {80, QStringLiteral("AM")},
                    {125, QStringLiteral("555-0100    555-0101    09012024N")}}));
    // The athlete uses the secondary address, so the mailing name, street, city, state and zip are
    // those of Sam Rivera. The country is still the account's primary one, as no secondary country
    // is set.
    EXPECT_EQ(b.lines[3],
              sdif({{1, QStringLiteral("D21")},
                    {12, QStringLiteral("XYABCDE") + name + QStringLiteral("Sam Rivera")},
                    {77, QStringLiteral("9 Side Rd")},
                    {107, QStringLiteral("Portland")},
                    {127, QStringLiteral("OR")},
                    {141, QStringLiteral("97201")},
                    {151, QStringLiteral("CAN")},
                    {155, QStringLiteral("Y2")}}));
    // This record has room for the whole registration number, 14 characters in columns 3 to 16,
    // with the preferred name directly after it. The D1 line has only the first 12.
    EXPECT_EQ(b.lines[4],
              sdif({{1, QStringLiteral("D3040510ALEJRIVEAlex")},
                    {32, QStringLiteral("TRFFFFFFFFFFTFFJane")},
                    {67, QStringLiteral("Rivera")},
                    {87, QStringLiteral("Pat")},
                    {107, QStringLiteral("Chen")},
                    {127, QStringLiteral("Lee")},
                    {147, QStringLiteral("Y2028Y")}}));
    EXPECT_EQ(b.lines[5], sdif({{1, QStringLiteral("D4news@example.org")}, {53, QStringLiteral("Y")}}));
    // The totals are right-aligned numbers in one run of text, so a count that gains a digit grows
    // to the left and does not move its neighbours.
    EXPECT_EQ(b.lines[6],
              sdif({{1, QStringLiteral("Z01")},
                    {12, QStringLiteral("02Successful Build on 09-20-2024")},
                    {44, QStringLiteral("  0  0   1   1     1     1    0     0     0")},
                    {158, QStringLiteral("N")}}));
}

namespace {

// Joins the lines into the bytes of a file: one code page byte for each character, and a carriage
// return and line feed after each line, the last one included.
QByteArray fileBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += encodeCp1252(l) + "\r\n";
    return out;
}

} // namespace

TEST_F(WriterTest, RostersReadBackThroughTheReaders)
{
    // A second athlete of another account, without a birth date, with
    // characters that must not break a line, and with a city and mailing
    // name whose blank falls where the file splits them into two parts.
    const qint32 other =
        addAccount(102, QStringLiteral("O'Neil"),
                   {{QStringLiteral("primary_address1"), QStringLiteral("1 Elm\r\nSuite 2")},
                    {QStringLiteral("primary_city"), QStringLiteral("North Lauderdale by the Sea")},
                    {QStringLiteral("primary_mailto"), QStringLiteral("The Montgomery-Fitzgerald Clan and Co")}});
    // With no birth date to count from, the stored age 9 is what the files must carry. The tab in
    // the first name has to come back as a blank.
    addAthlete(other, QStringLiteral("O'Neil"), QStringLiteral("Zo\u00EB\tAnn"),
               {{QStringLiteral("birth_date"), QVariant()}, {QStringLiteral("ath_age"), 9}});
    const auto rows = LoadExportAthletes(*gDataDB, {});
    ASSERT_EQ(rows.size(), 2u);
    // The same rows go through both formats, and each pass has a context of its own so that
    // nothing read from the first file can satisfy a check on the second.
    for (const bool swim : {true, false}) {
        SCOPED_TRACE(swim ? "OB3" : "TDX");
        const QStringList lines = swim ? Ob3RosterLines(rows, options) : TdxRosterLines(rows, options);
        InterchangeContext ctx;
        QStringList failed;
        // Collects the fields that the loaders could not read as "source:number". Without this a
        // bad field could go unnoticed as long as the load itself returned true.
        ctx.onLoadError = [&failed](const QString &source, const RunError &error) {
            failed << QStringLiteral("%1:%2").arg(source).arg(error.number);
            return 1;
        };
        QStringList read;
        ASSERT_TRUE(swim ? ReadInterchangeBytes(ctx, fileBytes(lines), read, QStringLiteral(".OB3"), false)
                         : ReadTdxBytes(ctx, fileBytes(lines), read, QStringLiteral(".TDX"), false));
        // No line was dropped, added or changed on the way through the bytes.
        EXPECT_EQ(read, lines);
        EXPECT_EQ(ctx.importPurpose, QStringLiteral("03"));
        QList<qsizetype> d1;
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (read[i].startsWith(QLatin1String("D1")))
                d1 << i;
        }
        // The loaders are given the position of an athlete's D1 line, so exactly two must be found
        // before they are indexed. O'Neil comes first in the file although this athlete was added
        // last.
        ASSERT_EQ(d1.size(), 2);
        ASSERT_TRUE(swim ? LoadOb3Athlete(ctx, read, d1[0]) : LoadTdxAthlete(ctx, read, d1[0]));
        // A reference to the context's one athlete record. The second load below fills the same
        // record, so all checks on O'Neil have to come before it.
        const ImportAthleteRecord &a = ctx.athlete;
        EXPECT_EQ(a.last_name, QStringLiteral("O'Neil"));
        EXPECT_EQ(a.first_name, QStringLiteral("Zo\u00EB Ann"));
        // A missing date comes back as the context's empty date.
        EXPECT_EQ(a.birth_date, ctx.emptyDate);
        EXPECT_EQ(a.ath_age, 9);
        EXPECT_EQ(a.primary_address1.trimmed(), QStringLiteral("1 Elm Suite 2"));
        EXPECT_EQ(a.primary_city, QStringLiteral("North Lauderdale by the Sea"));
        EXPECT_EQ(a.primary_MailTo, QStringLiteral("The Montgomery-Fitzgerald Clan and Co"));
        EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char(' ')).toStdString();

        ASSERT_TRUE(swim ? LoadOb3Athlete(ctx, read, d1[1]) : LoadTdxAthlete(ctx, read, d1[1]));
        EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char(' ')).toStdString();
        const ImportAthleteRecord &b = ctx.athlete;
        EXPECT_EQ(b.last_name, QStringLiteral("Rivera-Montgomery-Xy"));
        EXPECT_EQ(b.first_name, QStringLiteral("Christabellamarie"));
        EXPECT_EQ(b.birth_date, QDate(2010, 4, 5));
        // The age from the birth date on the run date, not the stored 12.
        EXPECT_EQ(b.ath_age, 13);
        EXPECT_EQ(b.class_year, QStringLiteral("07"));
        EXPECT_EQ(b.sxsubgroup_abbr, QStringLiteral("XYZ"));
        // Put together again from the 20 and 10 characters that the file keeps on different lines.
        EXPECT_EQ(b.primary_city.trimmed(), QStringLiteral("Port Saint Lucie Westbrook Hts"));
        EXPECT_EQ(b.primary_state.trimmed(), QStringLiteral("ONT"));
        EXPECT_EQ(b.primary_address2.trimmed(), QStringLiteral("Apt 4"));
        EXPECT_EQ(b.primary_homephone.trimmed(), QStringLiteral("555-0100"));
        EXPECT_EQ(b.primary_offphone.trimmed(), QStringLiteral("555-0101"));
        EXPECT_EQ(b.sec_city.trimmed(), QStringLiteral("Portland"));
        EXPECT_EQ(b.sec_zip.trimmed(), QStringLiteral("97201"));
        EXPECT_EQ(b.DoctorName.trimmed(), QStringLiteral("Dr. Okafor"));
        EXPECT_EQ(b.EmerPhone.trimmed(), QStringLiteral("555-0300"));
        EXPECT_EQ(b.CusPrompt1.trimmed(), QStringLiteral("Shirt"));
        EXPECT_EQ(b.CusValue1.trimmed(), QStringLiteral("M"));
        EXPECT_EQ(b.primary_lastname.trimmed(), QStringLiteral("Rivera"));
        EXPECT_EQ(b.Primary_firstname2.trimmed(), QStringLiteral("Lee"));
        EXPECT_EQ(b.sec_firstname1.trimmed(), QStringLiteral("Sam"));
        EXPECT_EQ(b.school_name.trimmed(), QStringLiteral("Lincoln Middle"));
        EXPECT_EQ(b.begin_date, QDate(2020, 6, 1));
        EXPECT_EQ(b.start_date, QDate(2019, 1, 15));
        EXPECT_EQ(b.entryfee_escrow.trimmed(), QStringLiteral("12.50"));
        EXPECT_EQ(b.group_abbr.trimmed(), QStringLiteral("SR"));
        EXPECT_EQ(b.subgroup_abbr.trimmed(), QStringLiteral("AM"));
        EXPECT_EQ(b.Pref_name.trimmed(), QStringLiteral("Alex"));
        // The bar in the file has become a line break again. Only the beginning is compared, so
        // what the reader may leave after the text does not matter.
        EXPECT_TRUE(b.MedCondition.startsWith(QStringLiteral("Asthma\r\nMild"))) << b.MedCondition.toStdString();
        if (swim) {
            // Fields only the OB3 roster carries.
            EXPECT_EQ(b.reg_id, QStringLiteral("040510ALEJRIVE"));
            EXPECT_EQ(b.primary_email.trimmed(), QStringLiteral("pat.rivera.family.household@example-mail.org"));
            EXPECT_EQ(b.primary_emailp2.trimmed(), QStringLiteral("lee@example.org"));
            EXPECT_EQ(b.Primary_lastname2.trimmed(), QStringLiteral("Chen"));
            EXPECT_EQ(b.Reg_Date, QDate(2024, 9, 1));
            // The letters TR at the head of the flags lead back to choice 35, the number stored
            // for the athlete.
            EXPECT_EQ(ethnicity::ChoiceOfText(b.reg_flags), 35);
            // Characters 12 to 15 of the flags, where only the deaf flag, the second of the four,
            // is set.
            EXPECT_EQ(b.reg_flags.mid(11, 4), QStringLiteral("FTFF"));
            EXPECT_EQ(b.hsgrad_year, QStringLiteral("2028"));
            EXPECT_EQ(b.pay_code.trimmed(), QStringLiteral("FULL"));
            EXPECT_EQ(b.middle_name.trimmed(), QStringLiteral("Jane"));
            EXPECT_EQ(b.ath_email.trimmed(), QStringLiteral("alex@example.org"));
            EXPECT_EQ(b.use_secondary, QStringLiteral("Y"));
            EXPECT_EQ(b.is_FinaFed + b.dual_citizen + b.is_inactive, QStringLiteral("YYN"));
        } else {
            // TDX holds 12 of the 14 characters, so the last two cannot come back.
            EXPECT_EQ(b.reg_id.trimmed(), QStringLiteral("040510ALEJRI"));
            EXPECT_EQ(b.citizen_of.trimmed(), QStringLiteral("USA"));
        }
    }
}

TEST_F(WriterTest, InactiveAthletesStayInactiveThroughARosterRoundTrip)
{
    // The fixture's athlete is made inactive directly in the table, and an active one is added
    // beside it.
    gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET is_inactive = 1 WHERE ath_no = ?"), {athlete});
    addAthlete(family, QStringLiteral("Active"), QStringLiteral("Ann"));
    ExportFilters both;
    // Both kinds have to pass the filter, or the files would not hold an inactive and an active
    // athlete to tell apart.
    both.status = StatusFilter::Both;
    const auto rows = LoadExportAthletes(*gDataDB, both);
    ASSERT_EQ(rows.size(), 2u);
    for (const bool swim : {true, false}) {
        SCOPED_TRACE(swim ? "OB3" : "TDX");
        const QStringList lines = swim ? Ob3RosterLines(rows, options) : TdxRosterLines(rows, options);
        InterchangeContext ctx;
        QStringList read;
        ASSERT_TRUE(swim ? ReadInterchangeBytes(ctx, fileBytes(lines), read, QStringLiteral(".OB3"), false)
                         : ReadTdxBytes(ctx, fileBytes(lines), read, QStringLiteral(".TDX"), false));
        QStringList inactive;
        for (qsizetype i = 0; i < read.size(); ++i) {
            if (!read[i].startsWith(QLatin1String("D1")))
                continue;
            ASSERT_TRUE(swim ? LoadOb3Athlete(ctx, read, i) : LoadTdxAthlete(ctx, read, i));
            // Six letters of the last name are enough to tell the two apart: "Active" is whole and
            // "Rivera-Montgomery-Xy" becomes "Rivera". The list follows the order of the D1 lines
            // in the file.
            inactive << ctx.athlete.last_name.left(6) + QLatin1Char(':') + ctx.athlete.is_inactive;
        }
        EXPECT_EQ(inactive, (QStringList{QStringLiteral("Active:N"), QStringLiteral("Rivera:Y")}));
    }
}

TEST_F(WriterTest, RegistrationBatchReadsBackThroughTheReaders)
{
    // No date is set for this batch, and none of the checks below looks at one that depends on it.
    RegistrationOptions o;
    o.club = club;
    o.statuses = QStringLiteral("NRCD");
    const RegistrationBatch b = BuildRegistrationBatch(LoadExportAthletes(*gDataDB, {}), o);
    // The import takes only results files; a registration batch is split into
    // its lines and each line read by the loader of its record.
    InterchangeContext ctx;
    const QStringList read = splitInterchangeLines(fileBytes(b.lines));
    ASSERT_EQ(read, b.lines);
    // The lines are in the order the batch writes them: file, club, the athlete's D1 to D4, then
    // totals. Each loader must get the line of its own record, so the positions here change if the
    // batch gains a line. The D4 line at position 5 is not loaded.
    ASSERT_TRUE(LoadA0Rec(ctx, read[0]));
    EXPECT_EQ(ctx.a0.FileCode, QStringLiteral("10"));
    ASSERT_TRUE(LoadC1Rec(ctx, read[1]));
    // The four letters next to each other; the fifth is in a column of its own further along the
    // line.
    EXPECT_EQ(ctx.team.TeamCode, QStringLiteral("ABCD"));
    ASSERT_TRUE(LoadD1Rec(ctx, read[2]));
    EXPECT_EQ(ctx.d1.SwimmerName.trimmed(), QStringLiteral("Rivera-Montgomery-Xy, Chri J"));
    EXPECT_EQ(ctx.d1.RegNo.trimmed(), QStringLiteral("040510ALEJRI"));
    EXPECT_EQ(ctx.d1.BirthDate, QDate(2010, 4, 5));
    EXPECT_EQ(ctx.d1.RegistrationDate, QDate(2024, 9, 1));
    EXPECT_EQ(ctx.d1.MemberCode, QStringLiteral("N"));
    ASSERT_TRUE(LoadD2Rec(ctx, read[3]));
    EXPECT_EQ(ctx.d2.MailName.trimmed(), QStringLiteral("Sam Rivera"));
    EXPECT_EQ(ctx.d2.Zip.trimmed(), QStringLiteral("97201"));
    ASSERT_TRUE(LoadD3Rec(ctx, read[4]));
    EXPECT_EQ(ethnicity::ChoiceOfText(ctx.d3.Ethnicity), 35);
    EXPECT_EQ(ctx.d3.Deaf, QStringLiteral("T"));
    EXPECT_EQ(ctx.d3.Blind, QStringLiteral("F"));
    ASSERT_TRUE(LoadZ0Rec(ctx, read[6]));
    EXPECT_EQ(ctx.z0.Swimmers, 1);
    // One for the athlete, although four lines with a D code were written.
    EXPECT_EQ(ctx.z0.DRecords, 1);
}

TEST_F(WriterTest, RegistrationTakesTickedCompleteAthletesOnly)
{
    // An empty home phone is enough to make the account's address incomplete, and an athlete of
    // this account is refused for it.
    const qint32 noPhone = addAccount(103, QStringLiteral("Nophone"), {{QStringLiteral("primary_homephone"), ""}});
    // Refused for the address whatever the status; counted.
    addAthlete(noPhone, QStringLiteral("Aaa"), QStringLiteral("Refused"), {{QStringLiteral("NRCDX_status"), "X"}});
    // These four belong to the complete account, so none of them counts as refused. The renewal is
    // taken when R is asked for. The one without a status, the one without a registration date and
    // the one with status X are passed over in each case below.
    addAthlete(family, QStringLiteral("Bbb"), QStringLiteral("Renewal"), {{QStringLiteral("NRCDX_status"), "R"}});
    addAthlete(family, QStringLiteral("Ccc"), QStringLiteral("NoStatus"), {{QStringLiteral("NRCDX_status"), ""}});
    addAthlete(family, QStringLiteral("Ddd"), QStringLiteral("NoDate"), {{QStringLiteral("reg_date"), QVariant()}});
    addAthlete(family, QStringLiteral("Eee"), QStringLiteral("NoReg"), {{QStringLiteral("NRCDX_status"), "X"}});
    const auto rows = LoadExportAthletes(*gDataDB, {});
    const struct
    {
        const char *statuses;
        QStringList names;
    } cases[] = {
        {"R", {QStringLiteral("Bbb")}},
        {"N", {QStringLiteral("Rivera-Montgomery-Xy")}},
        {"NRCD", {QStringLiteral("Bbb"), QStringLiteral("Rivera-Montgomery-Xy")}},
    };
    for (const auto &c : cases) {
        RegistrationOptions o;
        o.club = club;
        o.statuses = QLatin1String(c.statuses);
        // The same loaded rows serve each case; only the wanted statuses differ.
        const RegistrationBatch b = BuildRegistrationBatch(rows, o);
        QStringList names;
        // The batch returns keys, which are looked up as last names so that a failure can be read.
        // The order is compared too.
        for (qint32 athNo : b.exported)
            names << cell(QStringLiteral("SELECT last_name FROM AthleteZT WHERE ath_no = ?"), {athNo}).toString();
        EXPECT_EQ(names, c.names) << c.statuses;
        // The refused count stays 1 whichever statuses are wanted, since the address is checked
        // before the status.
        EXPECT_EQ(b.refused, 1) << c.statuses;
        // Three lines frame the batch and each athlete adds four: 7 lines for one athlete and 11
        // for two. Refused and passed-over athletes leave no line behind.
        EXPECT_EQ(b.lines.size(), 3 + 4 * c.names.size());
    }
    // A body other than USS checks no address.
    RegistrationOptions o;
    o.club = club;
    o.club.ussRegistration = false;
    o.statuses = QStringLiteral("NRCD");
    // The same rows gave one refusal in each case above, so the club's setting alone makes the
    // difference.
    EXPECT_EQ(BuildRegistrationBatch(rows, o).refused, 0);
}
