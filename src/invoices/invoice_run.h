#pragma once
// The invoice run without its window: the ticked accounts that pass the
// invoice restrictions get their statements written into RACCOUNT and
// RTRANSACTION; the accounts whose statements went out are then stamped with
// the invoice date.
#include "platform/db/money.h"

#include <QDate>
#include <QList>

namespace zt::db {
class Database;
}

namespace zt {

// The invoice restrictions of the Invoices window.
struct InvoiceRestrictions
{
    bool skipAtOrBelowThreshold = false; // "Skip if Balance Due is Less Than or Equal To"
    Money threshold;
    bool skipNoTransactions = false; // "Skip if No Transactions and Balance Due is Zero"
};

struct InvoiceRunResult
{
    QList<qint32> built;   // accounts whose statements were written, in run order
    QList<qint32> missing; // ticked accounts no longer in Family ("Problem getting account information")
    int qualified = 0;     // accounts that passed the restrictions, missing ones included
    bool abandoned = false;
};

// Empties RACCOUNT and RTRANSACTION of `rpt`, loads the address indent and
// the escrow row from OPTIONS, and writes the statement (mode 1) of each of
// `ticked` (family_no, in the order given) that passes the restrictions, its
// lines in category order (sortOrder 0) or posting-date order, numbered as
// NumberStatements says. The indent is
// put back to 0 at the end. Errors are reported as "frmRptInvoices.CreateIinvoices".
InvoiceRunResult CreateInvoiceStatements(db::Database &club, db::Database &rpt, const QList<qint32> &ticked,
                                         const InvoiceRestrictions &restrictions, int sortOrder);

// Empties RACCOUNT and RTRANSACTION of `rpt` and writes the statement of
// the one account `familyNo` for the account browser's prints: mode
// kStatementInvoice with its open lines in posting-date order, or
// kStatementHistory with its History lines since gHistSinceDate. Loads the
// escrow row from OPTIONS, and for a statement the address indent too (put
// back to 0 at the end). False when the account is not in Family or the user
// abandoned after an error (reported as "frmFamily.PrintAccountReport").
bool BuildAccountReport(db::Database &club, db::Database &rpt, qint32 familyNo, int mode);

// When OPTIONS says that invoices carry a number, gives the statements now
// in RACCOUNT of `rpt` the numbers from the stored starting number (1 when
// none) on, in the order they were written. Throws DbError.
void NumberStatements(db::Database &club, db::Database &rpt);
// The highest invoice number among the statements of `accounts` in RACCOUNT; 0 when none has one.
qint64 LastInvoiceNumber(db::Database &rpt, const QList<qint32> &accounts);

// Stamps `accounts` with the invoice date `day` and, when `lastInvoiceNumber`
// is above 0, moves the stored starting invoice number past it, in one
// transaction. Throws DbError.
void StampInvoiceDate(db::Database &club, const QList<qint32> &accounts, QDate day, qint64 lastInvoiceNumber = 0);

} // namespace zt
