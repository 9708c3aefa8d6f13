/*
 * Sorts pay codes into classes, words the remark for each class and shares one account's fees out
 * among its athletes. PriceAccount reads a charge of zero as "not yet charged", so amounts below
 * zero have to be taken out by UsableFees before the fees reach it.
 */
#include "billing/fee_pricing.h"
#include "platform/db/case_fold.h"

#include <algorithm>

namespace zt::billing {

PayClass ClassifyPayCode(const QString &payCode)
{
    const QString c = db::upperCase(payCode.trimmed());
    if (c == QLatin1String("SKP"))
        return PayClass::Skip;
    if (c == QLatin1String("NON") || c == QLatin1String("NONE"))
        return PayClass::NoCharge;
    if (c == QLatin1String("STD"))
        return PayClass::Standard;
    return PayClass::Special;
}

QString PayCodeRemark(PayClass cls, bool scheduleFound)
{
    switch (cls) {
    case PayClass::Skip: return QStringLiteral("Will not be posted");
    case PayClass::NoCharge: return QStringLiteral("Post with no charge");
    case PayClass::Standard:
        return scheduleFound ? QStringLiteral(" ") : QStringLiteral("No STD fees found for this group");
    case PayClass::Special: return scheduleFound ? QStringLiteral("Non-STD") : QStringLiteral("Invalid charge code");
    }
    return QStringLiteral(" ");
}

std::array<Money, 5> UsableFees(const std::array<Money, 5> &stored)
{
    std::array<Money, 5> out{};
    for (int k = 0; k < 5; ++k) {
        // Raw amounts hold 100 units to the cent: raw 12599 becomes 12500, which is 1.25, and raw
        // 99 becomes zero.
        if (stored[k] > Money())
            out[k] = Money::fromRaw(stored[k].raw() / 100 * 100); // whole cents, cut
    }
    return out;
}

// Each rank sorts the athletes afresh and gives its fee to the first one whose charge is still
// zero. With fees 50 and 30 for one athlete and 60 and 20 for another, rank 1 charges the second
// 60 and rank 2 charges the first 30.
void PriceAccount(std::vector<RankedAthlete> &athletes)
{
    const std::size_t n = athletes.size();
    for (RankedAthlete &a : athletes)
        a.charge = Money();
    for (std::size_t k = 0; k < 5 && k < n; ++k) {
        // Highest fee first; among equal fees the older athlete, then the
        // lower athlete number. Athletes without a fee at this rank sort
        // below every fee and can only be given 0.00, which changes nothing.
        std::stable_sort(athletes.begin(), athletes.end(), [k](const RankedAthlete &x, const RankedAthlete &y) {
            const Money fx = x.fees[k], fy = y.fees[k];
            if (fx != fy)
                return fx > fy;
            if (fx > Money() && x.age != y.age)
                return x.age > y.age;
            return x.athNo < y.athNo;
        });
        for (RankedAthlete &a : athletes) {
            if (a.charge.isZero()) {
                a.charge = a.fees[k];
                break;
            }
        }
    }
    if (n > 5) {
        for (RankedAthlete &a : athletes) {
            if (a.charge.isZero())
                a.charge = a.fees[4];
        }
    }
}

} // namespace zt::billing
