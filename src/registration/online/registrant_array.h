#pragma once
// The registrants of one download run, held between the download and the
// import: RegistrantArray (one row per athlete, one column per club field
// the import fills), RegGridArray (the ten columns the registrant grid
// shows) and the names of RegistrantArray's columns. Row r of both arrays
// always describes the same athlete.
#include "platform/array/grid_array.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace zt::online {

// Columns of RegistrantArray (column 0 holds nothing). The names are the
// field names of family or athletezt that each column feeds.
enum RegColumn : int {
    ATH_SEX = 1,
    PRIMARY_ZIP,
    SEC_ZIP,
    LAST_NAME,
    PREF_NAME,
    PRIMARY_ADDRESS1,
    PRIMARY_CITY,
    FIRST_NAME,
    BIRTH_DATE,
    PRIMARY_STATE,
    PRIMARY_COUNTRY,
    PRIMARY_HOMEPHONE,
    PRIMARY_OFFPHONE,
    PRIMARY_FAXPHONE,
    PRIMARY_EMAIL,
    SEC_ADDRESS1,
    SEC_CITY,
    SEC_HOMEPHONE,
    SEC_OFFPHONE,
    SEC_FAXPHONE,
    SEC_CELLPHONE,
    PRIMARY_CELLPHONE,
    SEC_EMAIL,
    PRIMARY_MAILTO,
    MIDDLE_NAME,
    INITIAL,
    SEC_STATE,
    SEC_COUNTRY,
    PRIMARY_ADDRESS2,
    PRIMARY_OFFPHONEP2,
    SEC_OFFPHONEP2,
    SEC_MAILTO,
    SEC_ADDRESS2,
    SEC_CELLPHONEP2,
    PRIMARY_CELLPHONEP2,
    PRIMARY_EMAILP2,
    SEC_EMAILP2,
    ATH_PHONE,
    ATH_EMAIL,
    PRIMARY_LASTNAME,
    PRIMARY_FIRSTNAME1,
    PRIMARY_FIRSTNAME2,
    MEDCONDITION,
    MEDICATION,
    DOCTORNAME,
    DOCTORPHONE,
    EMERCONTACT,
    EMERPHONE,
    SEC_LASTNAME,
    SEC_FIRSTNAME1,
    SEC_FIRSTNAME2,
    PRIMARY_LASTNAME2,
    GROUP,
    SUBGR,
    IS_BLIND,
    IS_DEAF,
    HAS_PHYSICALDISAB,
    IS_COGNITIVE,
    SEASONAL_CODE,
    NRCDX_STATUS,
    ETHNIC_CHOICE,
    IS_FINAFED,
    FINAFEDCNTRY,
    CITIZEN_OF,
    FACILITY_ABBR,
};
inline constexpr int kRegLastColumn = FACILITY_ABBR; // 65

// Columns of RegGridArray, in the grid's order.
enum GridColumn : int {
    GridImport = 0,
    GridLastName,
    GridFirstName,
    GridMiddle,
    GridPrefName,
    GridGen,
    GridBirthDate,
    GridFacility,
    GridSignedUp,
    GridExist,
};
inline constexpr int kGridLastColumn = GridExist; // 9

// Which club table a column feeds.
enum class RegTarget {
    None,    // GROUP and SUBGR: group codes, no field of that name
    Account, // family
    Athlete, // athletezt
    Both,    // FACILITY_ABBR
};
RegTarget RegColumnTarget(int column);

// RegFieldNames: 66 texts, index 0 empty, 1 to 65 the column names above.
QStringList InitializeArray();

// The registrants of one window's download run.
struct RegistrantRun
{
    GridArray RegistrantArray; // rows 0..RegRowCount-1, columns 0..65
    GridArray RegGridArray;    // rows 0..RegRowCount-1, columns 0..9
    QStringList RegFieldNames = InitializeArray();
    qint32 RegRowCount = 0;     // rows in use
    qint32 RegFileCount = 0;    // registrant elements of the file read last
    bool HasRegDetails = false; // the file read last carried registration details

    // The cell as text (Empty and Null give the empty text).
    QString text(int row, int column) const;
    QString gridText(int row, int column) const;
    // Whether the grid's "Import" cell of row counts as ticked.
    bool ticked(int row) const;
    // Adds one row at the end of both arrays and gives its number.
    int appendRow();
};

// Reads a date in the forms the registration service writes: ISO
// "yyyy-MM-dd" (a time part after "T" or a blank is ignored) or the
// United States "M/d/yyyy". Invalid for anything else; never the locale's
// own form, so that 03/05/2007 is always 5 March.
QDate ServiceDate(const QString &text);

// Sorts both arrays by a column of the grid, whole rows together. The
// "Birth Date" column orders by the date it holds (rows whose text is not a
// date come after the dated ones, in text order); the others compare as
// text without regard to case. Equal rows keep their order.
void SortRegistrants(RegistrantRun &run, int gridColumn, bool descending);

} // namespace zt::online
