#include "shell/code_lists.h"

#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/settings.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/no_lock_wait.h"
#include "schema/code_change_counts.h"

#include <QScopeGuard>

#include <optional>

namespace zt {

namespace {

// Text columns: Null reads as empty text.
QString textOf(const db::ResultSet &rs, int row, const char *column)
{
    const QVariant v = rs.value(row, QString::fromLatin1(column));
    return v.isNull() ? QStringLiteral("") : v.toString();
}

// Number columns read directly; Null counts as 0.
qint64 numberOf(const db::ResultSet &rs, int row, const char *column)
{
    return rs.value(row, QString::fromLatin1(column)).toLongLong();
}

bool flagOf(const db::ResultSet &rs, int row, const char *column)
{
    return rs.value(row, QString::fromLatin1(column)).toLongLong() != 0;
}

Money moneyOf(const db::ResultSet &rs, int row, const char *column)
{
    return Money::fromRaw(rs.value(row, QString::fromLatin1(column)).toLongLong());
}

// Reads a query's rows into `list`: the rows at 0..n-1 and one empty record
// at n. Each row is one guarded step, so a bad row is left as far as it got.
// True when every step did its work.
template <class Entry, class Fill>
bool loadWithEndRecord(const char *context, db::Database &dataDb, const QString &sql, QList<Entry> &list, Fill fill)
{
    ErrorGuard guard(QString::fromLatin1(context));
    db::ResultSet rs;
    if (guard.step([&] { rs = dataDb.select(sql); }) != ErrorGuard::Outcome::Done)
        return false;
    list = QList<Entry>(rs.size() + 1);
    for (int i = 0; i < rs.size() && !guard.abandoned(); ++i)
        guard.step([&] { fill(rs, i, list[i]); });
    return !guard.failed();
}

// The same list read whole, or not at all: throws DbError.
template <class Entry, class Fill> QList<Entry> readWithEndRecord(db::Database &dataDb, const QString &sql, Fill fill)
{
    const db::ResultSet rs = dataDb.select(sql);
    QList<Entry> list(rs.size() + 1);
    for (int i = 0; i < rs.size(); ++i)
        fill(rs, i, list[i]);
    return list;
}

// The lists by the code tables they are read from, for the club's count of
// their changes (schema/code_change_counts.h).
enum class Which {
    Groups,
    Pools,
    PayCodes,
    InvoiceCodes,
    Categories,
    TranDescs
};
struct ListTables
{
    Which list;
    QStringList tables;
};
const ListTables kListTables[] = {
    {Which::Groups, {QStringLiteral("GroupCodes")}},
    {Which::Pools, {QStringLiteral("PoolCodes")}},
    {Which::PayCodes, {QStringLiteral("SpecialPayCodes")}},
    {Which::InvoiceCodes, {QStringLiteral("InvoiceCodes")}},
    {Which::Categories,
     {QStringLiteral("InvoiceSubCategories"), QStringLiteral("ChkCategories"), QStringLiteral("ChkSubCategories"),
      QStringLiteral("ChkAccount")}},
    {Which::TranDescs, {QStringLiteral("Descriptions")}},
};

const QStringList &tablesOf(Which list)
{
    for (const ListTables &l : kListTables)
        if (l.list == list)
            return l.tables;
    Q_UNREACHABLE();
}

Which whichOf(CodeList list)
{
    switch (list) {
    case CodeList::Groups: return Which::Groups;
    case CodeList::Facilities: return Which::Pools;
    case CodeList::InvoiceCodes: return Which::InvoiceCodes;
    case CodeList::Categories: return Which::Categories;
    case CodeList::PayCodes: return Which::PayCodes;
    case CodeList::TranDescs: return Which::TranDescs;
    }
    Q_UNREACHABLE();
}

using ChangeCounts = QHash<QString, qint64>;

// The club's counts before a list is read from it; none where the club
// keeps no counts (or they could not be read: the list is then looked at
// again when it is next offered).
std::optional<ChangeCounts> countsBeforeRead(db::Database &club)
{
    try {
        return CodeChangeCounts(club);
    } catch (const DbError &) {
        return std::nullopt;
    }
}

// A list was read from `club` after its counts were `counts`: it stands
// until they move. A read that did not complete is read again at the next
// offer.
void noteRead(db::Database &club, const std::optional<ChangeCounts> &counts, Which list, bool complete)
{
    if (gCodeLists.countsClub != club.path()) {
        gCodeLists.countsClub = club.path();
        gCodeLists.readAtChanges.clear();
    }
    // Counts that could not be read from a club that keeps them (kept out
    // by another workstation, say) leave the list to be read again.
    bool kept = counts.has_value();
    if (!kept) {
        try {
            kept = club.hasTable(QLatin1String(CodeChangeCountsTable));
        } catch (const DbError &) {
            kept = gCodeLists.clubCounts;
        }
    }
    gCodeLists.clubCounts = kept;
    // A read that did not complete, or whose counts are unknown, is looked
    // at again at the next look whether or not anything is committed.
    if (!counts || !complete)
        gCodeLists.lookedAt = {-1, -1};
    for (const QString &table : tablesOf(list)) {
        if (kept)
            gCodeLists.readAtChanges.insert(table, counts && complete ? counts->value(table, 0) : -1);
        else
            gCodeLists.readAtChanges.remove(table);
    }
}

const QString kGroupsQuery = QStringLiteral("SELECT * FROM \"GroupCodes\" ORDER BY \"TYPE\", \"ABBR\"");
const QString kPoolsQuery = QStringLiteral("SELECT * FROM \"PoolCodes\" ORDER BY \"pool_abbr\"");
const QString kInvoiceCodesQuery = QStringLiteral("SELECT * FROM \"InvoiceCodes\" ORDER BY \"row_no\"");
const QString kPayCodesQuery = QStringLiteral("SELECT * FROM \"SpecialPayCodes\" ORDER BY \"pay_code\"");
const QString kTranDescsQuery =
    QStringLiteral("SELECT \"desc_name\" FROM \"Descriptions\" ORDER BY \"desc_name\", rowid");

void fillGroup(const db::ResultSet &rs, int i, GroupCodeEntry &e)
{
    e.Abbr = textOf(rs, i, "ABBR");
    e.Desc = textOf(rs, i, "DESC");
    e.Code = qint32(numberOf(rs, i, "CODE"));
    e.Type = quint8(numberOf(rs, i, "TYPE"));
}

void fillPayCode(const db::ResultSet &rs, int i, PayCodeEntry &e)
{
    e.pay_code = textOf(rs, i, "pay_code");
    e.std_1 = moneyOf(rs, i, "std_1");
    e.std_2 = moneyOf(rs, i, "std_2");
    e.std_3 = moneyOf(rs, i, "std_3");
    e.std_4 = moneyOf(rs, i, "std_4");
    e.std_5 = moneyOf(rs, i, "std_5");
}

void fillPool(const db::ResultSet &rs, int i, FacilityEntry &e)
{
    e.pool_abbr = textOf(rs, i, "pool_abbr");
    e.pool_name = textOf(rs, i, "pool_name");
    e.pool_returnaddrname = textOf(rs, i, "pool_returnaddrname");
    e.pool_payck1 = textOf(rs, i, "pool_payck1");
    e.pool_payck2 = textOf(rs, i, "pool_payck2");
    e.pool_codeno = qint32(numberOf(rs, i, "pool_codeno"));
}

// The row of an invoice category, 1 to 5; any other is not loaded.
qint64 invoiceRowOf(const db::ResultSet &rs, int i)
{
    return qint16(WholeNumberOf(rs.value(i, QStringLiteral("row_no"))));
}

// Row i of the query into its record of `list` (rows 6 and 7 are not used).
void fillInvoiceCode(const db::ResultSet &rs, int i, QList<InvoiceCodeEntry> &list)
{
    const qint64 r = invoiceRowOf(rs, i);
    if (r < 1 || r > 5)
        return;
    InvoiceCodeEntry &e = list[r];
    e.row_no = qint16(r);
    e.invoice_abbr = textOf(rs, i, "invoice_abbr");
    e.invoice_desc = textOf(rs, i, "invoice_desc");
    e.invoice_reportname1 = textOf(rs, i, "invoice_reportname1");
    e.invoice_reportname2 = textOf(rs, i, "invoice_reportname2");
    e.invoice_reportname =
        (e.invoice_reportname1.trimmed() + QLatin1Char(' ') + e.invoice_reportname2.trimmed()).trimmed();
    e.is_escrow = flagOf(rs, i, "is_escrow");
    e.use_payck2 = flagOf(rs, i, "use_payck2");
}

// The runs of the combined category list, each in the order of its
// table's description index.
struct Run
{
    const char *kind;
    const char *sql;
    const char *ptr;
    const char *desc;
    const char *reptDesc;
    const char *type; // nullptr: the kind carries no type letter
};
const Run kRuns[] = {
    {"I", "SELECT * FROM \"InvoiceSubCategories\" ORDER BY \"invsub_desc\", rowid", "invsub_ptr", "invsub_desc",
     "invsubrept_desc", nullptr},
    {"C", "SELECT * FROM \"ChkCategories\" ORDER BY \"cat_desc\", \"income_expense\", rowid", "cat_ptr", "cat_desc",
     "catrept_desc", "income_expense"},
    {"S", "SELECT * FROM \"ChkSubCategories\" ORDER BY \"sub_desc\", rowid", "sub_ptr", "sub_desc", "subrept_desc",
     nullptr},
    {"A", "SELECT * FROM \"ChkAccount\" ORDER BY \"acct_name\", rowid", "acct_no", "acct_name", "acct_name",
     "acct_type"},
};

CategoryEntry blankCategory()
{
    CategoryEntry blank;
    blank.desc = QStringLiteral(" ");
    blank.rept_desc = QStringLiteral(" ");
    blank.kind = QStringLiteral("I");
    return blank;
}

void fillCategory(const Run &run, const db::ResultSet &rs, int i, CategoryEntry &e)
{
    e.ptr = qint32(numberOf(rs, i, run.ptr));
    e.desc = rs.value(i, QString::fromLatin1(run.desc)).toString();
    e.rept_desc = rs.value(i, QString::fromLatin1(run.reptDesc)).toString();
    if (run.type)
        e.type = textOf(rs, i, run.type);
    e.yes_include = flagOf(rs, i, "yes_include");
}

// Asks the open club for the codes its lists miss (core/lookups.h) and
// reads a list again whole.
class ClubCodeReader final : public CodeMissReader
{
public:
    ClubStamp clubState() override { return gDataDB->committedStamp(); }

    bool inClub(const CodeMiss &miss) override
    {
        db::Database &club = *gDataDB;
        switch (miss.list) {
        case CodeList::Groups: {
            // Matched as the lookup matches: upper-cased, not trimmed.
            const db::ResultSet rs =
                club.select(QStringLiteral("SELECT \"ABBR\" FROM \"GroupCodes\" WHERE \"TYPE\" = ?"), {miss.number});
            for (int i = 0; i < rs.size(); ++i)
                if (db::sameApartFromCase(textOf(rs, i, "ABBR"), miss.code))
                    return true;
            return false;
        }
        case CodeList::Facilities: {
            const db::ResultSet rs = club.select(QStringLiteral("SELECT \"pool_abbr\" FROM \"PoolCodes\""));
            for (int i = 0; i < rs.size(); ++i)
                if (textOf(rs, i, "pool_abbr").trimmed() == miss.code)
                    return true;
            return false;
        }
        case CodeList::InvoiceCodes: {
            // Only rows 1 to 5 stand in the list.
            const db::ResultSet rs =
                club.select(QStringLiteral("SELECT \"row_no\", \"invoice_abbr\" FROM \"InvoiceCodes\""));
            for (int i = 0; i < rs.size(); ++i) {
                const qint64 r = invoiceRowOf(rs, i);
                if (r < 1 || r > 5)
                    continue;
                if (miss.kind == QLatin1String("R") ? r == miss.number
                                                    : textOf(rs, i, "invoice_abbr").trimmed() == miss.code)
                    return true;
            }
            return false;
        }
        case CodeList::Categories:
            for (const Run &run : kRuns) {
                if (miss.kind != QLatin1String(run.kind))
                    continue;
                const QString table = QString::fromLatin1(run.sql).section(QLatin1Char(' '), 3, 3);
                return club.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE \"")
                                       + QLatin1String(run.ptr) + QStringLiteral("\" = ?"),
                                   {miss.number})
                           .toLongLong()
                    > 0;
            }
            return false;
        case CodeList::PayCodes:
        case CodeList::TranDescs: return false;
        }
        return false;
    }

    void readList(CodeList list) override
    {
        db::Database &club = *gDataDB;
        const std::optional<ChangeCounts> counts = gCodeLists.clubCounts ? countsBeforeRead(club) : std::nullopt;
        readWhole(club, whichOf(list));
        if (counts)
            noteRead(club, counts, whichOf(list), true);
    }

    Look readChangedLists(bool mayWait) override
    {
        db::Database &club = *gDataDB;
        if (gCodeLists.countsClub != club.path() || !gCodeLists.clubCounts)
            return Look::Unchanged; // nothing tells whether they moved
        // The connection is the worker's now: the look is made once it is back.
        if (db::isLentToWorker(club))
            return Look::NotMade;
        // The look from the user's input never waits for another
        // workstation: kept out by its lock, it fails at once and is owed
        // (the lookups make it, waiting, before the lists are used).
        std::optional<db::NoLockWait> noWait;
        if (!mayWait)
            noWait.emplace(club);
        // Nothing committed since the counts were last found to match: no
        // table is read at all.
        const ClubStamp stamp = clubState();
        if (gCodeLists.lookedAtClub == &club && gCodeLists.lookedAt == stamp)
            return Look::Unchanged;
        // The one look-up of a table when something was committed.
        const ChangeCounts counts = CodeChangeCounts(club);
        bool read = false;
        for (const ListTables &l : kListTables) {
            bool fromClub = false;
            bool moved = false;
            for (const QString &table : l.tables) {
                const auto seen = gCodeLists.readAtChanges.constFind(table);
                if (seen == gCodeLists.readAtChanges.constEnd())
                    continue;
                fromClub = true;
                moved = moved || *seen != counts.value(table, 0);
            }
            if (!fromClub || !moved)
                continue;
            readWhole(club, l.list);
            noteRead(club, counts, l.list, true);
            read = true;
        }
        // Every list stands at these counts (a read that failed threw
        // before this, so the next look reads the counts again).
        gCodeLists.lookedAt = stamp;
        gCodeLists.lookedAtClub = &club;
        return read ? Look::ListsRead : Look::Unchanged;
    }

private:
    // Reads a list whole and puts it in place of the one in memory; throws
    // DbError, the list kept as it was.
    static void readWhole(db::Database &club, Which list)
    {
        switch (list) {
        case Which::Groups: gGroupArray = readWithEndRecord<GroupCodeEntry>(club, kGroupsQuery, fillGroup); break;
        case Which::Pools: gPoolArray = readWithEndRecord<FacilityEntry>(club, kPoolsQuery, fillPool); break;
        case Which::PayCodes: gPayCodeArray = readWithEndRecord<PayCodeEntry>(club, kPayCodesQuery, fillPayCode); break;
        case Which::TranDescs: {
            const db::ResultSet rs = club.select(kTranDescsQuery);
            QStringList descs;
            for (int i = 0; i < rs.size(); ++i)
                descs << rs.value(i, QStringLiteral("desc_name")).toString();
            gTranDescArray = descs.isEmpty() ? QStringList{QStringLiteral("Payment")} : descs;
            break;
        }
        case Which::InvoiceCodes: {
            const db::ResultSet rs = club.select(kInvoiceCodesQuery);
            QList<InvoiceCodeEntry> codes(rs.isEmpty() ? 1 : 6);
            for (int i = 0; i < rs.size(); ++i)
                fillInvoiceCode(rs, i, codes);
            gInvCodeArray = codes;
            break;
        }
        case Which::Categories: {
            QList<CategoryEntry> all{blankCategory()};
            for (const Run &run : kRuns) {
                const db::ResultSet rs = club.select(QString::fromLatin1(run.sql));
                for (int i = 0; i < rs.size(); ++i) {
                    all.append(CategoryEntry{});
                    all.last().kind = QString::fromLatin1(run.kind);
                    fillCategory(run, rs, i, all.last());
                }
            }
            gInvSubArray = all;
            break;
        }
        }
        switch (list) {
        case Which::Groups: CodeListRead(CodeList::Groups, &club); break;
        case Which::Pools: CodeListRead(CodeList::Facilities, &club); break;
        case Which::InvoiceCodes: CodeListRead(CodeList::InvoiceCodes, &club); break;
        case Which::Categories: CodeListRead(CodeList::Categories, &club); break;
        case Which::PayCodes: CodeListRead(CodeList::PayCodes, &club); break;
        case Which::TranDescs: CodeListRead(CodeList::TranDescs, &club); break;
        }
    }
};

ClubCodeReader gClubCodeReader;

// A loader has read its list from `dataDb`: the codes the list misses are
// asked for there.
void listRead(CodeList list, db::Database &dataDb)
{
    gCodeMissReader = &gClubCodeReader;
    CodeListRead(list, &dataDb);
    // The next look reads the counts again, whatever connection this is.
    gCodeLists.lookedAt = {-1, -1};
    WatchClubAtInput();
}

} // namespace

void GetGroups(db::Database &dataDb)
{
    const std::optional<ChangeCounts> counts = countsBeforeRead(dataDb);
    const bool complete = loadWithEndRecord("basUtil.GetGroups", dataDb, kGroupsQuery, gGroupArray, fillGroup);
    listRead(CodeList::Groups, dataDb);
    noteRead(dataDb, counts, Which::Groups, complete);
}

void GetPools(db::Database &dataDb)
{
    const std::optional<ChangeCounts> counts = countsBeforeRead(dataDb);
    const bool complete = loadWithEndRecord("basUtil.GetPools", dataDb, kPoolsQuery, gPoolArray, fillPool);
    listRead(CodeList::Facilities, dataDb);
    noteRead(dataDb, counts, Which::Pools, complete);
}

void GetPayCodes(db::Database &dataDb)
{
    const std::optional<ChangeCounts> counts = countsBeforeRead(dataDb);
    const bool complete = loadWithEndRecord("basUtil.GetPayCodes", dataDb, kPayCodesQuery, gPayCodeArray, fillPayCode);
    listRead(CodeList::PayCodes, dataDb);
    noteRead(dataDb, counts, Which::PayCodes, complete);
}

void GetInvoiceCodes(db::Database &dataDb)
{
    const std::optional<ChangeCounts> counts = countsBeforeRead(dataDb);
    ErrorGuard guard(QStringLiteral("basUtil.GetInvoiceCodes"));
    db::ResultSet rs;
    if (guard.step([&] { rs = dataDb.select(kInvoiceCodesQuery); }) != ErrorGuard::Outcome::Done) {
        noteRead(dataDb, counts, Which::InvoiceCodes, false);
        return;
    }
    listRead(CodeList::InvoiceCodes, dataDb);
    if (rs.isEmpty()) {
        gInvCodeArray = QList<InvoiceCodeEntry>(1);
        noteRead(dataDb, counts, Which::InvoiceCodes, true);
        return;
    }
    gInvCodeArray = QList<InvoiceCodeEntry>(6);
    for (int i = 0; i < rs.size() && !guard.abandoned(); ++i)
        guard.step([&] { fillInvoiceCode(rs, i, gInvCodeArray); });
    noteRead(dataDb, counts, Which::InvoiceCodes, !guard.failed());
}

void gLoadInvSubArray(db::Database &dataDb)
{
    const std::optional<ChangeCounts> counts = countsBeforeRead(dataDb);
    ErrorGuard guard(QStringLiteral("basUtil.gLoadInvSubArray"));
    // Noted whole once the runs are read, as far as they got.
    const auto noted = qScopeGuard([&] { noteRead(dataDb, counts, Which::Categories, !guard.failed()); });
    gInvSubArray = {blankCategory()};
    listRead(CodeList::Categories, dataDb);
    for (const Run &run : kRuns) {
        if (guard.abandoned())
            return;
        db::ResultSet rs;
        if (guard.step([&] { rs = dataDb.select(QString::fromLatin1(run.sql)); }) != ErrorGuard::Outcome::Done)
            continue;
        for (int i = 0; i < rs.size() && !guard.abandoned(); ++i) {
            gInvSubArray.append(CategoryEntry{});
            CategoryEntry &e = gInvSubArray.last();
            e.kind = QString::fromLatin1(run.kind);
            guard.step([&] { fillCategory(run, rs, i, e); });
        }
    }
}

bool gLoadTranDescArray(db::Database &dataDb)
{
    const std::optional<ChangeCounts> counts = countsBeforeRead(dataDb);
    ErrorGuard guard(QStringLiteral("basUtil.gLoadTranDescArray"));
    db::ResultSet rs;
    // The descriptions shown so far stay until a new read lands.
    if (guard.step([&] { rs = dataDb.select(kTranDescsQuery); }) != ErrorGuard::Outcome::Done) {
        noteRead(dataDb, counts, Which::TranDescs, false);
        return false;
    }
    gTranDescArray = {QStringLiteral("Payment")};
    for (int i = 0; i < rs.size() && !guard.abandoned(); ++i) {
        guard.step([&] {
            const QString name = rs.value(i, QStringLiteral("desc_name")).toString();
            if (i == 0)
                gTranDescArray[0] = name;
            else
                gTranDescArray.append(name);
        });
    }
    listRead(CodeList::TranDescs, dataDb);
    noteRead(dataDb, counts, Which::TranDescs, !guard.failed());
    return true;
}

void LoadCodeLists(db::Database &dataDb)
{
    GetGroups(dataDb);
    GetPools(dataDb);
    GetPayCodes(dataDb);
    GetInvoiceCodes(dataDb);
    gLoadInvSubArray(dataDb);
}

} // namespace zt
