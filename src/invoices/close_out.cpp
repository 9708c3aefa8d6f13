#include "invoices/close_out.h"

#include "core/error_guard.h"
#include "core/globals.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"

#include <optional>

namespace zt {

namespace {

// INSERT ... SELECT of one account's open transactions into History, in the
// order of posting, each with its category's current description (a blank
// when the code is unknown), compared by exact code as the code lists do.
QString CopySql(QVariantList &descParams)
{
    QString cases;
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i) {
        const InvoiceCodeEntry &e = gInvCodeArray.at(i);
        if (e.invoice_abbr.trimmed().isEmpty())
            continue;
        cases += QStringLiteral(" WHEN TRIM(trans_abbr) = ? COLLATE BINARY THEN ?");
        descParams << e.invoice_abbr.trimmed() << e.invoice_desc;
    }
    const QString desc =
        cases.isEmpty() ? QStringLiteral("' '") : QStringLiteral("CASE") + cases + QStringLiteral(" ELSE ' ' END");
    return QStringLiteral(
               "INSERT INTO History (family_no, posting_date, trans_abbr, invtran_ptr, trans_abbrdesc, "
               "trans_description, tax_amount, debit_amount, credit_amount, entered_date) "
               "SELECT family_no, posting_date, trans_abbr, invtran_ptr, %1, trans_description, "
               "COALESCE(tax_amount, 0), COALESCE(debit_amount, 0), COALESCE(credit_amount, 0), entered_date "
               "FROM \"Transaction\" WHERE family_no = ? ORDER BY posting_date, invtran_ptr")
        .arg(desc);
}

} // namespace

CloseOutResult CloseOutAccounts(db::Database &club, const QList<qint32> &ticked, bool skipAtOrBelowThreshold,
                                double threshold, QDate day, const Progress &progress)
{
    ErrorGuard guard(QStringLiteral("frmRptInvoices.DoCloseOut"));
    QVariantList descParams;
    const QString copySql = CopySql(descParams);
    db::TableCursor family(club, QStringLiteral("Family"), QStringLiteral("familyno"));

    // Accounts are closed out in batches of one commit each: a commit per
    // account costs a sync each, minutes on a large club. Each account still
    // lands whole or not at all, as a savepoint of its batch, so a kill or a
    // failed commit leaves every account of the batch untouched. Before an
    // error is reported the batch so far is committed, so that no lock is
    // held while the user answers.
    constexpr int kBatchAccounts = 250;
    std::optional<db::Transaction> batch;
    CloseOutResult committed;
    CloseOutResult pending;
    const auto commitBatch = [&] {
        if (!batch)
            return;
        try {
            batch->commit();
        } catch (...) {
            batch.reset();
            pending = {};
            throw;
        }
        batch.reset();
        committed.accountsClosed += pending.accountsClosed;
        committed.transactionsMoved += pending.transactionsMoved;
        pending = {};
    };
    const auto soFar = [&] {
        CloseOutResult r = committed;
        r.accountsClosed += pending.accountsClosed;
        r.transactionsMoved += pending.transactionsMoved;
        return r;
    };

    for (const qint32 familyNo : ticked) {
        if (guard.abandoned())
            break;
        qint64 moved = 0;
        const ErrorGuard::Outcome outcome = guard.step([&] {
            moved = 0;
            try {
                if (!batch)
                    batch.emplace(club);
                if (!club.scalar(QStringLiteral("SELECT 1 FROM \"Transaction\" WHERE family_no = ? LIMIT 1"),
                                 {familyNo})
                         .isValid())
                    return;
                if (skipAtOrBelowThreshold) {
                    Money first;
                    Money second;
                    gSplitBalanceByPayee(family, familyNo, first, second);
                    if ((first + second).toDouble() <= threshold)
                        return;
                }
                // The copy, the delete and the carry-forward land together or
                // not at all. The write lock is held from the start of the
                // batch, so no other workstation can add a transaction of the
                // account between the copy and the delete: the delete removes
                // exactly the copied rows.
                db::Transaction account(club);
                QVariantList params = descParams;
                params << familyNo;
                moved = club.execute(copySql, params);
                const int deleted =
                    club.execute(QStringLiteral("DELETE FROM \"Transaction\" WHERE family_no = ?"), {familyNo});
                if (deleted != moved)
                    throw NumberedError(3021, QStringLiteral("The open transactions changed during the close-out."));
                club.execute(QStringLiteral("UPDATE Family SET prevbal_1 = curbal_1, prevbal_2 = curbal_2, "
                                            "prevbal_3 = curbal_3, prevbal_4 = curbal_4, prevbal_5 = curbal_5, "
                                            "closeout_date = ? WHERE family_no = ?"),
                             {day, familyNo});
                account.commit();
            } catch (...) {
                // The account's savepoint is rolled back; what the batch
                // closed out before it lands now.
                moved = 0;
                commitBatch();
                throw;
            }
        });
        if (outcome != ErrorGuard::Outcome::Done || moved == 0)
            continue;
        ++pending.accountsClosed;
        pending.transactionsMoved += moved;
        if (pending.accountsClosed >= kBatchAccounts)
            guard.step(commitBatch);
        if (!progress.step(soFar().accountsClosed, ticked.size()))
            break;
    }
    guard.step(commitBatch);
    CloseOutResult result = committed;
    result.abandoned = guard.abandoned();
    return result;
}

QString CloseOutMessage(const CloseOutResult &result)
{
    if (result.accountsClosed == 0)
        return QStringLiteral("None of the accounts selected had transactions to move to history.");
    return QString::number(result.accountsClosed) + QStringLiteral(" accounts had ")
        + QString::number(result.transactionsMoved) + QStringLiteral(" transactions moved to history.");
}

} // namespace zt
