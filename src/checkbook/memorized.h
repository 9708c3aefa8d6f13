#pragma once
// Memorized transactions (templates of a check or deposit): payee, one
// amount, a note and 15 positional splits inline. Saving one posts nothing.
#include "checkbook/split_array.h"
#include "platform/db/database.h"
#include "platform/db/settings_fields.h"

#include <optional>
#include <vector>

namespace zt::checkbook {

struct MemorizedInput
{
    qint32 memPtr = 0; // 0 adds
    qint32 acctNo = 0;
    QString payee, note;
    QString paymentText, depositText; // stored when above 0, else 0
    GridArray splits;
};

// The fields a save of the template writes: payee and note trimmed, the
// amounts stored when above 0, all 15 slots from the array's rows 1..15.
db::FieldList MemorizedFields(const MemorizedInput &in);

// Adds the template (memPtr 0), or writes into the stored one only the
// fields whose values differ from `loaded` (MemorizedFields of the editor as
// it loaded the template): what another workstation saved in the other
// fields meanwhile stands. Gives its mem_ptr. Throws db::RowChangedError
// (gone) when there was something to write and the template was deleted
// meanwhile.
qint32 SaveMemorized(db::Database &club, const MemorizedInput &in, const db::FieldList &loaded = {});

// One line of an account's template list: its first category and
// subcategory, and its amounts (none where the column is empty).
struct MemorizedListRow
{
    qint32 memPtr = 0;
    QString payee, note;
    qint32 catPtr = 0, subPtr = 0;
    std::optional<Money> payment, deposit;
};
// The account's templates by payee, then by mem_ptr.
std::vector<MemorizedListRow> ListMemorized(db::Database &club, qint32 acctNo);
// The template's payment and deposit; none when the row is gone.
struct MemorizedAmounts
{
    Money payment, deposit;
};
std::optional<MemorizedAmounts> ReadMemorizedAmounts(db::Database &club, qint32 memPtr);
void DeleteMemorized(db::Database &club, qint32 memPtr);
// Writes the template's inline split slots that differ between `loaded`
// (as the split view read them) and `now`; the payee, note, amounts and the
// other slots stay as they are stored. Throws db::RowChangedError (gone)
// when a slot changed and the template was deleted meanwhile.
void SaveMemorizedSplits(db::Database &club, qint32 memPtr, const MemorizedSplits &loaded, const MemorizedSplits &now);

// A register row as Ctrl+M memorizes it, read from the club when the
// command is taken: its payee, amounts, status, note and splits.
struct RowToMemorize
{
    qint32 key = 0;
    QString payee, status, note;
    Money debit, credit;
    MemorizedSplits splits;
};
// The row `key` of the account as the club holds it; nothing when the
// account no longer holds it. Throws DbError.
std::optional<RowToMemorize> ReadRowToMemorize(db::Database &club, qint32 acctNo, qint32 key);
// The template of the account that a new one of this payee would replace
// (the first of that payee, letter case aside); 0 when there is none.
// Throws DbError.
qint32 MemorizedOfPayee(db::Database &club, qint32 acctNo, const QString &payee);
// Stores `row` as a template of the account, in one transaction with the
// deletion of the template it replaces; its splits are the row's as the
// club holds them then. `askedAbout` is the template of the
// payee the user was asked about (MemorizedOfPayee then; 0 when there was
// none, so nobody was asked), `replace` whether the answer was to replace
// it. Gives its mem_ptr; nothing, storing nothing, when the templates of
// the payee changed since in a way the answer did not cover: the one to be
// replaced was replaced or deleted at another workstation, or one was
// stored where there was none. Throws db::RowChangedError (gone), storing
// nothing, when the account no longer holds the row.
std::optional<qint32> MemorizeRow(db::Database &club, qint32 acctNo, const RowToMemorize &row, qint32 askedAbout,
                                  bool replace);

} // namespace zt::checkbook
