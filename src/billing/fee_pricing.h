#pragma once
// Pricing of one account's athletes by their rank within the account: each
// athlete carries the five fees of its own schedule (1st to 5th athlete of an
// account); at rank k the athlete not yet charged with the highest rank-k fee
// pays it, the older athlete first among equal fees and the lower athlete
// number among equal fees and ages, so that a run always gives the same
// charges. With more than five athletes, each athlete still not charged pays
// its own rank-5 fee. Pure functions; no database.
#include "platform/db/money.h"

#include <QString>

#include <array>
#include <vector>

namespace zt::billing {

// How an athlete's pay code is priced.
enum class PayClass {
    Skip,     // "SKP": listed, never posted
    NoCharge, // "NON" or "NONE": posted at 0.00
    Standard, // "STD": the fees of the athlete's group and subgroup
    Special,  // any other code: the fees of that special fee code
};

// The class of a pay code, read upper-cased and trimmed.
PayClass ClassifyPayCode(const QString &payCode);

// The remark a posting-list line shows for its athlete: " " for an athlete
// priced from its group's fees, else "Will not be posted", "Post with no
// charge", "No STD fees found for this group", "Non-STD" or "Invalid charge
// code". `scheduleFound` tells whether the group or code had fees.
QString PayCodeRemark(PayClass cls, bool scheduleFound);

// One athlete of an account being priced.
struct RankedAthlete
{
    qint32 athNo = 0;
    int age = 0;
    std::array<Money, 5> fees{}; // only fees above 0 count; cut to whole cents
    Money charge;                // the result
};

// Prices the athletes in place (their charge), in rank order. The vector's
// order afterwards is the order of the last rank priced.
void PriceAccount(std::vector<RankedAthlete> &athletes);

// A schedule's stored fees as the run reads them: a fee counts only when it is
// above 0, and only its whole cents (the list shows two decimals).
std::array<Money, 5> UsableFees(const std::array<Money, 5> &stored);

} // namespace zt::billing
