#pragma once
// The club's own check that a row names only what the club holds: a BEFORE
// INSERT and a BEFORE UPDATE trigger for each column that names a checkbook
// account, category or subcategory, or an invoice subcategory (a check may
// also name a group code list by its TYPE). A write that names one the club does not
// hold (deleted, perhaps at another workstation, after a window offered it)
// is refused with the message "zt-gone:<table>:<column>:", which the
// database layer throws as dberr::ReferenceGone (db/gone_reference.h); the
// store's transaction then writes nothing. The engine's refusal can carry
// only a fixed text, so the value is not in it (only "-" for a transfer
// account, a split's negative category key): the store, which knows what it
// wrote, finds which of its values is gone with ReferenceHeld. The update trigger fires only
// when the column changes, so a row that names something deleted since it
// was written keeps showing and saves unchanged. Each check is one indexed
// read of the referenced table, made only when the value names something
// (not NULL, blank, 0 or the check's code for none).
#include "platform/db/gone_reference.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace zt::db {
class Database;
}

namespace zt {

struct ReferenceCheck
{
    enum class Kind {
        Code,     // text; NULL or blank names nothing
        Pointer,  // number; NULL or 0 names nothing
        Positive, // number above 0 (a checkbook category of a split)
        Negative, // number below 0: the key is minus it (a transfer account)
    };
    const char *table;    // the referring table
    const char *column;   // its column
    const char *refTable; // the table that must hold the value
    const char *refKey;   // its key column
    const char *what;     // the word for the item ("category", "facility")
    Kind kind;
    const char *refWhere = nullptr; // a further condition on the referenced row ("TYPE = 0")
    const char *noneCode = nullptr; // a code that stands for none, as blank does (a store's check only)
};

// Every reference the club checks.
const QList<ReferenceCheck> &ReferenceChecks();

// The name of a check's trigger for "insert" or "update".
QString ReferenceCheckTrigger(const ReferenceCheck &check, const char *event);

// Makes the triggers of every check whose two tables and column the club
// has, where they are missing (one transaction). Nothing changes on a club
// that has them. Throws DbError.
void CreateReferenceChecks(db::Database &club);

// Whether the club has the triggers of every check whose tables it has.
// Throws DbError.
bool HasReferenceChecks(db::Database &club);

// The check that refused a write (by its table and column, and "-" as the
// value for a transfer account), or null when none matches.
const ReferenceCheck *ReferenceCheckOf(const GoneReference &gone);

// Whether the club holds what `value` of the check's column names (true
// also where it names nothing: NULL, blank or 0, or a number of the other
// sign for a category or transfer account). One indexed read. Throws
// DbError.
bool ReferenceHeld(db::Database &club, const ReferenceCheck &check, const QVariant &value);

// The word for what a refused write named ("category", "account"), or
// "item" for an unknown check.
QString GoneReferenceWhat(const GoneReference &gone);

// The same check made by a store inside its own transaction, for a column
// the club keeps no trigger on (older rows and the program's own bulk roads
// carry codes no list holds there): refused as the triggers refuse
// (db::GoneReferenceError) when `value` names something the club does not
// hold, unless it equals `stored`, the row's value as stored (a row that
// names something deleted since saves unchanged). One indexed read.
void RequireHeld(db::Database &club, const ReferenceCheck &check, const QVariant &value,
                 const std::optional<QString> &stored);

// The invoice code of an account's transaction ("Transaction.trans_abbr";
// blank and "B" name no category), and its check by the stores that post
// transactions (Add Transaction, Speed Add, a billing run, the entry fees).
const ReferenceCheck &InvoiceCodeCheck();
void RequireInvoiceCode(db::Database &club, const QString &code);

} // namespace zt
