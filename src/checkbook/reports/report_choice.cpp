/*
 * Turns the account and date choices of a checkbook report into account numbers, SQL text with its
 * bound values, and a message for a bad range. ChosenAccounts gives the list that AccountCondition
 * turns into placeholders.
 */
#include "checkbook/reports/report_choice.h"

namespace zt::checkbook {

QList<qint32> ChosenAccounts(const ChkReportChoice &choice)
{
    if (choice.accounts == AccountChoice::Current)
        return {choice.acctNo};
    QList<qint32> out;
    const GridArray &list = choice.acctSel;
    if (!list.hasRows())
        return out;
    for (int r = std::max(1, list.rowLower()); r <= list.rowUpper(); ++r) {
        if (choice.accounts == AccountChoice::Selected && !list.value(r, 0).toBool())
            continue;
        // Blanks go first, so that mid(1) drops the code's letter and not a space: "A12" gives 12.
        out << list.value(r, 1).toString().trimmed().mid(1).toInt();
    }
    return out;
}

QString AccountCondition(const QList<qint32> &accounts, QVariantList &params)
{
    if (accounts.isEmpty())
        return {};
    QString sql = QStringLiteral(" where acct_no IN (");
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        sql += i ? QStringLiteral(",?") : QStringLiteral("?");
        params << accounts[i];
    }
    return sql + QLatin1Char(')');
}

QVariantList DateRangeParams(const QDate &from, const QDate &to)
{
    // The upper bound is exclusive: 1 to 31 March binds 1 March and 1 April.
    return {from, to.addDays(1)};
}

QString DateRangeFault(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("Please enter a valid date.");
    if (to < from)
        return QLatin1String(kEndBeforeStart);
    return {};
}

} // namespace zt::checkbook
