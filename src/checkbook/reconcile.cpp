/*
 * Builds the grid for reconciling an account from its ChkTrans rows not marked "C", and writes the
 * outcome back. Ticks live in the grid's RecClear column: StoreClickedMarks saves them as interim
 * marks that a later BuildReconcileArray turns into ticks again, and CalcReconcileTotals sums the
 * ticked rows. FinishReconcile needs the image filled by the same build as its grid, because it
 * compares each row with it before marking anything. A successful finish also drops the account's
 * entry from the map that rememberedStatements shares between callers.
 */
#include "checkbook/reconcile.h"

#include "core/money_text.h"
#include "platform/array/xarray_sort.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

namespace {

// Gives numbers a fixed width so that they order correctly as text: at width 9, "12" gets seven
// blanks and "105" six, and a blank sorts before a digit. Longer text loses its leading
// characters.
QString rightAligned(const QString &text, int width)
{
    return text.size() >= width ? text.right(width) : text.rightJustified(width);
}

// The stored fields of one transaction that a reconcile row is made from
// and that the finish compares, as the image keeps them.
const QString kImageFields =
    QStringLiteral("check_date, check_number, check_desc, debit_amount, credit_amount, COALESCE(check_stat,' ') = 'C'");

} // namespace

GridArray BuildReconcileArray(db::Database &club, qint32 acctNo, const QDate &today, ReconcileImage *image)
{
    // The rows and their image are one read: nothing changes between them.
    const db::ReadTransaction read(club);
    if (image) {
        // Needed when an image is reused: emplace below would leave an old entry of the same key
        // in place.
        image->rows.clear();
        image->beginning = ReadBeginning(club, acctNo);
        // The status enters the image only as whether it is "C", so a "*" mark stored after this
        // read does not count as a change at the finish.
        const db::ResultSet stored = club.select(QStringLiteral("SELECT splittran_ptr, %1 FROM ChkTrans WHERE "
                                                                "acct_no = ? AND COALESCE(check_stat,' ') <> 'C'")
                                                     .arg(kImageFields),
                                                 {acctNo});
        // Copied by value because the key is taken off the front; what remains has exactly the
        // columns FinishReconcile selects for its comparison.
        for (QVariantList fields : stored.rows) {
            const qint64 key = fields.takeFirst().toLongLong();
            image->rows.emplace(key, std::move(fields));
        }
    }
    db::Statement st(club,
                     QStringLiteral("SELECT check_date, check_number, check_stat, debit_amount, credit_amount, "
                                    "check_desc, splittran_ptr FROM ChkTrans WHERE acct_no = ? AND "
                                    "COALESCE(check_stat,' ') <> 'C' ORDER BY check_date, check_number, "
                                    "splittran_ptr"));
    st.bind(1, acctNo);
    // Starts with rows 1 to 0, that is none, and columns 0 to 12; the first transaction becomes
    // row 1.
    GridArray rec(1, 0, 0, 12);
    while (st.next()) {
        const int r = rec.rowUpper() + 1;
        rec.redimRows(1, r);
        const QDate date = st.date(0).isValid() ? st.date(0) : today;
        const qint64 number = st.int64(1);
        // A debit above zero decides the type, whatever the credit holds. The amount is signed
        // from here on: a debit of 25.00 becomes -25.00, a credit stays as stored.
        const bool payment = st.money(3) > Money();
        const Money amount = payment ? -st.money(3) : st.money(4);
        const QString letter = payment ? QStringLiteral("X") : QStringLiteral("I");
        const QString checkText = number > 0 ? QString::number(number) : QStringLiteral(" ");
        const QString dateText = date.toString(QStringLiteral("yyyyMMdd"));
        const QString check9 = rightAligned(checkText, 9);
        const Money size = amount.isNegative() ? -amount : amount;
        const QString plain = PlainAmountText(size);
        const QString amountText = plain + DecimalPadding(plain);
        // The minus sign takes one of the twelve places, so keys of both signs have the same
        // length and the date after them starts at the same position.
        const QString amountKey =
            amount.isNegative() ? QStringLiteral("-") + rightAligned(amountText, 11) : rightAligned(amountText, 12);
        const bool ticked = st.text(2).startsWith(QLatin1Char('*'));
        const QString payee = st.text(5);
        rec.setValue(r, RecDate, date);
        rec.setValue(r, RecCheck, checkText);
        rec.setValue(r, RecClear, ticked);
        // CalcReconcileTotals parses this text back into money, so its format must stay one that
        // AmountFromText reads.
        rec.setValue(r, RecAmount, AddThousandsCommas(FormatMoney(amount)) + QLatin1Char(' '));
        rec.setValue(r, RecType, payment ? QStringLiteral("Payment") : QStringLiteral("Deposit"));
        rec.setValue(r, RecPayee, QLatin1Char(' ') + payee);
        rec.setValue(r, RecKey, QString::number(st.int64(6)));
        // Each key puts its own column first and the tie-breakers after it. For a payment with
        // check 105, column 11 is "X", six blanks, "105" and the eight date digits, so it orders
        // by type, number, then date.
        rec.setValue(r, 7, dateText + check9 + letter);
        rec.setValue(r, 8, check9 + dateText + letter);
        rec.setValue(r, 9, (ticked ? QStringLiteral("1") : QStringLiteral("0")) + letter + check9 + dateText);
        rec.setValue(r, 10, amountKey + dateText + letter);
        rec.setValue(r, 11, letter + check9 + dateText);
        // Upper case makes the order ignore letter case; padding or cutting to 50 characters keeps
        // the date in a fixed place.
        rec.setValue(r, 12, payee.toUpper().leftJustified(50, QLatin1Char(' '), true) + dateText + letter);
    }
    if (rec.rowCount() > 1)
        XArraySort().Sort(rec, 11);
    return rec;
}

// Payments add as negative amounts. From 100 to 150 with a deposit of 80 and a payment of 30
// ticked, the net cleared is 50, the bank difference is 50 and the last total is 0, which is what
// FinishReconcile requires.
ReconcileTotals CalcReconcileTotals(GridArray &rec, Money bankBegin, Money bankEnd)
{
    ReconcileTotals t{};
    t[3] = bankEnd;
    t[4] = bankBegin;
    t[5] = bankEnd - bankBegin;
    t[7] = t[5];
    for (int r = 1; r <= rec.rowUpper(); ++r) {
        const bool ticked = rec.value(r, RecClear).toBool();
        if (ticked) {
            const Money a = AmountFromText(rec.value(r, RecAmount).toString());
            (rec.value(r, RecType).toString() == QLatin1String("Payment") ? t[1] : t[0]) += a;
            t[2] += a;
        }
        // The rest of the key is kept, so the grid can be sorted by tick again without a rebuild;
        // this function does not sort it.
        rec.setValue(r, 9, (ticked ? QStringLiteral("1") : QStringLiteral("0")) + rec.value(r, 9).toString().mid(1));
    }
    t[6] = t[2];
    t[8] = t[2] - t[5];
    return t;
}

// Opens no transaction of its own; both callers here loop over rows inside theirs.
void SetClearedStat(db::Database &club, const GridArray &rec, int row, const QString &status)
{
    const QString mark = rec.value(row, RecClear).toBool() ? status : QStringLiteral(" ");
    club.execute(QStringLiteral("UPDATE ChkTrans SET check_stat = ? WHERE splittran_ptr = ?"),
                 {mark, rec.value(row, RecKey).toString().toLongLong()});
}

void StoreClickedMarks(db::Database &club, const GridArray &rec, int first, int last)
{
    db::Transaction tx(club);
    for (int r = first; r <= last; ++r)
        SetClearedStat(club, rec, r, QStringLiteral("*"));
    tx.commit();
}

QString notBalancedMessage()
{
    return QStringLiteral(
        "The Bank Reconciliation is not balanced.\r\rTherefore the reconciliation cannot be completed.");
}

QVariantList ReadBeginning(db::Database &club, qint32 acctNo)
{
    // NULL figures become fixed values so that two reads of an unchanged account compare equal.
    // BeginningBalance relies on the balance being second.
    const db::ResultSet rs = club.select(
        QStringLiteral("SELECT COALESCE(begin_date, ''), COALESCE(begin_balance, 0) FROM ChkAccount WHERE acct_no = ?"),
        {acctNo});
    return rs.isEmpty() ? QVariantList() : rs.rows[0];
}

Money BeginningBalance(const QVariantList &beginning)
{
    return beginning.size() < 2 ? Money() : Money::fromRaw(beginning[1].toLongLong());
}

bool FinishReconcile(db::Database &club, GridArray &rec, const ReconcileImage &image, qint32 acctNo, Money bankBegin,
                     Money bankEnd, const QDate &statementDate)
{
    db::Transaction tx(club);
    // The beginning figures replaced here are those the list started from:
    // a reconciliation finished at another workstation meanwhile has moved
    // them, and storing this statement over it would leave a beginning
    // balance that is not the cleared total.
    if (ReadBeginning(club, acctNo) != image.beginning)
        throw ReconciledElsewhere();
    // Every row marked here is as the list read it: its amount is the one
    // the difference was computed from, and no other reconciliation has
    // cleared it meanwhile. A row that is not refuses the whole finish.
    for (int r = 1; r <= rec.rowUpper(); ++r) {
        const qint64 key = rec.value(r, RecKey).toString().toLongLong();
        const auto read = image.rows.find(key);
        const db::ResultSet now = club.select(
            QStringLiteral("SELECT %1 FROM ChkTrans WHERE splittran_ptr = ? AND acct_no = ?").arg(kImageFields),
            {key, acctNo});
        if (now.isEmpty())
            throw db::RowChangedError(true);
        // A grid row missing from the image is refused like a changed one. Transactions added
        // since the list was read are not in the grid, so they are neither checked nor marked.
        if (read == image.rows.end() || now.rows[0] != read->second)
            throw db::RowChangedError(false);
    }
    // The difference is judged only from rows known to be as stored.
    if (!CalcReconcileTotals(rec, bankBegin, bankEnd)[8].isZero())
        return false;
    // Covers unticked rows too, which wipes "*" marks left from earlier clicks.
    for (int r = 1; r <= rec.rowUpper(); ++r)
        SetClearedStat(club, rec, r, QStringLiteral("C"));
    club.execute(QStringLiteral("UPDATE ChkAccount SET begin_date = ?, begin_balance = ? WHERE acct_no = ?"),
                 {statementDate, QVariant::fromValue(bankEnd), acctNo});
    tx.commit();
    // Comes after the commit, so a commit that throws leaves the remembered statement in place.
    rememberedStatements().erase(acctNo);
    return true;
}

// Returns the one map itself, created on the first call, so changes made through the reference are
// seen by later callers.
std::map<qint32, RememberedStatement> &rememberedStatements()
{
    static std::map<qint32, RememberedStatement> remembered;
    return remembered;
}

} // namespace zt::checkbook
