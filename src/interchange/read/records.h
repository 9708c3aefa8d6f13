#pragma once
// The parsed records of the interchange files: the team record shared by the
// OB3 team lines and the SDIF C1 line, the import athlete record filled by
// the OB3 and TDX athlete lines, and one record per SDIF/DX2 line kind.
// Text fields of a fixed width hold exactly that many characters; numbers
// are 16-bit (qint16) or 32-bit (qint32) as the file format holds them;
// dates are the parsed date, the empty date for a blank field or 1900-01-01
// for an unreadable one.
#include <QDate>
#include <QString>

namespace zt {

struct ImportTeamRecord
{
    QString RecordCode = QString(2, QLatin1Char(' '));
    QString OrgCode = QString(1, QLatin1Char(' '));
    QString Lsc = QString(2, QLatin1Char(' '));
    QString TeamCode = QString(4, QLatin1Char(' '));
    QString TeamName = QString(30, QLatin1Char(' '));
    QString ShortName = QString(16, QLatin1Char(' '));
    QString Address1 = QString(30, QLatin1Char(' '));
    QString Address2 = QString(30, QLatin1Char(' '));
    QString City = QString(30, QLatin1Char(' '));
    QString State = QString(3, QLatin1Char(' '));
    QString Zip = QString(10, QLatin1Char(' '));
    QString Country = QString(3, QLatin1Char(' '));
    QString Region = QString(1, QLatin1Char(' '));
    QString TeamCode5th = QString(1, QLatin1Char(' '));
    QString ExtraCode1 = QString(3, QLatin1Char(' '));
    QString ExtraCode2 = QString(4, QLatin1Char(' '));
    QString ExtraCode3 = QString(3, QLatin1Char(' '));
    QString Contact1 = QString(20, QLatin1Char(' '));
    QString Contact2 = QString(20, QLatin1Char(' '));
    QString Contact3 = QString(20, QLatin1Char(' '));
    QString Contact4 = QString(36, QLatin1Char(' '));
    QString FullTeamCode = QString(5, QLatin1Char(' '));
};

// One athlete of an OB3 or TDX roster, named after the athletezt and Family
// columns its fields go to.
struct ImportAthleteRecord
{
    QString ath_sex, file_ath_no, last_name, first_name, Pref_name, Initial, reg_id;
    QDate birth_date;
    qint16 ath_age = 0;
    QString class_year, sxgroup_abbr, sxsubgroup_abbr, inactive_mark, citizen_of;
    QString primary_address1, primary_address2, primary_city, primary_state, primary_zip, primary_country;
    QString primary_offphone, primary_homephone, primary_faxphone, primary_email;
    QString sec_MailTo, sec_address1, sec_city, sec_state, sec_zip, sec_country, use_secondary;
    QString group_abbr, subgroup_abbr, primary_MailTo, sec_address2, reg_flags, hsgrad_year;
    QDate Reg_Date;
    QString is_FinaFed, dual_citizen, is_inactive, pay_code;
    QString DoctorName, DoctorPhone, EmerContact, EmerPhone;
    QString sec_offphone, sec_homephone, sec_faxphone, sec_email, MedCondition, Medication;
    QString CusPrompt1, CusValue1, CusPrompt2, CusValue2, CusPrompt3, CusValue3;
    QString primary_lastname, primary_firstname1, Primary_firstname2;
    QString sec_lastname, sec_firstname1, sec_firstname2, school_name;
    QDate begin_date, start_date;
    QString is_inactive2, entryfee_escrow, facility_abbr2, facility_abbr;
    QString primary_cellphone, primary_offphonep2, primary_cellphonep2;
    QString sec_cellphone, sec_offphonep2, sec_cellphonep2, primary_emailp2, sec_emailp2;
    QString Primary_lastname2, middle_name, ath_phone, ath_email;

    // Empties every field: texts empty, the fixed ones blanks, age 0 and the
    // four dates `emptyDate`.
    void clear(const QDate &emptyDate);
};

struct SdifFileDescriptionRecord // A0
{
    QString RecordCode, OrgCode, SdifVersion, FileCode, SoftwareName, SoftwareVersion;
    QString ContactName, ContactPhone;
    QDate CreationDate;
    QString ProducerCode, ContentCode, LscCode, CheckValue;
};

struct SdifMeetRecord // B1
{
    QString RecordCode, OrgCode, MeetName, Address1, Address2, CityBlock, MeetType;
    QDate StartDate, EndDate;
    QString Course;
};

struct SdifMeetHostRecord // B2
{
    QString RecordCode, OrgCode, HostName, Address1, Address2, CityBlock, Phone;
};

struct SdifTeamEntryRecord // C2
{
    QString RecordCode, OrgCode, Lsc, TeamCode, CoachName, CoachPhone;
    qint16 Entries = 0, Athletes = 0, RelayEntries = 0, Officials = 0, FurtherCount = 0;
    QString FurtherText, TeamCode5th, FullTeamCode;
};

struct SdifIndividualEventRecord // D0
{
    QString RecordCode, OrgCode, SwimmerName, RegNo, AttachCode, Citizen;
    QDate BirthDate;
    QString AgeOrClass, Sex, EventSex;
    qint16 Distance = 0;
    QString Stroke;
    qint16 EventNumber = 0;
    QString EventLetter;
    qint16 EventAge = 0;
    QDate SwimDate;
    qint32 SeedTime = 0;
    QString SeedCourse;
    qint32 PrelimTime = 0; // hundredths, or the diving score x 100
    qint32 SwimOffTime = 0;
    qint32 FinalsTime = 0; // hundredths, or the diving score x 100
    QString SeedText, PrelimText;
    QString PrelimCourse, SwimOffText, SwimOffCourse, FinalsText, FinalsCourse;
    qint16 PrelimHeat = 0, PrelimLane = 0, FinalsHeat = 0, FinalsLane = 0, PrelimPlace = 0, FinalsPlace = 0;
    qint16 Points = 0; // tenths of a point
    QString TimeClassLower, TimeClassUpper, FlightStatus, DivingStroke;
};

struct SdifIndividualAdminRecord // D1
{
    QString RecordCode, OrgCode, Lsc, TeamCode, TeamCode5th, SwimmerName, RegNo, AttachCode, Citizen;
    QDate BirthDate;
    QString AgeOrClass, Sex, AdminInfo1, AdminInfo4, Phone, Phone2;
    QDate RegistrationDate;
    QString MemberCode, FullTeamCode;
};

struct SdifIndividualContactRecord // D2
{
    QString RecordCode, OrgCode, Lsc, TeamCode, TeamCode5th, SwimmerName, MailName, Street, City, State;
    QString Country, Zip, ForeignCountry, Region, ForeignMember, Season, FullTeamCode;
};

struct SdifIndividualInfoRecord // D3
{
    QString RecordCode, RegNo, PreferredName, Ethnicity;
    QString Aff1, Aff2, Aff3, Aff4, Aff5, Aff6, Aff7, Aff8; // the eight affiliation flags
    QString Blind, Deaf, Physical, Cognitive;               // the disability flags, T or F
};

struct SdifRelayEventRecord // E0
{
    QString RecordCode, OrgCode, RelayLetter, Lsc, TeamCode;
    qint16 Swimmers = 0;
    QString EventSex;
    qint16 Distance = 0;
    QString Stroke; // relay 6 read as 1, 7 as 5; diving replaced by the DX2 stroke character
    qint16 EventNumber = 0;
    QString EventLetter;
    qint16 EventAge = 0;
    QString TotalAge;
    QDate SwimDate;
    qint32 SeedTime = 0;
    QString SeedText, SeedCourse;
    qint32 PrelimTime = 0;
    QString PrelimText, PrelimCourse;
    qint32 SwimOffTime = 0;
    QString SwimOffText, SwimOffCourse;
    qint32 FinalsTime = 0;
    QString FinalsText, FinalsCourse;
    qint16 PrelimHeat = 0, PrelimLane = 0, FinalsHeat = 0, FinalsLane = 0, PrelimPlace = 0, FinalsPlace = 0;
    qint16 Points = 0; // tenths of a point
    QString TimeClassLower, TimeClassUpper, DivingStroke;
};

struct SdifRelayNameRecord // F0
{
    QString RecordCode, OrgCode, Lsc, TeamCode, RelayLetter, SwimmerName, RegNo, Citizen;
    QDate BirthDate;
    QString AgeOrClass, Sex, PrelimOrder, SwimOffOrder, FinalsOrder;
    qint32 LegTime = 0;
    QString LegText, Course, TakeOff, RegNo14;
};

struct SdifSplitsRecord // G0
{
    QString RecordCode, OrgCode, SwimmerName, RegNo;
    qint16 Sequence = 0, SplitCount = 0, SplitDistance = 0;
    QString SplitCode;
    qint32 Split1 = 0, Split2 = 0, Split3 = 0, Split4 = 0, Split5 = 0;
    qint32 Split6 = 0, Split7 = 0, Split8 = 0, Split9 = 0, Split10 = 0;
    QString PrelimFinal;
};

struct SdifJ0Record // J0: a time-standard line of the meet program
{
    QString RecordCode;
    QDate Date;
    QString MeetType, EventSex;
    qint16 Distance = 0;
    QString Stroke;
    qint32 Time1 = 0, Time2 = 0, Time3 = 0;
    qint16 AgeCode = 0;
    QString Code1, Code2, Code3;
};

struct SdifJ2Record // J2: a time-standard line with a colour code
{
    QString RecordCode, EventSex;
    qint16 Distance = 0;
    QString Stroke, Color;
    qint32 Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0, Value6 = 0;
    QDate Date;
};

// The counts are held in 32 bits: a results file of a big meet states more
// than 32,767 swims, and its terminator must still read.
struct SdifFileTerminatorRecord // Z0
{
    QString RecordCode, OrgCode, FileCode, Notes;
    qint32 BRecords = 0, Meets = 0, CRecords = 0, Teams = 0, DRecords = 0, Swimmers = 0;
    qint32 ERecords = 0, FRecords = 0, GRecords = 0, Batch = 0, NewMembers = 0, Changes = 0, Deletions = 0;
};

} // namespace zt
