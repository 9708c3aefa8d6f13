/*
 * Turns athlete rows into the 120-column lines of a TDX roster: an A1 header and a C1 club line,
 * then for each athlete a D1 line and, when addresses are wanted, the further lines that are not
 * blank. Some fields appear in two tables, and the kind of the reader's column decides which part
 * of the value each line takes. PutColumns does the filling for the tables, while the headers are
 * placed by hand. The check goes in last, on a text copy for the headers and in the line itself
 * for athletes.
 */
#include "interchange/export/export_athletes.h"

#include "interchange/export/export_support.h"
#include "interchange/export/roster_columns.h"
#include "interchange/read/line_checks.h"

namespace zt::exp {

namespace {

using F = Field;
using roster::Ath;

// Writes the check over columns 119 and 120, which is index 118 counted from 0. It replaces two
// characters, so the text keeps its 120 columns only with a check of two.
QString withTdxCheck(const FixedLine &line)
{
    QString text = line.text();
    text.replace(118, 2, GetTdxLineCheckSum(text));
    return text;
}

// The athlete lines in the columns the reader takes them from (roster::kTdx..).
// The tables are laid out by hand, one entry a line, to read as tables.
// clang-format off
using namespace roster;

// The form TdxGroup serves a column in two ranges: the group "ABC" puts "AB" in the first and "C"
// in the second, while "ABCD" gives only "AB". The inactive mark is "X" or nothing; the flag as
// "Y" or "N" stands in DF.
constexpr PutCol kD1[] = {
    {columnOf(kTdxD1, &Ath::ath_sex), F::ath_sex, Form::Text},
    {columnOf(kTdxD1, &Ath::file_ath_no), F::ath_no, Form::Number},
    {columnOf(kTdxD1, &Ath::last_name), F::last_name, Form::Text},
    {columnOf(kTdxD1, &Ath::first_name), F::first_name, Form::Text},
    {columnOf(kTdxD1, &Ath::Initial), F::initial, Form::Text},
    {columnOf(kTdxD1, &Ath::reg_id), F::reg_id, Form::Text},
    {columnOf(kTdxD1, &Ath::birth_date), F::birth_date, Form::TdxDate},
    {columnOf(kTdxD1, &Ath::ath_age), F::ath_age, Form::Age},
    {columnOf(kTdxD1, &Ath::class_year), F::class_year, Form::Text},
    {columnOf(kTdxD1, &Ath::sxgroup_abbr), F::sxgroup_abbr, Form::TdxGroup},
    {columnOf(kTdxD1, &Ath::primary_city), F::f_primary_city, Form::Text},
    {columnOf(kTdxD1, &Ath::primary_state), F::f_primary_state, Form::Text},
    {columnOf(kTdxD1, &Ath::inactive_mark), F::is_inactive, Form::Mark},
    {columnOf(kTdxD1, &Ath::sxsubgroup_abbr), F::sxsubgroup_abbr, Form::Text},
};
// BlanksEach cuts the stored text first and converts it afterwards. In a field of 8, "12 Elm", CR
// LF, "Flat 2" is cut after the LF and gives "12 Elm" and blanks, where the form Blanks would give
// "12 Elm F". D7 cuts the addresses the same way, so both lines count stored characters. A CR LF
// pair split by a cut leaves a lone CR or LF, which the line places as a blank.
constexpr PutCol kD2[] = {
    {columnOf(kTdxD2, &Ath::primary_address1), F::f_primary_address1, Form::BlanksEach},
    {columnOf(kTdxD2, &Ath::primary_address2), F::f_primary_address2, Form::BlanksEach},
    {columnOf(kTdxD2, &Ath::primary_zip), F::f_primary_zip, Form::Text},
    {columnOf(kTdxD2, &Ath::primary_country), F::f_primary_country, Form::Text},
    {columnOf(kTdxD2, &Ath::primary_homephone), F::f_primary_homephone, Form::Text},
    {columnOf(kTdxD2, &Ath::primary_offphone), F::f_primary_offphone, Form::Text},
    {columnOf(kTdxD2, &Ath::primary_faxphone), F::f_primary_faxphone, Form::Text},
};
constexpr PutCol kD3[] = {{columnOf(kTdxD3, &Ath::citizen_of), F::citizen_of, Form::Text}};
constexpr PutCol kD4[] = {{columnOf(kTdxD4, &Ath::sec_offphone), F::f_sec_offphone, Form::Text}};
constexpr PutCol kD6[] = {
    {columnOf(kTdxD6, &Ath::sec_city), F::f_sec_city, Form::Text},
    {columnOf(kTdxD6, &Ath::sec_state), F::f_sec_state, Form::Text},
    {columnOf(kTdxD6, &Ath::sec_zip), F::f_sec_zip, Form::Text},
    {columnOf(kTdxD6, &Ath::sec_country), F::f_sec_country, Form::Text},
    {columnOf(kTdxD6, &Ath::sec_address1), F::f_sec_address1, Form::Blanks},
    {columnOf(kTdxD6, &Ath::primary_city), F::f_primary_city, Form::Text},
};
constexpr PutCol kD7[] = {
    {columnOf(kTdxD7, &Ath::CusPrompt3), F::CusPrompt3, Form::Trim},
    {columnOf(kTdxD7, &Ath::CusValue3), F::CusValue3, Form::Trim},
    {columnOf(kTdxD7, &Ath::primary_MailTo), F::f_primary_mailto, Form::BlanksEach},
    {columnOf(kTdxD7, &Ath::primary_address1), F::f_primary_address1, Form::BlanksEach},
    {columnOf(kTdxD7, &Ath::primary_address2), F::f_primary_address2, Form::BlanksEach},
    {columnOf(kTdxD7, &Ath::primary_homephone), F::f_primary_homephone, Form::Text},
    {columnOf(kTdxD7, &Ath::primary_offphone), F::f_primary_offphone, Form::Text},
    {columnOf(kTdxD7, &Ath::primary_faxphone), F::f_primary_faxphone, Form::Text},
};
constexpr PutCol kD8[] = {
    {columnOf(kTdxD8, &Ath::DoctorName), F::DoctorName, Form::Text},
    {columnOf(kTdxD8, &Ath::DoctorPhone), F::DoctorPhone, Form::Text},
    {columnOf(kTdxD8, &Ath::EmerContact), F::EmerContact, Form::Text},
    {columnOf(kTdxD8, &Ath::EmerPhone), F::EmerPhone, Form::Text},
};
constexpr PutCol kD9[] = {
    {columnOf(kTdxD9, &Ath::sec_homephone), F::f_sec_homephone, Form::Text},
    {columnOf(kTdxD9, &Ath::sec_faxphone), F::f_sec_faxphone, Form::Text},
    // The first 36 characters after their line breaks became blanks, the
    // four after them before.
    {columnOf(kTdxD9, &Ath::primary_email), F::f_primary_email, Form::Blanks, Form::BlanksEach},
    {columnOf(kTdxD9, &Ath::sec_email), F::f_sec_email, Form::Blanks},
};
constexpr PutCol kDA[] = {{columnOf(kTdxDA, &Ath::MedCondition), F::MedCondition, Form::Bars}};
constexpr PutCol kDB[] = {{columnOf(kTdxDB, &Ath::Medication), F::Medication, Form::Bars}};
// MedCondition and Medication come back here in the form DA and DB use. For a column of an
// appended kind PutColumns skips the characters an earlier line holds, and that count fits only
// while both lines convert the text alike.
constexpr PutCol kDC[] = {
    {columnOf(kTdxDC, &Ath::CusPrompt1), F::CusPrompt1, Form::Trim},
    {columnOf(kTdxDC, &Ath::CusValue1), F::CusValue1, Form::Trim},
    {columnOf(kTdxDC, &Ath::CusPrompt2), F::CusPrompt2, Form::Trim},
    {columnOf(kTdxDC, &Ath::CusValue2), F::CusValue2, Form::Trim},
    {columnOf(kTdxDC, &Ath::sec_firstname2), F::f_sec_firstname2, Form::Trim},
    {columnOf(kTdxDC, &Ath::MedCondition), F::MedCondition, Form::Bars},
    {columnOf(kTdxDC, &Ath::Medication), F::Medication, Form::Bars},
};
constexpr PutCol kDD[] = {
    {columnOf(kTdxDD, &Ath::primary_lastname), F::f_primary_lastname, Form::Trim},
    {columnOf(kTdxDD, &Ath::primary_firstname1), F::f_primary_firstname1, Form::Trim},
    {columnOf(kTdxDD, &Ath::Primary_firstname2), F::f_primary_firstname2, Form::Trim},
    {columnOf(kTdxDD, &Ath::sec_lastname), F::f_sec_lastname, Form::Trim},
    {columnOf(kTdxDD, &Ath::sec_firstname1), F::f_sec_firstname1, Form::Trim},
    {columnOf(kTdxDD, &Ath::group_abbr), F::group_abbr, Form::Trim},
    {columnOf(kTdxDD, &Ath::subgroup_abbr), F::subgroup_abbr, Form::Trim},
};
constexpr PutCol kDE[] = {
    {columnOf(kTdxDE, &Ath::sec_MailTo), F::f_sec_mailto, Form::Trim},
    {columnOf(kTdxDE, &Ath::sec_address2), F::f_sec_address2, Form::Trim},
    {columnOf(kTdxDE, &Ath::sec_offphone), F::f_sec_offphone, Form::Text},
    {columnOf(kTdxDE, &Ath::Pref_name), F::pref_name, Form::Trim},
};
// The dates here are written mmddyyyy, unlike the birth date in D1. The flags and the amount give
// a text even when unset or zero, so they keep this line from being found blank.
constexpr PutCol kDF[] = {
    {columnOf(kTdxDF, &Ath::school_name), F::school_name, Form::Trim},
    {columnOf(kTdxDF, &Ath::begin_date), F::begin_date, Form::Date},
    {columnOf(kTdxDF, &Ath::start_date), F::f_start_date, Form::Date},
    {columnOf(kTdxDF, &Ath::is_inactive2), F::f_is_inactive, Form::Flag},
    {columnOf(kTdxDF, &Ath::entryfee_escrow), F::f_entryfee_escrow, Form::Escrow},
    {columnOf(kTdxDF, &Ath::facility_abbr2), F::f_facility_abbr, Form::First},
    // The athlete's own flag, where the readers take it from, so that an
    // inactive athlete stays inactive through a roster's round trip.
    {columnOf(kTdxDF, &Ath::is_inactive), F::is_inactive, Form::Flag},
};

// The span refers to one of the tables above and owns nothing. A further table is written only
// once it has an entry in kAddressLines, and its place there is its place in the file.
struct AthleteLine
{
    const char16_t *code;
    std::span<const PutCol> columns;
};
// After D1, the lines that hold something in columns 1 to 120 (a TDX
// roster has no D5 line).
constexpr AthleteLine kAddressLines[] = {
    {u"D2", kD2}, {u"D3", kD3}, {u"D4", kD4}, {u"D6", kD6}, {u"D7", kD7}, {u"D8", kD8}, {u"D9", kD9},
    {u"DA", kDA}, {u"DB", kDB}, {u"DC", kDC}, {u"DD", kDD}, {u"DE", kDE}, {u"DF", kDF},
};
// clang-format on

} // namespace

QString TdxA1Line(const RosterOptions &o)
{
    FixedLine l(120);
    l.put(1, 2, u"A1");
    l.put(3, 2, u"03");
    l.put(5, 25, u"Rosters Only");
    l.put(30, 25, o.club.organisation);
    // The prefix takes three of the eight columns, so five are left for the version and a longer
    // one is cut.
    l.put(55, 8, QStringLiteral("ZT ") + versionText());
    l.put(63, 8, TdxDateText(o.runTime.date()));
    l.put(71, 8, TdxTimeText(o.runTime.time()));
    l.put(79, 2, u" 1");
    return withTdxCheck(l);
}

QString TdxC1Line(const ClubInfo &club)
{
    FixedLine l(120);
    // Converted before it is split, so that both pieces are cut from the same text. A name of 30
    // characters puts 25 in columns 7 to 31 and the last five in 102 to 106; one of 25 or fewer
    // leaves the second field blank, and anything past 30 is dropped.
    const QString name = LineBreaksToBlanks(club.teamName);
    l.put(1, 2, u"C1");
    l.put(3, 4, club.teamAbbr.left(4));
    l.put(7, 25, name.left(25));
    l.put(102, 5, name.mid(25, 5));
    return withTdxCheck(l);
}

void TdxAthleteLines(const ExportRow &r, const RosterOptions &o, LineSink &out)
{
    // One line at a time, each cleared to blanks before it is filled.
    FixedLine l(120);
    const QDate runDate = o.runTime.date();
    l.put(1, 2, u"D1");
    PutColumns(l, kD1, r, runDate);
    l.putTdxCheck();
    out.add(l);
    if (!o.includeAddresses)
        return;
    for (const AthleteLine &line : kAddressLines) {
        // The buffer still holds the previous line, its code and check included; without this they
        // would show through wherever the next table places nothing.
        l.clear();
        PutColumns(l, line.columns, r, runDate);
        // This looks at the whole line, the check's columns included, so it has to come before
        // both the code and the check are placed. Either of them would make an empty line look
        // filled.
        if (l.blankUpTo(120))
            continue;
        l.put(1, 2, QStringView(line.code));
        l.putTdxCheck();
        out.add(l);
    }
}

QStringList TdxAthleteLines(const ExportRow &row, const RosterOptions &o)
{
    LineList list;
    TdxAthleteLines(row, o, list);
    return list.lines;
}

// Every athlete's ages are counted to the same day, the one in the options' runTime. An empty set
// of rows still gives the two headers.
QStringList TdxRosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o)
{
    LineList list;
    list.lines << TdxA1Line(o) << TdxC1Line(o.club);
    for (const ExportRow &r : rows)
        TdxAthleteLines(r, o, list);
    return list.lines;
}

} // namespace zt::exp
