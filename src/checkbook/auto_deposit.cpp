/*
 * Turns member payments into one checkbook deposit. SumDeposits fills the per-category sums and
 * their total, DefaultIncomeCategory proposes a checkbook category for a description, and
 * DepositRefusal tells whether sums and categories can be posted. PostAutoDeposit does not repeat
 * those checks, so a caller asks for the refusal first. Index i means the same invoice category in
 * the sums and in the category keys, from 1 to 5.
 */
#include "checkbook/auto_deposit.h"

#include "checkbook/balances.h"
#include "checkbook/gone_references.h"
#include "core/code_list_state.h"
#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

QDate DefaultDepositDate(db::Database &club)
{
    // MAX over an empty table gives NULL, which yields no valid date and so leads to today.
    const QVariant latest = club.scalar(QStringLiteral("SELECT MAX(entered_date) FROM \"Transaction\""));
    const QDate d = db::dateFromText(latest.toString());
    return d.isValid() ? d : QDate::currentDate();
}

DepositSums SumDeposits(db::Database &club, const QDate &from, const QDate &to, const QString &facility)
{
    DepositSums sums{};
    const QString fac = facility.trimmed();
    // The same query runs on both tables and adds into the same sums, so a payment counts whether
    // it is still open or closed out.
    for (const char *table : {"Transaction", "History"}) {
        // The first ten characters of entered_date are compared as ISO text, so an entry at 14:30
        // on the last day is still inside the range. The inner join leaves out transactions
        // without a Family row.
        QString sql = QStringLiteral("SELECT t.trans_abbr, SUM(t.credit_amount) FROM \"%1\" t INNER JOIN Family f ON "
                                     "t.family_no = f.family_no WHERE substr(t.entered_date,1,10) BETWEEN ? AND ? "
                                     "AND COALESCE(t.credit_amount,0) <> 0")
                          .arg(QLatin1String(table));
        QVariantList params{from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
        if (!fac.isEmpty()) {
            sql += QStringLiteral(" AND f.facility_abbr = ?");
            params << fac;
        }
        sql += QStringLiteral(" GROUP BY t.trans_abbr");
        db::Statement st(club, sql);
        st.bindAll(params);
        while (st.next()) {
            const int row = GetInvoiceRow(st.text(0));
            // Several abbreviations can share one row, hence the addition. One whose row is
            // outside 1 to 5 is left out of the total too, which is built from these five sums.
            if (row >= 1 && row <= 5)
                sums[row] += st.money(1);
        }
    }
    for (int i = 1; i <= 5; ++i)
        sums[6] += sums[i];
    return sums;
}

qint32 DefaultIncomeCategory(const QString &invoiceDesc)
{
    const QString wanted = invoiceDesc.trimmed();
    if (wanted.isEmpty())
        return 0;
    QList<CategoryEntry> income;
    const QList<CategoryEntry> all = CategoryList();
    for (qsizetype i = 1; i < all.size(); ++i)
        if (all[i].kind == QLatin1String("C") && all[i].type == QLatin1String("I"))
            income << all[i];
    // The stable sort keeps list order among equal descriptions, which settles which of them comes
    // last and wins below.
    std::stable_sort(income.begin(), income.end(), [](const CategoryEntry &a, const CategoryEntry &b) {
        return a.desc.trimmed().compare(b.desc.trimmed(), Qt::CaseInsensitive) < 0;
    });
    qint32 same = 0, containing = 0;
    // There is no early exit, so later matches replace earlier ones. For "Dues" among "Annual
    // Dues", "Dues" and "Late Dues", the exact match is "Dues" and the containing one ends as
    // "Late Dues"; the exact one is returned.
    for (const CategoryEntry &e : income) {
        if (e.desc.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            same = e.ptr;
        else if (e.desc.contains(wanted, Qt::CaseInsensitive))
            containing = e.ptr;
    }
    return same ? same : containing;
}

QString DepositRefusal(const DepositSums &sums, const std::array<qint32, 6> &catPtrs)
{
    bool any = false;
    for (int i = 1; i <= 5; ++i)
        any = any || !sums[i].isZero();
    if (!any)
        return QStringLiteral("There are no amounts to post.");
    for (int i = 1; i <= 5; ++i)
        if (!sums[i].isZero() && catPtrs[i] == 0)
            return QStringLiteral("Please select a Checkbook Category for all Invoice Categories that have an amount "
                                  "greater than or less than zero.");
    // Negative sums pass the checks above, so the total needs its own: 100.00 in one category and
    // -100.00 in another make 0 and are refused here.
    if (!(sums[6] > Money()))
        return QStringLiteral("A deposit must be a positive amount.");
    return {};
}

namespace {

qint32 postAutoDeposit(db::Database &club, qint32 acctNo, const QDate &date, const DepositSums &sums,
                       const std::array<qint32, 6> &catPtrs)
{
    db::Transaction tx(club);
    club.execute(
        QStringLiteral("INSERT INTO ChkTrans (acct_no, check_number, check_desc, check_note, debit_amount, "
                       "credit_amount, check_stat, check_date) VALUES (?,0,'Automatic Deposit',' ',0,?,' ',?)"),
        {acctNo, QVariant::fromValue(sums[6]), date.isValid() ? date : QDate::currentDate()});
    // The deposit's key, taken before the split inserts change the last row id; each split refers
    // to it.
    const qint32 key = qint32(club.lastInsertRowId());
    int order = 0;
    for (int i = 1; i <= 5; ++i) {
        if (sums[i].isZero())
            continue;
        // The order rises only for categories with an amount, so sums in rows 2 and 5 become
        // splits 1 and 2 without a gap.
        club.execute(QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                                    "split_amount, trans_link, trans_fer) VALUES (?,?,?,?,0,?,0,0)"),
                     {acctNo, key, ++order, catPtrs[i], QVariant::fromValue(sums[i])});
    }
    // The insert leaves check_balance unset; this fills it and carries the deposit into the rows
    // after it in register order. It runs before the commit, so deposit and balances are stored
    // together.
    gUpdateChkRegBalances(club, acctNo, key);
    tx.commit();
    return key;
}

} // namespace

qint32 PostAutoDeposit(db::Database &club, qint32 acctNo, const QDate &date, const DepositSums &sums,
                       const std::array<qint32, 6> &catPtrs)
{
    try {
        return postAutoDeposit(club, acctNo, date, sums, catPtrs);
    } catch (const DbError &e) {
        // Only a refused reference is looked into; other errors pass on unchanged.
        if (e.number() != dberr::ReferenceGone)
            throw;
        // The deposit's transaction has unwound: which category is gone.
        for (int i = 1; i <= 5; ++i) {
            const qint32 cat = catPtrs[i];
            if (sums[i].isZero() || cat == 0)
                continue;
            // A negative key names a transfer account: -12 is looked up as acct_no 12, while 12 is
            // looked up as a category.
            const bool account = cat < 0;
            const QVariant held = club.scalar(account ? QStringLiteral("SELECT 1 FROM ChkAccount WHERE acct_no = ?")
                                                      : QStringLiteral("SELECT 1 FROM ChkCategories WHERE cat_ptr = ?"),
                                              {account ? -cat : cat});
            if (!held.isValid())
                throw SplitReferenceGone(account ? QStringLiteral("account") : QStringLiteral("category"), {}, cat);
        }
        // Each category in use was found, so the original refusal is passed on.
        throw;
    }
}

} // namespace zt::checkbook
