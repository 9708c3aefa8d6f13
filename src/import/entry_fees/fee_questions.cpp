/*
 * Reads fixed column ranges from the lines of a meet file, before any fee list exists: the teams
 * offered for the choice and the amounts the fee questions start with. The first two characters of
 * a line tell its kind, and the file type decides which columns hold a value. Nothing is kept
 * between calls.
 */
#include "import/entry_fees/fee_questions.h"

#include "core/amount_text.h"

namespace zt {

namespace {

// Characters first..last (counted from 1) of a line, shorter when it ends first.
QString cut(const QString &line, int first, int last)
{
    return line.mid(first - 1, last - first + 1);
}

} // namespace

QList<ImportTeam> ImportTeamList(const QStringList &lines, const QString &fileType)
{
    QList<ImportTeam> teams;
    for (const QString &l : lines) {
        if (!l.startsWith(QLatin1String("C1")))
            continue;
        if (fileType == QLatin1String("OB3"))
            teams.append({cut(l, 3, 7), cut(l, 8, 37)});
        else if (fileType == QLatin1String("DX2"))
            teams.append({cut(l, 14, 17) + cut(l, 150, 150), cut(l, 18, 47)});
        else
            teams.append({cut(l, 3, 6), cut(l, 7, 31) + cut(l, 102, 106)});
    }
    return teams;
}

FeeDefaults LoadFeeDefaults(const QStringList &lines, const QString &fileType, const QString &maker)
{
    FeeDefaults d;
    const bool entries = maker == QLatin1String("SX");
    for (const QString &l : lines) {
        const QString code = l.left(2);
        if (fileType == QLatin1String("DX2")) {
            if (code == QLatin1String("B1")) {
                // The field holds cents, so the amount read is divided by 100: "1250" reads as
                // 1250.00 and becomes 12.50. The first B1 line settles it.
                d.surcharge = Money::fromRaw(LeadingAmount(cut(l, 151, 154)).raw() / 100);
                break;
            }
        } else if (fileType == QLatin1String("OB3")) {
            // There is no break here, so later lines overwrite earlier ones. E1 fees of 5.00, 7.50
            // and 0 leave 7.50, because a zero fee is passed over.
            if (code == QLatin1String("B2"))
                d.surcharge = LeadingAmount(cut(l, 101, 106));
            else if (entries && code == QLatin1String("E1") && LeadingAmount(cut(l, 33, 38)) > Money())
                d.indivEventFee = LeadingAmount(cut(l, 33, 38));
            else if (entries && code == QLatin1String("F1") && LeadingAmount(cut(l, 33, 38)) > Money())
                d.relayEventFee = LeadingAmount(cut(l, 33, 38));
        } else if (code == QLatin1String("B2")) {
            d.surcharge = LeadingAmount(cut(l, 53, 58));
        }
    }
    return d;
}

} // namespace zt
