/*
 * Fills the report work tables with account statements, numbers them from the club's counter and
 * stamps the invoice date on the accounts. CreateInvoiceStatements builds a whole run and
 * BuildAccountReport a single account, both through gAddReportInvoiceAccount.
 * ShowNumberedStatements comes after the build, since it numbers the RACCOUNT rows it finds, and
 * hands the numbers back if nothing was shown. Its result feeds StampShownStatements. A first
 * number of 0 means "not numbered" throughout.
 */
#include "invoices/invoice_run.h"

#include "core/error_guard.h"
#include "invoices/statement/report_texts.h"
#include "invoices/statement/statement_builder.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

// Puts the statement address indent back to 0 however the run ends.
struct IndentReset
{
    ~IndentReset() { gStatementAddressIndent = 0; }
};

} // namespace

qint64 TakeInvoiceNumbers(db::Database &club, int count)
{
    // Nothing to number: the counter is left alone and no write lock is taken.
    if (count <= 0)
        return 0;
    // Read and moved on under the write lock: no other workstation can take
    // the same numbers between the two statements.
    db::Transaction tx(club);
    const QList<QVariantList> rows =
        club.select(QStringLiteral("SELECT show_invoicenumber, invoice_number FROM OPTIONS LIMIT 1")).rows;
    // With numbering switched off, or no OPTIONS row, the transaction ends without a commit;
    // nothing was changed.
    if (rows.isEmpty() || !rows.first().value(0).toBool())
        return 0;
    // At least 1, because 0 is the answer for "no numbers". A stored 1001 with a count of 3
    // returns 1001 and leaves 1004 as the next free number; a stored 0 returns 1 and leaves 4.
    const qint64 first = qMax<qint64>(1, rows.first().value(1).toLongLong());
    club.execute(QStringLiteral("UPDATE OPTIONS SET invoice_number = ?"), {first + count});
    tx.commit();
    return first;
}

TakenInvoiceNumbers NumberStatements(db::Database &club, db::Database &rpt)
{
    // The rowid order decides who gets which number: starting at 1001, the third row gets 1003.
    // The row count is also the number of invoice numbers taken.
    const QList<QVariantList> rows = rpt.select(QStringLiteral("SELECT rowid FROM RACCOUNT ORDER BY rowid")).rows;
    const TakenInvoiceNumbers taken{TakeInvoiceNumbers(club, int(rows.size())), int(rows.size())};
    // Without numbers the statements keep the invoice_no they already have.
    if (taken.first == 0)
        return {};
    qint64 next = taken.first;
    db::Transaction tx(rpt);
    for (const QVariantList &row : rows)
        rpt.execute(QStringLiteral("UPDATE RACCOUNT SET invoice_no = ? WHERE rowid = ?"), {next++, row.value(0)});
    tx.commit();
    return taken;
}

// Works only while the counter still stands where this run left it. Having taken 1001 to 1003, it
// goes from 1004 back to 1001; if another workstation has moved it to 1006 meanwhile, no row
// matches and the numbers stay taken.
void GiveBackInvoiceNumbers(db::Database &club, const TakenInvoiceNumbers &taken)
{
    if (taken.first == 0 || taken.count <= 0)
        return;
    // One statement: the test and the change are one write under the lock.
    club.execute(QStringLiteral("UPDATE OPTIONS SET invoice_number = ? WHERE invoice_number = ?"),
                 {taken.first, taken.first + taken.count});
}

bool ShowNumberedStatements(db::Database &club, db::Database &rpt, const std::function<bool()> &show,
                            TakenInvoiceNumbers *kept)
{
    // Numbered before show() is called, so that the report can find the numbers in RACCOUNT.
    const TakenInvoiceNumbers taken = NumberStatements(club, rpt);
    // Numbers that cannot be given back are a gap, which is harmless: the
    // error that matters to the user is the report's own.
    const auto giveBack = [&] {
        try {
            GiveBackInvoiceNumbers(club, taken);
        } catch (const DbError &) {
        }
    };
    bool shown = false;
    try {
        shown = show();
    } catch (...) {
        // The numbers go back before the report's error travels on. On this path *kept is not
        // written, so the caller's value stands.
        giveBack();
        throw;
    }
    if (!shown)
        giveBack();
    // The caller gets an empty result for a report that was not shown, which makes
    // StampShownStatements treat it as unnumbered.
    if (kept)
        *kept = shown ? taken : TakenInvoiceNumbers{};
    return shown;
}

void StampShownStatements(db::Database &club, const QList<qint32> &accounts, QDate day,
                          const TakenInvoiceNumbers &numbered)
{
    // No numbers are at stake, so an error from the stamping needs no added words about them.
    if (numbered.first == 0 || numbered.count <= 0)
        return StampInvoiceDate(club, accounts, day);
    // The last number is first + count - 1: 1001 with a count of 3 reads "1001 to 1003".
    const QString outcome = numbered.count == 1
        ? QStringLiteral("The invoice date was not saved; invoice number %1, given to the statement shown, "
                         "stays taken.")
              .arg(numbered.first)
        : QStringLiteral("The invoice date was not saved; invoice numbers %1 to %2, given to the statements "
                         "shown, stay taken.")
              .arg(numbered.first)
              .arg(numbered.first + numbered.count - 1);
    SayingOutcome(outcome, [&] { StampInvoiceDate(club, accounts, day); });
}

InvoiceRunResult CreateInvoiceStatements(db::Database &club, db::Database &rpt, const QList<qint32> &ticked,
                                         const InvoiceRestrictions &restrictions, int sortOrder)
{
    InvoiceRunResult result;
    ErrorGuard guard(QStringLiteral("frmRptInvoices.CreateIinvoices"));
    IndentReset indentReset;
    guard.step([&] {
        const QList<QVariantList> rows =
            club.select(QStringLiteral("SELECT invoice_addressindent, EntryFeeEscrow_row FROM OPTIONS LIMIT 1")).rows;
        // A missing OPTIONS row counts as 0 for both values. The indent is put back at the end of
        // the run, but the escrow row keeps its value after the return.
        gStatementAddressIndent = rows.isEmpty() ? 0 : qint16(rows.first().value(0).toInt());
        gEntryFeeEscrowRow = rows.isEmpty() ? 0 : qint16(rows.first().value(1).toInt());
    });
    // Both work tables are emptied first, or the statements of an earlier run would be shown and
    // numbered along with the new ones.
    guard.step([&] {
        rpt.execute(QStringLiteral("DELETE FROM RAccount"));
        rpt.execute(QStringLiteral("DELETE FROM RTransaction"));
    });
    if (guard.abandoned()) {
        result.abandoned = true;
        return result;
    }

    db::TableCursor family(club, QStringLiteral("Family"), QStringLiteral("familyno"));
    // The index sets the order in which an account's postings are read. Either one must lead with
    // the family number, as the seek in the loop below gives that part of the key alone.
    db::TableCursor trans(club, QStringLiteral("Transaction"),
                          sortOrder == 0 ? QStringLiteral("familynoabbrdate") : QStringLiteral("familynodate"));
    db::TableCursor athletes(club, QStringLiteral("AthleteZT"), QStringLiteral("familyno"));
    db::TableCursor accounts(rpt, QStringLiteral("RACCOUNT"));
    db::TableCursor lines(rpt, QStringLiteral("RTRANSACTION"));
    // The one transaction cursor fills two places here, and the loop's own seek moves it too, so
    // its position does not survive from one use to the next.
    StatementTables tables{family, accounts, lines, trans, athletes, trans};
    // The balance is split only when one of the two tests below needs it.
    const bool restricted = restrictions.skipAtOrBelowThreshold || restrictions.skipNoTransactions;

    // The work tables are the workstation's own scratch file: one transaction
    // for the whole run keeps thousands of statements fast.
    db::Transaction work(rpt);
    for (const qint32 familyNo : ticked) {
        if (guard.abandoned())
            break;
        Money first;
        Money second;
        if (restricted)
            guard.step([&] { gSplitBalanceByPayee(family, familyNo, first, second); });
        // A balance equal to the threshold is skipped as well: at 10.00, parts of 6.00 and 4.00
        // are left out. With a threshold of 0, so are accounts in credit.
        if (restrictions.skipAtOrBelowThreshold && first + second <= restrictions.threshold)
            continue;
        // Both parts must be zero, not just their sum: 5.00 and -5.00 keep the account even
        // without postings.
        if (restrictions.skipNoTransactions && first == Money() && second == Money()) {
            // Starts as true so that a failed lookup keeps the account in the run instead of
            // dropping it unseen.
            bool any = true;
            // The seek stops at the first key not below familyNo. If account 12 has no postings it
            // may land on account 13, hence the comparison of the number found.
            guard.step([&] {
                any = trans.seek(db::SeekOp::GreaterOrEqual, {familyNo})
                    && trans.int64(QStringLiteral("family_no")) == familyNo;
            });
            if (!any)
                continue;
        }
        // An account whose build step fails leaves found false and is listed as missing. Built and
        // missing ones both count as qualified; the skipped ones above appear in neither list.
        bool found = false;
        guard.step([&] { found = gAddReportInvoiceAccount(familyNo, tables, kStatementInvoice); });
        (found ? result.built : result.missing).append(familyNo);
        ++result.qualified;
    }
    guard.step([&] { work.commit(); });
    // Asked after the commit, so that trouble there counts too.
    result.abandoned = guard.abandoned();
    return result;
}

bool BuildAccountReport(db::Database &club, db::Database &rpt, qint32 familyNo, int mode)
{
    ErrorGuard guard(QStringLiteral("frmFamily.PrintAccountReport"));
    IndentReset indentReset;
    // The escrow row is read at every print, so a report never depends on
    // which report ran before it in the session.
    guard.step([&] {
        const QList<QVariantList> rows =
            club.select(QStringLiteral("SELECT invoice_addressindent, EntryFeeEscrow_row FROM OPTIONS LIMIT 1")).rows;
        // Other modes do not load the indent; the reset at the end applies to them all the same.
        if (mode == kStatementInvoice)
            gStatementAddressIndent = rows.isEmpty() ? 0 : qint16(rows.first().value(0).toInt());
        gEntryFeeEscrowRow = rows.isEmpty() ? 0 : qint16(rows.first().value(1).toInt());
    });
    guard.step([&] {
        rpt.execute(QStringLiteral("DELETE FROM RAccount"));
        rpt.execute(QStringLiteral("DELETE FROM RTransaction"));
    });
    if (guard.abandoned())
        return false;
    // History mode reads the History table; the other modes read the open postings through the
    // familynodate index, with no choice of sort order as in the full run.
    const bool history = mode == kStatementHistory;
    db::TableCursor family(club, QStringLiteral("Family"), QStringLiteral("familyno"));
    db::TableCursor source(club, history ? QStringLiteral("History") : QStringLiteral("Transaction"),
                           history ? QStringLiteral("familyno") : QStringLiteral("familynodate"));
    db::TableCursor athletes(club, QStringLiteral("AthleteZT"), QStringLiteral("familyno"));
    db::TableCursor accounts(rpt, QStringLiteral("RACCOUNT"));
    db::TableCursor lines(rpt, QStringLiteral("RTRANSACTION"));
    StatementTables tables{family, accounts, lines, source, athletes, source};
    db::Transaction work(rpt);
    bool found = false;
    guard.step([&] { found = gAddReportInvoiceAccount(familyNo, tables, mode); });
    guard.step([&] { work.commit(); });
    // True needs both a statement that was built and a guard not abandoned, the commit included.
    return found && !guard.abandoned();
}

// All dates are saved in one commit, so a failure partway leaves none of them stamped. An empty
// list changes nothing.
void StampInvoiceDate(db::Database &club, const QList<qint32> &accounts, QDate day)
{
    db::Transaction tx(club);
    for (const qint32 familyNo : accounts)
        club.execute(QStringLiteral("UPDATE Family SET invoice_date = ? WHERE family_no = ?"), {day, familyNo});
    tx.commit();
}

} // namespace zt
