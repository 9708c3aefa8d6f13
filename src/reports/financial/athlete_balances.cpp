#include "reports/financial/athlete_balances.h"

#include "reports/financial/financial_texts.h"

namespace zt::financial {

AthleteListPlan PlanAthleteList(const AthleteListChoice &c)
{
    AthleteListPlan p;
    reports::AthleteReportRequest &r = p.request;
    if (c.balances) {
        p.layout = QStringLiteral("ZTAthBalances");
        p.title = ReportPhrase("l_AthleteBalances", "Athlete Balances");
        r.ageMode = 0;
        r.forBalance = true;
        r.minBalance = c.thresholdOn ? c.threshold : Money::fromUnits(-99999);
        r.groupBy = c.groupSort;
    } else if (!c.ageGroupRoster) {
        p.layout = QStringLiteral("ZTAthPosting");
        p.title = ReportPhrase("l_PostingList", "Posting List");
        r.ageMode = 1;
        r.groupBy = c.groupSort;
    } else {
        p.layout = QStringLiteral("ZTAthPostingByAgeGroup");
        p.title = ReportPhrase("l_PostingList", "Posting List");
        r.ageMode = c.customAgeGroups ? 2 : 1;
        r.groupBy = 0;
    }
    p.title += QStringLiteral(" - ")
        + (c.facilityName.trimmed().isEmpty() ? ReportPhrase("l_AllFacilities", "All Facilities")
                                              : c.facilityName.trimmed());
    return p;
}

} // namespace zt::financial
