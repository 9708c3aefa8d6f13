/*
 * Turns the filter choices, a grid column and a user slot into SQL text and runs it on the family
 * table. InvoiceAccountQuery, SelectionColumn and InvoiceColumnOrder supply the pieces that
 * TickedInvoiceAccounts joins into one select. The invoice options go from the workstation's
 * globals to LocalOptions, saved as the difference between two field lists.
 */
#include "invoices/invoice_accounts.h"

#include "core/workstation_options.h"
#include "platform/db/database.h"
#include "platform/db/settings_fields.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace zt {

SqlFilter InvoiceAccountQuery(AccountStatusFilter status, BillingMethodFilter method, const SqlFilter &facility)
{
    // Starting with a condition lets the filters below simply append " and ..."; account 0 is left
    // out whatever they are.
    SqlFilter q{QStringLiteral("select * from family where family_no <> 0"), {}};
    switch (status) {
    case AccountStatusFilter::Active: q.sql += QStringLiteral(" and not is_inactive"); break;
    case AccountStatusFilter::Inactive: q.sql += QStringLiteral(" and is_inactive"); break;
    case AccountStatusFilter::Both: break;
    }
    switch (method) {
    case BillingMethodFilter::MailOnly: q.sql += QStringLiteral(" and not email_billing"); break;
    case BillingMethodFilter::EmailOnly: q.sql += QStringLiteral(" and email_billing"); break;
    case BillingMethodFilter::Both: break;
    }
    q += facility;
    return q;
}

std::optional<QString> InvoiceColumnOrder(int column)
{
    switch (column) {
    case 2: return QStringLiteral("acct_no");
    case 3: return kInvoiceNameOrder;
    case 4: return QStringLiteral("primary_firstname1,primary_lastname");
    case 6: return QStringLiteral("facility_abbr,primary_lastname");
    case 7: return QStringLiteral("entryfee_escrow DESC,primary_lastname");
    case 10:
    case 11:
    case 12:
    case 13:
    // Columns 10 to 14 become curbal_1 to curbal_5, largest first: column 12 sorts by curbal_3.
    case 14: return QStringLiteral("curbal_%1 DESC,primary_lastname").arg(column - 9);
    default: return std::nullopt;
    }
}

QString SelectionColumn(int userRow)
{
    // Rows count from 0 and slots from 1, so row 0 gives IsSelected_1. Rows out of range share an
    // end slot: 20 gives IsSelected_9.
    return QStringLiteral("IsSelected_%1").arg(std::clamp(userRow + 1, 1, 9));
}

// IS NOT also matches a NULL tick, which <> would pass over. The value is bound twice, for the SET
// and for the test.
void SetEveryTick(db::Database &club, const QString &selectField, bool on)
{
    // Accounts that already hold the value are left alone: no page is written for them.
    club.execute(QStringLiteral("UPDATE family SET %1 = ? WHERE %1 IS NOT ?").arg(db::quoteIdent(selectField)),
                 {on, on});
}

QList<qint32> TickedInvoiceAccounts(db::Database &club, const SqlFilter &query, const QString &selectField,
                                    const QString &order)
{
    // The order goes in as plain text, so it must be a fixed string such as InvoiceColumnOrder
    // gives; the query's own values stay bound.
    const db::ResultSet rs = club.select(QStringLiteral("SELECT family_no FROM (%1) WHERE %2 ORDER BY %3")
                                             .arg(query.sql, db::quoteIdent(selectField), order),
                                         query.params);
    QList<qint32> ticked;
    ticked.reserve(rs.rows.size());
    for (const QVariantList &row : rs.rows)
        ticked << row.value(0).toInt();
    return ticked;
}

db::FieldList InvoiceOptionFields()
{
    return {{QStringLiteral("InvMsg_ptr"), gInvMsgPtr},
            {QStringLiteral("InvEmailMsg_ptr"), gInvEmailMsgPtr},
            {QStringLiteral("InvIncl_Msg"), gInvInclMsg},
            {QStringLiteral("InvSkipIf_BalDueLessThan"), gInvSkipIfBalDueLessThan},
            {QStringLiteral("InvSkipIf_NoTrans"), gInvSkipIfNoTrans},
            {QStringLiteral("InvShow_Athletes"), gInvShowAthletes},
            {QStringLiteral("InvShow_AthleteGroups"), gInvShowAthleteGroups},
            {QStringLiteral("InvSort_Order"), gInvSortOrder}};
}

void SaveInvoiceOptions(db::Database &sysDb, const db::FieldList &loaded)
{
    db::Transaction tx(sysDb);
    // MIN over an empty table still yields one row, holding NULL, which tells that a row must be
    // added before the update.
    if (sysDb.scalar(QStringLiteral("SELECT MIN(rowid) FROM \"LocalOptions\"")).isNull())
        sysDb.execute(QStringLiteral("INSERT INTO \"LocalOptions\" DEFAULT VALUES"));
    db::WriteEditedFields(sysDb, QStringLiteral("LocalOptions"), loaded, InvoiceOptionFields());
    tx.commit();
}

} // namespace zt
