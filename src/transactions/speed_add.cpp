/*
 * Gives many accounts a transaction of the same code, date and description, each with its own
 * amount kept in a per-user column of Family. SpeedAddAccounts reads the list, StoreSpeedAddAmount
 * saves one typed amount, and CheckSpeedAddPosting tells whether a posting can start. Both posting
 * functions go through postAmounts, which reads the amounts from the column again, so that what is
 * stored gets posted and not what a window shows. Listing and posting choose their accounts by the
 * same clause from accountWhere, so the two agree on what a filter takes in.
 */
#include "transactions/speed_add.h"

#include "platform/db/gone_reference_error.h"

#include "core/account_helpers.h"
#include "core/error_reporter.h"
#include "core/gone_reference_message.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "platform/db/database.h"
#include "platform/db/gone_reference_error.h"
#include "platform/db/rows_after.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/reference_checks.h"
#include "transactions/transaction_store.h"

#include <QHash>
#include <QSet>

namespace zt {

namespace {

// A list of account keys as one bound value, for "IN (SELECT value FROM json_each(?))".
QString keyList(const QList<qint32> &keys)
{
    QStringList texts;
    texts.reserve(keys.size());
    for (qint32 key : keys)
        texts << QString::number(key);
    // Keys 12 and 15 give "[12,15]". An empty list gives "[]", from which json_each yields no row,
    // so that IN matches nothing and the statement stays valid.
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The WHERE clause of the account list, with its bound values: the accounts
// the filter takes in, and the accounts `alsoListed` whatever the filter.
QString accountWhere(const SpeedAddFilter &filter, QVariantList &params, const QList<qint32> &alsoListed = {})
{
    // The values go into `params` in the order of their question marks: the facility, then the key
    // list. A caller that appends a condition with a placeholder of its own must append its value
    // after these.
    QStringList conditions;
    if (filter.status == StatusFilter::ActiveOnly)
        conditions << QStringLiteral("is_inactive = 0");
    else if (filter.status == StatusFilter::InactiveOnly)
        conditions << QStringLiteral("is_inactive <> 0");
    // A facility of blanks alone counts as no facility; otherwise the text is bound as given, not
    // trimmed.
    if (!filter.facility.trimmed().isEmpty()) {
        conditions << QStringLiteral("facility_abbr = ?");
        params << filter.facility;
    }
    // This condition stands outside the OR below, so the account with key 0 stays out even when
    // `alsoListed` names it.
    QString where = QStringLiteral(" WHERE family_no <> 0");
    // Without conditions every account but key 0 is taken in already, so `alsoListed` could add
    // nothing and its key list is not bound.
    if (conditions.isEmpty())
        return where;
    const QString taken = conditions.join(QStringLiteral(" AND "));
    if (alsoListed.isEmpty())
        return where + QStringLiteral(" AND ") + taken;
    params << keyList(alsoListed);
    // The outer parentheses hold the OR together: a condition the caller appends with AND, such as
    // the slice's in SpeedAddAccounts, then applies to the filtered and the also listed accounts
    // alike.
    return where + QStringLiteral(" AND ((") + taken
        + QStringLiteral(") OR family_no IN (SELECT value FROM json_each(?)))");
}

// The account rows the WHERE clause `where` selects, in list order, without
// their athletes; with `limit`, the first that many.
QList<SpeedAddAccount> readAccounts(db::Database &dataDb, const QString &where, const QVariantList &params, int userRow,
                                    int limit)
{
    // A column name cannot be a bound value, so it is quoted into the text. Ending the order with
    // family_no settles ties between equal names; without it a slice could repeat or skip accounts
    // of the same name. A limit of 0 or less leaves the LIMIT clause out.
    db::Statement q(dataDb,
                    QStringLiteral("SELECT family_no, acct_no, primary_lastname, primary_firstname1, "
                                   "primary_firstname2, primary_lastname2, is_inactive, facility_abbr, %1 "
                                   "FROM Family%2 ORDER BY primary_lastname, primary_firstname1, family_no%3")
                        .arg(db::quoteIdent(SpeedAddColumn(userRow)), where,
                             limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
    q.bindAll(params);
    QList<SpeedAddAccount> accounts;
    while (q.next()) {
        SpeedAddAccount a;
        a.familyNo = qint32(q.int64(0));
        a.acctNo = qint32(q.int64(1));
        a.lastName = q.text(2);
        a.firstName1 = q.text(3);
        a.firstName2 = q.text(4);
        a.lastName2 = q.text(5);
        a.inactive = q.boolean(6);
        a.facility = q.text(7);
        a.amount = q.money(8);
        accounts << a;
    }
    return accounts;
}

// Right-aligned in `width`: blanks on the left, only the last characters of a longer text.
QString rightAligned(const QString &text, int width)
{
    // Account number 123 in a width of 10 gets seven blanks in front.
    return text.size() >= width ? text.right(width) : QString(width - text.size(), QLatin1Char(' ')) + text;
}

void addLine(GridArray &lines, const QString &text, bool bold)
{
    // The array from SpeedAddPostingLines starts with its upper row at 0, so the first line
    // becomes row 1. The lines before it have to survive redimRows.
    const int row = lines.rowUpper() + 1;
    lines.redimRows(1, row);
    lines.setValue(row, 0, text);
    lines.setValue(row, 1, bold);
}

} // namespace

QString SpeedAddColumn(int userRow)
{
    // The slot counts from 1 and `userRow` from 0: row 0 has speedaddamount_1 and row 8 has
    // speedaddamount_9. Statements, indexes and stored amounts depend on this name.
    return QStringLiteral("speedaddamount_") + QString::number(userRow + 1);
}

void ClearSpeedAddAmounts(db::Database &dataDb, int userRow)
{
    // Only a column that holds amounts is written: opening the window, which
    // clears it, takes no write lock when there is nothing to clear. The
    // amounts are found by the column's index, above and below 0 (an empty
    // amount is none), so that the look reads a few pages, not every
    // account, and the clearing only the accounts with an amount.
    const QString column = db::quoteIdent(SpeedAddColumn(userRow));
    if (!dataDb
             .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Family WHERE %1 > 0) "
                                    "OR EXISTS (SELECT 1 FROM Family WHERE %1 < 0)")
                         .arg(column))
             .toBool())
        return;
    // A NULL amount passes neither comparison and stays NULL.
    dataDb.execute(QStringLiteral("UPDATE Family SET %1 = 0 WHERE %1 > 0 OR %1 < 0").arg(column));
}

QList<SpeedAddAccount> SpeedAddAccounts(db::Database &dataDb, const SpeedAddFilter &filter, int userRow,
                                        const QList<qint32> &alsoListed, int limit, const SpeedAddAccount *after)
{
    QVariantList params;
    // `where` and `params` stay as they are while the slice gets copies, because the athletes'
    // query for a whole list uses the unsliced clause again with exactly these values.
    const QString where = accountWhere(filter, params, alsoListed);
    QString slice = where;
    QVariantList sliceParams = params;
    if (after) {
        // The list's order, from the account after `after` on.
        const auto stored = [](const QString &text) { return text.isNull() ? QVariant() : QVariant(text); };
        // The three columns must match the ORDER BY of readAccounts in number and order, or slices
        // would overlap or leave gaps. A null name is passed as an empty QVariant rather than as
        // empty text, since SQLite sorts NULL before text.
        slice += QStringLiteral(" AND ")
            + db::RowsAfter({QStringLiteral("primary_lastname"), QStringLiteral("primary_firstname1"),
                             QStringLiteral("family_no")},
                            {stored(after->lastName), stored(after->firstName1), after->familyNo}, sliceParams);
    }
    QList<SpeedAddAccount> accounts = readAccounts(dataDb, slice, sliceParams, userRow, limit);
    // Finds an account's place in the list by its key, so that the athletes can be assigned
    // without a search through the list per account.
    QHash<qint32, qsizetype> rowOf;
    for (qsizetype i = 0; i < accounts.size(); ++i)
        rowOf.insert(accounts[i].familyNo, i);

    // The listed accounts' athletes in one pass, each account's in the order
    // they were entered, so that drawing the grid reads nothing (a part of
    // the list: those of its accounts by key).
    const bool byKeys = limit > 0 || after;
    QList<qint32> keys;
    if (byKeys)
        for (const SpeedAddAccount &a : accounts)
            keys << a.familyNo;
    // The + binds tighter than the ?:, so `where` joins only the subquery of the whole list. The
    // values bound below follow the same choice: the single key list for a slice, the clause's own
    // values otherwise.
    db::Statement athletes(dataDb,
                           QStringLiteral("SELECT family_no, first_name FROM athletezt "
                                          "WHERE family_no IN (%1) ORDER BY family_no, ath_no")
                               .arg(byKeys ? QStringLiteral("SELECT value FROM json_each(?)")
                                           : QStringLiteral("SELECT family_no FROM Family") + where));
    athletes.bindAll(byKeys ? QVariantList{keyList(keys)} : params);
    QHash<qint32, QStringList> names;
    while (athletes.next())
        names[qint32(athletes.int64(0))] << ProperCaseName(athletes.text(1)).trimmed();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const auto row = rowOf.constFind(it.key());
        // The accounts and the athletes are read by separate statements, so an account that came
        // under the filter in between can have names here but no row in the list. It is passed
        // over.
        if (row != rowOf.cend())
            accounts[*row].athletes = it.value().join(QStringLiteral(", "));
    }
    return accounts;
}

QString SpeedAddFirstNames(const SpeedAddAccount &a)
{
    return JoinCoupleNames(ProperCaseName(a.firstName1), ProperCaseName(a.firstName2), ProperCaseName(a.lastName),
                           ProperCaseName(a.lastName2));
}

bool StoreSpeedAddAmount(db::Database &dataDb, qint32 familyNo, int userRow, Money amount)
{
    // The answer comes from the number of rows the UPDATE matched. SQLite counts a matched row
    // even when its amount stays the same, so storing an equal amount still gives true.
    return dataDb.execute(QStringLiteral("UPDATE Family SET %1 = ? WHERE family_no = ?")
                              .arg(db::quoteIdent(SpeedAddColumn(userRow))),
                          {QVariant::fromValue(amount), familyNo})
        > 0;
}

GridArray SpeedAddPostingLines(const QList<SpeedAddAccount> &accounts)
{
    // Rows 1 to 0, so none yet, and columns 0 to 1. The widths below must stay in step: the number
    // takes 10 characters and the amount 11, so amounts end at character 21, as do the 12 blanks
    // with 9 dashes and the total set in 21.
    GridArray lines(1, 0, 0, 1);
    addLine(lines, QStringLiteral("     Acct#     Amount  Name"), true);
    addLine(lines, QStringLiteral("    ------  ---------  ") + QString(44, QLatin1Char('-')), true);
    Money total;
    for (const SpeedAddAccount &a : accounts) {
        if (a.amount.isZero())
            continue;
        addLine(lines,
                rightAligned(QString::number(a.acctNo), 10) + rightAligned(FormatMoney(a.amount), 11)
                    + QStringLiteral("  ") + SpeedAddFirstNames(a) + QLatin1Char(' ') + a.lastName,
                false);
        total += a.amount;
    }
    addLine(lines, QString(12, QLatin1Char(' ')) + QStringLiteral("---------"), false);
    addLine(lines, rightAligned(FormatMoney(total), 21), false);
    return lines;
}

QString PostingCheckMessage(PostingCheck check)
{
    // Ready has no message and gives an empty text. Without a default branch a compiler can warn
    // when a new check is added here without its message.
    switch (check) {
    case PostingCheck::NoAmounts: return QStringLiteral("None of the Accounts have any amounts entered.");
    case PostingCheck::NoCode: return QStringLiteral("Please enter a transaction code.");
    case PostingCheck::CodeGone: return GoneReferenceMessage(QStringLiteral("invoice code"), QString());
    case PostingCheck::NoDate: return QStringLiteral("Please enter a transaction date.");
    case PostingCheck::NoDescription: return QStringLiteral("Please enter a transaction description.");
    case PostingCheck::DescriptionTooLong:
        return QStringLiteral("The transaction description may be at most 50 characters long.");
    case PostingCheck::Ready: break;
    }
    return {};
}

PostingCheck CheckSpeedAddPosting(const QList<SpeedAddAccount> &accounts, const SpeedAddPosting &posting)
{
    // The first check that fails is the one reported, so their order decides which message the
    // user sees when several things are missing.
    const bool anyAmount =
        std::any_of(accounts.begin(), accounts.end(), [](const SpeedAddAccount &a) { return !a.amount.isZero(); });
    if (!anyAmount)
        return PostingCheck::NoAmounts;
    const QString code = posting.code.trimmed();
    if (code.isEmpty())
        return PostingCheck::NoCode;
    if (GetInvoiceRow(code) < 1)
        return PostingCheck::CodeGone;
    if (!posting.postingDate.isValid())
        return PostingCheck::NoDate;
    if (posting.description.trimmed().isEmpty())
        return PostingCheck::NoDescription;
    // The length is taken as typed, because the description is stored with its blanks: 49 letters
    // and two trailing blanks make 51 and are refused, although the trimmed text would fit.
    if (posting.description.size() > 50)
        return PostingCheck::DescriptionTooLong;
    return PostingCheck::Ready;
}

namespace {

// Posts the amounts of the accounts the filter takes in, only those of
// `listed` when it is given, and clears the user's column but for the
// amounts of listed accounts that were not posted.
SpeedAddOutcome postAmounts(db::Database &dataDb, const SpeedAddFilter &filter, int userRow,
                            const SpeedAddPosting &posting, const QList<SpeedAddAccount> *listed,
                            const Progress &progress)
{
    // The category's row, 1 to 5, also selects the tax and the balance further down. A code
    // without such a row throws before the transaction opens, so nothing has been written.
    const int row = GetInvoiceRow(posting.code.trimmed());
    if (row < 1 || row > 5)
        throw db::GoneReferenceError(QStringLiteral("Transaction"), QStringLiteral("trans_abbr"), posting.code);
    // Taken once, so that all rows of a posting bear the same entry date even when it runs past
    // midnight.
    const QDate today = QDate::currentDate();
    const QString column = db::quoteIdent(SpeedAddColumn(userRow));

    // One transaction (posted again, the amounts would be posted twice),
    // its changed pages held in memory until the commit, so that other
    // workstations read until then.
    const db::PageCacheScope cache(dataDb, db::LongWritePageCacheKiB);
    db::Transaction tx(dataDb);
    // The row above was looked up before the transaction began, so the code is checked once more
    // inside it, where the check and the inserts stand or fall together.
    RequireInvoiceCode(dataDb, posting.code);
    QVariantList params;
    // The amounts come from the column as stored now; those in `listed` play no part in what is
    // posted. The key list is bound last because its placeholder comes last.
    QString where = accountWhere(filter, params) + QStringLiteral(" AND COALESCE(%1, 0) <> 0").arg(column);
    QList<qint32> listedKeys;
    if (listed) {
        for (const SpeedAddAccount &a : *listed)
            listedKeys << a.familyNo;
        where += QStringLiteral(" AND family_no IN (SELECT value FROM json_each(?))");
        params << keyList(listedKeys);
    }
    db::Statement accounts(dataDb,
                           QStringLiteral("SELECT family_no, %1 FROM Family%2 "
                                          "ORDER BY primary_lastname, primary_firstname1, family_no")
                               .arg(column, where));
    accounts.bindAll(params);
    db::Statement add(dataDb,
                      QStringLiteral("INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, "
                                     "trans_description, tax_amount, debit_amount, credit_amount, "
                                     "entered_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Read the list first: the pass then writes the same rows it walked.
    QList<std::pair<qint32, Money>> toPost;
    while (accounts.next())
        toPost.append({qint32(accounts.int64(0)), accounts.money(1)});
    int count = 0;
    for (const auto &[familyNo, amount] : toPost) {
        // A credit carries no tax and fills only credit_amount; a charge fills only debit_amount.
        // For an amount of 25.00 the balance changes by 25.00 for a charge and by -25.00 for a
        // credit.
        const Money tax = posting.credit ? Money() : ChargeTax(amount, row);
        add.bindAll({familyNo, posting.postingDate, posting.code, posting.description, QVariant::fromValue(tax),
                     QVariant::fromValue(posting.credit ? Money() : amount),
                     QVariant::fromValue(posting.credit ? amount : Money()), today});
        add.execute();
        gUpdateBalances(dataDb, familyNo, row, posting.credit ? -amount : amount);
        ++count;
        progress.step(count, toPost.size());
    }
    SpeedAddOutcome outcome;
    outcome.posted = count;
    // The amounts of listed accounts that the filter no longer takes in
    // (another workstation changed the account since the list was read):
    // not posted, and kept in the column for the user to see.
    QList<qint32> kept;
    if (listed) {
        QSet<qint32> posted;
        for (const auto &entry : toPost)
            posted.insert(entry.first);
        QVariantList keys{keyList(listedKeys)};
        QHash<qint32, SpeedAddAccount> now;
        // Reads the listed accounts by key alone, without the filter, so that one the filter now
        // leaves out is still found and only a deleted one is missing.
        for (const SpeedAddAccount &a : readAccounts(
                 dataDb, QStringLiteral(" WHERE family_no IN (SELECT value FROM json_each(?))"), keys, userRow, 0))
            now.insert(a.familyNo, a);
        for (const SpeedAddAccount &a : *listed) {
            if (posted.contains(a.familyNo))
                continue;
            const auto stored = now.constFind(a.familyNo);
            // A deleted account has no stored amount left, so the listed copy is reported, and
            // only when it showed an amount.
            if (stored == now.cend()) {
                if (!a.amount.isZero())
                    outcome.notPosted.append({a, true});
            } else if (!stored->amount.isZero()) {
                // The stored copy is reported, not the listed one, since SpeedAddPostedMessage
                // tells from its present status and facility what changed. A listed account whose
                // stored amount is now zero is not reported at all.
                outcome.notPosted.append({*stored, false});
                kept << a.familyNo;
            }
        }
    }
    // The column is cleared before the commit, in the same transaction: were it cleared
    // afterwards, a failure in between would leave posted amounts in place to be posted a second
    // time. With `kept` filled, the other accounts are set to 0, including those outside the list.
    if (kept.isEmpty())
        ClearSpeedAddAmounts(dataDb, userRow);
    else
        dataDb.execute(QStringLiteral("UPDATE Family SET %1 = 0 WHERE family_no NOT IN "
                                      "(SELECT value FROM json_each(?))")
                           .arg(column),
                       {keyList(kept)});
    tx.commit();
    return outcome;
}

} // namespace

int PostSpeedAdd(db::Database &dataDb, const SpeedAddFilter &filter, int userRow, const SpeedAddPosting &posting,
                 const Progress &progress)
{
    // Without a list there is nothing to compare with, so `notPosted` stays empty and the count
    // says it all.
    return postAmounts(dataDb, filter, userRow, posting, nullptr, progress).posted;
}

SpeedAddOutcome PostListedSpeedAdd(db::Database &dataDb, const SpeedAddFilter &filter, int userRow,
                                   const SpeedAddPosting &posting, const QList<SpeedAddAccount> &listed,
                                   const Progress &progress)
{
    return postAmounts(dataDb, filter, userRow, posting, &listed, progress);
}

QString SpeedAddPostedMessage(const SpeedAddOutcome &outcome, const SpeedAddFilter &filter)
{
    QString text = PostedMessage(outcome.posted);
    if (outcome.notPosted.isEmpty())
        return text;
    text += QStringLiteral("\r\rThese amounts were not posted: another workstation changed their accounts after "
                           "the list was read, and the Account Filter no longer takes them in. They stay in the "
                           "list, to be posted under a filter that takes them in.\r");
    // The reasons are tried in order and one is given per account. The filter tests only status
    // and facility, so an account that still exists and passes on status must have failed on
    // facility. This holds only when `filter` is the one the posting used.
    for (const NotPostedAmount &n : outcome.notPosted) {
        const SpeedAddAccount &a = n.account;
        QString why;
        if (n.gone)
            why = QStringLiteral("deleted: its amount is dropped");
        else if (filter.status == StatusFilter::ActiveOnly && a.inactive)
            why = QStringLiteral("now inactive");
        else if (filter.status == StatusFilter::InactiveOnly && !a.inactive)
            why = QStringLiteral("now active");
        else
            why = a.facility.trimmed().isEmpty() ? QStringLiteral("now without a facility")
                                                 : QStringLiteral("now at facility ") + a.facility.trimmed();
        text += QStringLiteral("\rAcct # ") + QString::number(a.acctNo) + QStringLiteral("  ") + SpeedAddFirstNames(a)
            + QLatin1Char(' ') + a.lastName + QStringLiteral("  ") + FormatMoney(a.amount) + QStringLiteral("  (") + why
            + QLatin1Char(')');
    }
    return text;
}

QString PostedMessage(int count)
{
    // Only 1 takes the singular; a count of 0 reads "0 transactions posted."
    return QString::number(count)
        + (count == 1 ? QStringLiteral(" transaction posted.") : QStringLiteral(" transactions posted."));
}

} // namespace zt
