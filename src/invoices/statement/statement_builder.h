#pragma once
// The statement of one account: its RACCOUNT row (billing contact, account
// fields, balances, amounts due, last payment, pay-to lines, athletes) and its
// posting lines in RTRANSACTION, written for the invoices, the account's
// history report and the balance lists. The callers open the cursors, empty
// the two work tables before their first account and hand them on to a layout.
#include "core/state_reset.h"
#include "platform/db/money.h"

#include <QDate>
#include <QString>

#include <array>

namespace zt::db {
class TableCursor;
}

namespace zt {

// What the statement is for.
enum StatementMode : int {
    kStatementInvoice = 1,        // invoice: the open period's lines
    kStatementHistory = 2,        // transaction history: History lines since gHistSinceDate
    kStatementBalances = 3,       // account balances list
    kStatementEscrowBalances = 4, // escrow balances list: credit balances only
};

// The invoice category row of the entry-fee escrow (OPTIONS.EntryFeeEscrow_row),
// loaded by the invoice producers; 0 means no escrow requests.
inline qint16 gEntryFeeEscrowRow = 0;
// Set while the account balances list builds balances as of an earlier date.
inline bool gBalAsOfMode = false;
// Blanks put before the statement's address lines (OPTIONS.invoice_addressindent
// while an invoice producer runs, else 0).
inline qint16 gStatementAddressIndent = 0;

inline void resetStatementState()
{
    gEntryFeeEscrowRow = 0;
    gBalAsOfMode = false;
    gStatementAddressIndent = 0;
}
inline const bool kStatementStateResets = registerStateReset(&resetStatementState);

// Balances of invoice category rows 1 to 5 on an earlier date (index 0 unused).
using AsOfBalances = std::array<Money, 6>;

// The cursors one statement works on.
struct StatementTables
{
    db::TableCursor &family;      // Family, index familyno
    db::TableCursor &accountRows; // RACCOUNT of the report work database
    db::TableCursor &lines;       // RTRANSACTION of the report work database
    db::TableCursor &lineSource;  // Transaction (History in mode 2), index beginning with family_no
    db::TableCursor &athletes;    // AthleteZT, index familyno
    db::TableCursor &secondLines; // History for the balance lists, else the line source again
};

// Writes the statement of account `familyNo`: its RACCOUNT row and then its
// lines (mode 2: those posted on or after gHistSinceDate), or one "No
// Activity" line when the line source holds none of the account's. False
// when the account is not in Family (nothing written) or the user abandoned
// after an error (reported as "basReport.gAddReportInvoiceAccount").
bool gAddReportInvoiceAccount(qint32 familyNo, StatementTables &tables, int mode, const AsOfBalances &asOf = {});

// Adds and saves the RACCOUNT row of the account on which tables.family
// stands. Errors are reported as "basReport.gFillReportInvoiceAccount"; an
// abandon leaves the row unsaved.
void gFillReportInvoiceAccount(qint32 familyNo, StatementTables &tables, int mode, const AsOfBalances &asOf = {});

// Adds the "Starting Balance" line of category `row` for the account on which
// `family` stands, dated on its start date: a positive amount as a charge,
// else as a credit of the opposite sign.
void AddStartingBalanceLine(db::TableCursor &lines, int row, Money amount, db::TableCursor &family);

// The account's charges and credits of category `row` in the open period.
void FigureCategoryTotals(int row, Money &charges, Money &credits, db::TableCursor &transactions, qint32 familyNo);

// The account's last payment over the open period and History: the sum of
// its credits on the latest day with a dated credit, and that day. Amount 0
// and `date` untouched when there is none. Always true.
bool FigureLastPaymentAmount(Money &amount, QDate &date, db::TableCursor &transactions, db::TableCursor &history,
                             qint32 familyNo);

// The ordering key of a statement row: a last name and a first name as
// stored, each padded with blanks or cut to 20 characters, then the account
// number right-aligned in 8 (its last 8 digits), all in upper case.
QString StatementSortKey(const QString &lastName, const QString &firstName, qint64 acctNo);

// "City, ST 12345" from trimmed parts: the city, ", " and the state when both
// are given, the state alone without a city, then a blank and the ZIP when
// given; in capitals when the report name case is capitals (gAthPunct1).
QString gCityStateZip(const QString &city, const QString &state, const QString &zip);

} // namespace zt
