#pragma once
// The athlete reports of the financial form: the athlete balances list and
// the two posting rosters. Each is a request to the athlete report builder
// (which fills RATHINFO) and a layout; this says which.
#include "platform/db/money.h"
#include "reports/athlete_rows/athlete_rows.h"

#include <QString>

namespace zt::financial {

struct AthleteListChoice
{
    bool balances = false;       // "Athlete Balances" (else a posting roster)
    bool ageGroupRoster = false; // "Age Group Posting Roster" (else the standard one)
    bool customAgeGroups = false;
    int groupSort = 0; // 0 none, 1 group, 2 group/subgroup, 3 SX group, 4 SX group/subgroup
    bool thresholdOn = false;
    Money threshold;
    QString facilityName; // the chosen athlete facility's name; empty for all facilities
};

struct AthleteListPlan
{
    QString layout;
    QString title;
    reports::AthleteReportRequest request; // order, names and labels are the caller's
};

inline constexpr auto kNoAthletesMeetFilter = "No Athletes meet the Filter criteria";

// Athlete balances: ages today, every athlete carrying its account's balance
// due and only those above the threshold (-99,999.00 when none is ticked).
// Standard roster: ages on the ages date, grouped as chosen. Age-group
// roster: ages on the ages date, per custom age group when ticked, never
// grouped by codes.
AthleteListPlan PlanAthleteList(const AthleteListChoice &choice);

} // namespace zt::financial
