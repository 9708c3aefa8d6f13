#pragma once
// Lookups over the code lists in memory (core/code_list_state.h): a code,
// row number or pointer turned into the text or value its list holds. When
// nothing matches they give a text of one space " ", 0 for a number and
// false for a flag; callers trim where they compare. The first match,
// lowest index, wins when codes repeat.
//
// The lists are read when the club opens, again by the windows that change
// them, and again whenever the look of FreshenCodeLists() (below; run before
// every key and click) finds that the club changed their tables. Between
// looks another workstation may have added a code. A code
// a list does not hold is asked for in the club (through the reader the
// loaders install, and only while the lists came from the open club); when
// the club holds it, its list is read again and searched again. A code the
// club does not hold either is not asked for again until something was
// committed to the club or its list is read again. A blank code (or a
// pointer of 0 or less) names nothing and is never asked for. A read that
// fails throws DbError to the caller, the list kept as it was.
#include "core/code_list_state.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zt {

// Asks the open club about codes its lists miss; installed by the loaders
// (shell/code_lists.h).
class CodeMissReader
{
public:
    virtual ~CodeMissReader() = default;
    // The stamp of what the open club has seen committed.
    virtual ClubStamp clubState() = 0;
    // Whether the club holds the code, matched as the lookup matches it.
    virtual bool inClub(const CodeMiss &miss) = 0;
    // Reads the list again, replacing it whole once all of it is read.
    virtual void readList(CodeList list) = 0;
    // What a look whether the club moved came to.
    enum class Look {
        Unchanged, // made: the lists stand at what the club holds
        ListsRead, // made: lists whose tables moved were read again
        NotMade,   // not made (the connection could not take it now)
    };
    // Reads again, each whole, the lists whose tables the club has changed
    // since they were read, as its count of their changes tells. With
    // `mayWait` false a read that another workstation's lock keeps out
    // fails at once; with it true it waits as any read of a command does.
    // Throws DbError when the look failed, the lists kept as they were.
    virtual Look readChangedLists(bool mayWait)
    {
        (void)mayWait;
        return Look::Unchanged;
    }
};
inline CodeMissReader *gCodeMissReader = nullptr;

// While one lives, the lookups keep to the lists and read nothing (a cell
// being drawn): a code missed is kept for ReadKeptCodeMisses(), unless the
// club was asked for it and did not hold it.
class ListsOnlyLookups
{
public:
    ListsOnlyLookups();
    ~ListsOnlyLookups();
    ListsOnlyLookups(const ListsOnlyLookups &) = delete;
    ListsOnlyLookups &operator=(const ListsOnlyLookups &) = delete;
    // Whether a lookup kept a miss during its life.
    bool missed() const;

private:
    quint64 m_keptAtStart;
};

// Told by a loader that it replaced `list` with what it read from `club`:
// the codes the club did not hold are asked for again when missed.
void CodeListRead(CodeList list, const void *club);

// Asks the club for the codes kept by lookups that kept to the lists, each
// once, reading again the lists that lack them. True when a list was read
// again. Throws DbError; the misses not asked for yet stay kept.
bool ReadKeptCodeMisses();

// The one look whether the club moved: the lists whose code tables the
// club changed since they were read are read again, each whole. First a
// look at whether anything was committed at all (another connection's
// commit by the club's data_version, this connection's own by its count of
// changes), which costs no read of a table; only when something was, the
// club's counts of the changes of its code tables are read, and only the
// lists whose tables moved are read anew. Anyone who is about to use the
// lists (a list offered, an idle window redrawn from them) may call it; the
// program also calls it at every key, click and shortcut the user gives
// (WatchClubAtInput), so a command, a report, a store or the close-out
// started by the user uses what the club holds. Does nothing while lookups
// keep to the lists (a paint), while a look is under way already, while
// the club's connection is lent to a worker, or where the lists did not
// come from the open club. It never waits for another workstation's lock:
// a look or read that fails (kept out, or any other error) leaves the lists
// as they are, and is owed: until a look is made, the first lookup outside
// a paint (every one below, and the whole lists) looks again before it
// answers, waiting for the club as the command's own reads do (on the one
// spacing of tries, platform/db/lock_retry.h). So a command whose input
// found the club held works from what the club holds once it gets in,
// whichever lookup it makes first; a wait that ends without the look (the
// club held past the busy time-out) leaves the lists as they are, still
// owed, and the command's own read is kept out as long. True when a list
// was read again.
bool FreshenCodeLists();

// Whether a look was begun and not made, so that the lookups look again
// before they answer (see FreshenCodeLists()).
bool CodeListLookOwed();
// Told by whatever keeps the look from being made before it is tried (the
// connection busy with another statement, say): owed as a look kept out.
void CodeListLookKeptOut();

// Installs, once, the look of FreshenCodeLists() before every key press,
// mouse press or release and shortcut the application is given. Does
// nothing without an application object. The loaders install it.
void WatchClubAtInput();

// How many times `list` was put in place whole since the program started:
// whatever was made from a list (a drop-down filled, a window's own list of
// payroll categories) stands while this is unchanged.
quint64 CodeListReads(CodeList list);

// The lists as they stand in memory, each a copy (unchanged when its list
// is read again), for the uses that walk a whole list. No look at the
// club: see FreshenCodeLists().
// Every group code, of all types, in the list's order (no end record).
QList<GroupCodeEntry> GroupCodeRows();
// Every facility in the list's order (no end record).
QList<FacilityEntry> FacilityRows();
// Every special fee code in the list's order (no end record).
QList<PayCodeEntry> PayCodeRows();
// The invoice categories as held: index r the category of row r (1 to 5),
// index 0 empty; a single empty record when the club has none.
QList<InvoiceCodeEntry> InvoiceCategorySlots();
// The category held at row 1 to 5 (an empty record for any other row or
// one the club lacks).
InvoiceCodeEntry InvoiceCategoryAt(int row);
// The combined category list as held: the blank entry at index 0, then
// invoice subcategories, checkbook categories, subcategories and accounts.
QList<CategoryEntry> CategoryList();
// The canned transaction descriptions in order ("Payment" alone when none).
QStringList TranDescriptions();

// Drops the misses kept by lookups that kept to the lists (the club could
// not be asked): the next drawing that misses them keeps them again.
void ForgetKeptCodeMisses();
// Whether misses are kept for ReadKeptCodeMisses() to ask the club about.
bool HasKeptCodeMisses();

// Invoice categories (indexes 1 to 5), matched by the trimmed code, case included.
QString GetInvoiceReportName(const QString &code); // both report lines joined
QString GetInvoiceDesc(const QString &code);
QString GetInvoiceReportName1(const QString &code);
QString GetInvoiceReportName2(const QString &code);
// The category's row 1 to 5, which is also its balance bucket; 0 when unknown.
qint16 GetInvoiceRow(const QString &code);
// By row number.
QString GetInvoiceAbbr(int row);
bool IsEscrowInvoiceRow(int row);

// Facilities, matched by the trimmed code, case included.
QString GetFacilityName(const QString &code);
QString GetFacilityReturnName(const QString &code);
// Sets payTo1/payTo2 to the facility's two payees, both " " when unknown.
void GetFacilityPayTo(const QString &code, QString &payTo1, QString &payTo2);

// The description of a group code of the given type (0 group, 1 subgroup,
// 2 and 3 the roster program's, 4 school year); codes compare upper-cased,
// not trimmed.
QString GetGroupDesc(const QString &code, int groupType);
// "Gold / Senior": the group's and the subgroup's descriptions (types 0 and
// 1 when `club`, else 2 and 3), either left out when unknown; empty when
// neither is known.
QString GetGroupSubgroupText(const QString &groupCode, const QString &subgroupCode, bool club);

// The text of a combined-list entry (ptr, kind): its description, or its
// report description when `report` and it has one; a checkbook account in
// brackets outside reports; with `suffix` outside reports "  (Expense)" or
// "  (Income)" after a category and "  (Transfer)" after an account. When
// nothing (or a blank) is found, the current report language's word "other".
QString GetCategoryDesc(qint32 ptr, bool report, const QString &kind, bool suffix);
// The type letter of a combined-list entry; " " when not found.
QString GetCategoryType(qint32 ptr, const QString &kind);

// Reads one column of the current report language's word row, such as
// "l_other"; installed by whoever opens that row at start-up. While none is
// installed the word reads as empty text.
inline std::function<QString(const QString &column)> gReportWordReader;

} // namespace zt
