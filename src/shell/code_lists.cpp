#include "shell/code_lists.h"

#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/settings.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"

#include <sqlite3.h>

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
template <class Entry, class Fill>
void loadWithEndRecord(const char *context, db::Database &dataDb, const QString &sql, QList<Entry> &list, Fill fill)
{
    ErrorGuard guard(QString::fromLatin1(context));
    db::ResultSet rs;
    if (guard.step([&] { rs = dataDb.select(sql); }) != ErrorGuard::Outcome::Done)
        return;
    list = QList<Entry>(rs.size() + 1);
    for (int i = 0; i < rs.size() && !guard.abandoned(); ++i)
        guard.step([&] { fill(rs, i, list[i]); });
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

const QString kGroupsQuery = QStringLiteral("SELECT * FROM \"GroupCodes\" ORDER BY \"TYPE\", \"ABBR\"");
const QString kPoolsQuery = QStringLiteral("SELECT * FROM \"PoolCodes\" ORDER BY \"pool_abbr\"");
const QString kInvoiceCodesQuery = QStringLiteral("SELECT * FROM \"InvoiceCodes\" ORDER BY \"row_no\"");

void fillGroup(const db::ResultSet &rs, int i, GroupCodeEntry &e)
{
    e.Abbr = textOf(rs, i, "ABBR");
    e.Desc = textOf(rs, i, "DESC");
    e.Code = qint32(numberOf(rs, i, "CODE"));
    e.Type = quint8(numberOf(rs, i, "TYPE"));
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
    ClubStamp clubState() override
    {
        db::Database &club = *gDataDB;
        return {club.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
                qint64(sqlite3_total_changes64(club.handle()))};
    }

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
        }
        return false;
    }

    void readList(CodeList list) override
    {
        db::Database &club = *gDataDB;
        switch (list) {
        case CodeList::Groups: gGroupArray = readWithEndRecord<GroupCodeEntry>(club, kGroupsQuery, fillGroup); break;
        case CodeList::Facilities: gPoolArray = readWithEndRecord<FacilityEntry>(club, kPoolsQuery, fillPool); break;
        case CodeList::InvoiceCodes: {
            const db::ResultSet rs = club.select(kInvoiceCodesQuery);
            QList<InvoiceCodeEntry> codes(rs.isEmpty() ? 1 : 6);
            for (int i = 0; i < rs.size(); ++i)
                fillInvoiceCode(rs, i, codes);
            gInvCodeArray = codes;
            break;
        }
        case CodeList::Categories: {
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
        CodeListRead(list, &club);
    }
};

ClubCodeReader gClubCodeReader;

// A loader has read its list from `dataDb`: the codes the list misses are
// asked for there.
void listRead(CodeList list, db::Database &dataDb)
{
    gCodeMissReader = &gClubCodeReader;
    CodeListRead(list, &dataDb);
}

} // namespace

void GetGroups(db::Database &dataDb)
{
    loadWithEndRecord("basUtil.GetGroups", dataDb, kGroupsQuery, gGroupArray, fillGroup);
    listRead(CodeList::Groups, dataDb);
}

void GetPools(db::Database &dataDb)
{
    loadWithEndRecord("basUtil.GetPools", dataDb, kPoolsQuery, gPoolArray, fillPool);
    listRead(CodeList::Facilities, dataDb);
}

void GetPayCodes(db::Database &dataDb)
{
    loadWithEndRecord("basUtil.GetPayCodes", dataDb,
                      QStringLiteral("SELECT * FROM \"SpecialPayCodes\" ORDER BY \"pay_code\""), gPayCodeArray,
                      [](const db::ResultSet &rs, int i, PayCodeEntry &e) {
                          e.pay_code = textOf(rs, i, "pay_code");
                          e.std_1 = moneyOf(rs, i, "std_1");
                          e.std_2 = moneyOf(rs, i, "std_2");
                          e.std_3 = moneyOf(rs, i, "std_3");
                          e.std_4 = moneyOf(rs, i, "std_4");
                          e.std_5 = moneyOf(rs, i, "std_5");
                      });
}

void GetInvoiceCodes(db::Database &dataDb)
{
    ErrorGuard guard(QStringLiteral("basUtil.GetInvoiceCodes"));
    db::ResultSet rs;
    if (guard.step([&] { rs = dataDb.select(kInvoiceCodesQuery); }) != ErrorGuard::Outcome::Done)
        return;
    listRead(CodeList::InvoiceCodes, dataDb);
    if (rs.isEmpty()) {
        gInvCodeArray = QList<InvoiceCodeEntry>(1);
        return;
    }
    gInvCodeArray = QList<InvoiceCodeEntry>(6);
    for (int i = 0; i < rs.size() && !guard.abandoned(); ++i)
        guard.step([&] { fillInvoiceCode(rs, i, gInvCodeArray); });
}

void gLoadInvSubArray(db::Database &dataDb)
{
    ErrorGuard guard(QStringLiteral("basUtil.gLoadInvSubArray"));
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
    ErrorGuard guard(QStringLiteral("basUtil.gLoadTranDescArray"));
    db::ResultSet rs;
    // The descriptions shown so far stay until a new read lands.
    if (guard.step([&] {
            rs = dataDb.select(
                QStringLiteral("SELECT \"desc_name\" FROM \"Descriptions\" ORDER BY \"desc_name\", rowid"));
        })
        != ErrorGuard::Outcome::Done)
        return false;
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
