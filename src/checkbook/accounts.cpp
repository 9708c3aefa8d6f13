/*
 * Keeps an account's own row and the rows that depend on it in step. Creating an account stores it
 * with a first register row, and deleting one clears memorized transactions, splits and register
 * rows before the account row goes. A split names a transfer account by its negated number in
 * cat_ptr, so -acctNo is how deletion finds the transfers to an account. Other accounts'
 * transactions that lose splits this way are balanced again through gBalanceChkSplits before the
 * commit. The rest are single-row lookups, a rename and a text report.
 */
#include "checkbook/accounts.h"

#include "checkbook/split_array.h"
#include "core/money_text.h"
#include "platform/db/row_image.h"
#include "platform/db/settings_fields.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::checkbook {

QString accountTypeWord(const QString &letter)
{
    if (letter == QLatin1String("B"))
        return QStringLiteral("Bank");
    if (letter == QLatin1String("A"))
        return QStringLiteral("Asset");
    if (letter == QLatin1String("L"))
        return QStringLiteral("Liability");
    // A letter outside the three comes back unchanged, so an unexpected stored type stays visible
    // to the user.
    return letter;
}

qint32 CreateAccount(db::Database &club, const QString &name, const QString &type, const QDate &date, Money amount)
{
    db::Transaction tx(club);
    const QDate day = date.isValid() ? date : QDate::currentDate();
    club.execute(QStringLiteral("INSERT INTO ChkAccount (acct_name, acct_type, begin_date, curbal_date, begin_balance, "
                                "cur_balance, yes_include) VALUES (?,?,?,?,?,?,1)"),
                 {name, type, day, day, QVariant::fromValue(amount), QVariant::fromValue(amount)});
    // Read before the next insert, which would replace the connection's last row id with that of
    // the register row.
    const qint32 acctNo = qint32(club.lastInsertRowId());
    const Money zero;
    // One signed amount becomes two unsigned columns, while check_balance keeps the sign. An
    // opening amount of -50.00 gives credit 0, debit 50.00 and balance -50.00; an amount of 0
    // leaves both columns at 0.
    club.execute(QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, credit_amount, "
                                "debit_amount, check_stat, check_note, check_balance) "
                                "VALUES (?,?,0,'Opening Balance',?,?,?,' ',?)"),
                 {acctNo, day, QVariant::fromValue(amount > zero ? amount : zero),
                  QVariant::fromValue(amount < zero ? -amount : zero),
                  type == QLatin1String("B") ? QStringLiteral("C") : QStringLiteral(" "), QVariant::fromValue(amount)});
    tx.commit();
    return acctNo;
}

bool RenameAccount(db::Database &club, qint32 acctNo, const QString &loaded, const QString &name)
{
    const QString field = QStringLiteral("acct_name");
    try {
        db::WriteEditedRow(club, QStringLiteral("ChkAccount"), QStringLiteral("acct_no = ?"), {acctNo},
                           {{field, loaded}}, {{field, name}});
    } catch (const db::RowChangedError &) {
        // Only the changed-row error becomes false; other database errors go on to the caller.
        return false;
    }
    return true;
}

bool AccountExists(db::Database &club, qint32 acctNo)
{
    // The query selects a constant, so a valid result means that a row matched, whatever its
    // columns hold.
    return club.scalar(QStringLiteral("SELECT 1 FROM ChkAccount WHERE acct_no = ?"), {acctNo}).isValid();
}

bool TransExists(db::Database &club, qint32 acctNo, qint32 key)
{
    return club.scalar(QStringLiteral("SELECT 1 FROM ChkTrans WHERE splittran_ptr = ? AND acct_no = ?"), {key, acctNo})
        .isValid();
}

QString AccountTypeLetter(db::Database &club, qint32 acctNo)
{
    // With no matching row the result is an invalid QVariant, whose text is empty.
    return club.scalar(QStringLiteral("SELECT acct_type FROM ChkAccount WHERE acct_no = ?"), {acctNo}).toString();
}

void DeleteAccount(db::Database &club, qint32 acctNo)
{
    db::Transaction tx(club);
    club.execute(QStringLiteral("DELETE FROM ChkMemorizedTran WHERE acct_no = ?"), {acctNo});
    // A memorized transaction holds its splits in numbered columns, so one statement is built per
    // column set. Category, subcategory and amount are zeroed together, so that no amount stays
    // behind without its category.
    for (int n = 1; n <= SplitRows; ++n)
        club.execute(QStringLiteral("UPDATE ChkMemorizedTran SET cat_ptr%1 = 0, sub_ptr%1 = 0, split_amt%1 = 0 "
                                    "WHERE cat_ptr%1 = ?")
                         .arg(n),
                     {-acctNo});

    // Other accounts' transactions that name this account lose those splits;
    // what they covered joins the uncategorised remainder.
    const db::ResultSet affected =
        club.select(QStringLiteral("SELECT DISTINCT s.acct_no, s.splittran_ptr, t.debit_amount, t.credit_amount "
                                   "FROM ChkSplitTran s JOIN ChkTrans t ON t.splittran_ptr = s.splittran_ptr "
                                   "WHERE s.cat_ptr = ? AND s.acct_no <> ?"),
                    {-acctNo, acctNo});
    // Must come after the SELECT above, which finds the affected transactions through the rows
    // deleted here. DISTINCT there lists a transaction once even when several of its splits name
    // this account.
    club.execute(QStringLiteral("DELETE FROM ChkSplitTran WHERE acct_no = ? OR cat_ptr = ?"), {acctNo, -acctNo});
    for (const QVariantList &row : affected.rows) {
        const qint32 acct = qint32(row[0].toLongLong());
        const qint32 key = qint32(row[1].toLongLong());
        // Taken after the delete, so this is the highest split_order still in use, or 0 when the
        // transaction has no splits left. Gaps left by deleted splits make it differ from the
        // number of rows.
        const int count = club.scalar(QStringLiteral("SELECT COALESCE(MAX(split_order),0) FROM ChkSplitTran "
                                                     "WHERE acct_no = ? AND splittran_ptr = ?"),
                                      {acct, key})
                              .toInt();
        gBalanceChkSplits(club, key, acct, count, positivePart(Money::fromRaw(row[2].toLongLong())),
                          positivePart(Money::fromRaw(row[3].toLongLong())));
    }
    club.execute(QStringLiteral("DELETE FROM ChkTrans WHERE acct_no = ?"), {acctNo});
    club.execute(QStringLiteral("DELETE FROM ChkAccount WHERE acct_no = ?"), {acctNo});
    tx.commit();
}

GridArray AccountReportLines(db::Database &club)
{
    const db::ResultSet rs = club.select(
        QStringLiteral("SELECT acct_name, acct_type, cur_balance FROM ChkAccount ORDER BY acct_name, acct_no"));
    // The array starts with no rows: its upper row bound is 0, so the first call of add writes row
    // 1.
    GridArray lines(1, 0, 0, 1);
    auto add = [&lines](const QString &text, bool bold) {
        const int r = lines.rowUpper() + 1;
        lines.redimRows(1, r);
        lines.setValue(r, 0, text);
        lines.setValue(r, 1, bold);
    };
    // The heading widths cover a column and its gap: 37 is the 35 of the name plus 2 spaces, and
    // 14 is the 12 of the type plus 2. Changing a width means changing the headings, the dashes
    // and the data rows together.
    add(QStringLiteral("Account Name").leftJustified(37, QLatin1Char(' '), true)
            + QStringLiteral("Type").leftJustified(14, QLatin1Char(' '), true) + QStringLiteral("Ending Balance"),
        true);
    add(QString(35, QLatin1Char('-')) + QStringLiteral("  ") + QString(12, QLatin1Char('-')) + QStringLiteral("  ")
            + QString(14, QLatin1Char('-')),
        true);
    for (const QVariantList &row : rs.rows) {
        const QString plain = PlainAmountText(Money::fromRaw(row[2].toLongLong()));
        const QString type = row[1].toString();
        const QString caption = type == QLatin1String("A") ? QStringLiteral("Asset")
            : type == QLatin1String("L")                   ? QStringLiteral("Liability")
                                                           : QStringLiteral("Bank");
        // Names longer than 35 characters are cut to keep the columns aligned. The amount is
        // padded but not cut, so a very wide one lengthens the line rather than losing digits.
        add(row[0].toString().leftJustified(35, QLatin1Char(' '), true) + QStringLiteral("  ")
                + caption.leftJustified(12, QLatin1Char(' '), true) + QStringLiteral("  ")
                + AddThousandsCommas(plain + DecimalPadding(plain)).rightJustified(14),
            false);
    }
    return lines;
}

} // namespace zt::checkbook
