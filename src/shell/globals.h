#pragma once
// Program-wide state shared by every subsystem. Plain variables, set by the
// shell and read everywhere; tests put them back with resetGlobals().
#include "platform/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace zt {

// The program's version text, shown by the badge, the About box and the error log.
inline constexpr char kVersionText[] = "5.1Fe";

// Context text of the procedure whose error is being reported: its module's
// or form's name, a dot and its own name ("basUtil.OpenLocalDB").
extern QString gErrSource;
// The error reporter's last answer: 0 retry, 1 go on, 2 abandon, 3 go on.
extern int gErrAnswer;

// File name, without folder and extension, of the open club database; empty when none.
extern QString gDBShortName;

// The account (Family.family_no) and athlete (athletezt.ath_no) being worked on; 0 when none.
extern qint32 gCurAccount;
extern qint32 gCurAthlete;
// The account transaction (Transaction.invtran_ptr) being worked on; 0 when
// none. Unlike the two above it survives the close of the club database.
inline qint32 gCurTransaction = 0;

// The log-in and the club database: who is logged in, in which mode, and
// which database is chosen or open.
inline int gUserLevel = 0;        // 1 administrator, 2 staff, 3 report-only; 0 nobody logged in
inline QString gUserName;         // the logged-in user's name
inline bool gDBOpen = false;      // a club database is open
inline bool gSingleUser = true;   // the club database is (to be) opened exclusively
inline QString gDBPath;           // the club database to open or already open; empty = none
inline QDateTime gRevDate;        // the program's revision date, shown by the About box
inline int gSport = 0;            // the club's sport: 0 swimming, 2 track and field, others
inline QString gRegBody;          // registration body code ("USS", "AUST", ...)
inline int gUserRow = 0;          // the logged-in user's slot in the password file, 0 to 8
inline QString gComputerName;     // this computer's name, as the logged-on marks carry it

// The report and label printers chosen on this workstation (ztprint.mem) and
// the copies of each report; an empty name means the system's default printer.
inline QString gRptPrinter;
inline QString gRptPrinterPort;
inline QString gRptPrinterDriver;
inline QString gLblPrinter;
inline QString gLblPrinterPort;
inline QString gLblPrinterDriver;
inline qint16 gRptCopies = 1;

// Club settings, copied from the OPTIONS row of the club database by
// GetOptions after every open (shell/settings.h); preference forms set them
// after a save.
inline QString gTeamAbbr;
inline QString gTeamName;
inline QString gDefaultLSC;
inline QString gLanguage = QStringLiteral("English"); // report language
inline bool gShowFirstFirst = false;
inline QString gFavorite;            // favourite filter in force; empty for none
// The five codes of the favourite filter in force (FAVORITES row named by
// gFavorite); an empty code presets nothing.
inline QString gFavGroup;
inline QString gFavSubGr;
inline QString gFavSXGroup;
inline QString gFavSXSubGr;
inline QString gFavClass;
inline bool gAthPunct0 = false;      // report names in proper case
inline bool gAthPunct1 = false;      // report names in upper case
inline bool gShowMI = false;
inline bool gShowClass = false;
inline bool gUseAthPrefName = false;
inline qint16 gLabelType = 0;
inline bool gTwoInvoicePayTo = false;
inline QString gSecondPayToAbbr;     // category letters payable to the second payee
inline Money gEntryFeeTrigger;
inline Money gSalesTaxRate;          // percent

// Workstation settings, copied from the LocalOptions row of the system
// database by GetLocalOptions.
inline bool gBrowseShowAges = false;
inline bool gBrowseShowBirthDate = false;
inline bool gBrowseShowClassYear = false;
inline bool gBrowseShowRegID = false;
inline bool gBrowseShowPrefName = false;
inline qint32 gInvMsgPtr = 0;
inline qint32 gInvEmailMsgPtr = 0;
inline bool gInvInclMsg = false;
inline bool gInvSkipIfBalDueLessThan = false;
inline bool gInvSkipIfNoTrans = false;
inline bool gInvShowAthletes = false;
inline bool gInvShowAthleteGroups = false;
inline qint16 gInvSortOrder = 0;     // 0 by invoice code, otherwise by posting date
inline QDate gHistSinceDate;
inline qint16 gHistSortOrder = 0;    // 1 by date
inline bool gPreviewFirst = true;    // reports show a preview before printing
inline qint16 gPaperSize = 0;        // 0 letter, 1 legal, 2 A4

// The code lists in memory, each filled and replaced as a whole by its
// loader (shell/code_lists.h) and read through the lookups (shell/lookups.h).

// One row of GroupCodes.
struct GroupCodeEntry
{
    QString Abbr;
    QString Desc;
    qint32 Code = 0;
    quint8 Type = 0; // 0 group, 1 subgroup, 2 roster-program group, 3 roster-program subgroup, 4 school year
};

// One row of PoolCodes (a facility).
struct FacilityEntry
{
    QString pool_abbr;
    QString pool_name;
    QString pool_returnaddrname;
    QString pool_payck1;
    QString pool_payck2;
    qint32 pool_codeno = 0;
};

// One row of SpecialPayCodes: a special fee code and its five fees by the
// athlete's rank within the account.
struct PayCodeEntry
{
    QString pay_code;
    Money std_1, std_2, std_3, std_4, std_5;
};

// One row of InvoiceCodes (an invoice category).
struct InvoiceCodeEntry
{
    qint16 row_no = 0;
    QString invoice_abbr;
    QString invoice_desc;
    QString invoice_reportname1;
    QString invoice_reportname2;
    QString invoice_reportname; // both report lines joined
    bool is_escrow = false;
    bool use_payck2 = false;
};

// One entry of the combined category list, known by (ptr, kind): kind "I"
// invoice subcategory, "C" checkbook category, "S" checkbook subcategory,
// "A" checkbook account.
struct CategoryEntry
{
    qint32 ptr = 0;
    QString desc;
    QString rept_desc;
    QString type;      // "I"/"X" for a category, "A"/"B"/"L" for an account, else empty
    bool yes_include = false;
    QString kind;
};

// Groups, facilities and special fee codes: n rows at 0..n-1 and one empty
// record at index n, so the last index equals the row count.
inline QList<GroupCodeEntry> gGroupArray;
inline QList<FacilityEntry> gPoolArray;
inline QList<PayCodeEntry> gPayCodeArray;
// Invoice categories at the index of their row, 1 to 5; index 0 empty. A
// single empty record when the table has no rows.
inline QList<InvoiceCodeEntry> gInvCodeArray;
// The blank entry at index 0, then invoice subcategories, checkbook
// categories, subcategories and accounts.
inline QList<CategoryEntry> gInvSubArray;
// Canned transaction descriptions, or "Payment" alone when there are none.
inline QStringList gTranDescArray;

// Puts every program-wide variable back to its state at start-up.
void resetGlobals();
// Empties the report and label printer choices (the system default) and sets one copy.
void resetPrinterChoices();

} // namespace zt
