#pragma once
// Program-wide state shared by every subsystem, grouped by what it describes
// and held in one ProgramState. Each member carries its start-up value, so
// resetGlobals() puts the whole program back by assigning a fresh state; the
// g... names used across the program are references into it.
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zt {

// The program's version text, shown by the badge, the About box and the error log.
inline constexpr char kVersionText[] = "5.1Fe";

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
    QString type; // "I"/"X" for a category, "A"/"B"/"L" for an account, else empty
    bool yes_include = false;
    QString kind;
};

// The error reporter's context and last answer.
struct ErrorState
{
    // Context text of the procedure whose error is being reported: its
    // module's or form's name, a dot and its own name ("basUtil.OpenLocalDB").
    QString source;
    int answer = 0; // 0 retry, 1 go on, 2 abandon, 3 go on
};

// The log-in and the club database: who is logged in, in which mode, which
// database is chosen or open, and what is being worked on in it.
struct SessionState
{
    int userLevel = 0;      // 1 administrator, 2 staff, 3 report-only; 0 nobody logged in
    QString userName;       // the logged-in user's name
    int userRow = 0;        // the logged-in user's slot in the password file, 0 to 8
    QString computerName;   // this computer's name, as the logged-on marks carry it
    QDateTime revDate;      // the program's revision date, shown by the About box
    bool dbOpen = false;    // a club database is open
    bool singleUser = true; // the club database is (to be) opened exclusively
    QString dbPath;         // the club database to open or already open; empty = none
    QString dbShortName;    // its file name without folder and extension; empty when none
    QString dbFolder;       // the folder of the current club database (by default ~/ZentallyData)
    int sport = 0;          // the club's sport: 0 swimming, 2 track and field, others
    QString regBody;        // registration body code ("USS", "AUST", ...)
    // The account (Family.family_no) and athlete (athletezt.ath_no) being worked on; 0 when none.
    qint32 curAccount = 0;
    qint32 curAthlete = 0;
    // The account transaction (Transaction.invtran_ptr) being worked on; 0
    // when none. Unlike the two above it survives the close of the club database.
    qint32 curTransaction = 0;
};

// The databases held open for the run.
struct Connections
{
    // The open club database; null when none is open. Its one owner: every
    // part of the program, the report engine included, reads it here.
    std::unique_ptr<db::Database> dataDB;
    // The system database, opened by the start-up check and kept open for the run.
    std::unique_ptr<db::Database> sysDB;
};

// The report and label printers chosen on this workstation (ztprint.mem) and
// the copies of each report; an empty name means the system's default printer.
struct PrinterState
{
    QString rptPrinter;
    QString rptPrinterPort;
    QString rptPrinterDriver;
    QString lblPrinter;
    QString lblPrinterPort;
    QString lblPrinterDriver;
    qint16 rptCopies = 1;
    // The default printer at start-up and the one currently made default.
    QString winDefaultPrinter;
    // The printer the last report job went to; a report with no printer of
    // its own prints there. The system default printer itself is never changed.
    QString winCurrentPrinter;
};

// Club settings, copied from the OPTIONS row of the club database by
// GetOptions after every open (shell/settings.h); preference forms set them
// after a save.
struct ClubOptions
{
    QString teamAbbr;
    QString teamName;
    QString defaultLSC;
    QString language = QStringLiteral("English"); // report language
    bool showFirstFirst = false;
    QString favorite; // favourite filter in force; empty for none
    // The five codes of the favourite filter in force (FAVORITES row named by
    // favorite); an empty code presets nothing.
    QString favGroup;
    QString favSubGr;
    QString favSXGroup;
    QString favSXSubGr;
    QString favClass;
    bool athPunct0 = false; // report names in proper case
    bool athPunct1 = false; // report names in upper case
    bool showMI = false;
    bool showClass = false;
    bool useAthPrefName = false;
    qint16 labelType = 0;
    bool twoInvoicePayTo = false;
    QString secondPayToAbbr; // category letters payable to the second payee
    Money entryFeeTrigger;
    Money salesTaxRate; // percent
};

// Workstation settings, copied from the LocalOptions row of the system
// database by GetLocalOptions.
struct WorkstationOptions
{
    bool browseShowAges = false;
    bool browseShowBirthDate = false;
    bool browseShowClassYear = false;
    bool browseShowRegID = false;
    bool browseShowPrefName = false;
    qint32 invMsgPtr = 0;
    qint32 invEmailMsgPtr = 0;
    bool invInclMsg = false;
    bool invSkipIfBalDueLessThan = false;
    bool invSkipIfNoTrans = false;
    bool invShowAthletes = false;
    bool invShowAthleteGroups = false;
    qint16 invSortOrder = 0; // 0 by invoice code, otherwise by posting date
    QDate histSinceDate;
    qint16 histSortOrder = 0; // 1 by date
    bool previewFirst = true; // reports show a preview before printing
    qint16 paperSize = 0;     // 0 letter, 1 legal, 2 A4
};

// Values that LoadDatabaseSettings sets at every open, and the work windows' open marks.
struct DatabaseSettings
{
    int dateOrder = 0;
    QDate baseDate; // 1 January 1900: stands for "no date"
    QDate asOfDate;
    Money reconcileBalance; // the reconciliation starts afresh at every open
    QDate reconcileDate;
    // Element 0: the account browser is open; element 1: the checkbook register is open.
    bool formOpenFlags[19] = {};
    // The highest check number of the register's account, from which the
    // check editor steps to the next or previous number (F12/F11).
    qint32 lastCheckNumber = 0;
};

// The code lists in memory, each filled and replaced as a whole by its
// loader (shell/code_lists.h) and read through the lookups (shell/lookups.h).
struct CodeLists
{
    // Groups, facilities and special fee codes: n rows at 0..n-1 and one
    // empty record at index n, so the last index equals the row count.
    QList<GroupCodeEntry> groups;
    QList<FacilityEntry> pools;
    QList<PayCodeEntry> payCodes;
    // Invoice categories at the index of their row, 1 to 5; index 0 empty.
    // A single empty record when the table has no rows.
    QList<InvoiceCodeEntry> invCodes;
    // The blank entry at index 0, then invoice subcategories, checkbook
    // categories, subcategories and accounts.
    QList<CategoryEntry> invSubs;
    // Canned transaction descriptions, or "Payment" alone when there are none.
    QStringList tranDescs;
};

struct ProgramState
{
    ErrorState errors;
    SessionState session;
    Connections connections;
    PrinterState printers;
    ClubOptions club;
    WorkstationOptions workstation;
    DatabaseSettings settings;
    CodeLists codes;
};

// The program's one state.
inline ProgramState gState;

// Puts every program-wide variable back to its state at start-up: a fresh
// ProgramState (which closes the databases held in it), then the resets that
// the libraries above this one registered for their own state.
void resetGlobals();
// Empties the report and label printer choices (the system default) and sets one copy.
void resetPrinterChoices();

// The names the program reads and writes the state by.
inline QString &gErrSource = gState.errors.source;
inline int &gErrAnswer = gState.errors.answer;
inline int &gUserLevel = gState.session.userLevel;
inline QString &gUserName = gState.session.userName;
inline int &gUserRow = gState.session.userRow;
inline QString &gComputerName = gState.session.computerName;
inline QDateTime &gRevDate = gState.session.revDate;
inline bool &gDBOpen = gState.session.dbOpen;
inline bool &gSingleUser = gState.session.singleUser;
inline QString &gDBPath = gState.session.dbPath;
inline QString &gDBShortName = gState.session.dbShortName;
inline QString &gDBFolder = gState.session.dbFolder;
inline int &gSport = gState.session.sport;
inline QString &gRegBody = gState.session.regBody;
inline qint32 &gCurAccount = gState.session.curAccount;
inline qint32 &gCurAthlete = gState.session.curAthlete;
inline qint32 &gCurTransaction = gState.session.curTransaction;
inline std::unique_ptr<db::Database> &gDataDB = gState.connections.dataDB;
inline std::unique_ptr<db::Database> &gSysDB = gState.connections.sysDB;
inline QString &gRptPrinter = gState.printers.rptPrinter;
inline QString &gRptPrinterPort = gState.printers.rptPrinterPort;
inline QString &gRptPrinterDriver = gState.printers.rptPrinterDriver;
inline QString &gLblPrinter = gState.printers.lblPrinter;
inline QString &gLblPrinterPort = gState.printers.lblPrinterPort;
inline QString &gLblPrinterDriver = gState.printers.lblPrinterDriver;
inline qint16 &gRptCopies = gState.printers.rptCopies;
inline QString &gWinDefaultPrinter = gState.printers.winDefaultPrinter;
inline QString &gWinCurrentPrinter = gState.printers.winCurrentPrinter;
inline QString &gTeamAbbr = gState.club.teamAbbr;
inline QString &gTeamName = gState.club.teamName;
inline QString &gDefaultLSC = gState.club.defaultLSC;
inline QString &gLanguage = gState.club.language;
inline bool &gShowFirstFirst = gState.club.showFirstFirst;
inline QString &gFavorite = gState.club.favorite;
inline QString &gFavGroup = gState.club.favGroup;
inline QString &gFavSubGr = gState.club.favSubGr;
inline QString &gFavSXGroup = gState.club.favSXGroup;
inline QString &gFavSXSubGr = gState.club.favSXSubGr;
inline QString &gFavClass = gState.club.favClass;
inline bool &gAthPunct0 = gState.club.athPunct0;
inline bool &gAthPunct1 = gState.club.athPunct1;
inline bool &gShowMI = gState.club.showMI;
inline bool &gShowClass = gState.club.showClass;
inline bool &gUseAthPrefName = gState.club.useAthPrefName;
inline qint16 &gLabelType = gState.club.labelType;
inline bool &gTwoInvoicePayTo = gState.club.twoInvoicePayTo;
inline QString &gSecondPayToAbbr = gState.club.secondPayToAbbr;
inline Money &gEntryFeeTrigger = gState.club.entryFeeTrigger;
inline Money &gSalesTaxRate = gState.club.salesTaxRate;
inline bool &gBrowseShowAges = gState.workstation.browseShowAges;
inline bool &gBrowseShowBirthDate = gState.workstation.browseShowBirthDate;
inline bool &gBrowseShowClassYear = gState.workstation.browseShowClassYear;
inline bool &gBrowseShowRegID = gState.workstation.browseShowRegID;
inline bool &gBrowseShowPrefName = gState.workstation.browseShowPrefName;
inline qint32 &gInvMsgPtr = gState.workstation.invMsgPtr;
inline qint32 &gInvEmailMsgPtr = gState.workstation.invEmailMsgPtr;
inline bool &gInvInclMsg = gState.workstation.invInclMsg;
inline bool &gInvSkipIfBalDueLessThan = gState.workstation.invSkipIfBalDueLessThan;
inline bool &gInvSkipIfNoTrans = gState.workstation.invSkipIfNoTrans;
inline bool &gInvShowAthletes = gState.workstation.invShowAthletes;
inline bool &gInvShowAthleteGroups = gState.workstation.invShowAthleteGroups;
inline qint16 &gInvSortOrder = gState.workstation.invSortOrder;
inline QDate &gHistSinceDate = gState.workstation.histSinceDate;
inline qint16 &gHistSortOrder = gState.workstation.histSortOrder;
inline bool &gPreviewFirst = gState.workstation.previewFirst;
inline qint16 &gPaperSize = gState.workstation.paperSize;
inline int &gDateOrder = gState.settings.dateOrder;
inline QDate &gBaseDate = gState.settings.baseDate;
inline QDate &gAsOfDate = gState.settings.asOfDate;
inline Money &gReconcileBalance = gState.settings.reconcileBalance;
inline QDate &gReconcileDate = gState.settings.reconcileDate;
inline QList<GroupCodeEntry> &gGroupArray = gState.codes.groups;
inline QList<FacilityEntry> &gPoolArray = gState.codes.pools;
inline QList<PayCodeEntry> &gPayCodeArray = gState.codes.payCodes;
inline QList<InvoiceCodeEntry> &gInvCodeArray = gState.codes.invCodes;
inline QList<CategoryEntry> &gInvSubArray = gState.codes.invSubs;
inline QStringList &gTranDescArray = gState.codes.tranDescs;
inline bool (&gFormOpenFlags)[19] = gState.settings.formOpenFlags;
inline qint32 &gLastCheckNumber = gState.settings.lastCheckNumber;

} // namespace zt
