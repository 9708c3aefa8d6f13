/*
 * Checks the codes of an account or athlete row against the club's lists by handing RequireHeld a
 * table entry, the new code and the stored one. For an athlete, the caller first gets the old
 * codes from StoredAthleteCodes, before the row is overwritten, since otherwise a changed code
 * would look unchanged.
 */
#include "accounts/named_codes.h"

#include "platform/db/database.h"
#include "schema/reference_checks.h"

namespace zt {

namespace {

using Kind = ReferenceCheck::Kind;

// The GroupCodes entries below also carry a condition, because that table holds four lists told
// apart by TYPE 0 to 3.
const ReferenceCheck kAccountFacility{"Family", "facility_abbr", "PoolCodes", "pool_abbr", "facility", Kind::Code};

// In the order of AthleteCodes.
const ReferenceCheck kAthleteChecks[] = {
    {"AthleteZT", "facility_abbr", "PoolCodes", "pool_abbr", "facility", Kind::Code},
    {"AthleteZT", "group_abbr", "GroupCodes", "ABBR", "group", Kind::Code, "TYPE = 0"},
    {"AthleteZT", "subgroup_abbr", "GroupCodes", "ABBR", "subgroup", Kind::Code, "TYPE = 1"},
    {"AthleteZT", "sxgroup_abbr", "GroupCodes", "ABBR", "group", Kind::Code, "TYPE = 2"},
    {"AthleteZT", "sxsubgroup_abbr", "GroupCodes", "ABBR", "subgroup", Kind::Code, "TYPE = 3"},
};

} // namespace

void RequireAccountCodes(db::Database &dataDb, const QString &facility, const std::optional<QString> &stored)
{
    RequireHeld(dataDb, kAccountFacility, facility, stored);
}

void RequireAthleteCodes(db::Database &dataDb, const AthleteCodes &codes, const std::optional<AthleteCodes> &stored)
{
    // Codes and checks are paired by position, so the array, the check table and the column list
    // in StoredAthleteCodes must keep one order and length.
    for (size_t i = 0; i < codes.size(); ++i)
        RequireHeld(dataDb, kAthleteChecks[i], codes[i], stored ? std::optional<QString>((*stored)[i]) : std::nullopt);
}

std::optional<AthleteCodes> StoredAthleteCodes(db::Database &dataDb, qint32 athNo)
{
    const db::ResultSet rs = dataDb.select(QStringLiteral("SELECT facility_abbr, group_abbr, subgroup_abbr, "
                                                          "sxgroup_abbr, sxsubgroup_abbr FROM \"AthleteZT\" "
                                                          "WHERE ath_no = ?"),
                                           {athNo});
    // RequireAthleteCodes takes this empty result as a new row.
    if (rs.rows.isEmpty())
        return std::nullopt;
    AthleteCodes codes;
    // A NULL column becomes an empty string.
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = rs.rows[0].value(qsizetype(i)).toString();
    return codes;
}

} // namespace zt
