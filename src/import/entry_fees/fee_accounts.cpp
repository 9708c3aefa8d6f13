/*
 * Decides what becomes of an account number typed for one fee row. The text is reduced to a
 * number, the number is looked up in Family, and the athletes of that family are compared with the
 * row's name and sex. The outcome starts as Refused, so an early return that sets only a message
 * is a refusal. Nothing is written to the row or the database; the caller acts on the result.
 */
#include "import/entry_fees/fee_accounts.h"
#include "platform/db/case_fold.h"

namespace zt {

FeeAccountCheck CheckFeeAccount(db::Database &club, const QString &typed, const FeeRow &row)
{
    QString digits;
    // Other characters are dropped, not refused: "A-0042" gives "0042", and the loop below makes
    // it "42". That loop keeps the last digit, so "000" ends as "0" and clears the account.
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    FeeAccountCheck check;
    if (digits.isEmpty() || digits == QLatin1String("0")) {
        check.outcome = FeeAccountCheck::Outcome::Cleared;
        check.accountText = QStringLiteral("?");
        return check;
    }
    // A number above 2147483647 does not fit, skips the query and gets the same message as an
    // unknown account.
    bool fits = false;
    const qint32 number = digits.toInt(&fits);
    const db::ResultSet account = fits
        ? club.select(QStringLiteral("SELECT family_no, primary_lastname, primary_firstname1 FROM Family "
                                     "WHERE acct_no = ? LIMIT 1"),
                      {number})
        : db::ResultSet();
    if (account.isEmpty()) {
        check.message = QStringLiteral("Invalid Account #.");
        return check;
    }
    const QVariant familyNo = account.rows[0][0];
    const db::ResultSet athletes = club.select(
        QStringLiteral("SELECT family_no, last_name, first_name, ath_sex FROM athletezt WHERE family_no >= ? "
                       "ORDER BY family_no"),
        {familyNo});
    if (athletes.isEmpty()) {
        check.message = QStringLiteral("No athletes for this Account #.");
        return check;
    }
    check.accountText = QString::number(number);
    for (const QVariantList &a : athletes.rows) {
        // The rows come ordered by family_no from this family upwards, so the first other number
        // ends the account's own athletes.
        if (a[0] != familyNo)
            break;
        if (db::sameApartFromCase(a[1].toString(), row.impLast.trimmed())
            && db::sameApartFromCase(a[2].toString(), row.impFirst.trimmed()) && a[3].toString() == row.impSex) {
            check.outcome = FeeAccountCheck::Outcome::Accepted;
            return check;
        }
    }
    // accountText is already filled here, so the number is at hand if the user agrees.
    check.outcome = FeeAccountCheck::Outcome::AskFirst;
    check.message = QStringLiteral("A matching athlete last name, first name and gender for this Account # ")
        + check.accountText + QStringLiteral(" cannnot be found.\rThe Account name selected is ")
        + account.rows[0][1].toString().trimmed() + QStringLiteral(", ") + account.rows[0][2].toString().trimmed()
        + QStringLiteral(".\rProceed with this account # anyway ?");
    return check;
}

} // namespace zt
