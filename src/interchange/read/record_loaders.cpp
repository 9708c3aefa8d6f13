/*
 * Copies the fixed columns of OB3, TDX, SDIF and DX2 lines into the records held by the
 * InterchangeContext. Tables pair a start column, counted from 1, and a width with a conversion
 * and a record member, and load() runs a table under the context's error policy. The OB3 team
 * loaders and LoadC1Rec share ctx.team; athlete lines D1 to DF build up one ctx.athlete, which D1
 * clears, so D1 has to come first. Some loaders do more between or after their tables: they join
 * team codes, choose between times and scores, or replace stroke codes.
 */
#include "interchange/read/record_loaders.h"

#include "interchange/read/roster_layouts.h"
#include "platform/prompt/prompter.h"

#include <array>

// The tables below are laid out by hand, one entry a line, to read as tables.
// clang-format off

namespace zt {

namespace {

using K = ColKind;
using Team = ImportTeamRecord;
using Ath = ImportAthleteRecord;

// The table's length is part of its type, so a row added to or taken from a table needs the count
// changed as well: too many rows do not compile, too few leave default rows at the end that
// loadColumns would still be given.
template <class R, std::size_t N>
bool load(InterchangeContext &ctx, R &record, QStringView line, const std::array<Col<R>, N> &table,
          const char *name)
{
    return loadColumns<R>(record, line, std::span<const Col<R>>(table), name, ctx.onLoadError, ctx.env());
}

// ---- OB3 team lines -------------------------------------------------------

const std::array<Col<Team>, 5> kOb3C1{{
    {8, 30, K::Text, &Team::TeamName, 30},
    {38, 16, K::Text, &Team::ShortName, 16},
    {54, 2, K::Text, &Team::Lsc, 2},
    {3, 5, K::Text, &Team::FullTeamCode, 5},
    {117, 3, K::Text, &Team::ExtraCode3, 3},
}};
// Kept out of kOb3C1 because columns 120 to 122 are read for the producer "SX" alone.
const std::array<Col<Team>, 1> kOb3C1Sx{{{120, 3, K::Text, &Team::ExtraCode1, 3}}};

// The State row names a second piece, column 108 with width 1, beyond Zip and Country. The two
// columns at 93 and this one together match the member's length of 3.
const std::array<Col<Team>, 6> kOb3C2{{
    {3, 30, K::Text, &Team::Address1, 30},
    {33, 30, K::Text, &Team::Address2, 30},
    {63, 30, K::Text, &Team::City, 30},
    {93, 2, K::StateKeep, &Team::State, 3, 108, 1},
    {95, 10, K::Text, &Team::Zip, 10},
    {105, 3, K::Text, &Team::Country, 3},
}};
// Starts at column 109, right behind the single State column at 108, and is likewise read for "SX"
// alone.
const std::array<Col<Team>, 1> kOb3C2Sx{{{109, 4, K::Text, &Team::ExtraCode2, 4}}};

const std::array<Col<Team>, 4> kOb3C3{{
    {33, 20, K::Text, &Team::Contact1, 20},
    {53, 20, K::Text, &Team::Contact2, 20},
    {73, 20, K::Text, &Team::Contact3, 20},
    {93, 36, K::Text, &Team::Contact4, 36},
}};

// ---- OB3 and TDX athlete lines: roster_layouts.h ------------------------

using namespace roster;

// ---- SDIF and DX2 records -------------------------------------------------

using A0 = SdifFileDescriptionRecord;
// Columns without a row, such as 14 to 43, are not loaded. The check value takes the last two
// columns, 159 and 160, of a 160-character line.
const std::array<Col<A0>, 13> kA0{{
    {1, 2, K::Text, &A0::RecordCode, 2},
    {3, 1, K::Text, &A0::OrgCode, 1},
    {4, 8, K::Text, &A0::SdifVersion, 8},
    {12, 2, K::Text, &A0::FileCode, 2},
    {44, 20, K::Text, &A0::SoftwareName, 20},
    {64, 10, K::Text, &A0::SoftwareVersion, 10},
    {74, 20, K::Text, &A0::ContactName, 20},
    {94, 12, K::Text, &A0::ContactPhone, 12},
    {106, 8, K::Date, &A0::CreationDate},
    {150, 2, K::Text, &A0::ProducerCode, 2},
    {152, 2, K::Text, &A0::ContentCode, 2},
    {156, 2, K::Text, &A0::LscCode, 2},
    {159, 2, K::Text, &A0::CheckValue, 2},
}};

using B1 = SdifMeetRecord;
// The course in column 150 has a table of its own, so that LoadB1Rec can report the meet's name
// and start date before reading it.
const std::array<Col<B1>, 9> kB1{{
    {1, 2, K::Text, &B1::RecordCode, 2},
    {3, 1, K::Text, &B1::OrgCode, 1},
    {12, 30, K::Text, &B1::MeetName, 30},
    {42, 22, K::Text, &B1::Address1, 22},
    {64, 22, K::Text, &B1::Address2, 22},
    {86, 35, K::Text, &B1::CityBlock, 35},
    {121, 1, K::Text, &B1::MeetType, 1},
    {122, 8, K::Date, &B1::StartDate},
    {130, 8, K::Date, &B1::EndDate},
}};
const std::array<Col<B1>, 1> kB1Course{{{150, 1, K::Text, &B1::Course, 1}}};

using B2 = SdifMeetHostRecord;
const std::array<Col<B2>, 7> kB2{{
    {1, 2, K::Text, &B2::RecordCode, 2},
    {3, 1, K::Text, &B2::OrgCode, 1},
    {12, 30, K::Text, &B2::HostName, 30},
    {42, 22, K::Text, &B2::Address1, 22},
    {64, 22, K::Text, &B2::Address2, 22},
    {86, 35, K::Text, &B2::CityBlock, 35},
    {121, 12, K::Text, &B2::Phone, 12},
}};

// Fills the same record as the OB3 team lines, so the last number follows the member and not the
// column width: Address1 has 22 columns here and a length of 30. The fifth character of the team
// code stands far from the first four, in column 150. FullTeamCode has no row; LoadC1Rec derives
// it.
const std::array<Col<Team>, 14> kC1{{
    {1, 2, K::Text, &Team::RecordCode, 2},
    {3, 1, K::Text, &Team::OrgCode, 1},
    {12, 2, K::Trimmed, &Team::Lsc, 2},
    {14, 4, K::Trimmed, &Team::TeamCode, 4},
    {18, 30, K::Text, &Team::TeamName, 30},
    {48, 16, K::Text, &Team::ShortName, 16},
    {64, 22, K::Text, &Team::Address1, 30},
    {86, 22, K::Text, &Team::Address2, 30},
    {108, 20, K::Text, &Team::City, 30},
    {128, 2, K::Text, &Team::State, 3},
    {130, 10, K::Text, &Team::Zip, 10},
    {140, 3, K::Text, &Team::Country, 3},
    {143, 1, K::Text, &Team::Region, 1},
    {150, 1, K::Text, &Team::TeamCode5th, 1},
}};

using C2 = SdifTeamEntryRecord;
// As in C1, the team code is split between columns 14 to 17 and column 150, and LoadC2Rec joins
// the two parts.
const std::array<Col<C2>, 13> kC2{{
    {1, 2, K::Text, &C2::RecordCode, 2},
    {3, 1, K::Text, &C2::OrgCode, 1},
    {12, 2, K::Text, &C2::Lsc, 2},
    {14, 4, K::Text, &C2::TeamCode, 4},
    {18, 30, K::Text, &C2::CoachName, 30},
    {48, 12, K::Text, &C2::CoachPhone, 20},
    {60, 6, K::Whole, &C2::Entries},
    {66, 6, K::Whole, &C2::Athletes},
    {72, 5, K::Whole, &C2::RelayEntries},
    {77, 6, K::Whole, &C2::Officials},
    {83, 6, K::Whole, &C2::FurtherCount},
    {89, 16, K::Text, &C2::FurtherText, 16},
    {150, 1, K::Text, &C2::TeamCode5th, 1},
}};

using D0 = SdifIndividualEventRecord;
// Up to the seed course; the prelim, swim-off and finals numbers depend on
// the stroke and are worked out between the two halves.
const std::array<Col<D0>, 19> kD0Head{{
    {1, 2, K::Text, &D0::RecordCode, 2},
    {3, 1, K::Text, &D0::OrgCode, 1},
    {12, 28, K::Text, &D0::SwimmerName, 28},
    {40, 12, K::Text, &D0::RegNo, 12},
    {52, 1, K::Text, &D0::AttachCode, 1},
    {53, 3, K::Trimmed, &D0::Citizen, 3},
    {56, 8, K::Date, &D0::BirthDate},
    {64, 2, K::Text, &D0::AgeOrClass, 2},
    {66, 1, K::Text, &D0::Sex, 1},
    {67, 1, K::Text, &D0::EventSex, 1},
    {68, 4, K::Whole, &D0::Distance},
    {72, 1, K::Text, &D0::Stroke, 1},
    {73, 3, K::Whole, &D0::EventNumber},
    {76, 1, K::Trimmed, &D0::EventLetter, 1},
    {77, 4, K::AgeCode, &D0::EventAge},
    {81, 8, K::Date, &D0::SwimDate},
    {89, 8, K::Time, &D0::SeedTime},
    {89, 8, K::Text, &D0::SeedText, 8},
    {97, 1, K::Text, &D0::SeedCourse, 1},
}};
// The numbers for every stroke but "H". This table and kD0Scores cover the same columns and
// members, so a column moved in one has to move in the other.
const std::array<Col<D0>, 3> kD0Times{{
    {98, 8, K::Time, &D0::PrelimTime},
    {107, 8, K::Time, &D0::SwimOffTime},
    {116, 8, K::Time, &D0::FinalsTime},
}};
// For stroke "H" the prelim and finals columns hold scores and not times; the swim-off column is
// converted as a time in both tables.
const std::array<Col<D0>, 3> kD0Scores{{
    {98, 8, K::Score, &D0::PrelimTime},
    {107, 8, K::Time, &D0::SwimOffTime},
    {116, 8, K::Score, &D0::FinalsTime},
}};
// The three result columns are read a second time as text, so the characters of the file stay
// available beside the converted numbers. DivingStroke, in column 150, is what LoadD0Rec later
// puts in place of stroke "H".
const std::array<Col<D0>, 17> kD0Tail{{
    {98, 8, K::Text, &D0::PrelimText, 8},
    {106, 1, K::Text, &D0::PrelimCourse, 1},
    {107, 8, K::Text, &D0::SwimOffText, 8},
    {115, 1, K::Text, &D0::SwimOffCourse, 1},
    {116, 8, K::Text, &D0::FinalsText, 8},
    {124, 1, K::Text, &D0::FinalsCourse, 1},
    {125, 2, K::Whole, &D0::PrelimHeat},
    {127, 2, K::Whole, &D0::PrelimLane},
    {129, 2, K::Whole, &D0::FinalsHeat},
    {131, 2, K::Whole, &D0::FinalsLane},
    {133, 3, K::Whole, &D0::PrelimPlace},
    {136, 3, K::Whole, &D0::FinalsPlace},
    {139, 4, K::Tenths, &D0::Points},
    {143, 1, K::Text, &D0::TimeClassLower, 1},
    {144, 1, K::Text, &D0::TimeClassUpper, 1},
    {145, 1, K::Text, &D0::FlightStatus, 1},
    {150, 1, K::Text, &D0::DivingStroke, 1},
}};

using D1 = SdifIndividualAdminRecord;
// Columns 149 to 156, between Phone2 and MemberCode, hold the registration date, which LoadD1Rec
// reads itself. Unlike D0 and D2, the name is followed by an unread column, 47. Here the fifth
// team character directly follows the first four.
const std::array<Col<D1>, 17> kD1{{
    {1, 2, K::Text, &D1::RecordCode, 2},
    {3, 1, K::Text, &D1::OrgCode, 1},
    {12, 2, K::Text, &D1::Lsc, 2},
    {14, 4, K::Trimmed, &D1::TeamCode, 4},
    {18, 1, K::Text, &D1::TeamCode5th, 1},
    {19, 28, K::Text, &D1::SwimmerName, 28},
    {48, 12, K::Text, &D1::RegNo, 12},
    {60, 1, K::Text, &D1::AttachCode, 1},
    {61, 3, K::Trimmed, &D1::Citizen, 3},
    {64, 8, K::Date, &D1::BirthDate},
    {72, 2, K::NumberText, &D1::AgeOrClass, 2},
    {74, 1, K::Text, &D1::Sex, 1},
    {75, 30, K::Text, &D1::AdminInfo1, 30},
    {105, 20, K::Text, &D1::AdminInfo4, 20},
    {125, 12, K::Text, &D1::Phone, 12},
    {137, 12, K::Text, &D1::Phone2, 12},
    {157, 1, K::Text, &D1::MemberCode, 1},
}};

using D2 = SdifIndividualContactRecord;
const std::array<Col<D2>, 16> kD2{{
    {1, 2, K::Text, &D2::RecordCode, 2},
    {3, 1, K::Text, &D2::OrgCode, 1},
    {12, 2, K::Text, &D2::Lsc, 2},
    {14, 4, K::Text, &D2::TeamCode, 4},
    {18, 1, K::Text, &D2::TeamCode5th, 1},
    {19, 28, K::Text, &D2::SwimmerName, 28},
    {47, 30, K::Text, &D2::MailName, 30},
    {77, 30, K::Trimmed, &D2::Street, 30},
    {107, 20, K::Trimmed, &D2::City, 20},
    {127, 2, K::Text, &D2::State, 2},
    {129, 12, K::Trimmed, &D2::Country, 12},
    {141, 10, K::Trimmed, &D2::Zip, 10},
    {151, 3, K::Text, &D2::ForeignCountry, 3},
    {154, 1, K::Text, &D2::Region, 1},
    {155, 1, K::Text, &D2::ForeignMember, 1},
    {156, 1, K::Text, &D2::Season, 1},
}};

using D3 = SdifIndividualInfoRecord;
// There is no organization column here: the 14 characters of RegNo start at column 3, where the
// other D records have OrgCode. Column 42, between Aff8 and Blind, is not read.
const std::array<Col<D3>, 16> kD3{{
    {1, 2, K::Text, &D3::RecordCode, 2},
    {3, 14, K::Trimmed, &D3::RegNo, 14},
    {17, 15, K::Text, &D3::PreferredName, 15},
    {32, 2, K::Text, &D3::Ethnicity, 2},
    {34, 1, K::Text, &D3::Aff1, 1},
    {35, 1, K::Text, &D3::Aff2, 1},
    {36, 1, K::Text, &D3::Aff3, 1},
    {37, 1, K::Text, &D3::Aff4, 1},
    {38, 1, K::Text, &D3::Aff5, 1},
    {39, 1, K::Text, &D3::Aff6, 1},
    {40, 1, K::Text, &D3::Aff7, 1},
    {41, 1, K::Text, &D3::Aff8, 1},
    {43, 1, K::Text, &D3::Blind, 1},
    {44, 1, K::Text, &D3::Deaf, 1},
    {45, 1, K::Text, &D3::Physical, 1},
    {46, 1, K::Text, &D3::Cognitive, 1},
}};

using E0 = SdifRelayEventRecord;
// Ends at the stroke because LoadE0Rec renumbers the relay strokes before it goes on with kE0Tail.
const std::array<Col<E0>, 9> kE0Head{{
    {1, 2, K::Text, &E0::RecordCode, 2},
    {3, 1, K::Text, &E0::OrgCode, 1},
    {12, 1, K::Text, &E0::RelayLetter, 1},
    {13, 2, K::Text, &E0::Lsc, 2},
    {15, 4, K::Text, &E0::TeamCode, 4},
    {19, 2, K::Whole, &E0::Swimmers},
    {21, 1, K::Text, &E0::EventSex, 1},
    {22, 4, K::Whole, &E0::Distance},
    {26, 1, K::Text, &E0::Stroke, 1},
}};
// Each of the four times is read twice from the same eight columns, once as a number and once as
// text. There is no score variant as in D0, so these columns are converted as times for stroke "H"
// too.
const std::array<Col<E0>, 27> kE0Tail{{
    {27, 3, K::Whole, &E0::EventNumber},
    {30, 1, K::Trimmed, &E0::EventLetter, 1},
    {31, 4, K::AgeCode, &E0::EventAge},
    {35, 3, K::NumberText, &E0::TotalAge, 3},
    {38, 8, K::Date, &E0::SwimDate},
    {46, 8, K::Time, &E0::SeedTime},
    {46, 8, K::Text, &E0::SeedText, 8},
    {54, 1, K::Text, &E0::SeedCourse, 1},
    {55, 8, K::Time, &E0::PrelimTime},
    {55, 8, K::Text, &E0::PrelimText, 8},
    {63, 1, K::Text, &E0::PrelimCourse, 1},
    {64, 8, K::Time, &E0::SwimOffTime},
    {64, 8, K::Text, &E0::SwimOffText, 8},
    {72, 1, K::Text, &E0::SwimOffCourse, 1},
    {73, 8, K::Time, &E0::FinalsTime},
    {73, 8, K::Text, &E0::FinalsText, 8},
    {81, 1, K::Text, &E0::FinalsCourse, 1},
    {82, 2, K::Whole, &E0::PrelimHeat},
    {84, 2, K::Whole, &E0::PrelimLane},
    {86, 2, K::Whole, &E0::FinalsHeat},
    {88, 2, K::Whole, &E0::FinalsLane},
    {90, 3, K::Whole, &E0::PrelimPlace},
    {93, 3, K::Whole, &E0::FinalsPlace},
    {96, 4, K::Tenths, &E0::Points},
    {100, 1, K::Text, &E0::TimeClassLower, 2},
    {101, 1, K::Text, &E0::TimeClassUpper, 2},
    {150, 1, K::Text, &E0::DivingStroke, 1},
}};

using F0 = SdifRelayNameRecord;
// The registration number occurs twice, with 12 characters at column 51 and with 14 at column 93;
// both are kept, in separate members.
const std::array<Col<F0>, 19> kF0{{
    {1, 2, K::Text, &F0::RecordCode, 2},
    {3, 1, K::Text, &F0::OrgCode, 1},
    {16, 2, K::Text, &F0::Lsc, 2},
    {18, 4, K::Text, &F0::TeamCode, 4},
    {22, 1, K::Text, &F0::RelayLetter, 1},
    {23, 28, K::Text, &F0::SwimmerName, 28},
    {51, 12, K::Text, &F0::RegNo, 12},
    {63, 3, K::Text, &F0::Citizen, 3},
    {66, 8, K::Date, &F0::BirthDate},
    {74, 2, K::Text, &F0::AgeOrClass, 2},
    {76, 1, K::Text, &F0::Sex, 1},
    {77, 1, K::Text, &F0::PrelimOrder, 1},
    {78, 1, K::Text, &F0::SwimOffOrder, 1},
    {79, 1, K::Text, &F0::FinalsOrder, 1},
    {80, 8, K::Time, &F0::LegTime},
    {80, 8, K::Text, &F0::LegText, 8},
    {88, 1, K::Text, &F0::Course, 1},
    {89, 4, K::NumberText, &F0::TakeOff, 4},
    {93, 14, K::Text, &F0::RegNo14, 14},
}};

using G0 = SdifSplitsRecord;
// The ten splits lie side by side, split n starting at column 56 + 8n: split 1 at 64, split 10 at
// 136. The last one ends at 143, just before PrelimFinal.
const std::array<Col<G0>, 19> kG0{{
    {1, 2, K::Text, &G0::RecordCode, 2},
    {3, 1, K::Text, &G0::OrgCode, 1},
    {16, 28, K::Text, &G0::SwimmerName, 28},
    {44, 12, K::Text, &G0::RegNo, 12},
    {56, 1, K::Whole, &G0::Sequence},
    {57, 2, K::Whole, &G0::SplitCount},
    {59, 4, K::Whole, &G0::SplitDistance},
    {63, 1, K::Text, &G0::SplitCode, 1},
    {64, 8, K::Time, &G0::Split1},
    {72, 8, K::Time, &G0::Split2},
    {80, 8, K::Time, &G0::Split3},
    {88, 8, K::Time, &G0::Split4},
    {96, 8, K::Time, &G0::Split5},
    {104, 8, K::Time, &G0::Split6},
    {112, 8, K::Time, &G0::Split7},
    {120, 8, K::Time, &G0::Split8},
    {128, 8, K::Time, &G0::Split9},
    {136, 8, K::Time, &G0::Split10},
    {144, 1, K::Text, &G0::PrelimFinal, 1},
}};

using J0 = SdifJ0Record;
// The rows are not in column order: the date at column 66 stands second. Columns 3 to 10, 12 to 16
// and 56 to 65 are not loaded.
const std::array<Col<J0>, 13> kJ0{{
    {1, 2, K::Text, &J0::RecordCode, 2},
    {66, 8, K::Date, &J0::Date},
    {11, 1, K::Text, &J0::MeetType, 1},
    {17, 1, K::Text, &J0::EventSex, 1},
    {18, 4, K::Whole, &J0::Distance},
    {22, 1, K::Text, &J0::Stroke, 1},
    {23, 8, K::Time, &J0::Time1},
    {31, 8, K::Time, &J0::Time2},
    {39, 8, K::Time, &J0::Time3},
    {47, 4, K::AgeCode, &J0::AgeCode},
    {51, 1, K::Text, &J0::Code1, 1},
    {52, 2, K::Text, &J0::Code2, 2},
    {54, 2, K::Text, &J0::Code3, 2},
}};

using J2 = SdifJ2Record;
// The six values fill columns 13 to 60 without a gap and use the Strict conversion, where J0 reads
// its times with Time. The date has the same place as in J0.
const std::array<Col<J2>, 12> kJ2{{
    {1, 2, K::Text, &J2::RecordCode, 2},
    {3, 1, K::Text, &J2::EventSex, 1},
    {4, 4, K::Whole, &J2::Distance},
    {8, 1, K::Text, &J2::Stroke, 1},
    {9, 4, K::Text, &J2::Color, 4},
    {13, 8, K::Strict, &J2::Value1},
    {21, 8, K::Strict, &J2::Value2},
    {29, 8, K::Strict, &J2::Value3},
    {37, 8, K::Strict, &J2::Value4},
    {45, 8, K::Strict, &J2::Value5},
    {53, 8, K::Strict, &J2::Value6},
    {66, 8, K::Date, &J2::Date},
}};

using Z0 = SdifFileTerminatorRecord;
// The counts are stored as the file states them; nothing here compares them with the records read.
// Columns 95 to 97, between NewMembers and Changes, are skipped.
const std::array<Col<Z0>, 17> kZ0{{
    {1, 2, K::Text, &Z0::RecordCode, 2},
    {3, 1, K::Text, &Z0::OrgCode, 1},
    {12, 2, K::Text, &Z0::FileCode, 2},
    {14, 30, K::Text, &Z0::Notes, 30},
    {44, 3, K::Long, &Z0::BRecords},
    {47, 3, K::Long, &Z0::Meets},
    {50, 4, K::Long, &Z0::CRecords},
    {54, 4, K::Long, &Z0::Teams},
    {58, 6, K::Long, &Z0::DRecords},
    {64, 6, K::Long, &Z0::Swimmers},
    {70, 5, K::Long, &Z0::ERecords},
    {75, 6, K::Long, &Z0::FRecords},
    {81, 6, K::Long, &Z0::GRecords},
    {87, 5, K::Long, &Z0::Batch},
    {92, 3, K::Long, &Z0::NewMembers},
    {98, 3, K::Long, &Z0::Changes},
    {101, 3, K::Long, &Z0::Deletions},
}};

// The team code and its fifth character trimmed in place, then the full
// team code of both: "AB12" + "X" gives "AB12X", "AB12" + " " "AB12 ".
void fullTeamCode(QString &teamCode, QString &fifth, QString &full)
{
    teamCode = FixedText(TrimBlanks(teamCode), 4);
    fifth = FixedText(TrimBlanks(fifth), 1);
    // Both parts are trimmed again because FixedText has just padded them. Without that, "AB" and
    // "X" would join as "AB  X" and not as "ABX  ".
    full = FixedText(TrimBlanks(teamCode).toString() + TrimBlanks(fifth).toString(), 5);
}

// Accepts D1 to D9 and DA to DF in upper case. D0 is refused, being an event record with a loader
// of its own.
bool isAthleteCode(QStringView code)
{
    if (code.size() != 2 || code[0] != QLatin1Char('D'))
        return false;
    const QChar c = code[1];
    return (c >= QLatin1Char('1') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

using AthleteLoader = bool (*)(InterchangeContext &, QStringView, QStringView);

// Gathers one athlete from the line at `index` and the lines after it. An index outside the array
// changes nothing, and the result is true on every path, so a failed first line shows itself only
// through the message box and the context's error policy.
bool loadAthlete(InterchangeContext &ctx, const QStringList &lines, qsizetype index, AthleteLoader loader)
{
    if (index < 0 || index >= lines.size())
        return true;
    // The code is given as "D1" without looking at the line, so the athlete record is always
    // cleared before it is filled. The caller must therefore pass the index of a D1 line.
    if (!loader(ctx, lines[index], u"D1"))
        ui::msgBox(QStringLiteral("Problem loading Athlete data"));
    // The next D1 or C1 line, or the end of the array, closes the athlete. Lines with other codes
    // in between, such as E1, go to the loader too, which ignores them.
    for (qsizetype i = index + 1; i < lines.size(); ++i) {
        const QStringView code = QStringView(lines[i]).left(2);
        if (code == QLatin1String("C1") || code == QLatin1String("D1"))
            break;
        // The result is dropped, so a continuation line that fails does not keep the later ones
        // from being read.
        loader(ctx, lines[i], code);
    }
    return true;
}

} // namespace

// Takes the empty date as an argument because the context decides which date stands for "none";
// the member defaults cannot know it.
void ImportAthleteRecord::clear(const QDate &emptyDate)
{
    *this = ImportAthleteRecord{};
    // These three get blanks of their column width, so that an athlete without the matching lines
    // compares like one whose columns were blank.
    ath_sex = QStringLiteral(" ");
    inactive_mark = QStringLiteral(" ");
    primary_country = QStringLiteral("   ");
    birth_date = Reg_Date = begin_date = start_date = emptyDate;
}

// The header gate has to run first, as it sets ctx.importProducer. ctx.team is not cleared here:
// with another producer than "SX", ExtraCode1 keeps whatever it held.
bool LoadOb3C1Rec(InterchangeContext &ctx, QStringView line)
{
    if (!load(ctx, ctx.team, line, kOb3C1, "LoadOb3C1Rec"))
        return false;
    return ctx.importProducer != QLatin1String("SX") || load(ctx, ctx.team, line, kOb3C1Sx, "LoadOb3C1Rec");
}

bool LoadOb3C2Rec(InterchangeContext &ctx, QStringView line)
{
    if (!load(ctx, ctx.team, line, kOb3C2, "LoadOb3C2Rec"))
        return false;
    // For other producers the left side is already true, so the second table is not run and the
    // line counts as loaded.
    return ctx.importProducer != QLatin1String("SX") || load(ctx, ctx.team, line, kOb3C2Sx, "LoadOb3C2Rec");
}

bool LoadOb3C3Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.team, line, kOb3C3, "LoadOb3C3Rec");
}

// Codes other than D1 to DF return true and leave the record alone, so a caller can hand over
// lines of mixed kinds. D2 to DF add to what D1 started and never clear it.
bool LoadOB3AthleteRec(InterchangeContext &ctx, QStringView line, QStringView code)
{
    if (!isAthleteCode(code))
        return true;
    Ath &a = ctx.athlete;
    const char *name = "LoadOB3AthleteRec";
    switch (code[1].unicode()) {
    case '1': a.clear(ctx.emptyDate); return load(ctx, a, line, kOb3D1, name);
    case '2': return load(ctx, a, line, kOb3D2, name);
    case '3': return load(ctx, a, line, kOb3D3, name);
    case '4': return load(ctx, a, line, kOb3D4, name);
    case '5': return load(ctx, a, line, kOb3D5, name);
    case '6': return load(ctx, a, line, kOb3D6, name);
    case '7': return load(ctx, a, line, kOb3D7, name);
    case '8': return load(ctx, a, line, kOb3D8, name);
    case '9': return load(ctx, a, line, kOb3D9, name);
    case 'A': return load(ctx, a, line, kOb3DA, name);
    case 'B': return load(ctx, a, line, kOb3DB, name);
    case 'C': return load(ctx, a, line, kOb3DC, name);
    case 'D': return load(ctx, a, line, kOb3DD, name);
    case 'E': return load(ctx, a, line, kOb3DE, name);
    // Only "DF" can arrive here, because isAthleteCode has refused the codes not listed. A wider
    // test there would send new codes to this table.
    default: return load(ctx, a, line, kOb3DF, name);
    }
}

// Follows the same rules as LoadOB3AthleteRec and fills the same ctx.athlete, but with the TDX
// column tables.
bool LoadTDXAthleteRec(InterchangeContext &ctx, QStringView line, QStringView code)
{
    if (!isAthleteCode(code))
        return true;
    Ath &a = ctx.athlete;
    const char *name = "LoadTDXAthleteRec";
    switch (code[1].unicode()) {
    case '1': a.clear(ctx.emptyDate); return load(ctx, a, line, kTdxD1, name);
    case '2': return load(ctx, a, line, kTdxD2, name);
    case '3': return load(ctx, a, line, kTdxD3, name);
    case '4': return load(ctx, a, line, kTdxD4, name);
    case '5': return true; // a TDX D5 line carries nothing the import keeps
    case '6': return load(ctx, a, line, kTdxD6, name);
    case '7': return load(ctx, a, line, kTdxD7, name);
    case '8': return load(ctx, a, line, kTdxD8, name);
    case '9': return load(ctx, a, line, kTdxD9, name);
    case 'A': return load(ctx, a, line, kTdxDA, name);
    case 'B': return load(ctx, a, line, kTdxDB, name);
    case 'C': return load(ctx, a, line, kTdxDC, name);
    case 'D': return load(ctx, a, line, kTdxDD, name);
    case 'E': return load(ctx, a, line, kTdxDE, name);
    default: return load(ctx, a, line, kTdxDF, name);
    }
}

bool LoadOb3Athlete(InterchangeContext &ctx, const QStringList &lines, qsizetype index)
{
    return loadAthlete(ctx, lines, index, &LoadOB3AthleteRec);
}

bool LoadTdxAthlete(InterchangeContext &ctx, const QStringList &lines, qsizetype index)
{
    return loadAthlete(ctx, lines, index, &LoadTDXAthleteRec);
}

bool LoadA0Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.a0, line, kA0, "LoadA0Rec");
}

bool LoadB1Rec(InterchangeContext &ctx, QStringView line)
{
    if (!load(ctx, ctx.b1, line, kB1, "LoadB1Rec"))
        return false;
    // Called while ctx.b1.Course still has its earlier value, so a handler must not rely on the
    // course. It has already run if reading the course then fails.
    if (ctx.onMeetLoaded)
        ctx.onMeetLoaded(ctx.b1.MeetName, ctx.b1.StartDate);
    return load(ctx, ctx.b1, line, kB1Course, "LoadB1Rec");
}

bool LoadB2Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.b2, line, kB2, "LoadB2Rec");
}

// Joins the code only after the whole table is loaded, since its fifth character comes from the
// last row. When the table fails, FullTeamCode keeps its earlier value.
bool LoadC1Rec(InterchangeContext &ctx, QStringView line)
{
    if (!load(ctx, ctx.team, line, kC1, "LoadC1Rec"))
        return false;
    fullTeamCode(ctx.team.TeamCode, ctx.team.TeamCode5th, ctx.team.FullTeamCode);
    return true;
}

bool LoadC2Rec(InterchangeContext &ctx, QStringView line)
{
    if (!load(ctx, ctx.c2, line, kC2, "LoadC2Rec"))
        return false;
    fullTeamCode(ctx.c2.TeamCode, ctx.c2.TeamCode5th, ctx.c2.FullTeamCode);
    return true;
}

// Loads in three passes, as the stroke read by the first decides how the second converts the
// result columns. A failure in one pass leaves the fields of the earlier ones in ctx.d0.
bool LoadD0Rec(InterchangeContext &ctx, QStringView line)
{
    D0 &d = ctx.d0;
    const char *name = "LoadD0Rec";
    if (!load(ctx, d, line, kD0Head, name))
        return false;
    // Remembered here because Stroke itself is overwritten at the end.
    const bool diving = d.Stroke == QLatin1String("H");
    if (!(diving ? load(ctx, d, line, kD0Scores, name) : load(ctx, d, line, kD0Times, name)))
        return false;
    if (!load(ctx, d, line, kD0Tail, name))
        return false;
    // Has to wait for kD0Tail, which reads DivingStroke. Done sooner, it would copy the value left
    // by the line before.
    if (diving)
        d.Stroke = d.DivingStroke;
    return true;
}

bool LoadD1Rec(InterchangeContext &ctx, QStringView line)
{
    D1 &d = ctx.d1;
    if (!load(ctx, d, line, kD1, "LoadD1Rec"))
        return false;
    // The registration date has no blank form: a blank or unreadable field
    // is the base date.
    d.RegistrationDate = SdifDateValue(columns(line, 149, 8), kInterchangeBaseDate);
    // Here the fifth character comes from column 18. Codes are padded to four and five characters,
    // so "AB12" without a fifth gives "AB12 ".
    fullTeamCode(d.TeamCode, d.TeamCode5th, d.FullTeamCode);
    return true;
}

bool LoadD2Rec(InterchangeContext &ctx, QStringView line)
{
    D2 &d = ctx.d2;
    if (!load(ctx, d, line, kD2, "LoadD2Rec"))
        return false;
    fullTeamCode(d.TeamCode, d.TeamCode5th, d.FullTeamCode);
    return true;
}

bool LoadD3Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.d3, line, kD3, "LoadD3Rec");
}

// The renumbering comes between the two tables, so a failure in the second leaves ctx.e0 with the
// stroke already changed, for example from "6" to "1".
bool LoadE0Rec(InterchangeContext &ctx, QStringView line)
{
    E0 &e = ctx.e0;
    const char *name = "LoadE0Rec";
    if (!load(ctx, e, line, kE0Head, name))
        return false;
    // Relay strokes 6 and 7 are the medley and free relays of 1 and 5.
    if (e.Stroke == QLatin1String("6"))
        e.Stroke = QStringLiteral("1");
    else if (e.Stroke == QLatin1String("7"))
        e.Stroke = QStringLiteral("5");
    if (!load(ctx, e, line, kE0Tail, name))
        return false;
    // As in LoadD0Rec, the real stroke is known only after the tail has read column 150. The
    // renumbering above yields "1" or "5", so it cannot produce an "H" by itself.
    if (e.Stroke == QLatin1String("H"))
        e.Stroke = e.DivingStroke;
    return true;
}

bool LoadF0Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.f0, line, kF0, "LoadF0Rec");
}

bool LoadG0Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.g0, line, kG0, "LoadG0Rec");
}

bool LoadJ0Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.j0, line, kJ0, "LoadJ0Rec");
}

bool LoadJ2Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.j2, line, kJ2, "LoadJ2Rec");
}

// Stores the closing record and nothing more; ending the reading at this line is up to the caller.
bool LoadZ0Rec(InterchangeContext &ctx, QStringView line)
{
    return load(ctx, ctx.z0, line, kZ0, "LoadZ0Rec");
}

} // namespace zt
// clang-format on
