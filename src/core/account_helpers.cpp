/*
 * Adds amounts to a family's balance columns, finds the highest account number in use and checks
 * that a family's primary address is complete. Each function works on the Family table through the
 * database passed in. A balance changes in a single UPDATE that carries its own range check, so no
 * balance is read beforehand.
 */
#include "core/account_helpers.h"

#include "core/error_reporter.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/prompt/prompter.h"

#include <limits>

namespace zt {

// A negative amount lowers the balance. A family number without a row changes nothing and raises
// no error.
void gUpdateBalances(db::Database &dataDb, qint32 familyNo, int bucket, Money amount)
{
    // Only the invoice categories of rows 1 to 5 have a balance; 0 means the
    // posting's category code is unknown. Refuse before writing anything, so
    // that the caller's transaction can roll the posting back.
    if (bucket < 1 || bucket > 5)
        throw NumberedError(3265,
                            QStringLiteral("No balance bucket for invoice category row %1: "
                                           "only rows 1 to 5 hold balances.")
                                .arg(bucket));
    const QString column = db::quoteIdent(QStringLiteral("curbal_") + QString::number(bucket));
    // A NULL balance counts as 0; otherwise NULL plus the amount would stay NULL.
    const QString balance = QStringLiteral("COALESCE(") + column + QStringLiteral(", 0)");
    // The engine turns a sum beyond the integer range into an inexact real;
    // such a balance is refused with the overflow error instead of written.
    const qint64 raw = amount.raw();
    QString inRange;
    QVariantList params{QVariant::fromValue(amount), familyNo};
    // The amount is taken off the limit, not added to the balance, so the check itself cannot
    // overflow: for raw 100 the row matches only while its balance is at most the maximum minus
    // 100.
    if (raw > 0) {
        inRange = QStringLiteral(" AND ") + balance + QStringLiteral(" <= ?");
        params << std::numeric_limits<qint64>::max() - raw;
    } else if (raw < 0) {
        inRange = QStringLiteral(" AND ") + balance + QStringLiteral(" >= ?");
        params << std::numeric_limits<qint64>::min() - raw;
    }
    const int changed = dataDb.execute(QStringLiteral("UPDATE \"Family\" SET ") + column + QStringLiteral(" = ")
                                           + balance + QStringLiteral(" + ? WHERE \"family_no\" = ?") + inRange,
                                       params);
    // No row changed means a missing family or a failed range check; finding the family proves the
    // latter.
    if (changed == 0 && raw != 0
        && dataDb.scalar(QStringLiteral("SELECT 1 FROM \"Family\" WHERE \"family_no\" = ?"), {familyNo}).isValid())
        throw NumberedError(6, QStringLiteral("Overflow"));
}

qint32 GetLastAccountNumber(db::Database &dataDb)
{
    // MAX gives NULL when the table is empty.
    return qint32(WholeNumberOf(dataDb.scalar(QStringLiteral("SELECT MAX(\"acct_no\") FROM \"Family\""))));
}

QString RegistrationAddressMessage()
{
    return QStringLiteral("In order to enter Registration information for this athlete, USA Swimming requires ")
        + QStringLiteral("that the Primary Contact's Address information be complete with address, city, "
                         "state, zip, and home phone.");
}

bool CheckRegistrationAddress(db::Database &dataDb, qint32 familyNo, bool quiet)
{
    if (gRegBody != QLatin1String("USS"))
        return true;
    const db::ResultSet rs = dataDb.select(
        QStringLiteral("SELECT \"primary_address1\", \"primary_city\", \"primary_state\", \"primary_zip\", "
                       "\"primary_homephone\" FROM \"Family\" WHERE \"family_no\" = ?"),
        {familyNo});
    // An unknown family fails without the message, even when quiet is false.
    if (rs.isEmpty())
        return false;
    bool complete = true;
    // A field holding only spaces counts as missing.
    for (const QVariant &v : rs.rows.first())
        if (v.isNull() || v.toString().trimmed().isEmpty())
            complete = false;
    if (complete)
        return true;
    if (!quiet)
        ui::msgBox(RegistrationAddressMessage(), ui::Buttons::Ok);
    return false;
}

} // namespace zt
