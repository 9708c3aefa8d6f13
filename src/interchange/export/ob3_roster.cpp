/*
 * Builds the 130-column OB3 roster as a list of lines: an A1 header, a C1 club line, then the
 * lines of each athlete in the order of the rows. The constant tables pair a reader's column with
 * an export field and a form, and PutColumns fills a line from a row through them. The two headers
 * are placed by hand and get their check from withOb3Check; athlete lines take it in place and go
 * to a LineSink one by one.
 */
#include "interchange/export/export_athletes.h"

#include "interchange/export/export_support.h"
#include "interchange/export/roster_columns.h"
#include "interchange/read/line_checks.h"

namespace zt::exp {

namespace {

using F = Field;
using roster::Ath;

// The check is taken from the line as it stands and then written over columns 129 and 130 (index
// 128, counted from 0). Call it after the last put, since a value placed later would not be
// covered. The line passed in stays as it was.
QString withOb3Check(const FixedLine &line)
{
    QString text = line.text();
    text.replace(128, 2, GetOb3CheckSum(text));
    return text;
}

// The athlete lines in the columns the reader takes them from (roster::kOb3..).
// The tables are laid out by hand, one entry a line, to read as tables.
// clang-format off
using namespace roster;

// D1 is written with or without addresses. The age is counted to the run's day when the birth date
// is valid; otherwise the stored age is used.
constexpr PutCol kD1[] = {
    {columnOf(kOb3D1, &Ath::ath_sex), F::ath_sex, Form::Text},
    {columnOf(kOb3D1, &Ath::file_ath_no), F::ath_no, Form::Number},
    {columnOf(kOb3D1, &Ath::last_name), F::last_name, Form::Blanks},
    {columnOf(kOb3D1, &Ath::first_name), F::first_name, Form::Blanks},
    {columnOf(kOb3D1, &Ath::Pref_name), F::pref_name, Form::Blanks},
    {columnOf(kOb3D1, &Ath::Initial), F::initial, Form::Text},
    {columnOf(kOb3D1, &Ath::reg_id), F::reg_id, Form::Blanks},
    {columnOf(kOb3D1, &Ath::birth_date), F::birth_date, Form::Date},
    {columnOf(kOb3D1, &Ath::ath_age), F::ath_age, Form::Age},
    {columnOf(kOb3D1, &Ath::class_year), F::class_year, Form::Text},
    {columnOf(kOb3D1, &Ath::sxgroup_abbr), F::sxgroup_abbr, Form::Text},
    {columnOf(kOb3D1, &Ath::sxsubgroup_abbr), F::sxsubgroup_abbr, Form::Text},
    {columnOf(kOb3D1, &Ath::citizen_of), F::citizen_of, Form::Text},
};
constexpr PutCol kD2[] = {
    {columnOf(kOb3D2, &Ath::primary_address1), F::f_primary_address1, Form::Blanks},
    {columnOf(kOb3D2, &Ath::primary_address2), F::f_primary_address2, Form::Blanks},
    {columnOf(kOb3D2, &Ath::primary_city), F::f_primary_city, Form::Joined},
    {columnOf(kOb3D2, &Ath::primary_state), F::f_primary_state, Form::Text},
    {columnOf(kOb3D2, &Ath::primary_zip), F::f_primary_zip, Form::JoinTrim},
    {columnOf(kOb3D2, &Ath::primary_country), F::f_primary_country, Form::Text},
};
constexpr PutCol kD3[] = {
    {columnOf(kOb3D3, &Ath::primary_offphone), F::f_primary_offphone, Form::JoinTrim},
    {columnOf(kOb3D3, &Ath::primary_homephone), F::f_primary_homephone, Form::JoinTrim},
    {columnOf(kOb3D3, &Ath::primary_faxphone), F::f_primary_faxphone, Form::JoinTrim},
    {columnOf(kOb3D3, &Ath::primary_email), F::f_primary_email, Form::Joined},
};
constexpr PutCol kD4[] = {
    {columnOf(kOb3D4, &Ath::sec_MailTo), F::f_sec_mailto, Form::Blanks},
    {columnOf(kOb3D4, &Ath::sec_address1), F::f_sec_address1, Form::Blanks},
    {columnOf(kOb3D4, &Ath::sec_city), F::f_sec_city, Form::Text},
    {columnOf(kOb3D4, &Ath::sec_state), F::f_sec_state, Form::Text},
    {columnOf(kOb3D4, &Ath::sec_zip), F::f_sec_zip, Form::JoinTrim},
    {columnOf(kOb3D4, &Ath::sec_country), F::f_sec_country, Form::Text},
    {columnOf(kOb3D4, &Ath::use_secondary), F::use_secondary, Form::Flag},
    {columnOf(kOb3D4, &Ath::group_abbr), F::group_abbr, Form::Text},
    {columnOf(kOb3D4, &Ath::subgroup_abbr), F::subgroup_abbr, Form::Text},
};
// The field named beside reg_flags is not what fills that column: the form RegFlags ignores it and
// builds the text from the whole row.
constexpr PutCol kD5[] = {
    {columnOf(kOb3D5, &Ath::primary_MailTo), F::f_primary_mailto, Form::Blanks},
    {columnOf(kOb3D5, &Ath::sec_address2), F::f_sec_address2, Form::Blanks},
    {columnOf(kOb3D5, &Ath::reg_flags), F::ethnic_choice, Form::RegFlags},
    {columnOf(kOb3D5, &Ath::hsgrad_year), F::HSGrad_Year, Form::Text},
    {columnOf(kOb3D5, &Ath::Reg_Date), F::reg_date, Form::Date},
    {columnOf(kOb3D5, &Ath::is_FinaFed), F::is_FinaFed, Form::Flag},
    {columnOf(kOb3D5, &Ath::dual_citizen), F::dual_citizen, Form::Flag},
    {columnOf(kOb3D5, &Ath::is_inactive), F::is_inactive, Form::Flag},
    {columnOf(kOb3D5, &Ath::pay_code), F::pay_code, Form::Text},
    // The facility's first letter, which the readers pass over.
    {Col<Ath>{107, 1, K::Text, &Ath::facility_abbr}, F::facility_abbr, Form::First},
    {columnOf(kOb3D5, &Ath::primary_city), F::f_primary_city, Form::Joined},
    {columnOf(kOb3D5, &Ath::sec_city), F::f_sec_city, Form::Joined},
};
constexpr PutCol kD6[] = {
    {columnOf(kOb3D6, &Ath::DoctorName), F::DoctorName, Form::JoinTrim},
    {columnOf(kOb3D6, &Ath::DoctorPhone), F::DoctorPhone, Form::JoinTrim},
    {columnOf(kOb3D6, &Ath::EmerContact), F::EmerContact, Form::JoinTrim},
    {columnOf(kOb3D6, &Ath::EmerPhone), F::EmerPhone, Form::JoinTrim},
};
// The primary email stands here as well as in D3, as the cities of D5 do in earlier lines. Which
// characters land in each line follows from the column's kind in the reader's table, not from the
// entry here. Keep the form Joined in both email entries, so that both lines cut the same
// converted text.
constexpr PutCol kD7[] = {
    {columnOf(kOb3D7, &Ath::sec_offphone), F::f_sec_offphone, Form::JoinTrim},
    {columnOf(kOb3D7, &Ath::sec_homephone), F::f_sec_homephone, Form::JoinTrim},
    {columnOf(kOb3D7, &Ath::sec_faxphone), F::f_sec_faxphone, Form::JoinTrim},
    {columnOf(kOb3D7, &Ath::sec_email), F::f_sec_email, Form::JoinTrim},
    {columnOf(kOb3D7, &Ath::primary_email), F::f_primary_email, Form::Joined},
};
// Each CR LF pair shrinks to one bar: "asthma", CR LF, "pollen" becomes "asthma|pollen" and takes
// 13 columns instead of 14.
constexpr PutCol kD8[] = {{columnOf(kOb3D8, &Ath::MedCondition), F::MedCondition, Form::Bars}};
constexpr PutCol kD9[] = {{columnOf(kOb3D9, &Ath::Medication), F::Medication, Form::Bars}};
constexpr PutCol kDA[] = {
    {columnOf(kOb3DA, &Ath::CusPrompt1), F::CusPrompt1, Form::Trim},
    {columnOf(kOb3DA, &Ath::CusValue1), F::CusValue1, Form::Trim},
    {columnOf(kOb3DA, &Ath::CusPrompt2), F::CusPrompt2, Form::Trim},
    {columnOf(kOb3DA, &Ath::CusValue2), F::CusValue2, Form::Trim},
    {columnOf(kOb3DA, &Ath::CusPrompt3), F::CusPrompt3, Form::Trim},
    {columnOf(kOb3DA, &Ath::CusValue3), F::CusValue3, Form::Trim},
};
constexpr PutCol kDB[] = {
    {columnOf(kOb3DB, &Ath::primary_lastname), F::f_primary_lastname, Form::JoinTrim},
    {columnOf(kOb3DB, &Ath::primary_firstname1), F::f_primary_firstname1, Form::JoinTrim},
    {columnOf(kOb3DB, &Ath::Primary_firstname2), F::f_primary_firstname2, Form::JoinTrim},
    {columnOf(kOb3DB, &Ath::sec_lastname), F::f_sec_lastname, Form::JoinTrim},
    {columnOf(kOb3DB, &Ath::sec_firstname1), F::f_sec_firstname1, Form::JoinTrim},
    {columnOf(kOb3DB, &Ath::sec_firstname2), F::f_sec_firstname2, Form::JoinTrim},
};
// The escrow is stored as a raw number that Money::fromRaw turns into an amount; 12.5 is then
// written "12.50". A zero amount is written too, not left blank.
constexpr PutCol kDC[] = {
    {columnOf(kOb3DC, &Ath::school_name), F::school_name, Form::JoinTrim},
    {columnOf(kOb3DC, &Ath::begin_date), F::begin_date, Form::Date},
    {columnOf(kOb3DC, &Ath::start_date), F::f_start_date, Form::Date},
    {columnOf(kOb3DC, &Ath::is_inactive2), F::f_is_inactive, Form::Flag},
    {columnOf(kOb3DC, &Ath::entryfee_escrow), F::f_entryfee_escrow, Form::Escrow},
    {columnOf(kOb3DC, &Ath::facility_abbr2), F::f_facility_abbr, Form::Text},
    {columnOf(kOb3DC, &Ath::facility_abbr), F::facility_abbr, Form::Text},
};
constexpr PutCol kDD[] = {
    {columnOf(kOb3DD, &Ath::primary_cellphone), F::f_primary_cellphone, Form::JoinTrim},
    {columnOf(kOb3DD, &Ath::primary_offphonep2), F::f_primary_offphonep2, Form::JoinTrim},
    {columnOf(kOb3DD, &Ath::primary_cellphonep2), F::f_primary_cellphonep2, Form::JoinTrim},
    {columnOf(kOb3DD, &Ath::sec_cellphone), F::f_sec_cellphone, Form::JoinTrim},
    {columnOf(kOb3DD, &Ath::sec_offphonep2), F::f_sec_offphonep2, Form::JoinTrim},
    {columnOf(kOb3DD, &Ath::sec_cellphonep2), F::f_sec_cellphonep2, Form::JoinTrim},
};
constexpr PutCol kDE[] = {
    {columnOf(kOb3DE, &Ath::primary_emailp2), F::f_primary_emailp2, Form::Joined},
    {columnOf(kOb3DE, &Ath::sec_emailp2), F::f_sec_emailp2, Form::JoinTrim},
    {columnOf(kOb3DE, &Ath::Primary_lastname2), F::f_primary_lastname2, Form::JoinTrim},
};
constexpr PutCol kDF[] = {
    {columnOf(kOb3DF, &Ath::middle_name), F::middle_name, Form::Trim},
    {columnOf(kOb3DF, &Ath::ath_phone), F::ath_phone, Form::Trim},
    {columnOf(kOb3DF, &Ath::ath_email), F::ath_email, Form::JoinTrim},
};

// Both members only point at constants that live as long as the program, so nothing is owned here.
// The order of kAddressLines is the order of the lines in the file.
struct AthleteLine
{
    const char16_t *code;
    std::span<const PutCol> columns;
};
// After D1, the lines that hold something in columns 1 to 120.
constexpr AthleteLine kAddressLines[] = {
    {u"D2", kD2}, {u"D3", kD3}, {u"D4", kD4}, {u"D5", kD5}, {u"D6", kD6}, {u"D7", kD7}, {u"D8", kD8},
    {u"D9", kD9}, {u"DA", kDA}, {u"DB", kDB}, {u"DC", kDC}, {u"DD", kDD}, {u"DE", kDE}, {u"DF", kDF},
};
// clang-format on

} // namespace

QString Ob3A1Line(const RosterOptions &o)
{
    FixedLine l(130);
    l.put(1, 2, u"A1");
    l.put(3, 2, u"03");
    l.put(5, 25, u"Rosters Only");
    l.put(30, 15, kMaker);
    l.put(45, 14, QStringLiteral("Zentally ") + versionText());
    l.put(59, 8, Mmddyyyy(o.runTime.date()));
    l.put(67, 9, Ob3TimeText(o.runTime.time()));
    l.put(76, 45, o.club.organisation);
    return withOb3Check(l);
}

QString Ob3C1Line(const ClubInfo &club)
{
    FixedLine l(130);
    l.put(1, 2, u"C1");
    l.put(3, 5, club.teamAbbr);
    // The breaks are converted before put cuts the text to 30, so a CR LF pair uses up one column
    // of the field and not two.
    l.put(8, 30, LineBreaksToBlanks(club.teamName));
    l.put(54, 2, club.lsc);
    return withOb3Check(l);
}

// D1 goes out whatever it holds. The same buffer serves every line of the athlete, so each must be
// complete when it is handed to the sink, and the sink has to take what it needs before add
// returns.
void Ob3AthleteLines(const ExportRow &r, const RosterOptions &o, LineSink &out)
{
    // One line at a time, each cleared to blanks before it is filled.
    FixedLine l(130);
    const QDate runDate = o.runTime.date();
    l.put(1, 2, u"D1");
    PutColumns(l, kD1, r, runDate);
    l.putOb3Check();
    out.add(l);
    if (!o.includeAddresses)
        return;
    for (const AthleteLine &line : kAddressLines) {
        l.clear();
        PutColumns(l, line.columns, r, runDate);
        // The code is placed only after this test, as it would itself fill columns 1 and 2 and no
        // line would ever be left out. Columns 121 to 128 are not looked at, so a value standing
        // there alone does not bring the line into the file.
        if (l.blankUpTo(120))
            continue;
        l.put(1, 2, QStringView(line.code));
        // The check is computed from the line's present content, so the code has to be in place
        // first.
        l.putOb3Check();
        out.add(l);
    }
}

QStringList Ob3AthleteLines(const ExportRow &row, const RosterOptions &o)
{
    LineList list;
    Ob3AthleteLines(row, o, list);
    return list.lines;
}

// The headers join the list directly, as they come with their check already in place, while the
// athlete lines arrive through the sink. With no rows the result is just A1 and C1; no closing
// line with totals follows.
QStringList Ob3RosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o)
{
    LineList list;
    list.lines << Ob3A1Line(o) << Ob3C1Line(o.club);
    for (const ExportRow &r : rows)
        Ob3AthleteLines(r, o, list);
    return list.lines;
}

} // namespace zt::exp
