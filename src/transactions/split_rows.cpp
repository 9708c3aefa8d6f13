/*
 * Handles the grid in which one transaction is split over several rows: it checks and stores a
 * typed cell, adds up the amounts, and works out which cell comes next. CommitSplitCell alone
 * changes the grid, writing a shown text together with the pointer it stands for;
 * ComputeSplitTotals then reads the amounts back from their text. Mode 'C' opens the category
 * column, while other modes begin at the sub-category.
 */
#include "transactions/split_rows.h"

#include "core/amount_text.h"
#include "core/code_list_state.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "transactions/transaction_store.h"

namespace zt {

namespace {

bool sameText(const QString &a, const QString &b)
{
    // Blanks at the ends and letter case do not count: " rent " equals "Rent".
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isOther(const QString &text)
{
    return sameText(text, OtherWord());
}

} // namespace

QString OtherWord()
{
    // The reader may be unset and its word may be blank; both fall back to "Other", so the result
    // is not empty.
    const QString word = gReportWordReader ? gReportWordReader(QStringLiteral("l_other")).trimmed() : QString();
    return word.isEmpty() ? QStringLiteral("Other") : word;
}

QString CommitSplitCell(GridArray &rows, int row, int column, const QString &typed, QChar mode, qint32 acctNo)
{
    // Returns an empty text on success and the message otherwise. Each refusal comes before a
    // value is set, so a refused entry leaves the row as it was.
    const QString text = typed.trimmed();
    const bool checkbook = mode == QLatin1Char('C');
    if (column == SplitColAmount) {
        const std::optional<Money> amount = SplitCellAmount(text);
        if (!amount)
            return QStringLiteral("Amount is too large.");
        rows.setValue(row, SplitColAmount, AddThousandsCommas(FormatMoney(*amount)));
        return {};
    }
    if (column == SplitColCategory && checkbook) {
        if (text.isEmpty() || isOther(text)) {
            // A cleared cell and the "other" word both store pointer 0; only the text shown tells
            // them apart.
            rows.setValue(row, SplitColCategory, text.isEmpty() ? QStringLiteral(" ") : OtherWord());
            rows.setValue(row, SplitColCatPtr, QStringLiteral("0"));
            return {};
        }
        for (const CategoryEntry &e : CategoryList()) {
            // The typed text must include the type: "Rent X" finds the entry Rent of type X and
            // shows "Rent  (Expense)".
            if (e.kind == QLatin1String("C") && sameText(e.desc + QLatin1Char(' ') + e.type, text)) {
                rows.setValue(row, SplitColCatPtr, QString::number(e.ptr));
                const QString suffix = e.type == QLatin1String("I") ? QStringLiteral("  (Income)")
                    : e.type == QLatin1String("X")                  ? QStringLiteral("  (Expense)")
                                                                    : QString();
                rows.setValue(row, SplitColCategory, e.desc + suffix);
                return {};
            }
            if (e.kind == QLatin1String("A") && e.ptr != acctNo && sameText(e.desc, text)) {
                // An account's key is stored negated, which keeps it apart from a category's:
                // account 7 gives -7. The account `acctNo` itself is not accepted.
                rows.setValue(row, SplitColCatPtr, QString::number(-e.ptr));
                rows.setValue(row, SplitColCategory, QLatin1Char('[') + e.desc + QLatin1Char(']'));
                return {};
            }
        }
        return QStringLiteral("Not a valid Category.");
    }
    if (column == SplitColSubcat) {
        if (text.isEmpty() || isOther(text)) {
            rows.setValue(row, SplitColSubcat, text.isEmpty() ? QStringLiteral(" ") : OtherWord());
            rows.setValue(row, SplitColSubPtr, QStringLiteral("0"));
            return {};
        }
        const QString kind = checkbook ? QStringLiteral("S") : QStringLiteral("I");
        for (const CategoryEntry &e : CategoryList()) {
            if (e.kind == kind && sameText(e.desc, text)) {
                rows.setValue(row, SplitColSubPtr, QString::number(e.ptr));
                rows.setValue(row, SplitColSubcat, e.desc);
                return {};
            }
        }
        return QStringLiteral("Not a valid Sub-Category.");
    }
    // Reached by the category column outside mode 'C' and by columns not handled above.
    return QStringLiteral("Not a valid Category.");
}

SplitTotals ComputeSplitTotals(const GridArray &rows, Money debit, Money credit)
{
    SplitTotals t;
    // The credit counts unless it is zero. With a target of 100.00 and rows of 60.00 and 50.00,
    // the difference is -10.00.
    const Money chosen = credit.isZero() ? debit : credit;
    t.target = LeadingAmount(FormatMoney(chosen));
    for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r) {
        QString amount = rows.value(r, SplitColAmount).toString();
        // CommitSplitCell stores amounts with thousands commas, which are taken out before the
        // text is read as a number.
        amount.remove(QLatin1Char(','));
        t.total += LeadingAmount(amount);
    }
    t.difference = t.target - t.total;
    return t;
}

SplitCell SplitFollowUp(SplitMove move, SplitCell at, int lastRow, QChar mode)
{
    // The steps by one below rely on the columns from here to the amount being adjacent. Rows
    // count from 1, and moves stop at the first and last row.
    const int first = mode == QLatin1Char('C') ? SplitColCategory : SplitColSubcat;
    switch (move) {
    case SplitMove::Advance:
        if (at.column == SplitColAmount)
            return at.row >= lastRow ? at : SplitCell{at.row + 1, first};
        if (at.column >= first && at.column < SplitColAmount)
            return {at.row, at.column + 1};
        return at;
    case SplitMove::Back:
        if (at.column == first)
            return at.row <= 1 ? at : SplitCell{at.row - 1, SplitColAmount};
        if (at.column > first && at.column <= SplitColAmount)
            return {at.row, at.column - 1};
        return at;
    case SplitMove::Left:
        // Left and Right act only on a cell already in the outer column: Left at row 3 goes to the
        // amount of row 2, at row 1 to that row's first column.
        if (at.column == SplitColRow)
            return at.row <= 1 ? SplitCell{at.row, first} : SplitCell{at.row - 1, SplitColAmount};
        return at;
    case SplitMove::Right:
        if (at.column == SplitColFiller)
            return at.row >= lastRow ? SplitCell{at.row, SplitColAmount} : SplitCell{at.row + 1, first};
        return at;
    case SplitMove::None:
    case SplitMove::Down:
    case SplitMove::Up: break;
    }
    return at;
}

} // namespace zt
