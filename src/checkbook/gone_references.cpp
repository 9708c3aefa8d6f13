/*
 * Finds out which item named by a set of splits has vanished, after the database has refused a
 * store without saying which. Rows are checked in order and the first missing item is thrown,
 * named by the text the split shows.
 */
#include "checkbook/gone_references.h"

#include "checkbook/split_array.h"
#include "checkbook/transfers.h"
#include "core/gone_reference_message.h"
#include "schema/reference_checks.h"

namespace zt::checkbook {

QString SplitReferenceGone::message() const
{
    return GoneReferenceMessage(m_what, m_shown);
}

QString SplitItemName(const QString &shown)
{
    QString name = shown.trimmed();
    for (const char *suffix : {"(Income)", "(Expense)", "(Transfer)"})
        if (name.endsWith(QLatin1String(suffix))) {
            // At most one suffix is removed, then the spaces before it: "Dues  (Income)" becomes
            // "Dues".
            name.chop(qsizetype(qstrlen(suffix)));
            return name.trimmed();
        }
    return name;
}

namespace {

// Whether the club holds what a split's column names, by the club's own
// reference check of that column (`value` below 0 a transfer account).
bool held(db::Database &club, const char *column, qint32 value)
{
    const GoneReference ref{QStringLiteral("ChkSplitTran"), QLatin1String(column),
                            value < 0 ? QStringLiteral("-") : QString()};
    const ReferenceCheck *check = ReferenceCheckOf(ref);
    // A column without a reference check counts as held, so it is not reported as gone.
    return !check || ReferenceHeld(club, *check, value);
}

} // namespace

void ThrowGoneSplitReference(db::Database &club, const GridArray &splits, bool allRows)
{
    for (int r = 1; splits.hasRows() && r <= splits.rowUpper(); ++r) {
        if (!allRows) {
            bool amount = false;
            try {
                // An amount that cannot be read counts as none, so the row is skipped and the
                // search goes on.
                amount = !splitAmount(splits, r).isZero();
            } catch (const std::exception &) {
            }
            if (!amount)
                continue;
        }
        const qint32 cat = splitCatPtr(splits, r);
        const qint32 sub = splitSubPtr(splits, r);
        const QString catShown = SplitItemName(splits.value(r, ColCategory).toString());
        // The category comes before the subcategory, so when both are gone the category is the one
        // reported. A transfer account is reported by its positive number.
        if (cat < 0 && !held(club, "cat_ptr", cat))
            throw TransferAccountGone(-cat, catShown);
        if (cat > 0 && !held(club, "cat_ptr", cat))
            throw SplitReferenceGone(QStringLiteral("category"), catShown, cat);
        if (sub != 0 && !held(club, "sub_ptr", sub))
            throw SplitReferenceGone(QStringLiteral("subcategory"),
                                     SplitItemName(splits.value(r, ColSubcat).toString()), sub);
    }
}

} // namespace zt::checkbook
