/*
 * Account queries and updates on the Family table, run on the connection the caller passes in,
 * together with the address check that comes before athlete registration.
 */
#include "shell/account_helpers.h"

#include "platform/db/database.h"
#include "platform/ui/prompter.h"
#include "shell/error_reporter.h"
#include "shell/globals.h"
#include "shell/settings.h"

namespace zt {

void gUpdateBalances(db::Database &dataDb, qint32 familyNo, int bucket, Money amount)
{
    // Only the invoice categories of rows 1 to 5 have a balance; 0 means the
    // posting's category code is unknown. Refuse before writing anything, so
    // that the caller's transaction can roll the posting back.
    if (bucket < 1 || bucket > 5)
        throw NumberedError(3265, QStringLiteral("No balance bucket for invoice category row %1: "
                                                 "only rows 1 to 5 hold balances.")
                                      .arg(bucket));
    // A column name cannot be bound as a parameter, so it is built from the bucket already limited
    // to 1 to 5: bucket 3 gives curbal_3. COALESCE counts a Null balance as 0, since Null plus an
    // amount would stay Null.
    const QString column = db::quoteIdent(QStringLiteral("curbal_") + QString::number(bucket));
    dataDb.execute(QStringLiteral("UPDATE \"Family\" SET ") + column + QStringLiteral(" = COALESCE(") + column
                       + QStringLiteral(", 0) + ? WHERE \"family_no\" = ?"),
                   {QVariant::fromValue(amount), familyNo});
}

// Gives the highest number in use, not the count of accounts: numbers 1, 2 and 7 give 7.
qint32 GetLastAccountNumber(db::Database &dataDb)
{
    return qint32(WholeNumberOf(dataDb.scalar(QStringLiteral("SELECT MAX(\"acct_no\") FROM \"Family\""))));
}

QString RegistrationAddressMessage()
{
    return QStringLiteral("In order to enter Registration information for this athlete, USA Swimming requires ")
           + QStringLiteral("that the Primary Contact's Address information be complete with address, city, "
                            "state, zip, and home phone.");
}

// Only the USS registration body requires the address; for others the check passes without a
// query. An unknown family fails without a message, even when quiet is false.
bool CheckRegistrationAddress(db::Database &dataDb, qint32 familyNo, bool quiet)
{
    if (gRegBody != QLatin1String("USS"))
        return true;
    const db::ResultSet rs = dataDb.select(
        QStringLiteral("SELECT \"primary_address1\", \"primary_city\", \"primary_state\", \"primary_zip\", "
                       "\"primary_homephone\" FROM \"Family\" WHERE \"family_no\" = ?"),
        {familyNo});
    if (rs.isEmpty())
        return false;
    bool complete = true;
    // Spaces alone count as missing, so a zip of two blanks fails just as Null does.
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
