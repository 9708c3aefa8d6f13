#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include "platform/db/money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zt {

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

inline CodeLists gCodeLists;

// The names the program reads and writes it by.
inline QList<GroupCodeEntry> &gGroupArray = gCodeLists.groups;
inline QList<FacilityEntry> &gPoolArray = gCodeLists.pools;
inline QList<PayCodeEntry> &gPayCodeArray = gCodeLists.payCodes;
inline QList<InvoiceCodeEntry> &gInvCodeArray = gCodeLists.invCodes;
inline QList<CategoryEntry> &gInvSubArray = gCodeLists.invSubs;
inline QStringList &gTranDescArray = gCodeLists.tranDescs;

} // namespace zt
