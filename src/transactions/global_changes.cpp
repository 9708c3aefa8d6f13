#include "transactions/global_changes.h"

#include "platform/db/database.h"
#include "platform/db/gone_reference_error.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

SqlFilter facilityFilter(const QString &facility, const QString &column = QStringLiteral("facility_abbr"))
{
    if (facility.trimmed().isEmpty())
        return {};
    return {QStringLiteral(" and ") + column + QStringLiteral(" = ?"), {facility}};
}

bool activating(GlobalAction a)
{
    return a == GlobalAction::ActivateAccounts || a == GlobalAction::ActivateAthletes;
}

QString verb(GlobalAction a)
{
    return activating(a) ? QStringLiteral("Activate") : QStringLiteral("Inactivate");
}

// A code the change's filter on `column` of `table` names must still be in
// the club: the change is refused as the club refuses a row naming it.
void requireCode(db::Database &dataDb, const QString &table, const QString &column, const QString &code,
                 const QString &lookup, const QVariantList &params)
{
    if (code.trimmed().isEmpty())
        return;
    if (!dataDb.scalar(lookup, params).isValid())
        throw db::GoneReferenceError(table, column, code);
}

// The filter's facility and group codes, looked up by their indexes.
void requireNamedCodes(db::Database &dataDb, const GlobalChangeRequest &r, bool athletes)
{
    const QString table = athletes ? QStringLiteral("AthleteZT") : QStringLiteral("Family");
    requireCode(dataDb, table, QStringLiteral("facility_abbr"), r.facility,
                QStringLiteral("SELECT 1 FROM PoolCodes WHERE pool_abbr = ?"), {r.facility});
    if (!athletes)
        return;
    static const char *const columns[] = {"group_abbr", "subgroup_abbr", "sxgroup_abbr", "sxsubgroup_abbr"};
    for (int type = 0; type < 4; ++type)
        requireCode(dataDb, table, QLatin1String(columns[type]), r.groupCodes[size_t(type)],
                    QStringLiteral("SELECT 1 FROM GroupCodes WHERE \"ABBR\" = ? AND \"TYPE\" = ?"),
                    {r.groupCodes[size_t(type)], type});
}

} // namespace

GlobalChangeResult ApplyGlobalChange(db::Database &dataDb, const GlobalChangeRequest &r)
{
    GlobalChangeResult result;
    db::Transaction tx(dataDb);
    requireNamedCodes(dataDb, r,
                      r.action == GlobalAction::ActivateAthletes || r.action == GlobalAction::InactivateAthletes);
    switch (r.action) {
    case GlobalAction::ActivateAthletes:
    case GlobalAction::InactivateAthletes: {
        SqlFilter f{activating(r.action) ? QStringLiteral("UPDATE athletezt SET is_inactive = 0 WHERE is_inactive <> 0")
                                         : QStringLiteral("UPDATE athletezt SET is_inactive = 1 WHERE is_inactive = 0"),
                    {}};
        f += r.groups;
        f += facilityFilter(r.facility);
        result.athletes = dataDb.execute(f.sql, f.params);
        break;
    }
    case GlobalAction::ChangeEscrow: {
        SqlFilter f{QStringLiteral("UPDATE Family SET entryfee_escrow = ? WHERE family_no <> 0"),
                    {QVariant::fromValue(r.escrow)}};
        if (r.status == StatusFilter::ActiveOnly)
            f.sql += QStringLiteral(" and is_inactive = 0");
        else if (r.status == StatusFilter::InactiveOnly)
            f.sql += QStringLiteral(" and is_inactive <> 0");
        f += facilityFilter(r.facility);
        result.accounts = dataDb.execute(f.sql, f.params);
        break;
    }
    case GlobalAction::InactivateAccounts:
        if (r.withAthletes) {
            // Active accounts that have athletes, and all of their athletes.
            SqlFilter accounts{QStringLiteral(" WHERE is_inactive = 0 AND EXISTS (SELECT 1 FROM athletezt a "
                                              "WHERE a.family_no = Family.family_no)"),
                               {}};
            accounts += facilityFilter(r.facility, QStringLiteral("Family.facility_abbr"));
            result.athletes = dataDb.execute(QStringLiteral("UPDATE athletezt SET is_inactive = 1 WHERE family_no IN "
                                                            "(SELECT family_no FROM Family")
                                                 + accounts.sql + QStringLiteral(")"),
                                             accounts.params);
            result.accounts =
                dataDb.execute(QStringLiteral("UPDATE Family SET is_inactive = 1") + accounts.sql, accounts.params);
            break;
        }
        [[fallthrough]];
    case GlobalAction::ActivateAccounts: {
        SqlFilter f{activating(r.action) ? QStringLiteral("UPDATE Family SET is_inactive = 0 WHERE is_inactive <> 0")
                                         : QStringLiteral("UPDATE Family SET is_inactive = 1 WHERE is_inactive = 0"),
                    {}};
        f += facilityFilter(r.facility);
        result.accounts = dataDb.execute(f.sql, f.params);
        break;
    }
    }
    tx.commit();
    return result;
}

QString GlobalChangeQuestion(const GlobalChangeRequest &r, const QString &escrowText)
{
    switch (r.action) {
    case GlobalAction::ActivateAthletes:
    case GlobalAction::InactivateAthletes: return verb(r.action) + QStringLiteral(" Athletes ?");
    case GlobalAction::ChangeEscrow:
        return QStringLiteral("Update Account Escrows to ") + escrowText + QStringLiteral(" ?");
    case GlobalAction::InactivateAccounts:
        if (r.withAthletes)
            return QStringLiteral("Inactivate Accounts and athletes tied to the selected accounts ?");
        [[fallthrough]];
    case GlobalAction::ActivateAccounts: return verb(r.action) + QStringLiteral(" Accounts ?");
    }
    return {};
}

QString GlobalChangeReport(const GlobalChangeRequest &r, const GlobalChangeResult &result, const QString &escrowText)
{
    const QString head = QStringLiteral("The changes have been made.\n\n");
    switch (r.action) {
    case GlobalAction::ActivateAthletes:
    case GlobalAction::InactivateAthletes:
        return head + QString::number(result.athletes) + QStringLiteral(" Athletes were ") + verb(r.action)
            + QStringLiteral("d");
    case GlobalAction::ChangeEscrow:
        return head + QString::number(result.accounts)
            + QStringLiteral(" Accounts had their escrow amounts revised to ") + escrowText;
    case GlobalAction::InactivateAccounts:
        if (r.withAthletes)
            return head + QStringLiteral("Accounts and athletes for the selected accounts were Inactivated");
        [[fallthrough]];
    case GlobalAction::ActivateAccounts:
        return head + QString::number(result.accounts) + QStringLiteral(" Accounts were ") + verb(r.action)
            + QStringLiteral("d");
    }
    return {};
}

} // namespace zt
