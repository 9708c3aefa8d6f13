/*
 * Describes the athlete lines of the two roster formats as constexpr arrays of Col entries that
 * code can loop over. An entry holds a start column, a width, a kind, a pointer to the
 * ImportAthleteRecord member and, where the kind needs them, further numbers. Columns count from 1
 * and the line's own code fills 1 and 2, so the data starts at 3. The same code stands for
 * different fields in OB3 and TDX, so a table has to be picked by format and code together. Lines
 * that append add to what an earlier line left in the record, which means one athlete's lines must
 * be loaded in file order into one record. columnOf looks up the entry of a given member in one
 * table.
 */
#pragma once
// The athlete lines of the OB3 and TDX roster files as column tables: for
// each line, the fields it carries, the columns they stand in and how they
// read. The record loaders read a roster by these tables and the roster
// writers place their values by them, so a field written is a field read
// back. Where a field goes on in a second range (Joined kinds) or on a
// later line (Appended kinds, Continued36), the tables say so too.
#include "interchange/read/column_table.h"
#include "interchange/read/records.h"

#include <array>
#include <stdexcept>
#include <type_traits>

// The tables are laid out by hand, one entry a line, to read as tables.
// clang-format off

namespace zt::roster {

using K = ColKind;
using Ath = ImportAthleteRecord;

// ---- OB3 athlete lines ----------------------------------------------------

inline constexpr std::array<Col<Ath>, 14> kOb3D1{{
    {3, 1, K::Text, &Ath::ath_sex, 1},
    {4, 5, K::Text, &Ath::file_ath_no},
    {9, 20, K::Trimmed, &Ath::last_name},
    {29, 20, K::Trimmed, &Ath::first_name},
    {49, 20, K::Trimmed, &Ath::Pref_name},
    {69, 1, K::Trimmed, &Ath::Initial},
    {70, 14, K::Trimmed, &Ath::reg_id},
    {89, 8, K::Date, &Ath::birth_date},
    {97, 3, K::Whole, &Ath::ath_age},
    {100, 2, K::Trimmed, &Ath::class_year},
    {106, 3, K::Trimmed, &Ath::sxgroup_abbr},
    {109, 3, K::Trimmed, &Ath::sxsubgroup_abbr},
    {112, 1, K::Trimmed, &Ath::inactive_mark, 1},
    {113, 3, K::Trimmed, &Ath::citizen_of},
}};
// The state is cut in two: columns 93-94 give its first two characters and column 108, behind the
// country in 105-107, the third. The city has only 20 columns here; D5 brings up to 10 more.
inline constexpr std::array<Col<Ath>, 6> kOb3D2{{
    {3, 30, K::Trimmed, &Ath::primary_address1},
    {33, 30, K::Trimmed, &Ath::primary_address2},
    {63, 20, K::Trimmed, &Ath::primary_city},
    {93, 2, K::JoinedTrimmed, &Ath::primary_state, 0, 108, 1},
    {95, 10, K::Trimmed, &Ath::primary_zip},
    {105, 3, K::Trimmed, &Ath::primary_country, 3},
}};
// The email has 36 columns here, 93 to 128; its remaining characters come with D7.
inline constexpr std::array<Col<Ath>, 4> kOb3D3{{
    {33, 20, K::Trimmed, &Ath::primary_offphone},
    {53, 20, K::Trimmed, &Ath::primary_homephone},
    {73, 20, K::Trimmed, &Ath::primary_faxphone},
    {93, 36, K::Trimmed, &Ath::primary_email},
}};
// sec_state is cut like the primary state, 103-104 plus 118, but under the kind StateKeep instead
// of JoinedTrimmed. sec_city is only the first 20 characters, and the second address line stands
// on D5.
inline constexpr std::array<Col<Ath>, 9> kOb3D4{{
    {3, 40, K::Trimmed, &Ath::sec_MailTo},
    {43, 30, K::Trimmed, &Ath::sec_address1},
    {73, 20, K::Trimmed, &Ath::sec_city},
    {103, 2, K::StateKeep, &Ath::sec_state, 0, 118, 1},
    {105, 10, K::Trimmed, &Ath::sec_zip},
    {115, 3, K::Trimmed, &Ath::sec_country},
    {119, 1, K::Trimmed, &Ath::use_secondary},
    {120, 3, K::Trimmed, &Ath::group_abbr},
    {123, 3, K::Trimmed, &Ath::subgroup_abbr},
}};
// The last two entries finish the cities begun on D2 and D4. Their final number, 20, is the width
// of the city column on those lines and has to change with it. A city of 24 characters has 1 to 20
// on D2 and 21 to 24 here in columns 108-111.
inline constexpr std::array<Col<Ath>, 11> kOb3D5{{
    {3, 40, K::Trimmed, &Ath::primary_MailTo},
    {43, 30, K::Trimmed, &Ath::sec_address2},
    {73, 15, K::Text, &Ath::reg_flags},
    {88, 4, K::Text, &Ath::hsgrad_year},
    {92, 8, K::Date, &Ath::Reg_Date},
    {100, 1, K::Text, &Ath::is_FinaFed},
    {101, 1, K::Text, &Ath::dual_citizen},
    {102, 1, K::Text, &Ath::is_inactive},
    {103, 4, K::Text, &Ath::pay_code},
    {108, 10, K::Appended, &Ath::primary_city, 0, 0, 20},
    {118, 10, K::Appended, &Ath::sec_city, 0, 0, 20},
}};
inline constexpr std::array<Col<Ath>, 4> kOb3D6{{
    {3, 30, K::Trimmed, &Ath::DoctorName},
    {33, 20, K::Trimmed, &Ath::DoctorPhone},
    {53, 30, K::Trimmed, &Ath::EmerContact},
    {83, 20, K::Trimmed, &Ath::EmerPhone},
}};
// Columns 113-126 carry on the email begun on D3: 36 + 14 gives 50 characters, the width sec_email
// gets here in one piece.
inline constexpr std::array<Col<Ath>, 5> kOb3D7{{
    {3, 20, K::Trimmed, &Ath::sec_offphone},
    {23, 20, K::Trimmed, &Ath::sec_homephone},
    {43, 20, K::Trimmed, &Ath::sec_faxphone},
    {63, 50, K::Trimmed, &Ath::sec_email},
    {113, 14, K::Continued36, &Ath::primary_email},
}};
// One text takes the whole line, columns 3 to 122; kOb3D9 is laid out the same way for Medication.
inline constexpr std::array<Col<Ath>, 1> kOb3D8{{{3, 120, K::MultiLine, &Ath::MedCondition}}};
inline constexpr std::array<Col<Ath>, 1> kOb3D9{{{3, 120, K::MultiLine, &Ath::Medication}}};
inline constexpr std::array<Col<Ath>, 6> kOb3DA{{
    {3, 20, K::Trimmed, &Ath::CusPrompt1},
    {23, 20, K::Trimmed, &Ath::CusValue1},
    {43, 20, K::Trimmed, &Ath::CusPrompt2},
    {63, 20, K::Trimmed, &Ath::CusValue2},
    {83, 20, K::Trimmed, &Ath::CusPrompt3},
    {103, 20, K::Trimmed, &Ath::CusValue3},
}};
inline constexpr std::array<Col<Ath>, 6> kOb3DB{{
    {3, 20, K::Trimmed, &Ath::primary_lastname},
    {23, 20, K::Trimmed, &Ath::primary_firstname1},
    {43, 20, K::Trimmed, &Ath::Primary_firstname2},
    {63, 20, K::Trimmed, &Ath::sec_lastname},
    {83, 20, K::Trimmed, &Ath::sec_firstname1},
    {103, 20, K::Trimmed, &Ath::sec_firstname2},
}};
// is_inactive2 is a member of its own, apart from the is_inactive that D5 fills. facility_abbr2
// stands before facility_abbr, so the two targets are easily swapped by mistake.
inline constexpr std::array<Col<Ath>, 7> kOb3DC{{
    {3, 30, K::Trimmed, &Ath::school_name},
    {33, 8, K::Date, &Ath::begin_date},
    {41, 8, K::Date, &Ath::start_date},
    {49, 1, K::Trimmed, &Ath::is_inactive2},
    {50, 6, K::Trimmed, &Ath::entryfee_escrow},
    {56, 3, K::Trimmed, &Ath::facility_abbr2},
    {59, 3, K::Trimmed, &Ath::facility_abbr},
}};
inline constexpr std::array<Col<Ath>, 6> kOb3DD{{
    {3, 20, K::Trimmed, &Ath::primary_cellphone},
    {23, 20, K::Trimmed, &Ath::primary_offphonep2},
    {43, 20, K::Trimmed, &Ath::primary_cellphonep2},
    {63, 20, K::Trimmed, &Ath::sec_cellphone},
    {83, 20, K::Trimmed, &Ath::sec_offphonep2},
    {103, 20, K::Trimmed, &Ath::sec_cellphonep2},
}};
// The first email lies on both sides of the second: 36 characters in 3-38 and 14 in 89-102,
// together 50, with sec_emailp2 in 39-88 between them.
inline constexpr std::array<Col<Ath>, 3> kOb3DE{{
    {3, 36, K::JoinedTrimmed, &Ath::primary_emailp2, 0, 89, 14},
    {39, 50, K::Trimmed, &Ath::sec_emailp2},
    {103, 20, K::Trimmed, &Ath::Primary_lastname2},
}};
inline constexpr std::array<Col<Ath>, 3> kOb3DF{{
    {3, 20, K::Trimmed, &Ath::middle_name},
    {23, 20, K::Trimmed, &Ath::ath_phone},
    {43, 50, K::Trimmed, &Ath::ath_email},
}};

// ---- TDX athlete lines ----------------------------------------------------

inline constexpr std::array<Col<Ath>, 15> kTdxD1{{
    {3, 1, K::Text, &Ath::ath_sex, 1},
    {4, 5, K::Text, &Ath::file_ath_no},
    {9, 15, K::Joined, &Ath::last_name, 0, 99, 5},
    {24, 12, K::Joined, &Ath::first_name, 0, 104, 8},
    {0, 0, K::Blanks, &Ath::Pref_name, 1},
    {36, 1, K::Trimmed, &Ath::Initial},
    {37, 12, K::Trimmed, &Ath::reg_id},
    {54, 8, K::TdxDate, &Ath::birth_date},
    {62, 2, K::Whole, &Ath::ath_age},
    {64, 2, K::Trimmed, &Ath::class_year},
    {68, 2, K::Joined, &Ath::sxgroup_abbr, 0, 115, 1},
    {112, 3, K::Trimmed, &Ath::sxsubgroup_abbr},
    {96, 1, K::Trimmed, &Ath::inactive_mark, 1},
    {70, 20, K::Trimmed, &Ath::primary_city},
    {90, 2, K::JoinedTrimmed, &Ath::primary_state, 0, 98, 1},
}};
// Addresses have 25 columns and phones 12 here, against 30 and 20 in OB3; D7 supplies the rest.
// The home phone comes before the office phone, the reverse of OB3 D3.
inline constexpr std::array<Col<Ath>, 7> kTdxD2{{
    {3, 25, K::Trimmed, &Ath::primary_address1},
    {28, 25, K::Trimmed, &Ath::primary_address2},
    {53, 10, K::Trimmed, &Ath::primary_zip},
    {63, 3, K::Trimmed, &Ath::primary_country, 3},
    {78, 12, K::Trimmed, &Ath::primary_homephone},
    {90, 12, K::Trimmed, &Ath::primary_offphone},
    {102, 12, K::Trimmed, &Ath::primary_faxphone},
}};
inline constexpr std::array<Col<Ath>, 1> kTdxD3{{{3, 3, K::Trimmed, &Ath::citizen_of}}};
// Holds the first 12 characters of this phone; DE appends the other 8.
inline constexpr std::array<Col<Ath>, 1> kTdxD4{{{27, 12, K::Trimmed, &Ath::sec_offphone}}};
// The secondary city fits here whole in 30 columns, unlike in OB3. The entry at 109 belongs to the
// primary city, whose first 20 characters came with D1.
inline constexpr std::array<Col<Ath>, 6> kTdxD6{{
    {33, 30, K::Trimmed, &Ath::sec_city},
    {63, 3, K::Text, &Ath::sec_state},
    {66, 10, K::Trimmed, &Ath::sec_zip},
    {76, 3, K::Trimmed, &Ath::sec_country},
    {79, 30, K::Trimmed, &Ath::sec_address1},
    {109, 10, K::Appended, &Ath::primary_city, 0, 0, 20},
}};
// The five appended entries complete fields of D2, and their last number repeats the width used
// there, 25 or 12. A 28-character address has 25 characters on D2 and 3 here in columns 73-75; a
// phone reaches 12 + 8 = 20. primary_MailTo is joined within this line, 30 + 10 = 40 characters.
inline constexpr std::array<Col<Ath>, 8> kTdxD7{{
    {3, 20, K::Trimmed, &Ath::CusPrompt3},
    {23, 20, K::Trimmed, &Ath::CusValue3},
    {43, 30, K::Joined, &Ath::primary_MailTo, 0, 107, 10},
    {73, 5, K::Appended, &Ath::primary_address1, 0, 0, 25},
    {78, 5, K::Appended, &Ath::primary_address2, 0, 0, 25},
    {83, 8, K::Appended, &Ath::primary_homephone, 0, 0, 12},
    {91, 8, K::Appended, &Ath::primary_offphone, 0, 0, 12},
    {99, 8, K::Appended, &Ath::primary_faxphone, 0, 0, 12},
}};
// The same four columns as kOb3D6, under another line code.
inline constexpr std::array<Col<Ath>, 4> kTdxD8{{
    {3, 30, K::Trimmed, &Ath::DoctorName},
    {33, 20, K::Trimmed, &Ath::DoctorPhone},
    {53, 30, K::Trimmed, &Ath::EmerContact},
    {83, 20, K::Trimmed, &Ath::EmerPhone},
}};
// The primary email gets 36 + 4 = 40 characters and the secondary 36, while OB3 has 50 for each,
// so a longer address does not fit into a TDX roster.
inline constexpr std::array<Col<Ath>, 4> kTdxD9{{
    {3, 20, K::Trimmed, &Ath::sec_homephone},
    {23, 20, K::Trimmed, &Ath::sec_faxphone},
    {43, 36, K::Joined, &Ath::primary_email, 0, 115, 4},
    {79, 36, K::Trimmed, &Ath::sec_email},
}};
// The text has 116 columns here and 4 more on DC, which together make the 120 of OB3 D8.
// Medication on DB is split the same way.
inline constexpr std::array<Col<Ath>, 1> kTdxDA{{{3, 116, K::MultiLine, &Ath::MedCondition}}};
inline constexpr std::array<Col<Ath>, 1> kTdxDB{{{3, 116, K::MultiLine, &Ath::Medication}}};
// The last two entries finish the texts of DA and DB. They use AppendLines, not Appended, because
// their targets were read as MultiLine; 116 is the width on those lines.
inline constexpr std::array<Col<Ath>, 7> kTdxDC{{
    {3, 20, K::Trimmed, &Ath::CusPrompt1},
    {23, 20, K::Trimmed, &Ath::CusValue1},
    {43, 20, K::Trimmed, &Ath::CusPrompt2},
    {63, 20, K::Trimmed, &Ath::CusValue2},
    {83, 20, K::Trimmed, &Ath::sec_firstname2},
    {103, 4, K::AppendLines, &Ath::MedCondition, 0, 0, 116},
    {107, 4, K::AppendLines, &Ath::Medication, 0, 0, 116},
}};
// Columns 103-108 go to the group abbreviations, so sec_firstname2, which OB3 keeps beside the
// other names on DB, stands on DC in this format.
inline constexpr std::array<Col<Ath>, 7> kTdxDD{{
    {3, 20, K::Trimmed, &Ath::primary_lastname},
    {23, 20, K::Trimmed, &Ath::primary_firstname1},
    {43, 20, K::Trimmed, &Ath::Primary_firstname2},
    {63, 20, K::Trimmed, &Ath::sec_lastname},
    {83, 20, K::Trimmed, &Ath::sec_firstname1},
    {103, 3, K::Trimmed, &Ath::group_abbr},
    {106, 3, K::Trimmed, &Ath::subgroup_abbr},
}};
// Pref_name has no columns on D1, where a Blanks entry sets it; its value arrives here, so this
// line must be loaded after D1. The phone entry adds 8 characters to the 12 of D4.
inline constexpr std::array<Col<Ath>, 5> kTdxDE{{
    {3, 40, K::Trimmed, &Ath::sec_MailTo},
    {43, 30, K::Trimmed, &Ath::sec_address2},
    {73, 8, K::Appended, &Ath::sec_offphone, 0, 0, 12},
    {81, 20, K::Trimmed, &Ath::Pref_name},
    {101, 1, K::Trimmed, &Ath::use_secondary},
}};
// Columns 3 to 61 match kOb3DC entry for entry, so a change to one of the two tables probably
// concerns the other. pay_code and is_inactive, which OB3 carries on D5, follow behind them.
inline constexpr std::array<Col<Ath>, 9> kTdxDF{{
    {3, 30, K::Trimmed, &Ath::school_name},
    {33, 8, K::Date, &Ath::begin_date},
    {41, 8, K::Date, &Ath::start_date},
    {49, 1, K::Trimmed, &Ath::is_inactive2},
    {50, 6, K::Trimmed, &Ath::entryfee_escrow},
    {56, 3, K::Trimmed, &Ath::facility_abbr2},
    {59, 3, K::Trimmed, &Ath::facility_abbr},
    {62, 4, K::Text, &Ath::pay_code},
    {66, 1, K::Text, &Ath::is_inactive},
}};

// clang-format on

// The column of `table` that holds `member`; a compile-time error inside a
// constant expression when the table has none.
template <class M, std::size_t N> constexpr Col<Ath> columnOf(const std::array<Col<Ath>, N> &table, M Ath::*member)
{
    // The type is tested before the pointer is read, because std::get throws when the variant
    // holds a pointer of another type. The first match wins and only this table is searched:
    // primary_city gives columns 63-82 from kOb3D2 but the 10-column tail at 108 from kOb3D5.
    for (const Col<Ath> &c : table)
        if (std::holds_alternative<M Ath::*>(c.target) && std::get<M Ath::*>(c.target) == member)
            return c;
    // Reaching this throw during constant evaluation is what stops the compilation; in a call
    // evaluated at run time it is an ordinary std::logic_error.
    throw std::logic_error("the line has no column for this field");
}

} // namespace zt::roster
