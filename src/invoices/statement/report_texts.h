#pragma once
// What reports print of an account: its display name and name sort key taken
// from the billing contact, its phones tidied for print, and its current
// balance split between the club's two payees.
#include "platform/db/money.h"

#include <QString>

namespace zt::db {
class TableCursor;
}

namespace zt {

// A name in the report name case of the club's preference: capitals
// (gAthPunct1), proper case through ProperCaseName (gAthPunct0), or as typed.
QString gApplyNameCase(const QString &name);

// The display name (at most 40 characters when built from the name fields; a
// Mail To name comes back whole) and the 40-character sort key (last name and
// first first name, each padded or cut to 20) of the account on which
// `account` (a Family cursor) stands. The billing contact is the secondary
// one when use_secondaryforbilling is set and it has a Mail To name or a last
// name. `lastNameFirst` puts "Last, " before the first names; `namesOnly`
// builds the name from the name fields even when a Mail To name is stored
// (for the secondary contact only when it has a last name). False when the
// user abandoned after an error (reported as "basReport.gAccountName"); name
// and key then hold what was set before it.
bool gAccountName(db::TableCursor &account, QString &name, QString &key, bool lastNameFirst, bool namesOnly);

// A stored phone tidied for print: trimmed; a phone that is only a separator
// ("-", or four characters ending in "-" such as an area code with no
// number) prints as one blank; otherwise one trailing "-" is dropped.
QString gCleanPhone(const QString &phone);

// The current balance of account `familyNo` over invoice categories 1 to 5,
// split into the part paid to the first payee and the part paid to the
// second (the categories whose code occurs in gSecondPayToAbbr). A credit
// balance of an escrow category counts as 0. `family` is a Family cursor
// over an index whose first key is family_no; it is left on the account's
// row. Both parts are 0 when the account does not exist. Throws DbError.
void gSplitBalanceByPayee(db::TableCursor &family, qint32 familyNo, Money &firstPart, Money &secondPart);

} // namespace zt
