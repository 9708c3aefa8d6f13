#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include "platform/db/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace zt {

// The code lists in memory, each filled and replaced as a whole by its
// loader (shell/code_lists.h) and read only through the lookups
// (core/lookups.h): no other source names them (the configure step checks,
// cmake/code_list_reads.cmake), so that every use goes through the one look
// whether the club moved.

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

// The lists in memory. A lookup can miss a code in the first four; the
// special fee codes and the canned descriptions are only read whole.
enum class CodeList {
    Groups,
    Facilities,
    InvoiceCodes,
    Categories,
    PayCodes,
    TranDescs
};

// What a lookup looked for and its list did not hold.
struct CodeMiss
{
    CodeList list = CodeList::Groups;
    QString code;      // a group code as given; a facility's or invoice category's code trimmed
    qint32 number = 0; // a group's type, an invoice category's row, a combined-list pointer
    QString kind;      // a combined-list kind ("I", "C", "S", "A"); "R" for an invoice category by row
    bool operator==(const CodeMiss &) const = default;
};

// What the club has seen committed, by other connections and by this one
// (see CodeMissReader::clubState): unchanged while nothing is written.
using ClubStamp = std::pair<qint64, qint64>;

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

    // The connection the lists were last read from: a code they miss is
    // asked for in the club only while that is the open club.
    const void *club = nullptr;
    // Codes the club was asked for and did not hold, with its stamp then
    // (core/lookups.h); forgotten when their list is read again.
    QHash<QString, ClubStamp> absent;
    // The club's stamp when it was last asked: a lookup that keeps to the
    // lists takes a code as absent when it was asked for then.
    ClubStamp lastAsked{-1, -1};
    // The misses of lookups that kept to the lists, not asked for yet.
    QList<CodeMiss> keptMisses;

    // The club file the counts below belong to (any connection to it, in
    // either user mode), and whether it keeps a count of the changes of its
    // code tables at all.
    QString countsClub;
    bool clubCounts = false;
    // By code table, the club's count of its changes when its list was
    // last read (-1: that read did not complete). A table without an entry
    // belongs to a list not read from this club.
    QHash<QString, qint64> readAtChanges;
    // The club's stamp (data_version and this connection's own changes)
    // when its counts were last found to match the lists, and the
    // connection it was taken on: while the stamp stands, nothing was
    // committed since and the counts need no look-up.
    ClubStamp lookedAt{-1, -1};
    const void *lookedAtClub = nullptr;
    // A look whether the club moved was begun and not made (another
    // workstation's lock kept it out, or the connection could not take it
    // then): the lists may be behind the club until a look is made, so the
    // next lookup outside a paint looks first (core/lookups.h).
    bool lookOwed = false;
};

inline CodeLists gCodeLists;

// The names the program reads and writes it by.
inline QList<GroupCodeEntry> &gGroupArray = gCodeLists.groups;
inline QList<FacilityEntry> &gPoolArray = gCodeLists.pools;
inline QList<PayCodeEntry> &gPayCodeArray = gCodeLists.payCodes;
inline QList<InvoiceCodeEntry> &gInvCodeArray = gCodeLists.invCodes;
inline QList<CategoryEntry> &gInvSubArray = gCodeLists.invSubs;
inline QStringList &gTranDescArray = gCodeLists.tranDescs;

} // namespace zt
