#pragma once
// The account list of the Invoices window without the window: the query its
// status, method and facility filters give, the orders its headings choose,
// the logged-on user's ticks, and the invoice options of the workstation.
#include "core/sql_filter.h"
#include "platform/db/settings_fields.h"

#include <QList>
#include <QString>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt {

// "Active Only", "Inactive Only", "Active && Inactive".
enum class AccountStatusFilter {
    Active = 0,
    Inactive = 1,
    Both = 2
};
// "Mail Only", "Email Only", "Mail && Email".
enum class BillingMethodFilter {
    MailOnly = 0,
    EmailOnly = 1,
    Both = 2
};

// The account query: "select * from family where family_no <> 0" and the
// conditions of the filters, then the facility condition (empty for every
// facility; its code bound, never pasted into the text). No ordering.
SqlFilter InvoiceAccountQuery(AccountStatusFilter status, BillingMethodFilter method, const SqlFilter &facility);

// The list's opening order, by last and first name of the primary contact.
inline const QString kInvoiceNameOrder = QStringLiteral("primary_lastname,primary_firstname1");
// The order a click on the heading of grid column `column` chooses; none for
// the columns that do not sort (0, 1, 5, 8, 9, 15).
std::optional<QString> InvoiceColumnOrder(int column);

// "IsSelected_" and the user slot's number (1 to 9) for gUserRow.
QString SelectionColumn(int userRow);

// Sets the selection column of every account row, listed or not. Throws DbError.
void SetEveryTick(db::Database &club, const QString &selectField, bool on);

// family_no of the accounts of `query` whose selection column is true, in
// the list's `order`. Throws DbError.
QList<qint32> TickedInvoiceAccounts(db::Database &club, const SqlFilter &query, const QString &selectField,
                                    const QString &order);

// The eight invoice options of the workstation (gInvMsgPtr,
// gInvEmailMsgPtr, gInvInclMsg, the two skip flags, the two athlete flags and
// gInvSortOrder) as the fields of LocalOptions that hold them.
db::FieldList InvoiceOptionFields();
// Writes those of the eight options that differ from `loaded` (what
// InvoiceOptionFields gave when the invoice window opened) into the first
// LocalOptions row of the system database, adding the row when there is
// none: what another program stored meanwhile in the others stays. Throws
// DbError.
void SaveInvoiceOptions(db::Database &sysDb, const db::FieldList &loaded);

} // namespace zt
