/*
 * Turns one request into bulk UPDATE statements on athletezt or Family, and words the question
 * before the change and the report after it. ApplyGlobalChange checks the named codes, then
 * extends a WHERE clause filter by filter, with the bound values kept beside the SQL text in a
 * SqlFilter. The row counts of the statements become the result that GlobalChangeReport reads. In
 * all three switches, InactivateAccounts falls through to the ActivateAccounts branch unless
 * withAthletes is set.
 */
#include "transactions/global_changes.h"

#include "accounts/named_codes.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

// The condition starts with "and", so it can only follow a WHERE that already holds one. A blank
// facility gives an empty filter, which adds neither text nor value.
SqlFilter facilityFilter(const QString &facility, const QString &column = QStringLiteral("facility_abbr"))
{
    if (facility.trimmed().isEmpty())
        return {};
    return {QStringLiteral(" and ") + column + QStringLiteral(" = ?"), {facility}};
}

// ChangeEscrow counts as not activating, so code that uses this or `verb` has to branch off the
// escrow change first.
bool activating(GlobalAction a)
{
    return a == GlobalAction::ActivateAccounts || a == GlobalAction::ActivateAthletes;
}

// The report appends a "d" to this word, so it must stay one whose past tense is formed that way.
QString verb(GlobalAction a)
{
    return activating(a) ? QStringLiteral("Activate") : QStringLiteral("Inactivate");
}

// The filter's facility and group codes must still be the club's: the
// change is refused as a store naming one deleted meanwhile is.
void requireNamedCodes(db::Database &dataDb, const GlobalChangeRequest &r, bool athletes)
{
    if (athletes)
        RequireAthleteCodes(dataDb, {r.facility, r.groupCodes[0], r.groupCodes[1], r.groupCodes[2], r.groupCodes[3]},
                            std::nullopt);
    else
        RequireAccountCodes(dataDb, r.facility, std::nullopt);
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
        // Rows already in the wanted state fail the condition, so the count is of rows really
        // switched. Any nonzero is_inactive counts as inactive, and a NULL would match neither
        // statement.
        SqlFilter f{activating(r.action) ? QStringLiteral("UPDATE athletezt SET is_inactive = 0 WHERE is_inactive <> 0")
                                         : QStringLiteral("UPDATE athletezt SET is_inactive = 1 WHERE is_inactive = 0"),
                    {}};
        f += r.groups;
        f += facilityFilter(r.facility);
        result.athletes = dataDb.execute(f.sql, f.params);
        break;
    }
    case GlobalAction::ChangeEscrow: {
        // The test on family_no leaves account 0 out and also gives the optional conditions, which
        // begin with "and", something to follow. The escrow amount is the first value because its
        // placeholder comes first.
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
            // The column is qualified because athletezt has a facility_abbr too, and this text
            // also runs inside an UPDATE of that table.
            accounts += facilityFilter(r.facility, QStringLiteral("Family.facility_abbr"));
            // The athletes must go first: the shared condition picks accounts by is_inactive = 0,
            // and once Family is updated those accounts no longer match. There is no test on the
            // athlete's own status, so athletes already inactive are counted as well.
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
        // Inactivating accounts without their athletes arrives here by the fall-through, hence the
        // choice between two statements.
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

// The escrow text is inserted as given and not derived from r.escrow, so the caller must format
// the same amount for the question and the report.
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
    // Reached only when the action holds a value outside the enum, since every case above returns.
    return {};
}

QString GlobalChangeReport(const GlobalChangeRequest &r, const GlobalChangeResult &result, const QString &escrowText)
{
    const QString head = QStringLiteral("The changes have been made.\n\n");
    switch (r.action) {
    case GlobalAction::ActivateAthletes:
    case GlobalAction::InactivateAthletes:
        // With 12 athletes inactivated this reads "12 Athletes were Inactivated".
        return head + QString::number(result.athletes) + QStringLiteral(" Athletes were ") + verb(r.action)
            + QStringLiteral("d");
    case GlobalAction::ChangeEscrow:
        return head + QString::number(result.accounts)
            + QStringLiteral(" Accounts had their escrow amounts revised to ") + escrowText;
    case GlobalAction::InactivateAccounts:
        // This report names no numbers, although the result carries both counts.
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
