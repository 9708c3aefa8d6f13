#include "invoices/close_out.h"

#include "core/code_list_state.h"
#include "core/error_guard.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"

#include <QHash>

#include <exception>
#include <optional>
#include <utility>

namespace zt {

namespace {

// Accounts closed out together under one savepoint. A batch is a handful of
// grouped statements whatever its size; a failure undoes its batch alone,
// and a stop asked through the progress lands between batches.
constexpr qsizetype kBatchAccounts = 1000;

// INSERT ... SELECT of the open transactions of the accounts that `from`
// yields into History: account after account in the order of `from`'s
// `seq`, each account's rows in the order of posting, each with its
// category's current description (a blank when the code is unknown),
// compared by exact code as the code lists do.
QString CopySql(const QString &from, QVariantList &descParams)
{
    QString cases;
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i) {
        const InvoiceCodeEntry &e = gInvCodeArray.at(i);
        if (e.invoice_abbr.trimmed().isEmpty())
            continue;
        cases += QStringLiteral(" WHEN TRIM(t.trans_abbr) = ? COLLATE BINARY THEN ?");
        descParams << e.invoice_abbr.trimmed() << e.invoice_desc;
    }
    const QString desc =
        cases.isEmpty() ? QStringLiteral("' '") : QStringLiteral("CASE") + cases + QStringLiteral(" ELSE ' ' END");
    return QStringLiteral("INSERT INTO History (family_no, posting_date, trans_abbr, invtran_ptr, trans_abbrdesc, "
                          "trans_description, tax_amount, debit_amount, credit_amount, entered_date) "
                          "SELECT t.family_no, t.posting_date, t.trans_abbr, t.invtran_ptr, %1, t.trans_description, "
                          "COALESCE(t.tax_amount, 0), COALESCE(t.debit_amount, 0), COALESCE(t.credit_amount, 0), "
                          "t.entered_date FROM %2 JOIN \"Transaction\" t ON t.family_no = a.family_no "
                          "ORDER BY a.seq, t.posting_date, t.invtran_ptr")
        .arg(desc, from);
}

// The accounts of a JSON array bound as the last parameter, `seq` their
// place in it.
const QString kListed = QStringLiteral("(SELECT key AS seq, value AS family_no FROM json_each(?)) a");

QString JsonList(const QList<qint32> &accounts)
{
    QByteArray list("[");
    for (const qint32 familyNo : accounts)
        list.append(QByteArray::number(familyNo)).append(',');
    if (list.size() > 1)
        list.chop(1);
    list.append(']');
    return QString::fromLatin1(list);
}

class CloseOutRun
{
public:
    CloseOutRun(db::Database &club, bool skipAtOrBelowThreshold, Money threshold, QDate day)
        : m_club(club),
          m_skip(skipAtOrBelowThreshold),
          m_threshold(threshold),
          m_day(day),
          m_family(club, QStringLiteral("Family"), QStringLiteral("familyno"))
    {
        m_listCopySql = CopySql(kListed, m_descParams);
        QVariantList unused;
        m_oneCopySql = CopySql(QStringLiteral("(SELECT 0 AS seq, ? AS family_no) a"), unused);
    }

    // Closes out `accounts` in one transaction (a savepoint of the run's
    // transaction when one is open): the copy to History, the
    // delete and the carry-forward each one statement over every account of
    // the batch that has open transactions and is not held back by the
    // threshold. Throws on any failure, the batch then rolled back whole.
    CloseOutResult closeBatch(const QList<qint32> &accounts)
    {
        CloseOutResult r;
        db::Transaction tx(m_club);
        QList<qint32> closing;
        {
            db::Statement open(m_club,
                               QStringLiteral("SELECT a.family_no FROM ") + kListed
                                   + QStringLiteral(" WHERE EXISTS (SELECT 1 FROM \"Transaction\" t "
                                                    "WHERE t.family_no = a.family_no) ORDER BY a.seq"));
            open.bind(1, JsonList(accounts));
            while (open.next()) {
                const qint32 familyNo = qint32(open.int64(0));
                if (!heldBack(familyNo))
                    closing << familyNo;
            }
        }
        if (!closing.isEmpty()) {
            const QString listed = JsonList(closing);
            QVariantList params = m_descParams;
            params << listed;
            r.transactionsMoved = m_club.execute(m_listCopySql, params);
            const int deleted = m_club.execute(
                QStringLiteral("DELETE FROM \"Transaction\" WHERE family_no IN (SELECT value FROM json_each(?))"),
                {listed});
            if (deleted != r.transactionsMoved)
                throw NumberedError(3021, QStringLiteral("The open transactions changed during the close-out."));
            carryForward(QStringLiteral("IN (SELECT value FROM json_each(?))"), listed);
            r.accountsClosed = int(closing.size());
        }
        tx.commit();
        return r;
    }

    // The same for one account, for the guarded path that reports each
    // failure with its account. 0 when the account was left open.
    qint64 closeOne(qint32 familyNo)
    {
        db::Transaction tx(m_club);
        if (!m_club.scalar(QStringLiteral("SELECT 1 FROM \"Transaction\" WHERE family_no = ? LIMIT 1"), {familyNo})
                 .isValid()
            || heldBack(familyNo))
            return 0;
        QVariantList params = m_descParams;
        params << familyNo;
        const qint64 moved = m_club.execute(m_oneCopySql, params);
        const int deleted =
            m_club.execute(QStringLiteral("DELETE FROM \"Transaction\" WHERE family_no = ?"), {familyNo});
        if (deleted != moved)
            throw NumberedError(3021, QStringLiteral("The open transactions changed during the close-out."));
        carryForward(QStringLiteral("= ?"), familyNo);
        tx.commit();
        return moved;
    }

private:
    // With the threshold restriction on, an account whose balance due (both
    // payees) is at or below the threshold stays open.
    bool heldBack(qint32 familyNo)
    {
        if (!m_skip)
            return false;
        Money first;
        Money second;
        gSplitBalanceByPayee(m_family, familyNo, first, second);
        return first + second <= m_threshold;
    }

    void carryForward(const QString &which, const QVariant &accounts)
    {
        m_club.execute(QStringLiteral("UPDATE Family SET prevbal_1 = curbal_1, prevbal_2 = curbal_2, "
                                      "prevbal_3 = curbal_3, prevbal_4 = curbal_4, prevbal_5 = curbal_5, "
                                      "closeout_date = ? WHERE family_no ")
                           + which,
                       {m_day, accounts});
    }

    db::Database &m_club;
    const bool m_skip;
    const Money m_threshold;
    const QDate m_day;
    db::TableCursor m_family;
    QVariantList m_descParams;
    QString m_listCopySql;
    QString m_oneCopySql;
};

} // namespace

CloseOutResult CloseOutAccounts(db::Database &club, const QList<qint32> &ticked, bool skipAtOrBelowThreshold,
                                Money threshold, QDate day, const Progress &progress)
{
    ErrorGuard guard(QStringLiteral("frmRptInvoices.DoCloseOut"));
    CloseOutRun run(club, skipAtOrBelowThreshold, threshold, day);
    // An account ticked twice is closed out at its first place.
    QList<qint32> accounts;
    QHash<qint32, bool> seen;
    for (const qint32 familyNo : ticked)
        if (!std::exchange(seen[familyNo], true))
            accounts << familyNo;

    // The run is one transaction, each batch a savepoint of it: one commit
    // (a sync of the journal and of the club file) for the whole run instead
    // of one per batch. `open` counts what the transaction holds that has
    // not landed yet.
    CloseOutResult result;
    CloseOutResult open;
    QList<qint32> openAccounts;
    std::optional<db::Transaction> tx;
    // Commits the run's transaction. A commit that another workstation's
    // read kept waiting has rolled the transaction back and freed the file:
    // its error leaves, for the run to be asked about and gone through
    // again whole. Any other failed commit gives the accounts back, to go
    // again one by one.
    const auto land = [&] {
        QList<qint32> again;
        if (tx) {
            const QList<qint32> held = std::exchange(openAccounts, {});
            const CloseOutResult landing = std::exchange(open, {});
            try {
                tx->commit();
                result.accountsClosed += landing.accountsClosed;
                result.transactionsMoved += landing.transactionsMoved;
            } catch (const DbError &e) {
                tx.reset();
                if (e.number() == dberr::Locked)
                    throw;
                again = held;
            } catch (const std::exception &) {
                again = held;
            }
            tx.reset();
        }
        return again;
    };
    // Closes out `list` one account at a time, each in a transaction of its
    // own, so that a failure is reported with the account it stops (no lock
    // held while the user answers) and the answer decides about that account
    // alone. True when the progress asked to stop.
    const auto oneByOne = [&](const QList<qint32> &list) {
        for (qsizetype i = 0; i < list.size() && !guard.abandoned(); ++i) {
            qint64 moved = 0;
            const ErrorGuard::Outcome outcome = guard.step([&] {
                moved = 0;
                moved = run.closeOne(list.at(i));
            });
            if (outcome != ErrorGuard::Outcome::Done || moved == 0)
                continue;
            ++result.accountsClosed;
            result.transactionsMoved += moved;
            if (!progress.step(result.accountsClosed, ticked.size()))
                return true;
        }
        return false;
    };
    // The whole run, in batches. Gone through again on Retry after its
    // commit was kept waiting: the accounts landed before then have nothing
    // left to move, the others are closed out again in one transaction.
    const auto closeAll = [&] {
        open = {};
        openAccounts.clear();
        bool stop = false;
        for (qsizetype start = 0; start < accounts.size() && !guard.abandoned() && !stop; start += kBatchAccounts) {
            const QList<qint32> batch = accounts.mid(start, kBatchAccounts);
            bool closed = false;
            try {
                if (!tx)
                    tx.emplace(club);
                const CloseOutResult r = run.closeBatch(batch);
                open.accountsClosed += r.accountsClosed;
                open.transactionsMoved += r.transactionsMoved;
                openAccounts += batch;
                closed = true;
            } catch (const std::exception &) {
                // The batch was rolled back to its savepoint (or with the whole
                // transaction, where the engine drops it on the error).
            }
            if (closed) {
                stop = !progress.step(result.accountsClosed + open.accountsClosed, ticked.size());
                continue;
            }
            // The batches before land, then the failed batch's accounts go one
            // by one (with those of the batches before when they did not land).
            stop = oneByOne(land() + batch);
        }
        const QList<qint32> again = land();
        if (!again.isEmpty())
            oneByOne(again);
    };
    if (guard.step(closeAll) != ErrorGuard::Outcome::Done && result.accountsClosed == 0)
        result.notDone = true;
    // A run stopped by another workstation's lock moved nothing, and the
    // window stays for the user to close out again.
    result.abandoned = guard.closesWindow();
    return result;
}

QString CloseOutMessage(const CloseOutResult &result)
{
    if (result.notDone)
        return QStringLiteral("The close-out was not done: nothing was moved to history.");
    if (result.accountsClosed == 0)
        return QStringLiteral("None of the accounts selected had transactions to move to history.");
    return QString::number(result.accountsClosed) + QStringLiteral(" accounts had ")
        + QString::number(result.transactionsMoved) + QStringLiteral(" transactions moved to history.");
}

} // namespace zt
