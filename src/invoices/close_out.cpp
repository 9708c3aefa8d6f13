#include "invoices/close_out.h"

#include "core/code_list_state.h"
#include "core/error_guard.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace zt {

namespace {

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

    // Closes out `accounts` in one transaction: the copy to History, the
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

// An error stopping the run once earlier accounts have been closed out:
// the box says that what they moved stays saved (the error's own words say
// only that the batch or account it stopped saved nothing).
DbError landedBefore(const DbError &error, const CloseOutResult &soFar)
{
    if (soFar.accountsClosed == 0)
        return error;
    return WithOutcome(error,
                       QString::number(soFar.accountsClosed) + QStringLiteral(" accounts had ")
                           + QString::number(soFar.transactionsMoved)
                           + QStringLiteral(" transactions moved to history before this, and that stays "
                                            "saved; the other accounts selected have not been closed out "
                                            "yet."));
}

} // namespace

CloseOutResult CloseOutAccounts(db::Database &club, const QList<qint32> &ticked, bool skipAtOrBelowThreshold,
                                Money threshold, QDate day, const Progress &progress, qsizetype batchAccounts,
                                int runCacheKiB)
{
    ErrorGuard guard(QStringLiteral("frmRptInvoices.DoCloseOut"));
    CloseOutRun run(club, skipAtOrBelowThreshold, threshold, day);
    batchAccounts = std::max<qsizetype>(1, batchAccounts);
    // The accounts go in the order their rows sit (by family_no), whatever
    // order they were ticked or listed in: the open lines and history of
    // accounts next to each other share pages, so a batch of neighbours
    // rewrites the fewest pages, where a batch taken by name spreads over the
    // whole file. An account ticked twice is closed out once.
    QList<qint32> accounts = ticked;
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());

    CloseOutResult result;
    // Set when an error stopped the run and the user gave it up: the
    // accounts not closed out by then stay as they are.
    bool stopped = false;
    // Closes out `list` one account at a time, each in a transaction of its
    // own, so that the accounts of a failed batch before the one that fails
    // land, and the failure is reported with the account it stops (no lock
    // held while the user answers). Whatever the error (another
    // workstation's lock, a full disk, a damaged file), it is asked about
    // once for the run: Retry closes that account again, and any answer
    // that gives it up stops the run there, since the next account would
    // meet the same error. Once an account that failed has landed on Retry,
    // what stopped the batch has been mended (space freed, the disk back):
    // the accounts after it are left to go in batches again, not one commit
    // each. Says whether the run is to stop and how many of `list` it went
    // through.
    struct OneByOne
    {
        bool stop = false;
        qsizetype done = 0;
    };
    const auto oneByOne = [&](const QList<qint32> &list, qsizetype doneBefore) {
        OneByOne r;
        for (; r.done < list.size() && !guard.abandoned(); ++r.done) {
            qint64 moved = 0;
            int tries = 0;
            const ErrorGuard::Outcome outcome = guard.step([&] {
                ++tries;
                moved = 0;
                try {
                    moved = run.closeOne(list.at(r.done));
                } catch (const DbError &e) {
                    throw landedBefore(e, result);
                }
            });
            if (outcome != ErrorGuard::Outcome::Done) {
                stopped = true;
                r.stop = true;
                return r;
            }
            if (moved > 0) {
                ++result.accountsClosed;
                result.transactionsMoved += moved;
                if (!progress.step(doneBefore + r.done + 1, accounts.size())) {
                    r.stop = true;
                    ++r.done;
                    return r;
                }
            }
            if (tries > 1) {
                ++r.done;
                return r;
            }
        }
        return r;
    };
    // Batch after batch, each its own transaction: between two batches the
    // club is free for other workstations, and a batch's changes stay in
    // the run's page cache until its commit, so that its write-out keeps
    // readers out only for the moment of that commit. A batch that another
    // workstation's lock stops (at its begin, or at its commit kept waiting
    // by a read) is rolled back whole and asked about once; Retry goes on
    // with it and the batches after it. Any other failure gives the batch's
    // accounts to go again one by one, until one of them has failed and
    // landed on Retry: the rest of that batch then goes as a batch again.
    //
    // A batch is sized by weight: each open line, and each account with
    // lines (its own row), weighs one. The pages a batch changes do not
    // follow its rows: an account's lines lie all over the table of open
    // lines and every group of accounts has dates all over the date-ordered
    // indexes, so a batch of twice the lines writes less than twice the
    // pages. Each batch is sized by the pages per weight that the batch
    // before it wrote, to aim at half the run's cache (the cache spills only
    // once it is nine tenths changed pages); it grows at most eightfold on
    // the batch before it, since a group of accounts may lie closer than
    // the next one. The first batch counts a page of every table and index
    // a line touches.
    QHash<qint32, qint64> lines;
    std::optional<db::PageCacheScope> runCache;
    qint64 aimPages = 1;
    double pagesPerWeight = 1;
    bool linesRead = false;
    guard.step([&] {
        lines.clear();
        runCache.reset();
        runCache.emplace(club, runCacheKiB);
        aimPages = std::max<qint64>(1, qint64(club.pageCacheKiB()) * 1024 / std::max(1, club.pageSize()) / 2);
        pagesPerWeight = double(club.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN "
                                                           "('table', 'index') AND tbl_name IN "
                                                           "('Transaction', 'History')"))
                                    .toLongLong());
        pagesPerWeight = std::max(1.0, pagesPerWeight);
        db::Statement count(club,
                            QStringLiteral("SELECT t.family_no, COUNT(*) FROM \"Transaction\" t WHERE "
                                           "t.family_no IN (SELECT value FROM json_each(?)) GROUP BY t.family_no"));
        count.bind(1, JsonList(accounts));
        while (count.next())
            lines.insert(qint32(count.int64(0)), count.int64(1));
        linesRead = true;
    });
    if (!linesRead) {
        result.notDone = true;
        result.abandoned = guard.closesWindow();
        return result;
    }
    const auto weight = [&](qint32 familyNo) {
        const qint64 n = lines.value(familyNo);
        return n > 0 ? n + 1 : 0;
    };
    qint64 batchWeight = 0;
    // The next batch from `from`, ending at `limit` at the latest.
    const auto nextBatch = [&](qsizetype from, qsizetype limit) {
        const qint64 budget = std::max<qint64>(1, qint64(double(aimPages) / pagesPerWeight));
        qsizetype end = from;
        batchWeight = 0;
        while (end < limit && end - from < batchAccounts
               && (end == from || batchWeight + weight(accounts.at(end)) <= budget))
            batchWeight += weight(accounts.at(end++));
        return accounts.mid(from, end - from);
    };
    qsizetype next = 0;
    // The end of a batch that failed, while its accounts after the one that
    // landed on Retry are still to go: they are the next batch (the batches
    // after it are then sized as they would have been).
    qsizetype batchEnd = accounts.size();
    while (next < accounts.size() && !guard.abandoned()) {
        const QList<qint32> batch = nextBatch(next, batchEnd);
        batchEnd = accounts.size();
        CloseOutResult closed;
        qint64 pagesWritten = 0;
        bool oneAtATime = false;
        const ErrorGuard::Outcome outcome = guard.step([&] {
            closed = {};
            oneAtATime = false;
            try {
                const qint64 before = club.pageWrites().written;
                closed = run.closeBatch(batch);
                pagesWritten = club.pageWrites().written - before;
            } catch (const DbError &e) {
                if (e.number() == dberr::Locked)
                    throw landedBefore(e, result);
                oneAtATime = true;
            } catch (const std::exception &) {
                oneAtATime = true;
            }
        });
        if (outcome != ErrorGuard::Outcome::Done) {
            stopped = true;
            break;
        }
        bool stop = false;
        if (oneAtATime) {
            const OneByOne one = oneByOne(batch, next);
            if (!one.stop && one.done < batch.size()) {
                batchEnd = next + batch.size();
                next += one.done;
                continue;
            }
            stop = one.stop;
        } else {
            result.accountsClosed += closed.accountsClosed;
            result.transactionsMoved += closed.transactionsMoved;
            if (batchWeight > 0 && pagesWritten > 0)
                pagesPerWeight = std::max(double(pagesWritten) / double(batchWeight), pagesPerWeight / 8);
            stop = !progress.step(next + batch.size(), accounts.size());
        }
        next += batch.size();
        if (stop)
            break;
    }
    result.notDone = stopped;
    // A run abandoned at an error other than another workstation's lock
    // ends with the window; one stopped by a lock keeps it, for the user to
    // close out again.
    result.abandoned = guard.closesWindow();
    return result;
}

QString CloseOutMessage(const CloseOutResult &result)
{
    const QString moved = QString::number(result.accountsClosed) + QStringLiteral(" accounts had ")
        + QString::number(result.transactionsMoved) + QStringLiteral(" transactions moved to history");
    if (result.notDone && result.accountsClosed == 0)
        return QStringLiteral("The close-out was not done: nothing was moved to history.");
    if (result.notDone)
        return QStringLiteral("The close-out was not finished: ") + moved
            + QStringLiteral(", and the other accounts selected were left as they were.");
    if (result.accountsClosed == 0)
        return QStringLiteral("None of the accounts selected had transactions to move to history.");
    return moved + QLatin1Char('.');
}

} // namespace zt
