#include "invoices/close_out.h"

#include "core/code_list_state.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <exception>
#include <optional>
#include <sys/statvfs.h>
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
    const QList<InvoiceCodeEntry> categories = InvoiceCategorySlots();
    for (qsizetype i = 1; i < categories.size(); ++i) {
        const InvoiceCodeEntry &e = categories.at(i);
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
};

// The journal cut back to nothing at the end of each transaction for a
// scope, and its size limit put back after. A club open on this workstation
// alone keeps its journal between transactions, as large as the largest
// transaction made it: after a batch the disk refused, that journal would
// keep the room the batch took from the pages the next batches add to the
// file.
class JournalGivesRoomBack
{
public:
    explicit JournalGivesRoomBack(db::Database &club) : m_club(club)
    {
        m_before = club.scalar(QStringLiteral("PRAGMA journal_size_limit")).toString();
        club.scalar(QStringLiteral("PRAGMA journal_size_limit=0"));
    }
    ~JournalGivesRoomBack()
    {
        if (m_before.isEmpty() || !m_club.isOpen())
            return;
        try {
            m_club.scalar(QStringLiteral("PRAGMA journal_size_limit=%1").arg(m_before));
        } catch (const std::exception &) {
            // The journal stays cut back after each transaction; it works as before.
        }
    }
    JournalGivesRoomBack(const JournalGivesRoomBack &) = delete;
    JournalGivesRoomBack &operator=(const JournalGivesRoomBack &) = delete;

private:
    db::Database &m_club;
    QString m_before;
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

qint64 FolderRoom(const QString &folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

CloseOutResult CloseOutAccounts(db::Database &club, const QList<qint32> &ticked, bool skipAtOrBelowThreshold,
                                Money threshold, QDate day, const Progress &progress, qsizetype batchAccounts,
                                int runCacheKiB, const RoomSource &room)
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
    // Batch after batch, each its own transaction: between two batches the
    // club is free for other workstations, and a batch's changes stay in
    // the run's page cache until its commit, so that its write-out keeps
    // readers out only for the moment of that commit. A batch that another
    // workstation's lock stops (at its begin, or at its commit kept waiting
    // by a read) is rolled back whole and asked about once; Retry goes on
    // with it and the batches after it. Any other failure (most often a
    // disk without room for the batch's journal) rolls the batch back and
    // its first half goes again, halved again until it lands: the accounts
    // before one that cannot land are closed out, and what is asked about is
    // one account that fails on its own, with that account's error (Retry
    // closes it out again; any answer giving it up stops the run there,
    // since the next account would meet the same error). Once a halved batch
    // has landed, the batches after it start from its size and double as
    // they land, back to the size of the aim, never again up to a size the
    // disk has refused since its room last changed (the box answered Retry),
    // but halfway towards it, and there they stay once they are within an
    // eighth of it. Where the disk reports its room, and as long as it
    // reports it truly, the batches go at once as far as that room allows.
    // Once the disk has refused a batch, each batch is held to the room the
    // disk reports for the club's folder and its journal's, against the bytes
    // per weight measured so far (the pages the batch before wrote, each
    // journalled or added to the file) and at least those of any batch
    // refused with that room: a disk with room for part of a batch goes on in
    // batches near that room, neither one commit per account nor a refused
    // try for every batch that lands; a disk that reports no room at all goes
    // straight to the one account that is asked about. A disk that refuses a
    // batch of half the room it reports, or less, gives less than it says (a
    // share, a user's quota): its room no longer sizes a batch up, or the
    // cost of the refused batch, its room per weight, would hold every batch
    // after it near the smallest one refused; the batches grow back from what
    // landed instead, and the room it reports only holds them down. A disk
    // that refuses a batch its room said fits (more than half of it) may give
    // a share of what it reports (one that counts each block twice): from
    // then on its room counts by how far it has been seen to fall for each
    // byte the club's files grew by as batches landed, so that the batches
    // fit the room it has, not one refused try for every other batch. Until
    // that fall has been measured (the club's files may take the pages the
    // batches empty and not grow at all), the batches after such a refusal
    // grow back towards the size refused as on a disk that gives less than it
    // says, and a refused batch's cost holds the room as it is counted.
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
    std::optional<JournalGivesRoomBack> journalCut;
    qint64 aimPages = 1;
    double pagesPerWeight = 1;
    bool linesRead = false;
    guard.step([&] {
        lines.clear();
        runCache.reset();
        runCache.emplace(club, runCacheKiB);
        journalCut.reset();
        journalCut.emplace(club);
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
    // The room for the next batch's journal and the pages it adds: the least
    // the disk reports for the club's folder and for the folder the journal
    // lies in (beside the file the club's name leads to), with a journal
    // kept between transactions, written over in place; -1 when the disk
    // does not say.
    const QString clubPath = club.path();
    const QString realPath = QFileInfo(clubPath).canonicalFilePath();
    const auto roomNow = [&]() -> qint64 {
        if (!room)
            return -1;
        qint64 least = -1;
        for (const QString &file : {clubPath, realPath}) {
            if (file.isEmpty())
                continue;
            const qint64 left = room(QFileInfo(file).absolutePath());
            if (left >= 0)
                least = least < 0 ? left : std::min(least, left);
        }
        if (least < 0)
            return -1;
        const QFileInfo journal((realPath.isEmpty() ? clubPath : realPath) + QStringLiteral("-journal"));
        return least + (journal.exists() ? journal.size() : 0);
    };
    // The bytes the club's files take on the disk: the file and its journal.
    const auto ownedNow = [&]() -> qint64 {
        const QString file = realPath.isEmpty() ? clubPath : realPath;
        const QFileInfo journal(file + QStringLiteral("-journal"));
        return QFileInfo(file).size() + (journal.exists() ? journal.size() : 0);
    };
    // Each page a batch writes takes a page and its number and check sum in
    // the journal, or a page added to the file; the journal's header and the
    // file's last block come beside them.
    const qint64 pageBytes = qint64(club.pageSize()) + 8;
    const qint64 roomSlack = 4 * pageBytes;
    double roomPagesPerWeight = pagesPerWeight;
    double refusedBytesPerWeight = 0;
    bool tight = false;
    // Whether the room the disk reports is taken as what it can give.
    bool roomTrue = true;
    // How far the room the disk reports falls for each byte the club's files
    // grow by, summed over the batches that landed with the room read before
    // and after them: a disk that tells its room truly gives one, one that
    // reports twice its room two. Once the disk has refused a batch that the
    // room it reported said fits, the room counts as what it reports divided
    // by that, never as more than it reports.
    qint64 roomFell = 0;
    qint64 filesGrew = 0;
    bool roomOverTold = false;
    // The room and the club's files as read before the last batch that
    // landed at its first try; -1 when there is none.
    qint64 roomLast = -1;
    qint64 ownedLast = -1;
    const auto fallMeasured = [&] { return filesGrew >= 16 * pageBytes; };
    const auto roomPerByte = [&] { return fallMeasured() ? std::max(1.0, double(roomFell) / double(filesGrew)) : 1.0; };
    // The least weight the disk has refused since its room last changed;
    // 0 when none.
    qint64 refusedWeight = 0;
    const auto weight = [&](qint32 familyNo) {
        const qint64 n = lines.value(familyNo);
        return n > 0 ? n + 1 : 0;
    };
    // The next batch from `from`: within `budget`, ending at `limit` at the
    // latest; at least one account. `batchWeight` is its weight.
    qint64 batchWeight = 0;
    const auto nextBatch = [&](qsizetype from, qsizetype limit, qint64 budget) {
        qsizetype end = from;
        batchWeight = 0;
        while (end < limit && end - from < batchAccounts
               && (end == from || batchWeight + weight(accounts.at(end)) <= budget))
            batchWeight += weight(accounts.at(end++));
        return accounts.mid(from, end - from);
    };
    bool stopped = false;
    qsizetype next = 0;
    // Set once a batch has been refused: the weight the next batch may have
    // (doubled on each batch that lands, dropped once it reaches the aim),
    // and the end of the refused batch's first half, the next batch's end.
    // 0 while no batch is held back.
    qint64 cap = 0;
    qsizetype halfEnd = accounts.size();
    while (next < accounts.size() && !guard.abandoned()) {
        const qint64 aimed = std::max<qint64>(1, qint64(double(aimPages) / pagesPerWeight));
        qint64 budget = cap > 0 ? std::min(cap, aimed) : aimed;
        const qint64 roomBefore = tight ? roomNow() : -1;
        const qint64 ownedBefore = roomBefore >= 0 ? ownedNow() : -1;
        // The batch before landed: what its growth of the files took of the
        // room reported (not when room was freed meanwhile).
        if (roomBefore >= 0 && roomLast >= 0 && ownedBefore > ownedLast && roomLast >= roomBefore) {
            roomFell += roomLast - roomBefore;
            filesGrew += ownedBefore - ownedLast;
        }
        roomLast = -1;
        // The room the batch is sized by.
        const double counted = roomBefore >= 0 ? double(roomBefore) / (roomOverTold ? roomPerByte() : 1.0) : -1;
        double bytesPerWeight = 0;
        if (roomBefore >= 0) {
            // The cost of a refused batch is kept in bytes of the room the
            // disk reported then: counted as that room is counted now.
            const double refusedCost = refusedBytesPerWeight * (roomBefore > 0 ? counted / double(roomBefore) : 1.0);
            bytesPerWeight = std::max(roomPagesPerWeight * double(pageBytes), std::max(1.0, refusedCost));
            const double usable = counted - double(roomSlack);
            const qint64 fits = usable > 0 ? qint64(usable / bytesPerWeight) : 0;
            budget = std::min(budget, std::max<qint64>(1, fits));
        }
        const QList<qint32> batch = nextBatch(next, halfEnd, budget);
        const qint64 weighed = batchWeight;
        halfEnd = accounts.size();
        CloseOutResult closed;
        qint64 pagesWritten = 0;
        bool refused = false;
        int tries = 0;
        const ErrorGuard::Outcome outcome = guard.step([&] {
            closed = {};
            refused = false;
            ++tries;
            try {
                const qint64 before = club.pageWrites().written;
                closed = run.closeBatch(batch);
                pagesWritten = club.pageWrites().written - before;
            } catch (const DbError &e) {
                // Asked about: a lock, whatever the batch, and any error of
                // a batch of one account.
                if (e.number() == dberr::Locked || batch.size() == 1)
                    throw landedBefore(e, result);
                refused = true;
            } catch (const std::exception &) {
                if (batch.size() == 1)
                    throw;
                refused = true;
            }
        });
        if (outcome != ErrorGuard::Outcome::Done) {
            stopped = true;
            break;
        }
        if (refused) {
            halfEnd = next + batch.size() / 2;
            cap = std::max<qint64>(1, weighed);
            tight = true;
            refusedWeight = refusedWeight > 0 ? std::min(refusedWeight, cap) : cap;
            if (roomBefore > 0 && weighed > 0) {
                // A batch that did not fit in the room the disk reported
                // costs more than that room per weight, unless the disk
                // gives less than it reports: refused at half that room or
                // less, the room no longer sizes a batch up; refused where
                // that room said it fits, the room counts from now on by
                // what the club's files have been seen to take of it.
                const double cost = double(weighed) * bytesPerWeight;
                if (2 * cost <= counted)
                    roomTrue = false;
                else if (roomTrue) {
                    if (cost <= counted - double(roomSlack))
                        roomOverTold = true;
                    refusedBytesPerWeight = std::max(refusedBytesPerWeight, double(roomBefore) / double(weighed));
                }
            }
            continue;
        }
        if (weighed > 0 && pagesWritten > 0)
            roomPagesPerWeight = double(pagesWritten) / double(weighed);
        // Read before the batch, to weigh against the room after it; not
        // when the box was up between (the user may have freed room).
        if (tries == 1 && roomBefore >= 0) {
            roomLast = roomBefore;
            ownedLast = ownedBefore;
        }
        result.accountsClosed += closed.accountsClosed;
        result.transactionsMoved += closed.transactionsMoved;
        // A try that landed after the box was answered Retry: the room may
        // have been freed meanwhile.
        if (tries > 1 || (refusedWeight > 0 && weighed >= refusedWeight))
            refusedWeight = 0;
        if (cap > 0) {
            // Growing back: the pages a small batch writes per weight say
            // nothing of a batch of the aim's size. Where the disk reports
            // its room truly, that room holds the batches from here on; a
            // disk that refused a batch its room said fits tells its room
            // truly only once how far that room falls has been measured
            // (until then its room would size the next batch as the one
            // refused, and every other batch would be refused, where the
            // club's files take the pages the batches empty and do not grow).
            const qint64 landed = std::max<qint64>(1, weighed);
            cap = 2 * landed;
            if (refusedWeight > 0) {
                // Halfway towards the least size refused; within an eighth
                // of it, the batches stay where they are.
                const qint64 gap = refusedWeight - landed;
                cap = gap > landed / 8 ? std::min(cap, landed + gap / 2)
                                       : std::max(landed, std::min(budget, refusedWeight - 1));
            }
            if (cap >= aimed || batch.size() >= batchAccounts
                || (roomBefore >= 0 && roomTrue && (!roomOverTold || fallMeasured())))
                cap = 0;
        } else if (weighed > 0 && pagesWritten > 0) {
            pagesPerWeight = std::max(double(pagesWritten) / double(weighed), pagesPerWeight / 8);
        }
        next += batch.size();
        if (!progress.step(next, accounts.size()))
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
