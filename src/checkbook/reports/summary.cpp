/*
 * Sums checkbook transactions by category and kind and lays them out as report lines, either as a
 * summary or as actual against budget. Transactions and their splits are read with the same
 * condition and joined by splittran_ptr; each split then gets a kind ("I" income, "X" expense, "Y"
 * and "Z" transfers) and a signed amount and is added to a SummaryArray. The array must be sorted
 * before lines are made from it, because totals are written where the category or kind changes
 * from one row to the next. WriteSummaryLines stores finished lines in the rChkSummary table.
 */
#include "checkbook/reports/summary.h"

#include "core/lookups.h"
#include "core/selection_grids.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <algorithm>
#include <unordered_map>

namespace zt::checkbook {

namespace {

// Stands for the word "Other" in sort keys, so that these rows come after ordinary names whatever
// the caption is. loadRpt swaps it for the caption when a line is written.
const QString kOtherKey = QStringLiteral("ZZZZZ");

QString wordOther()
{
    // The caption comes from the reader hook; an unset hook or a blank answer falls back to
    // "Other".
    const QString w = gReportWordReader ? gReportWordReader(QStringLiteral("l_other")) : QString();
    return w.trimmed().isEmpty() ? QStringLiteral("Other") : w;
}

QString fixed(const QString &text, int width)
{
    // Cut or padded to exactly `width`, so that parts joined into one key start at the same
    // position in every key and compare part by part.
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

std::tuple<qint32, qint32, QString> rowKey(qint32 catPtr, qint32 subPtr, const QString &kind)
{
    // The kind belongs to the key: a category without a type letter can collect income and
    // expense, and these must stay two rows.
    return {catPtr, subPtr, kind};
}

// The leading A, B and C put the groups in income, expense, transfers order when sorted as text.
// Whatever is neither "I" nor "X" counts as a transfer.
QString groupOf(const QString &kind)
{
    if (kind == QLatin1String("I"))
        return QStringLiteral("AIncome");
    if (kind == QLatin1String("X"))
        return QStringLiteral("BExpense");
    return QStringLiteral("CTransfers");
}

// Appends the line unless its three amounts are all 0.
void loadRpt(std::vector<SummaryLine> &out, const QString &group, const QString &catName, const QString &subName,
             Money sub, Money subtotal, Money total, const QString &sortField, int addLine)
{
    if (sub.isZero() && subtotal.isZero() && total.isZero())
        return;
    out.push_back(
        {group, catName, subName == kOtherKey ? wordOther() : subName, sub, subtotal, total, sortField, addLine});
}

struct Split
{
    // Above 0 a category, below 0 the negated number of the other account of a transfer, 0
    // uncategorised.
    qint32 catPtr;
    qint32 subPtr;
    Money amount;
};

// The splits of every transaction the statement reads, by splittran_ptr,
// in split order: read in one pass over ChkSplitTran's rows of those
// transactions instead of one lookup per transaction.
std::unordered_map<qint64, std::vector<Split>> splitsOf(db::Database &club, const QString &transWhere,
                                                        const QVariantList &params)
{
    std::unordered_map<qint64, std::vector<Split>> out;
    db::Statement st(club,
                     QStringLiteral("SELECT s.splittran_ptr, s.cat_ptr, s.sub_ptr, s.split_amount FROM "
                                    "ChkSplitTran s WHERE s.splittran_ptr IN (SELECT splittran_ptr FROM "
                                    "ChkTrans")
                         + transWhere + QStringLiteral(") ORDER BY s.splittran_ptr, s.split_order, s.rowid"));
    // The placeholders all sit in the inner SELECT, so the values bound for transactionsOf fit
    // here unchanged and both statements cover the same transactions.
    st.bindAll(params);
    while (st.next())
        out[st.int64(0)].push_back({qint32(st.int64(1)), qint32(st.int64(2)), st.money(3)});
    return out;
}

struct Trans
{
    qint64 ptr;
    Money debit;
    Money credit;
};

std::vector<Trans> transactionsOf(db::Database &club, const QString &where, const QVariantList &params)
{
    std::vector<Trans> out;
    db::Statement st(club, QStringLiteral("SELECT splittran_ptr, debit_amount, credit_amount FROM ChkTrans") + where);
    st.bindAll(params);
    while (st.next())
        out.push_back({st.int64(0), st.money(1), st.money(2)});
    return out;
}

// The account condition and the date range of a report, with their values.
QString reportWhere(const ChkReportChoice &choice, QVariantList &params)
{
    QString where = AccountCondition(ChosenAccounts(choice), params);
    where += QStringLiteral(" AND check_date >= ? AND check_date < ?");
    // Values bind by position: the account numbers are already in `params`, and the dates must
    // follow them as their placeholders do in the text.
    params += DateRangeParams(choice.from, choice.to);
    return where;
}

bool ticked(const ChkReportChoice &choice, const QString &code)
{
    return IsGridRowSelected(choice.catSel, code);
}

} // namespace

// The kind leads, so rows sort by kind, then category, then subcategory, each name in upper case
// and 35 wide. A subcategory that bears the "Other" caption is keyed as kOtherKey and so follows
// its ordinary siblings.
QString SummarySortKey(const QString &kind, const QString &name, const QString &subName)
{
    const QString subPart = subName.compare(wordOther(), Qt::CaseInsensitive) == 0 ? kOtherKey : subName;
    return kind + fixed(name.toUpper(), 35) + fixed(subPart.toUpper(), 35);
}

SummaryArray::SummaryArray()
{
    // The uncategorised income and expense rows exist from the start, so add(0, 0, ...) finds them
    // and never looks up a name for pointer 0. m_count is not raised for them, which lets callers
    // tell an array that got nothing from one in use.
    for (const QString &kind : {QStringLiteral("I"), QStringLiteral("X")}) {
        const QString key = kind + fixed(kOtherKey, 35) + fixed(kOtherKey, 35);
        m_index[rowKey(0, 0, kind)] = int(m_rows.size());
        m_rows.push_back({0, 0, Money(), kind, wordOther(), kOtherKey, key});
    }
}

void SummaryArray::add(qint32 catPtr, qint32 subPtr, Money amount, const QString &kind)
{
    // Counts calls, not rows, and a zero amount counts too: BuildBudget relies on this to report a
    // budget that has no transactions.
    ++m_count;
    const auto key = rowKey(catPtr, subPtr, kind);
    auto it = m_index.find(key);
    int at;
    if (it == m_index.end()) {
        SummaryRow row{catPtr, subPtr, Money(), kind, {}, {}, {}};
        // Names and sort key are looked up once, when the row is made. A negative pointer is an
        // account, looked up by its positive number under "A".
        row.name = catPtr < 0 ? GetCategoryDesc(-catPtr, true, QStringLiteral("A"), false)
                              : GetCategoryDesc(catPtr, true, QStringLiteral("C"), false);
        row.subName = GetCategoryDesc(subPtr, true, QStringLiteral("S"), false);
        row.sortKey = SummarySortKey(kind, row.name, row.subName);
        at = int(m_rows.size());
        m_index.emplace(key, at);
        m_rows.push_back(std::move(row));
    } else {
        at = it->second;
    }
    m_rows[std::size_t(at)].amount += amount;
}

bool SummaryArray::hasCategory(qint32 catPtr) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const SummaryRow &r) { return r.catPtr == catPtr; });
}

void SummaryArray::sort()
{
    // Equal keys keep the order in which they were added. The index holds row positions, which the
    // sort makes stale, so it is rebuilt below; otherwise a later add() would reach the wrong row.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const SummaryRow &a, const SummaryRow &b) { return a.sortKey < b.sortKey; });
    m_index.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_index[rowKey(m_rows[i].catPtr, m_rows[i].subPtr, m_rows[i].kind)] = int(i);
}

// Kind "Y" is printed as "To" and "Z" as "From". With an "L" register, a debit of 50.00 gives Z
// and 50.00, a credit Y and -50.00. When neither account is "L" it is the reverse: the debit gives
// Y and -50.00, the credit Z and 50.00. An account type that was not found arrives empty and is
// handled like any type other than "L".
std::pair<QString, Money> TransferKindAndAmount(const QString &registerType, const QString &otherType, bool debit,
                                                Money splitAmount)
{
    const QString Y = QStringLiteral("Y"), Z = QStringLiteral("Z");
    if (registerType == QLatin1String("L"))
        return debit ? std::pair{Z, splitAmount} : std::pair{Y, -splitAmount};
    if (otherType != QLatin1String("L"))
        return debit ? std::pair{Y, -splitAmount} : std::pair{Z, splitAmount};
    // Only the other account is "L" here: the sign of the split helps to pick the kind, and the
    // amount is negated either way. A split of 50.00 gives Z and -50.00 on a debit, Y and -50.00
    // on a credit.
    const bool positive = splitAmount > Money();
    if (debit)
        return {positive ? Z : Y, -splitAmount};
    return {positive ? Y : Z, -splitAmount};
}

std::pair<QString, Money> CategoryKindAndAmount(const QString &typeLetter, Money debit, Money credit, Money splitAmount)
{
    const bool isDebit = debit > Money();
    // Without a type letter the side of the transaction decides the kind, and the amount keeps its
    // sign.
    if (typeLetter.trimmed().isEmpty())
        return {isDebit ? QStringLiteral("X") : QStringLiteral("I"), splitAmount};
    // Money that runs against the category's type reduces it: a refund of 20.00 credited to an "X"
    // category gives X and -20.00, which lowers the expenses instead of showing as income.
    const bool negate =
        (typeLetter == QLatin1String("I") && isDebit) || (typeLetter == QLatin1String("X") && credit > Money());
    return {typeLetter, negate ? -splitAmount : splitAmount};
}

// Walks the sorted rows once, comparing each with its neighbours. A category with a single row
// gets one line. One with several, say 100.00 and 50.00, gets a line for each in the sub amount
// and then a nameless line with 150.00 as sub amount and subtotal. addLine is 0 on detail lines, 1
// on that category subtotal and 2 on the totals.
std::vector<SummaryLine> SummaryLines(const SummaryArray &sorted)
{
    std::vector<SummaryLine> out;
    const std::vector<SummaryRow> &rows = sorted.rows();
    Money income, expense, transfers, category;
    // A run of rows is one category within one kind: the two uncategorised
    // rows, or a category without a type letter that collected both kinds,
    // never make one run across the income and expense groups.
    qint32 prevCat = -999;
    QString prevKind;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SummaryRow &r = rows[i];
        category += r.amount;
        if (r.kind == QLatin1String("I"))
            income += r.amount;
        else if (r.kind == QLatin1String("X"))
            expense += r.amount;
        else
            transfers += r.amount;
        const QString group = groupOf(r.kind);
        QString name = r.name;
        if (r.kind == QLatin1String("Y"))
            name = QStringLiteral("To ") + name;
        else if (r.kind == QLatin1String("Z"))
            name = QStringLiteral("From ") + name;
        const bool last = i + 1 == rows.size();
        const qint32 nextCat = last ? -999 : rows[i + 1].catPtr;
        // "1" is no kind, so the last row always counts as the end of its kind and its total is
        // still written.
        const QString nextKind = last ? QStringLiteral("1") : rows[i + 1].kind;
        const QString blank = QStringLiteral(" ");

        const bool samePrev = r.catPtr == prevCat && r.kind == prevKind;
        const bool sameNext = r.catPtr == nextCat && r.kind == nextKind;
        if (!samePrev && !sameNext) {
            if (!(r.amount.isZero() && r.catPtr == 0 && r.subPtr == 0)) {
                // A lone row without a subcategory goes to the total column with a blank
                // subcategory; with one, its amount goes to the subtotal column beside the
                // subcategory's name.
                if (r.subPtr == 0)
                    loadRpt(out, group, name, blank, {}, {}, r.amount, r.sortKey, 0);
                else
                    loadRpt(out, group, name, r.subName, {}, r.amount, {}, r.sortKey, 0);
            }
            category = Money();
        } else if (sameNext) {
            loadRpt(out, group, name, r.subName, r.amount, {}, {}, r.sortKey, 0);
        } else {
            loadRpt(out, group, name, r.subName, r.amount, {}, {}, r.sortKey, 0);
            loadRpt(out, group, blank, blank, category, category, {}, r.sortKey, 1);
            // The running sum starts afresh for the next category; without this its subtotal would
            // include the one just closed.
            category = Money();
        }
        if (nextKind != r.kind) {
            if (r.kind == QLatin1String("I"))
                loadRpt(out, group, QStringLiteral("Total Income"), blank, {}, {}, income, r.sortKey, 2);
            else if (r.kind == QLatin1String("X"))
                loadRpt(out, group, QStringLiteral("Total Expenses"), blank, {}, {}, expense, r.sortKey, 2);
        }
        const bool incomeOrExpense = r.kind == QLatin1String("I") || r.kind == QLatin1String("X");
        // Falls after the last expense row, before any transfers: the constructor's rows make sure
        // that "I" and "X" both occur. Income 500.00 and expenses 300.00 give 200.00.
        if (incomeOrExpense && (last || nextKind == QLatin1String("Y") || nextKind == QLatin1String("Z")))
            loadRpt(out, group, QStringLiteral("Total Income/Expense"), blank, {}, {}, income - expense, r.sortKey, 2);
        // "Y" and "Z" share one total, so it waits for the last row. Transfer amounts are already
        // signed and are added: 500.00 - 300.00 + (-50.00) gives an overall 150.00.
        if (last && !incomeOrExpense) {
            loadRpt(out, group, QStringLiteral("Total Transfers"), blank, {}, {}, transfers, r.sortKey, 2);
            loadRpt(out, group, QStringLiteral("Overall Total"), blank, {}, {}, income - expense + transfers, r.sortKey,
                    2);
        }
        prevCat = r.catPtr;
        prevKind = r.kind;
    }
    return out;
}

std::vector<SummaryLine> BuildSummary(db::Database &club, const ChkReportChoice &choice)
{
    QVariantList params;
    const QString where = reportWhere(choice, params);
    const std::vector<Trans> trans = transactionsOf(club, where, params);
    if (trans.empty())
        return {};
    const auto splits = splitsOf(club, where, params);
    // The account types are read once up front, as a transfer needs the type of its other account.
    std::unordered_map<qint32, QString> accountTypes;
    {
        db::Statement st(club, QStringLiteral("SELECT acct_no, acct_type FROM ChkAccount"));
        while (st.next())
            accountTypes[qint32(st.int64(0))] = st.text(1);
    }
    const QString registerType = choice.acctType.left(1);

    SummaryArray sum;
    for (const Trans &t : trans) {
        const bool isDebit = t.debit > Money();
        const auto found = splits.find(t.ptr);
        if (found == splits.end()) {
            // A transaction without splits counts in full as uncategorised, but not when
            // categories were selected, since it belongs to none of them.
            if (!choice.selectedCategories) {
                if (isDebit)
                    sum.add(0, 0, t.debit, QStringLiteral("X"));
                else
                    sum.add(0, 0, t.credit, QStringLiteral("I"));
            }
            continue;
        }
        for (const Split &s : found->second) {
            if (s.amount.isZero() || s.catPtr == 0)
                continue;
            // Pointer 0 merges a category's subcategories into one row when they are not shown.
            const qint32 sub = choice.showSubcategories ? s.subPtr : 0;
            if (choice.selectedCategories) {
                const bool chosen = s.catPtr > 0 ? ticked(choice, QStringLiteral("C%1").arg(s.catPtr))
                                                 : ticked(choice, QStringLiteral("A%1").arg(-s.catPtr));
                // With subcategories shown, a ticked subcategory is enough even if its category is
                // not ticked.
                if (!chosen && !(choice.showSubcategories && ticked(choice, QStringLiteral("S%1").arg(sub))))
                    continue;
            }
            if (s.catPtr > 0) {
                const auto [kind, amount] =
                    CategoryKindAndAmount(GetCategoryType(s.catPtr, QStringLiteral("C")), t.debit, t.credit, s.amount);
                sum.add(s.catPtr, sub, amount, kind);
            } else {
                const auto other = accountTypes.find(-s.catPtr);
                const QString otherType = other == accountTypes.end() ? QString() : other->second;
                const auto [kind, amount] = TransferKindAndAmount(registerType, otherType, isDebit, s.amount);
                sum.add(s.catPtr, 0, amount, kind);
            }
        }
    }
    // Tested by count, not by rows, since the two uncategorised rows are there even when nothing
    // was added.
    if (sum.count() == 0)
        return {};
    sum.sort();
    return SummaryLines(sum);
}

std::vector<BudgetTotal> LoadBudgetTotals(db::Database &club, int startMonth, int endMonth)
{
    // A range over the year's end runs past 12 and is folded back below: November to February
    // becomes 11 to 14, read as months 11, 12, 1 and 2.
    if (endMonth < startMonth)
        endMonth += 12;
    std::vector<BudgetTotal> out;
    QString cols;
    for (int m = 1; m <= 12; ++m)
        cols += QStringLiteral(", month_%1").arg(m);
    db::Statement st(club,
                     QStringLiteral("SELECT cat_ptr, income_expense") + cols
                         + QStringLiteral(" FROM ChkCategories "
                                          "ORDER BY cat_ptr"));
    while (st.next()) {
        BudgetTotal b{qint32(st.int64(0)), st.text(1), Money()};
        for (int i = startMonth; i <= endMonth; ++i) {
            // Month m is column m + 1, after cat_ptr and income_expense. Only amounts above 0 are
            // summed.
            const Money month = st.money(1 + (i > 12 ? i - 12 : i));
            if (month > Money())
                b.total += month;
        }
        out.push_back(b);
    }
    return out;
}

QString BudgetRangeFault(const QDate &from, const QDate &to)
{
    if (const QString fault = DateRangeFault(from, to); !fault.isEmpty())
        return fault;
    // Budgets are read by month number alone, so a range must not meet the same month in two
    // years. November to the next February passes; March to the next March is refused.
    const bool sound = from.year() == to.year() || (to.year() == from.year() + 1 && from.month() > to.month());
    return sound ? QString() : QLatin1String(kBudgetSpanTooLong);
}

// Works like BuildSummary but per category, without subcategories or transfers. It goes on when
// there are no transactions, because a budget alone can still produce lines.
std::vector<SummaryLine> BuildBudget(db::Database &club, const ChkReportChoice &choice)
{
    QVariantList params;
    const QString where = reportWhere(choice, params);
    const std::vector<Trans> trans = transactionsOf(club, where, params);
    const auto splits = splitsOf(club, where, params);

    SummaryArray sum;
    for (const Trans &t : trans) {
        const bool isDebit = t.debit > Money();
        const auto found = splits.find(t.ptr);
        if (found == splits.end()) {
            if (!choice.selectedCategories)
                sum.add(0, 0, isDebit ? t.debit : t.credit, isDebit ? QStringLiteral("X") : QStringLiteral("I"));
            continue;
        }
        for (const Split &s : found->second) {
            if (s.catPtr <= 0 || s.amount.isZero())
                continue; // uncategorised remainders and transfers never count here
            if (choice.selectedCategories && !ticked(choice, QStringLiteral("C%1").arg(s.catPtr)))
                continue;
            const auto [kind, amount] =
                CategoryKindAndAmount(GetCategoryType(s.catPtr, QStringLiteral("C")), t.debit, t.credit, s.amount);
            sum.add(s.catPtr, 0, amount, kind);
        }
    }

    const std::vector<BudgetTotal> budgets = LoadBudgetTotals(club, choice.from.month(), choice.to.month());
    std::unordered_map<qint32, Money> budgetOf;
    for (const BudgetTotal &b : budgets) {
        budgetOf[b.catPtr] = b.total;
        // A budgeted category without transactions gets a row of 0, so that its budget shows and
        // enters the totals.
        if (b.total > Money() && !sum.hasCategory(b.catPtr))
            sum.add(b.catPtr, 0, Money(), b.incomeExpense);
    }
    if (sum.count() == 0)
        return {};
    sum.sort();

    std::vector<SummaryLine> out;
    Money incomeActual, expenseActual, incomeBudget, expenseBudget;
    const std::vector<SummaryRow> &rows = sum.rows();
    const QString blank = QStringLiteral(" ");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SummaryRow &r = rows[i];
        const bool last = i + 1 == rows.size();
        const QString group = groupOf(r.kind);
        if (r.kind == QLatin1String("I"))
            incomeActual += r.amount;
        else if (r.kind == QLatin1String("X"))
            expenseActual += r.amount;
        // A category that collected both kinds (no type letter) meets itself
        // at the group boundary: its rows are written, but its budget counts
        // in one total only, on its first row.
        const bool sameAsPrevious = i > 0 && rows[i - 1].catPtr == r.catPtr;
        if (!(r.catPtr == 0 && r.subPtr == 0 && r.amount.isZero())) {
            Money budget;
            if (r.catPtr != 0 && !sameAsPrevious) {
                if (auto b = budgetOf.find(r.catPtr); b != budgetOf.end())
                    budget = b->second;
            }
            if (r.kind == QLatin1String("I"))
                incomeBudget += budget;
            else if (r.kind == QLatin1String("X"))
                expenseBudget += budget;
            // The three columns here are difference, budget and actual: 80.00 spent of a budget of
            // 100.00 gives -20.00, 100.00 and 80.00. Expenses use the same sign, so overspending
            // is positive.
            loadRpt(out, group, r.name, r.subName, r.amount - budget, budget, r.amount, r.sortKey, 0);
        }
        if (last || rows[i + 1].kind != r.kind) {
            if (r.kind == QLatin1String("I"))
                loadRpt(out, group, QStringLiteral("Total Income"), blank, incomeActual - incomeBudget, incomeBudget,
                        incomeActual, r.sortKey, 2);
            else if (r.kind == QLatin1String("X"))
                loadRpt(out, group, QStringLiteral("Total Expenses"), blank, expenseActual - expenseBudget,
                        expenseBudget, expenseActual, r.sortKey, 2);
        }
        if (last && (r.kind == QLatin1String("I") || r.kind == QLatin1String("X"))) {
            // Net figures are income less expenses on both sides: actual 500.00 - 300.00 and
            // budget 600.00 - 250.00 give 200.00 against 350.00, a difference of -150.00.
            const Money actual = incomeActual - expenseActual;
            const Money budget = incomeBudget - expenseBudget;
            loadRpt(out, group, QStringLiteral("Total Income/Expense"), blank, actual - budget, budget, actual,
                    r.sortKey, 2);
        }
    }
    return out;
}

void WriteSummaryLines(db::Database &work, const std::vector<SummaryLine> &lines)
{
    // Clearing the table and filling it belong to one transaction, so the old lines are replaced
    // as a whole at the commit.
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM rChkSummary"));
    db::Statement ins(work,
                      QStringLiteral("INSERT INTO rChkSummary (tran_type, cat_name, sub_name, sub_amount, "
                                     "subtotal_amount, total_amount, add_line, sort_field) VALUES "
                                     "(?,?,?,?,?,?,?,?)"));
    for (const SummaryLine &l : lines) {
        // The values follow the column list of the INSERT, where add_line comes before sort_field,
        // the reverse of their order in SummaryLine. Longer texts are cut to 71, 35 and 100
        // characters.
        ins.bindAll({l.tranType, l.catName.left(71), l.subName.left(35), QVariant::fromValue(l.subAmount),
                     QVariant::fromValue(l.subtotalAmount), QVariant::fromValue(l.totalAmount), l.addLine,
                     l.sortField.left(100)});
        ins.execute();
    }
    tx.commit();
}

} // namespace zt::checkbook
