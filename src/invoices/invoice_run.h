#pragma once
// The invoice run without its window: the ticked accounts that pass the
// invoice restrictions get their statements written into RACCOUNT and
// RTRANSACTION; the accounts whose statements went out are then stamped with
// the invoice date.
#include "platform/db/money.h"

#include <QDate>
#include <QList>

#include <functional>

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
// lines in category order (sortOrder 0) or posting-date order. The
// statements carry no invoice number yet: a number is given only as a
// statement goes out (NumberStatements, SendInvoiceEmails). The indent is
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

// Gives out `count` invoice numbers when OPTIONS says that invoices carry a
// number: returns the first (the stored next number, 1 when none) and stores
// the one after the last as the next number, in one short write transaction
// of its own, so that the numbers are the caller's alone whatever another
// workstation or a later run does. 0, and nothing given, when the club does
// not number its invoices or `count` is not above 0. Throws DbError.
qint64 TakeInvoiceNumbers(db::Database &club, int count);

// Invoice numbers given out together: `count` numbers from `first` on.
struct TakenInvoiceNumbers
{
    qint64 first = 0; // 0: none were given
    int count = 0;
};

// Numbers the statements now in RACCOUNT of `rpt`, in the order they were
// written, with numbers given out by TakeInvoiceNumbers; done just before
// they are shown, so a number once shown is never given again. Nothing when
// the club does not number its invoices. Throws DbError.
TakenInvoiceNumbers NumberStatements(db::Database &club, db::Database &rpt);

// Gives numbers that were never shown back to the club: the stored next
// number goes back to the first of them, but only while it still stands
// right after the last of them. Once anyone has taken a number since, they
// stay a gap, for a number is never given twice. Throws DbError.
void GiveBackInvoiceNumbers(db::Database &club, const TakenInvoiceNumbers &taken);

// Numbers the statements now in RACCOUNT of `rpt` (NumberStatements) and
// runs `show`, which tells whether the user was shown them. When it shows
// nothing, or throws, the numbers go back (GiveBackInvoiceNumbers), so a
// report whose pages could not be written uses none. The result is that of
// `show`. Throws DbError when the numbers cannot be taken. `kept`, when
// given, receives the numbers the statements shown keep (none when nothing
// was shown or the club does not number its invoices).
bool ShowNumberedStatements(db::Database &club, db::Database &rpt, const std::function<bool()> &show,
                            TakenInvoiceNumbers *kept = nullptr);

// Stamps `accounts` with the invoice date `day`, in one transaction. Throws DbError.
void StampInvoiceDate(db::Database &club, const QList<qint32> &accounts, QDate day);

// StampInvoiceDate after statements numbered `numbered` were shown: an
// error's box says that the date was not stamped and that the numbers stay
// taken (they were shown, and are never given again).
void StampShownStatements(db::Database &club, const QList<qint32> &accounts, QDate day,
                          const TakenInvoiceNumbers &numbered);

} // namespace zt
