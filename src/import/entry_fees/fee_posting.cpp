/*
 * Turns the rows of a fee list into debit charges in the Transaction table and raises the balance
 * of each charged family by the same amount. The code's category number is looked up first,
 * because it selects the balance to raise, and the code is checked once more inside the
 * transaction. Each row goes through one reused SELECT that finds the family behind the account
 * number, then through one reused INSERT. The commit follows the last row, so the changes stand or
 * fall together.
 */
#include "import/entry_fees/fee_posting.h"

#include "core/account_helpers.h"
#include "core/error_reporter.h"
#include "core/lookups.h"
#include "core/name_text.h"
#include "platform/db/gone_reference_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/val.h"
#include "schema/reference_checks.h"

namespace zt {

bool HasRowsWithoutAccount(const FeeList &list)
{
    for (const FeeRow &r : list.rows)
        if (r.accountText.trimmed() == QLatin1String("?"))
            return true;
    return false;
}

QString EntryFeeDescription(const QString &description, const QString &impFirst)
{
    const QString prefix = description.trimmed();
    const QString suffix = QStringLiteral(" for ") + ProperCaseName(impFirst).trimmed();
    // A 45-character meet with " for Ann" (8) would make 53, so the meet is cut to 42 and the
    // whole is 50. The qMax matters for a very long name: left() with a negative count would
    // return the whole meet.
    if (prefix.size() + suffix.size() > 50)
        return prefix.left(qMax<qsizetype>(0, 50 - suffix.size())) + suffix;
    return prefix + suffix;
}

FeePostingResult PostEntryFees(db::Database &club, const FeeList &list, const FeePosting &posting, const QDate &today,
                               const std::function<void(qsizetype rowsDone)> &onRow)
{
    const QString code = posting.code.trimmed();
    const int bucket = GetInvoiceRow(code);
    if (bucket < 1 || bucket > 5)
        throw db::GoneReferenceError(QStringLiteral("Transaction"), QStringLiteral("trans_abbr"), code);

    FeePostingResult result;
    // One transaction (posted again, the fees would be charged twice), its
    // changed pages held in memory until the commit, so that other
    // workstations read until then.
    const db::PageCacheScope cache(club, db::LongWritePageCacheKiB);
    db::Transaction tx(club);
    RequireInvoiceCode(club, code);
    db::Statement account(club, QStringLiteral("SELECT family_no FROM Family WHERE acct_no = ?"));
    db::Statement insert(club,
                         QStringLiteral("INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, "
                                        "trans_description, tax_amount, debit_amount, credit_amount, "
                                        "entered_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    qsizetype done = 0;
    for (const FeeRow &row : list.rows) {
        // Reported at the start of the following row, because skipped rows leave the loop body
        // early. Three rows give 1 and 2 here and 3 after the loop; an empty list reports nothing.
        if (onRow && done > 0)
            onRow(done);
        ++done;
        const QString text = row.accountText.trimmed();
        const qint32 acctNo = qint32(Val(text));
        if (text == QLatin1String("?") || acctNo == 0)
            continue;
        account.bind(1, acctNo);
        if (!account.next())
            continue;
        const qint32 familyNo = account.value(0).toInt();
        account.reset();
        // The amount as the list shows it.
        const Money amount = Money::fromRaw(row.total().raw() / 100 * 100);
        // The cut amount goes into the debit and into the balance alike, so the two agree: a total
        // of 2.5625 is charged as 2.56.
        insert.bindAll({familyNo, posting.postingDate, code, EntryFeeDescription(posting.description, row.impFirst),
                        QVariant::fromValue(Money()), QVariant::fromValue(amount), QVariant::fromValue(Money()),
                        today});
        insert.execute();
        gUpdateBalances(club, familyNo, bucket, amount);
        ++result.posted;
    }
    if (onRow && done > 0)
        onRow(done);
    tx.commit();
    result.skipped = int(list.rows.size()) - result.posted;
    return result;
}

QString PostedChargesMessage(const FeePostingResult &result)
{
    return QString::number(result.posted) + QStringLiteral(" charges posted and ") + QString::number(result.skipped)
        + QStringLiteral(" Skipped.");
}

} // namespace zt
