/*
 * Builds the caption, threshold and range texts the financial reports share, and turns a range of
 * whole days into the half-open bounds their queries bind.
 */
#include "reports/financial/financial_texts.h"
#include "reports/financial/report_words.h"

#include "core/amount_text.h"
#include "core/lookups.h"
#include "core/money_text.h"

namespace zt::financial {

QString AccountFilterCaption(const reports::ReportFilter &filter)
{
    QString caption = filter.accountFacility.trimmed().isEmpty()
        ? reports::FinancialPhrase(QStringLiteral("l_AllFacilities"))
        : GetFacilityName(filter.accountFacility).trimmed();
    if (filter.accountStatus == reports::ReportFilter::ActiveOnly)
        caption += QStringLiteral(" - ") + reports::FinancialPhrase(QStringLiteral("l_activeonly"));
    else if (filter.accountStatus == reports::ReportFilter::InactiveOnly)
        caption += QStringLiteral(" - ") + reports::FinancialPhrase(QStringLiteral("l_inactiveonly"));
    return caption;
}

QString InvoiceBalText(const QString &typed)
{
    return FormatMoney(LeadingAmount(typed));
}

QString DateRangeFault(const QDate &from, const QDate &to)
{
    // Checked before the order, since an invalid QDate compares below any valid one and would
    // confuse that test.
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("Please enter a valid date.");
    if (to < from)
        return QLatin1String(kEndBeforeStart);
    return {};
}

QVariantList InclusiveRange(const QDate &from, const QDate &to)
{
    // For 3/1 to 3/31 this gives 3/1 and 4/1, so a posting stored at 17:00 on 3/31 still counts.
    return {from, to.addDays(1)};
}

} // namespace zt::financial
