/*
 * Turns the choices for the athlete lists into a layout, a title and a request for the row
 * builder. The balances list is tested first, so the roster options count only when it is off, and
 * custom age groups matter only to the age-group roster.
 */
#include "reports/financial/athlete_balances.h"

#include "core/event_words.h"
#include "reports/financial/financial_texts.h"
#include "reports/financial/report_words.h"

namespace zt::financial {

AthleteListPlan PlanAthleteList(const AthleteListChoice &c)
{
    AthleteListPlan p;
    reports::AthleteReportRequest &r = p.request;
    if (c.balances) {
        p.layout = QStringLiteral("ZTAthBalances");
        p.title = reports::FinancialPhrase(QStringLiteral("l_AthleteBalances"));
        r.ageMode = 0;
        r.forBalance = true;
        // Without a ticked threshold the request keeps the minimum it was created with.
        if (c.thresholdOn)
            r.minBalance = c.threshold;
        r.groupBy = c.groupSort;
    } else if (!c.ageGroupRoster) {
        p.layout = QStringLiteral("ZTAthPosting");
        p.title = reports::FinancialPhrase(QStringLiteral("l_PostingList"));
        r.ageMode = 1;
        r.groupBy = c.groupSort;
    } else {
        p.layout = QStringLiteral("ZTAthPostingByAgeGroup");
        p.title = reports::FinancialPhrase(QStringLiteral("l_PostingList"));
        r.ageMode = c.customAgeGroups ? 2 : 1;
        r.groupBy = 0;
        // Each custom age group's heading, as the administrative rosters print it.
        r.ageGroupLabel = [](int low, int high) {
            return AgeGroupLabel(low, high, reports::FinancialWord, reports::FinancialPhrase);
        };
    }
    // A facility name of blanks alone counts as none, so the title then ends with the
    // all-facilities phrase.
    p.title += QStringLiteral(" - ")
        + (c.facilityName.trimmed().isEmpty() ? reports::FinancialPhrase(QStringLiteral("l_AllFacilities"))
                                              : c.facilityName.trimmed());
    return p;
}

} // namespace zt::financial
