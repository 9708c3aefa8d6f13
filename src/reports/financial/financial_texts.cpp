#include "reports/financial/financial_texts.h"

#include "core/amount_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "languages/translation_db.h"

namespace zt::financial {

namespace {

QString rowText(const lang::LanguageRow &row, const char *column, const char *english)
{
    const QString text = row.value(QString::fromLatin1(column)).toString();
    return text.trimmed().isEmpty() ? QString::fromLatin1(english) : text;
}

} // namespace

QString ReportPhrase(const char *column, const char *english)
{
    return rowText(lang::gPhrasesRS, column, english);
}

QString ReportWord(const char *column, const char *english)
{
    return rowText(lang::gWordsRS, column, english);
}

QString AccountFilterCaption(const reports::ReportFilter &filter)
{
    QString caption = filter.accountFacility.trimmed().isEmpty() ? ReportPhrase("l_AllFacilities", "All Facilities")
                                                                 : GetFacilityName(filter.accountFacility).trimmed();
    if (filter.accountStatus == reports::ReportFilter::ActiveOnly)
        caption += QStringLiteral(" - ") + ReportPhrase("l_activeonly", "Active Only");
    else if (filter.accountStatus == reports::ReportFilter::InactiveOnly)
        caption += QStringLiteral(" - ") + ReportPhrase("l_inactiveonly", "Inactive Only");
    return caption;
}

QString InvoiceBalText(const QString &typed)
{
    return FormatMoney(LeadingAmount(typed));
}

QString DateRangeFault(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("Please enter a valid date.");
    if (to < from)
        return QLatin1String(kEndBeforeStart);
    return {};
}

QVariantList InclusiveRange(const QDate &from, const QDate &to)
{
    return {from, to.addDays(1)};
}

} // namespace zt::financial
