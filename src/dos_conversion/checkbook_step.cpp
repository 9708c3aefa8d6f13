// The DOS checkbook: categories, subcategories, accounts with their register,
// splits and memorized transactions, and the payroll tables.
#include "dos_conversion/conversion_steps.h"
#include "dos_conversion/staging_rows.h"
#include "dos_conversion/value_rules.h"
#include "platform/db/field_values.h"
#include "schema/club_tables.h"

#include <QHash>
#include <QSet>

namespace zt::dos {

using db::insertSql;
using db::quoteIdent;

namespace {

// Wraps the converted amount in a QVariant, so that it can stand in a bind list beside texts,
// dates and numbers.
QVariant money(const QVariant &v)
{
    return QVariant::fromValue(dosMoney(v));
}

// A missing table and an empty one both give false. The existence test stands first because the
// count would fail on a table that is not there.
bool hasRows(ConversionContext &c, const QString &table)
{
    return c.staging.hasTable(table)
        && c.staging.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdent(table))).toLongLong() > 0;
}

} // namespace

// When an existing club is converted, the run empties these tables before the steps start. The
// register, split, memorized and payroll inserts below do no deleting of their own, so a table
// taken off this list would keep its old rows beside the new ones.
const QStringList &CheckbookTables()
{
    static const QStringList tables = {club::ChkAccount,
                                       club::ChkCategories,
                                       club::ChkEmployeeList,
                                       club::ChkMemorizedTran,
                                       club::ChkPayrollPercentages,
                                       club::ChkSplitTran,
                                       club::ChkSubCategories,
                                       club::ChkTrans};
    return tables;
}

// Turns a DOS category or subcategory number into the new row key. A negative number names an
// account instead, and the sign is kept: with account 3 stored under key 7, -3 is looked up as 3
// and comes back as -7. The first matching pair wins when a number occurs twice. 0 stands for no
// category, and also for a number that is not found.
qint32 MapCategoryNumber(const NumberTable &table, const NumberTable &accounts, qint32 number)
{
    if (number == 0)
        return 0;
    const NumberTable &search = number < 0 ? accounts : table;
    // A table that was not converted has no value, so each reference into it becomes 0.
    if (!search)
        return 0;
    const qint32 wanted = number < 0 ? -number : number;
    for (const auto &row : *search)
        if (row.first == wanted)
            return number < 0 ? -row.second : row.second;
    return 0;
}

// Returns pairs of DOS number and new row key for MapCategoryNumber, or no value when there is
// nothing to convert. In that case the function returns before its DELETE and leaves the club
// table as it finds it.
NumberTable ConvertCheckCategories(ConversionContext &c)
{
    if (!hasRows(c, QStringLiteral("CKSCATS")))
        return std::nullopt;
    QList<QPair<qint32, qint32>> numbers;
    c.club.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdent(club::ChkCategories)));
    QStringList columns{"cat_desc", "catrept_desc", "income_expense", "yes_include"};
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("month_%1").arg(m);
    db::Statement add(c.club, insertSql(club::ChkCategories, columns));
    // The rowid settles the order of rows with the same number, so the one staged first comes
    // first in the list and is the one MapCategoryNumber finds.
    StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM CKSCATS ORDER BY ck_cat, rowid"));
    while (rows.next()) {
        const qint32 number = dosWholeNumber(rows["ck_cat"]);
        // 0 means "no category" in every reference, so a category numbered 0 could never be
        // pointed to.
        if (number == 0)
            continue;
        QVariantList v{dosText(rows["cat_desc"]), dosText(rows["crept_desc"]), dosFirstChar(rows["inc_exp"]),
                       dosFlag(rows["in_clude"])};
        // The months must follow the four leading values in the order in which the columns were
        // listed. The temporary byte array lives until the end of the whole statement, so the
        // pointer stays valid during the look-up.
        for (int m = 1; m <= 12; ++m)
            v << QVariant::fromValue(dosPositiveMoney(rows[QByteArray("mo_" + QByteArray::number(m)).constData()]));
        add.bindAll(v).execute();
        // The key has to be read before the next insert on this connection, which would change it.
        numbers.append({number, qint32(c.club.lastInsertRowId())});
    }
    return numbers;
}

// Works as the categories do: it empties the club table only when there are rows to bring over,
// skips number 0 and returns the pairs for the later steps.
NumberTable ConvertCheckSubcategories(ConversionContext &c)
{
    if (!hasRows(c, QStringLiteral("CKSUBS")))
        return std::nullopt;
    QList<QPair<qint32, qint32>> numbers;
    c.club.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdent(club::ChkSubCategories)));
    db::Statement add(c.club, insertSql(club::ChkSubCategories, {"sub_desc", "subrept_desc", "yes_include"}));
    StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM CKSUBS ORDER BY ck_sub, rowid"));
    while (rows.next()) {
        const qint32 number = dosWholeNumber(rows["ck_sub"]);
        if (number == 0)
            continue;
        add.bindAll({dosText(rows["sub_desc"]), dosText(rows["srept_desc"]), dosFlag(rows["in_clude"])}).execute();
        numbers.append({number, qint32(c.club.lastInsertRowId())});
    }
    return numbers;
}

// Works in three passes. All accounts are stored first, because a negative category number may
// name any of them, even one further down the list. Then each account's register, splits and
// memorized transactions are copied. The transfer links come last, when every transaction has its
// new key.
NumberTable ConvertCheckbook(ConversionContext &c, const NumberTable &cats, const NumberTable &subs)
{
    if (!hasRows(c, QStringLiteral("CKACCT")))
        return std::nullopt;
    // The three queries below are prepared whether or not the DOS folder had these tables. An
    // empty table with just the columns used in the WHERE and ORDER BY clauses is enough, since no
    // row is ever read from it.
    for (const char *t : {"CKTRAN", "CKCAT", "CKMEM"})
        if (!c.staging.hasTable(QString::fromLatin1(t)))
            c.staging.db().execute(
                QStringLiteral("CREATE TABLE %1 (acct_no REAL, cktran_no REAL)").arg(QLatin1String(t)));

    c.club.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdent(club::ChkAccount)));
    QList<QPair<qint32, qint32>> accounts;
    db::Statement addAccount(c.club,
                             insertSql(club::ChkAccount,
                                       {"acct_name", "acct_type", "begin_date", "curbal_date", "begin_balance",
                                        "cur_balance", "yes_include"}));
    {
        StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM CKACCT ORDER BY rowid"));
        while (rows.next()) {
            // Any text other than exactly N counts as included here, a blank one too.
            addAccount
                .bindAll({dosText(rows["acct_name"]), dosText(rows["acct_type"]), dosDate(rows["bkbeg_dat"], c.today()),
                          dosDate(rows["curbal_dat"], c.today()), money(rows["bkbeg_bal"]), money(rows["cur_bal"]),
                          dosText(rows["in_clude"]) != QLatin1String("N")})
                .execute();
            // Accounts that share a DOS number each get a row and a pair of their own, but
            // look-ups by that number find the first.
            accounts.append({dosWholeNumber(rows["acct_no"]), qint32(c.club.lastInsertRowId())});
        }
    }
    const NumberTable accountTable = accounts;

    db::Statement addTrans(c.club,
                           insertSql(club::ChkTrans,
                                     {"acct_no", "check_date", "check_number", "check_desc", "debit_amount",
                                      "credit_amount", "check_stat", "check_note", "check_balance"}));
    db::Statement addSplit(c.club,
                           insertSql(club::ChkSplitTran,
                                     {"acct_no", "splittran_ptr", "split_order", "cat_ptr", "sub_ptr", "split_amount",
                                      "trans_fer", "trans_link"}));
    QStringList memColumns{"acct_no", "check_desc", "debit_amount", "credit_amount", "check_stat", "check_note"};
    for (int n = 1; n <= 15; ++n)
        memColumns << QStringLiteral("cat_ptr%1").arg(n) << QStringLiteral("sub_ptr%1").arg(n)
                   << QStringLiteral("split_amt%1").arg(n);
    db::Statement addMemorized(c.club, insertSql(club::ChkMemorizedTran, memColumns));
    // The three queries are prepared once and bound again for each account, the splits for each
    // transaction. The underscore is there because "register" is a reserved word in C++.
    StagingRows register_(c.staging.db(),
                          QStringLiteral("SELECT * FROM CKTRAN WHERE acct_no = ? ORDER BY acct_no, rowid"));
    StagingRows splits(c.staging.db(),
                       QStringLiteral("SELECT * FROM CKCAT WHERE acct_no = ? AND cktran_no = ? "
                                      "ORDER BY acct_no, cktran_no, rowid"));
    StagingRows memorized(c.staging.db(),
                          QStringLiteral("SELECT * FROM CKMEM WHERE acct_no = ? ORDER BY acct_no, rowid"));

    // New transaction keys by DOS transaction number, for the transfer links.
    QHash<qint32, qint32> transactionKeys;
    QSet<qint32> repeated;
    QList<QPair<qint64, qint32>> pendingLinks; // (split row, DOS transaction number)
    QSet<qint32> convertedAccounts;
    for (const auto &[dosAccount, newAccount] : std::as_const(accounts)) {
        // An account number that two DOS accounts share: its rows went to the first.
        if (convertedAccounts.contains(dosAccount))
            continue;
        convertedAccounts.insert(dosAccount);
        register_.bind(1, dosAccount);
        while (register_.next()) {
            addTrans
                .bindAll({newAccount, dosDate(register_["ck_date"], c.today()), dosWholeNumber(register_["ck_num"]),
                          dosText(register_["ck_desc"]), money(register_["ck_charge"]), money(register_["ck_credit"]),
                          dosFirstChar(register_["ck_stat"]), dosText(register_["ck_note"]),
                          money(register_["ck_bal"])})
                .execute();
            // Read before the splits are added, since each split insert changes the last row id.
            const qint32 key = qint32(c.club.lastInsertRowId());
            const qint32 number = dosWholeNumber(register_["cktran_no"]);
            if (transactionKeys.contains(number))
                repeated.insert(number);
            // A later transaction with the same number replaces the earlier key. If number 12 was
            // stored first under key 40 and then under 95, a transfer to 12 leads to 95, as the
            // note at the end says.
            transactionKeys.insert(number, key);
            splits.bind(1, dosAccount).bind(2, register_["cktran_no"]);
            while (splits.next()) {
                const qint32 link = dosWholeNumber(splits["trans_link"]);
                // The link is stored with its DOS number for now and is overwritten in the last
                // pass.
                addSplit
                    .bindAll({newAccount, key, dosWholeNumber(splits["cat_no"]),
                              MapCategoryNumber(cats, accountTable, dosWholeNumber(splits["ck_cat"])),
                              MapCategoryNumber(subs, accountTable, dosWholeNumber(splits["ck_sub"])),
                              money(splits["cat_amt"]), dosFlag(splits["trans_fer"]), link})
                    .execute();
                // Only positive links are renumbered; 0 and negative values stay as they were
                // stored.
                if (link > 0)
                    pendingLinks.append({c.club.lastInsertRowId(), link});
            }
        }
        memorized.bind(1, dosAccount);
        while (memorized.next()) {
            QVariantList v{newAccount,
                           dosText(memorized["ck_desc"]),
                           money(memorized["ck_charge"]),
                           money(memorized["ck_credit"]),
                           dosFirstChar(memorized["ck_stat"]),
                           dosText(memorized["ck_note"])};
            // Each round adds one category, subcategory and amount, in the order of memColumns.
            // Round 1 fills cat_ptr1, sub_ptr1 and split_amt1 from ck_cat1, ck_sub1 and ck_amt1.
            for (int n = 1; n <= 15; ++n) {
                const QByteArray k = QByteArray::number(n);
                v << MapCategoryNumber(cats, accountTable, dosWholeNumber(memorized[("ck_cat" + k).constData()]))
                  << MapCategoryNumber(subs, accountTable, dosWholeNumber(memorized[("ck_sub" + k).constData()]))
                  << money(memorized[("ck_amt" + k).constData()]);
            }
            addMemorized.bindAll(v).execute();
        }
        // Called once for each account copied. The run's tick throws on a cancel, which leaves
        // this function before the links are renumbered.
        if (c.tick)
            c.tick();
    }

    // Transfer links name DOS transaction numbers of any account: they are
    // renumbered once every register row has its new key. A link to a number
    // no converted transaction bears becomes 0.
    db::Statement relink(
        c.club, QStringLiteral("UPDATE %1 SET trans_link = ? WHERE rowid = ?").arg(quoteIdent(club::ChkSplitTran)));
    QSet<qint32> unknown;
    // Rows are found by their own row id and not by the old link value, so a key already written
    // cannot be mistaken for a DOS number. With number 57 stored under key 1203, a split linked to
    // 57 gets 1203.
    for (const auto &[rowId, dosLink] : std::as_const(pendingLinks)) {
        const qint32 key = transactionKeys.value(dosLink, 0);
        if (key == 0)
            unknown.insert(dosLink);
        relink.bindAll({key, rowId}).execute();
    }
    // The set gives one note for each missing number, however many splits name it. A QSet has no
    // fixed order, so neither have the notes.
    for (qint32 number : std::as_const(unknown))
        c.notes << QStringLiteral("A DOS checkbook transfer names the transaction number %1, which no converted "
                                  "transaction bears; its link was cleared.")
                       .arg(number);
    for (qint32 number : std::as_const(repeated))
        c.notes << QStringLiteral("The DOS checkbook transaction number %1 is used more than once; transfers that name "
                                  "it were linked to the last of them.")
                       .arg(number);
    return accounts;
}

// Needs the number tables of the three earlier steps; where one has no value, the pointers into it
// become 0. Nothing is deleted here, so an empty DOS table simply adds no rows.
void ConvertPayrollTables(ConversionContext &c, const NumberTable &cats, const NumberTable &accounts,
                          const NumberTable &subs)
{
    if (c.staging.hasTable(QStringLiteral("CKEMP"))) {
        db::Statement add(c.club, insertSql(club::ChkEmployeeList, {"employee_name", "social_sec", "yes_include"}));
        StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM CKEMP ORDER BY rowid"));
        while (rows.next())
            add.bindAll({dosText(rows["emp_name"]), dosText(rows["soc_sec"]), dosFlag(rows["in_clude"])}).execute();
    }
    if (c.staging.hasTable(QStringLiteral("CKPAY"))) {
        db::Statement add(c.club, insertSql(club::ChkPayrollPercentages, {"cat_ptr", "sub_ptr", "per_cent"}));
        StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM CKPAY ORDER BY rowid"));
        while (rows.next())
            add.bindAll({MapCategoryNumber(cats, accounts, dosWholeNumber(rows["ck_cat"])),
                         MapCategoryNumber(subs, accounts, dosWholeNumber(rows["ck_sub"])), money(rows["cs_pcent"])})
                .execute();
    }
}

} // namespace zt::dos
