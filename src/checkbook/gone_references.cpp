#include "checkbook/gone_references.h"

#include "checkbook/split_array.h"
#include "checkbook/transfers.h"
#include "core/gone_reference_message.h"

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
            name.chop(qsizetype(qstrlen(suffix)));
            return name.trimmed();
        }
    return name;
}

namespace {

bool held(db::Database &club, const char *sql, qint32 key)
{
    return club.scalar(QLatin1String(sql), {key}).isValid();
}

} // namespace

void ThrowGoneSplitReference(db::Database &club, const GridArray &splits, bool allRows)
{
    for (int r = 1; splits.hasRows() && r <= splits.rowUpper(); ++r) {
        if (!allRows) {
            bool amount = false;
            try {
                amount = !splitAmount(splits, r).isZero();
            } catch (const std::exception &) {
            }
            if (!amount)
                continue;
        }
        const qint32 cat = splitCatPtr(splits, r);
        const qint32 sub = splitSubPtr(splits, r);
        const QString catShown = SplitItemName(splits.value(r, ColCategory).toString());
        if (cat < 0 && !held(club, "SELECT 1 FROM ChkAccount WHERE acct_no = ?", -cat))
            throw TransferAccountGone(-cat, catShown);
        if (cat > 0 && !held(club, "SELECT 1 FROM ChkCategories WHERE cat_ptr = ?", cat))
            throw SplitReferenceGone(QStringLiteral("category"), catShown, cat);
        if (sub != 0 && !held(club, "SELECT 1 FROM ChkSubCategories WHERE sub_ptr = ?", sub))
            throw SplitReferenceGone(QStringLiteral("subcategory"), SplitItemName(splits.value(r, ColSubcat).toString()),
                                     sub);
    }
}

} // namespace zt::checkbook
