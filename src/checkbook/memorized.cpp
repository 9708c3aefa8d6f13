/*
 * Stores, lists and reads templates in ChkMemorizedTran, where a template's splits sit inline as
 * numbered columns. Input from the editor goes through MemorizedFields and is then inserted, or
 * compared with the fields as loaded. A register row takes another path: ReadRowToMemorize copies
 * it, MemorizedOfPayee finds the template it might replace, and MemorizeRow inserts the copy.
 * Those calls do not share a transaction, so MemorizeRow looks up the source row and, where the
 * answer depends on it, the payee's template again before writing.
 */
#include "checkbook/memorized.h"

#include "checkbook/gone_references.h"
#include "checkbook/trans_save.h"
#include "core/money_text.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

namespace {

const QString kTable = QStringLiteral("ChkMemorizedTran");
// Holds a single placeholder, so the key list passed with it must hold exactly one value, the
// mem_ptr.
const QString kKey = QStringLiteral("mem_ptr = ?");

// Columns count from 1 and the arrays from 0: cat_ptr1 comes from cat[0]. SaveMemorizedSplits
// builds both its sides here, so names and order line up.
db::FieldList slotFields(const MemorizedSplits &mem)
{
    db::FieldList fields;
    for (int n = 1; n <= SplitRows; ++n) {
        const auto i = std::size_t(n - 1);
        fields.append({QStringLiteral("cat_ptr%1").arg(n), mem.cat[i]});
        fields.append({QStringLiteral("sub_ptr%1").arg(n), mem.sub[i]});
        fields.append({QStringLiteral("split_amt%1").arg(n), QVariant::fromValue(mem.amount[i])});
    }
    return fields;
}

} // namespace

// The account number is left out: an insert adds it separately, and an edit therefore never moves
// a template to another account.
db::FieldList MemorizedFields(const MemorizedInput &in)
{
    db::FieldList fields{{QStringLiteral("check_desc"), in.payee.trimmed()},
                         {QStringLiteral("check_note"), in.note.trimmed()},
                         {QStringLiteral("debit_amount"), QVariant::fromValue(StoredAmount(in.paymentText))},
                         {QStringLiteral("credit_amount"), QVariant::fromValue(StoredAmount(in.depositText))}};
    // Every slot is written as it stands, amount or not: the splits are positional.
    for (int n = 1; n <= SplitRows; ++n) {
        // Declared outside the try so that a slot whose amount cannot be read keeps the default
        // zero and the other slots are still saved.
        Money amount;
        try {
            amount = splitAmount(in.splits, n);
        } catch (const std::exception &) {
        }
        fields.append({QStringLiteral("cat_ptr%1").arg(n), splitCatPtr(in.splits, n)});
        fields.append({QStringLiteral("sub_ptr%1").arg(n), splitSubPtr(in.splits, n)});
        fields.append({QStringLiteral("split_amt%1").arg(n), QVariant::fromValue(amount)});
    }
    return fields;
}

namespace {

qint32 saveMemorized(db::Database &club, const MemorizedInput &in, const db::FieldList &loaded)
{
    const db::FieldList fields = MemorizedFields(in);
    // An edit keeps its key; `loaded` matters only on this path.
    if (in.memPtr != 0) {
        db::WriteEditedRow(club, kTable, kKey, {in.memPtr}, loaded, fields);
        return in.memPtr;
    }
    QStringList names;
    QVariantList values;
    for (const auto &[name, value] : fields) {
        names << name;
        values << value;
    }
    names << QStringLiteral("acct_no");
    values << in.acctNo;
    // Only column names fixed in the code enter the SQL text; the values are bound. Names and
    // values were appended in step, so the placeholders match by position: 4 fields, 15 slots of 3
    // and acct_no make 50 of each.
    club.execute(QStringLiteral("INSERT INTO ChkMemorizedTran (") + names.join(',') + QStringLiteral(") VALUES (")
                     + QStringList(names.size(), QStringLiteral("?")).join(',') + QLatin1Char(')'),
                 values);
    return qint32(club.lastInsertRowId());
}

} // namespace

qint32 SaveMemorized(db::Database &club, const MemorizedInput &in, const db::FieldList &loaded)
{
    // A template keeps all fifteen splits, with or without an amount.
    return StoreNamingSplits(
        club, in.splits, [&] { return saveMemorized(club, in, loaded); }, true);
}

std::vector<MemorizedListRow> ListMemorized(db::Database &club, qint32 acctNo)
{
    const db::ResultSet rs = club.select(QStringLiteral("SELECT mem_ptr, check_desc, cat_ptr1, sub_ptr1, debit_amount, "
                                                        "credit_amount, check_note FROM ChkMemorizedTran WHERE "
                                                        "acct_no = ? ORDER BY check_desc, mem_ptr"),
                                         {acctNo});
    // Keeps an empty column apart from a stored zero: NULL gives no amount, 0 gives a Money of
    // zero.
    const auto amount = [](const QVariant &v) {
        return v.isNull() ? std::nullopt : std::optional<Money>(Money::fromRaw(v.toLongLong()));
    };
    std::vector<MemorizedListRow> rows;
    rows.reserve(rs.size());
    for (const QVariantList &row : rs.rows) {
        MemorizedListRow r;
        r.memPtr = row[0].toInt();
        r.payee = row[1].toString();
        r.catPtr = row[2].toInt();
        r.subPtr = row[3].toInt();
        r.payment = amount(row[4]);
        r.deposit = amount(row[5]);
        r.note = row[6].toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<MemorizedAmounts> ReadMemorizedAmounts(db::Database &club, qint32 memPtr)
{
    const db::ResultSet rs = club.select(
        QStringLiteral("SELECT debit_amount, credit_amount FROM ChkMemorizedTran WHERE mem_ptr = ?"), {memPtr});
    if (rs.isEmpty())
        return std::nullopt;
    // Here a NULL amount reads as zero, unlike in ListMemorized; only a missing row gives nothing.
    return MemorizedAmounts{Money::fromRaw(rs.rows[0][0].toLongLong()), Money::fromRaw(rs.rows[0][1].toLongLong())};
}

void DeleteMemorized(db::Database &club, qint32 memPtr)
{
    club.execute(QStringLiteral("DELETE FROM ChkMemorizedTran WHERE mem_ptr = ?"), {memPtr});
}

void SaveMemorizedSplits(db::Database &club, qint32 memPtr, const MemorizedSplits &loaded, const MemorizedSplits &now)
{
    db::WriteEditedRow(club, kTable, kKey, {memPtr}, slotFields(loaded), slotFields(now));
}

std::optional<RowToMemorize> ReadRowToMemorize(db::Database &club, qint32 acctNo, qint32 key)
{
    // Keeps the row's fields and its splits, which are read by separate statements, from the same
    // state of the club.
    db::ReadTransaction read(club);
    db::Statement st(club,
                     QStringLiteral("SELECT check_desc, check_stat, check_note, debit_amount, credit_amount "
                                    "FROM ChkTrans WHERE splittran_ptr = ? AND acct_no = ?"));
    st.bind(1, key).bind(2, acctNo);
    if (!st.next())
        return std::nullopt;
    RowToMemorize row;
    row.key = key;
    row.payee = st.text(0);
    row.status = st.text(1);
    row.note = st.text(2);
    row.debit = st.money(3);
    row.credit = st.money(4);
    st.reset();
    GridArray splits;
    gNewChkSplitArray(splits);
    gLoadChkSplitArray(club, splits, acctNo, key);
    row.splits = MemorizedSplitsFromArray(splits);
    return row;
}

qint32 MemorizedOfPayee(db::Database &club, qint32 acctNo, const QString &payee)
{
    // Both sides are folded, so "Rent" finds "RENT". The lowest mem_ptr wins when several match,
    // and with no match the invalid result converts to 0.
    return qint32(club.scalar(QStringLiteral("SELECT mem_ptr FROM ChkMemorizedTran WHERE acct_no = ? AND "
                                             "foldcase(check_desc) = foldcase(?) ORDER BY mem_ptr LIMIT 1"),
                              {acctNo, payee})
                      .toLongLong());
}

// With askedAbout 7 and replace set, the store goes ahead only while 7 is still the payee's first
// template, and deletes just that one. With 7 and no replace, the new template is added beside it
// unchecked. With 0, the payee must still have none. The early exits all come before the first
// write.
std::optional<qint32> MemorizeRow(db::Database &club, qint32 acctNo, const RowToMemorize &row, qint32 askedAbout,
                                  bool replace)
{
    db::Transaction tx(club);
    if (!club.scalar(QStringLiteral("SELECT 1 FROM ChkTrans WHERE splittran_ptr = ? AND acct_no = ?"),
                     {row.key, acctNo})
             .isValid())
        throw db::RowChangedError(true);
    // The answer holds for the templates of the payee as they stood when
    // asked: a Replace of one another workstation has replaced (or deleted)
    // meanwhile would add a second copy of the same, and so would a store
    // where none stood and one does now. An Add adds whatever stands.
    if ((replace || askedAbout == 0) && MemorizedOfPayee(club, acctNo, row.payee) != askedAbout)
        return std::nullopt;
    if (replace && askedAbout != 0)
        DeleteMemorized(club, askedAbout);
    // Unlike MemorizedFields this also stores check_stat, and the amounts are already Money rather
    // than text. Names and values must stay in the same order.
    QStringList names{"acct_no", "check_desc", "debit_amount", "credit_amount", "check_stat", "check_note"};
    QVariantList values{acctNo,     row.payee, QVariant::fromValue(row.debit), QVariant::fromValue(row.credit),
                        row.status, row.note};
    for (const auto &[name, value] : slotFields(row.splits)) {
        names << name;
        values << value;
    }
    club.execute(QStringLiteral("INSERT INTO ChkMemorizedTran (") + names.join(',') + QStringLiteral(") VALUES (")
                     + QStringList(names.size(), QStringLiteral("?")).join(',') + QLatin1Char(')'),
                 values);
    // Taken right after the insert, before another insert on this connection could change it.
    const qint32 memPtr = qint32(club.lastInsertRowId());
    tx.commit();
    return memPtr;
}

} // namespace zt::checkbook
