#include "checkbook/reports/payroll.h"

#include "core/code_list_state.h"
#include "core/date_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/row_image.h"
#include "platform/db/settings_fields.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace zt::checkbook {

namespace {

// The reader may be unset and its word may be blank; both fall back to "Other", so the comparison
// in BuildPayrollRows always has a word to work with.
QString wordOther()
{
    const QString w = gReportWordReader ? gReportWordReader(QStringLiteral("l_other")) : QString();
    return w.trimmed().isEmpty() ? QStringLiteral("Other") : w;
}

QString fixed(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// Half an amount, kept to 1/10,000 with a remainder rounded half to even.
Money half(Money amount)
{
    const qint64 raw = amount.raw();
    qint64 q = raw / 2;
    // Division drops the remainder toward zero, so an odd quotient moves one step away from zero
    // to become even: raw 3 gives 1 and then 2, raw 5 stays at 2, raw -3 gives -1 and then -2.
    if (raw % 2 != 0 && q % 2 != 0)
        q += raw > 0 ? 1 : -1;
    return Money::fromRaw(q);
}

// Decided by the displayed name in any case, and by "MED" anywhere in it, so renaming a category
// or account can change the amounts of both reports.
bool halved(const PayrollRow &r)
{
    const QString name = r.catName.toUpper();
    return r.kind == QLatin1String("Y")
        && (name.contains(QLatin1String("FICA")) || name.contains(QLatin1String("MED")));
}

// The detail lines' description and amount fields. The amount field holds
// the widest gross pay, deduction or net payment a club's checkbook reaches
// ("-9,999,999,999.99") behind a blank, so that a description prints whole
// beside it.
constexpr int kDescriptionWidth = 37;
// With the description this makes 55 characters; the rule above the net payment is built from the
// same two constants.
constexpr int kPayAmountWidth = 18;

// A caption and an amount side by side: the caption cut only past its
// field, the amount right-aligned in its own; an amount wider still than its
// field is kept whole behind a blank and runs on to the right.
QString captionAndAmount(const QString &caption, const QString &amount)
{
    return fixed(caption, kDescriptionWidth) + AmountColumnText(amount, kPayAmountWidth);
}

// A column heading broken into lines of at most `width` characters at its
// blanks; a word wider than the column is broken within.
QStringList headingLines(const QString &text, int width)
{
    QStringList lines;
    QString line;
    for (QString word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The line begun so far is closed first, so that the pieces of an overlong word follow it
        // in reading order. What remains of the word, at most `width` characters, can still share
        // a line with the next word.
        while (word.size() > width) {
            if (!line.isEmpty())
                lines << line;
            lines << word.left(width);
            word.remove(0, width);
            line.clear();
        }
        // The 1 stands for the joining blank. At width 16, "Anna Maria Smith" just fits on one
        // line, while "Christopher Montgomery" would need 22 and takes two.
        if (line.isEmpty())
            line = word;
        else if (line.size() + 1 + word.size() <= width)
            line += QLatin1Char(' ') + word;
        else {
            lines << line;
            line = word;
        }
    }
    // A blank text still gives one empty line, so a caller can count on at least one.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

GridArray toLines(const std::vector<std::pair<QString, bool>> &lines)
{
    GridArray out;
    if (lines.empty())
        return out;
    out.redim(1, int(lines.size()), 0, 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.setValue(int(i) + 1, 0, lines[i].first);
        out.setValue(int(i) + 1, 1, lines[i].second);
    }
    return out;
}

// Returns the placeholders and appends the values to `params` in the same step. Calls must
// therefore follow the order in which the conditions stand in the SQL text, or values are bound to
// the wrong marks.
QString inList(const QList<qint32> &values, QVariantList &params)
{
    QString sql;
    for (qint32 v : values) {
        sql += sql.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        params << v;
    }
    return sql;
}

} // namespace

QList<qint32> CreatePayrollCats()
{
    QList<qint32> out;
    for (const CategoryEntry &e : CategoryList()) {
        if (!e.desc.toUpper().contains(QLatin1String("PAYROLL")))
            continue;
        // Account entries (kind "A") are returned negated, which is how a split's cat_ptr names
        // the other account of a transfer. Category 12 gives 12, account 12 gives -12.
        if (e.kind == QLatin1String("C"))
            out << e.ptr;
        else if (e.kind == QLatin1String("A"))
            out << -e.ptr;
    }
    // The result is never empty. CreateEmployeeList leaves a -999 out because it uses positive
    // entries only, while BuildPayrollRows keeps it in its filter.
    return out.isEmpty() ? QList<qint32>{-999} : out;
}

QList<qint32> CreatePayrollSubCats()
{
    QList<qint32> out;
    for (const CategoryEntry &e : CategoryList()) {
        const QString desc = e.desc.toUpper();
        if (e.kind == QLatin1String("S")
            && (desc.contains(QLatin1String("GROSS")) || desc.contains(QLatin1String("SALARY"))))
            out << e.ptr;
    }
    // Never empty either, so the IN list that CreateEmployeeList builds from it has at least one
    // value.
    return out.isEmpty() ? QList<qint32>{0} : out;
}

// Finds the employees as payees of transactions with a gross or salary split. The columns of the
// result are the include mark, the name, social_sec and the sort key. Calling it also writes: an
// employee not yet in ChkEmployeeList is added there, not included.
GridArray CreateEmployeeList(db::Database &club, qint32 acctNo, const QList<qint32> &payrollCats,
                             const QList<qint32> &payrollSubCats)
{
    QList<qint32> cats;
    // Transfers are left out of this filter. If no positive category remains, the condition is
    // omitted and the subcategory alone selects the splits.
    for (qint32 c : payrollCats)
        if (c > 0)
            cats << c;
    QVariantList params{acctNo};
    QString sql = QStringLiteral("SELECT t.check_desc FROM ChkSplitTran s JOIN ChkTrans t ON t.splittran_ptr = "
                                 "s.splittran_ptr WHERE s.acct_no = ?");
    if (!cats.isEmpty())
        sql += QStringLiteral(" AND s.cat_ptr IN (") + inList(cats, params) + QLatin1Char(')');
    sql +=
        QStringLiteral(" AND s.sub_ptr IN (") + inList(payrollSubCats, params) + QStringLiteral(") ORDER BY s.rowid");

    QStringList names;
    QSet<QString> seen;
    db::Statement st(club, sql);
    st.bindAll(params);
    while (st.next()) {
        const QString name = st.text(0);
        // Names that differ only in case are one employee.
        const QString folded = db::foldCase(name);
        // The splits are read in rowid order, so the spelling met first is the one listed.
        if (!seen.contains(folded)) {
            seen.insert(folded);
            names << name;
        }
    }
    // The result when no name is found: one unmarked row with a blank name, which
    // SaveEmployeeChoices recognises and skips.
    GridArray list(1, 1, 0, 3);
    list.setValue(1, 0, false);
    list.setValue(1, 1, QStringLiteral(" "));
    if (names.isEmpty())
        return list;
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return fixed(a.toUpper(), 35) < fixed(b.toUpper(), 35);
    });
    list.redim(1, int(names.size()), 0, 3);
    db::Transaction tx(club);
    db::Statement find(club,
                       QStringLiteral("SELECT yes_include, social_sec FROM ChkEmployeeList "
                                      "WHERE foldcase(employee_name) = foldcase(?) ORDER BY rowid LIMIT 1"));
    db::Statement add(club,
                      QStringLiteral("INSERT INTO ChkEmployeeList (employee_name, social_sec, yes_include) "
                                     "VALUES (?, ' ', 0)"));
    for (int r = 1; r <= int(names.size()); ++r) {
        const QString &name = names[r - 1];
        list.setValue(r, 0, false);
        list.setValue(r, 1, name);
        list.setValue(r, 2, QStringLiteral(" "));
        list.setValue(r, 3, fixed(name.toUpper(), 35));
        // Names are stored and looked up by their first 35 characters, so two longer names that
        // agree that far share one stored row: the first adds it and the second finds it.
        find.bind(1, name.left(35));
        if (find.next()) {
            list.setValue(r, 0, find.boolean(0));
            list.setValue(r, 2, find.text(1).isNull() ? QString(QLatin1String("")) : find.text(1));
            find.reset();
        } else {
            add.bind(1, name.left(35));
            add.execute();
        }
    }
    tx.commit();
    return list;
}

// Writes the include mark and social_sec of each listed employee. `shown` is the list as it was
// displayed and supplies the old values, `employees` holds the edited ones.
void SaveEmployeeChoices(db::Database &club, const GridArray &shown, const GridArray &employees)
{
    if (!employees.hasRows())
        return;
    // The order of the two fields matters: the INSERT below takes social_sec from position 0 and
    // yes_include from position 1. A row outside the list gives no fields.
    const auto fields = [](const GridArray &list, int r) -> db::FieldList {
        if (!list.hasRows() || r < list.rowLower() || r > list.rowUpper())
            return {};
        return {{QStringLiteral("social_sec"), list.value(r, 2).toString()},
                {QStringLiteral("yes_include"), list.value(r, 0).toBool() ? 1 : 0}};
    };
    db::Transaction tx(club);
    for (int r = employees.rowLower(); r <= employees.rowUpper(); ++r) {
        // Cut as in CreateEmployeeList, so that the search meets the name as that function stored
        // it.
        const QString name = employees.value(r, 1).toString().left(35);
        if (name.trimmed().isEmpty())
            continue; // the placeholder row of an empty list
        // The same employee in the list as shown (rows keep their names).
        const bool sameRow = shown.hasRows() && r >= shown.rowLower() && r <= shown.rowUpper()
            && shown.value(r, 1).toString() == employees.value(r, 1).toString();
        const db::FieldList now = fields(employees, r);
        try {
            db::WriteEditedRow(club, QStringLiteral("ChkEmployeeList"),
                               QStringLiteral("foldcase(employee_name) = foldcase(?)"), {name},
                               sameRow ? fields(shown, r) : db::FieldList{}, now);
        } catch (const db::RowChangedError &) {
            // The employee's row is no longer there to update, so it is added anew with the edited
            // values and the choice is not lost.
            club.execute(QStringLiteral("INSERT INTO ChkEmployeeList (employee_name, social_sec, yes_include) "
                                        "VALUES (?, ?, ?)"),
                         {name, now[0].second, now[1].second});
        }
    }
    tx.commit();
}

// Reads the account's splits once, then goes through the transactions of each chosen employee in
// the date range and adds their splits to the rows. With byEmployee set, only gross or salary
// splits and transfers of kind Y remain.
std::vector<PayrollRow> BuildPayrollRows(db::Database &club, const PayrollChoice &choice)
{
    // The account's payroll splits, by transaction.
    struct Split
    {
        qint32 catPtr;
        qint32 subPtr;
        Money amount;
    };
    std::unordered_map<qint64, std::vector<Split>> splits;
    {
        QList<qint32> cats;
        // Zero entries are dropped; negative ones stay, as they select the transfers to payroll
        // accounts. A list with nothing left puts no condition on the category.
        for (qint32 c : choice.payrollCats)
            if (c != 0)
                cats << c;
        QVariantList params{choice.acctNo};
        QString sql = QStringLiteral("SELECT splittran_ptr, cat_ptr, sub_ptr, split_amount FROM ChkSplitTran WHERE "
                                     "acct_no = ?");
        if (!cats.isEmpty())
            sql += QStringLiteral(" AND cat_ptr IN (") + inList(cats, params) + QLatin1Char(')');
        db::Statement st(club, sql + QStringLiteral(" ORDER BY splittran_ptr, split_order, rowid"));
        st.bindAll(params);
        while (st.next())
            splits[st.int64(0)].push_back({qint32(st.int64(1)), qint32(st.int64(2)), st.money(3)});
    }
    if (splits.empty())
        return {};
    std::unordered_map<qint32, QString> accountTypes;
    {
        db::Statement st(club, QStringLiteral("SELECT acct_no, acct_type FROM ChkAccount"));
        while (st.next())
            accountTypes[qint32(st.int64(0))] = st.text(1);
    }
    const bool liabilityRegister = choice.acctType.left(1) == QLatin1String("L");

    std::vector<PayrollRow> rows;
    // Maps each combination to a position in `rows`, not to a pointer, because the vector may move
    // its elements as it grows.
    std::map<std::tuple<qint32, qint32, QString, QString>, std::size_t> index;
    const auto fill = [&](qint32 cat, qint32 sub, Money amount, const QString &kind, const QString &employee) {
        const auto key = std::make_tuple(cat, sub, kind, employee);
        auto it = index.find(key);
        if (it == index.end()) {
            // The names are looked up only when a combination first occurs; later splits just add
            // to its amount.
            PayrollRow r{cat, sub, Money(), kind, {}, {}, employee, {}};
            r.catName = cat < 0 ? GetCategoryDesc(-cat, true, QStringLiteral("A"), false)
                                : GetCategoryDesc(cat, true, QStringLiteral("C"), false);
            r.subName = GetCategoryDesc(sub, true, QStringLiteral("S"), false);
            // The prefix becomes part of catName, so it shows in the summary and also takes part
            // in the sort key below.
            if (!choice.byEmployee && kind == QLatin1String("Y"))
                r.catName = QStringLiteral("To ") + r.catName;
            else if (!choice.byEmployee && kind == QLatin1String("Z"))
                r.catName = QStringLiteral("From ") + r.catName;
            if (kind == QLatin1String("Y") || kind == QLatin1String("Z"))
                r.subName = QStringLiteral(" ");
            // Puts the subcategory called "Other" behind the rest of its category. Only the sort
            // key is changed, not the name shown.
            const QString s = r.subName.toUpper() == wordOther().toUpper() ? QStringLiteral("ZZZZZ") : r.subName;
            // Fixed widths keep the parts from running into each other. The order is employee,
            // then kind, where I, X, Y, Z gives income, expenses and transfers, then category and
            // subcategory.
            r.sortKey = fixed(employee.toUpper(), 35) + kind + fixed(r.catName.toUpper(), 35) + fixed(s.toUpper(), 35);
            it = index.emplace(key, rows.size()).first;
            rows.push_back(r);
        }
        rows[it->second].amount += amount;
    };

    // The end is exclusive and one day later, so that the whole last day is included even if a
    // time is stored with the date.
    const QVariantList range{choice.from, choice.to.addDays(1)};
    db::Statement trans(club,
                        QStringLiteral("SELECT splittran_ptr, debit_amount, credit_amount FROM ChkTrans WHERE "
                                       "acct_no = ? AND check_desc = ? AND check_date >= ? AND check_date < ?"));
    const GridArray &employees = choice.employees;
    for (int e = employees.hasRows() ? employees.rowLower() : 1; employees.hasRows() && e <= employees.rowUpper();
         ++e) {
        if (!choice.allEmployees && !employees.value(e, 0).toBool())
            continue;
        const QString name = employees.value(e, 1).toString();
        trans.bindAll({choice.acctNo, name, range[0], range[1]});
        while (trans.next()) {
            // A transaction in the range may have no payroll split at all; it is passed over.
            const auto found = splits.find(trans.int64(0));
            if (found == splits.end())
                continue;
            const Money debit = trans.money(1), credit = trans.money(2);
            const bool payment = debit > Money();
            for (const Split &s : found->second) {
                if (s.catPtr == 0 || s.amount.isZero())
                    continue;
                if (s.catPtr > 0) {
                    // The page per employee lists pay by subcategory, so other category splits are
                    // left out here; transfers take the branch below.
                    if (choice.byEmployee) {
                        const QString sub = GetCategoryDesc(s.subPtr, true, QStringLiteral("S"), false).toUpper();
                        if (!sub.contains(QLatin1String("GROSS")) && !sub.contains(QLatin1String("SALARY")))
                            continue;
                    }
                    QString kind = GetCategoryType(s.catPtr, QStringLiteral("C")).trimmed();
                    Money amount = s.amount;
                    // A category without a type takes the direction of the transaction. With a
                    // type, a split that runs against it is subtracted: 50.00 in an expense
                    // category on a deposit counts as -50.00.
                    if (kind.isEmpty())
                        kind = payment ? QStringLiteral("X") : QStringLiteral("I");
                    else if ((kind == QLatin1String("I") && payment)
                             || (kind == QLatin1String("X") && credit > Money()))
                        amount = -amount;
                    fill(s.catPtr, s.subPtr, amount, kind, name);
                } else {
                    // A missing other account counts as not a liability.
                    const auto other = accountTypes.find(-s.catPtr);
                    const bool otherLiability = other != accountTypes.end() && other->second == QLatin1String("L");
                    QString kind;
                    // A payment gives Z and a deposit Y, except when a register that is not a
                    // liability faces a liability account, where the two change places. A pay
                    // cheque that sends withheld tax to a liability account thus gives Y.
                    if (liabilityRegister)
                        kind = payment ? QStringLiteral("Z") : QStringLiteral("Y");
                    else if (otherLiability)
                        kind = payment ? QStringLiteral("Y") : QStringLiteral("Z");
                    else
                        kind = payment ? QStringLiteral("Z") : QStringLiteral("Y");
                    if (choice.byEmployee && kind == QLatin1String("Z"))
                        continue;
                    // The sign is turned because a deduction is a negative split of the cheque:
                    // gross 1,000.00 and -76.00 to an account make a cheque of 924.00, and the row
                    // holds 76.00. Transfers have no subcategory, hence 0.
                    fill(s.catPtr, 0, -s.amount, kind, name);
                }
            }
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PayrollRow &a, const PayrollRow &b) { return a.sortKey < b.sortKey; });
    return rows;
}

// Expects the rows as BuildPayrollRows sorts them: each run of rows with one employee becomes a
// page with a heading, its amounts and the net payment.
GridArray PayrollDetailLines(const std::vector<PayrollRow> &rows, const GridArray &employees, const QDate &from,
                             const QDate &to)
{
    const QString margin(7, QLatin1Char(' '));
    std::vector<std::pair<QString, bool>> out;
    std::size_t i = 0;
    while (i < rows.size()) {
        const QString name = rows[i].employee;
        QString ssn = QStringLiteral(" ");
        // Takes social_sec from the first list entry with exactly this name; without one a blank
        // is printed, so the heading keeps its number of lines.
        for (int e = employees.hasRows() ? employees.rowLower() : 1; employees.hasRows() && e <= employees.rowUpper();
             ++e)
            if (employees.value(e, 1).toString() == name) {
                ssn = employees.value(e, 2).toString();
                break;
            }
        out.push_back({margin + QStringLiteral("Payroll Report"), true});
        out.push_back({QStringLiteral(" "), false});
        out.push_back({margin + name, true});
        out.push_back({margin + ssn, true});
        out.push_back({margin + FormatShortDate(from) + QStringLiteral(" to ") + FormatShortDate(to), true});
        out.push_back({QStringLiteral(" "), false});
        Money net;
        QString description;
        // Moves the outer loop's index on. The first row always matches its own name, so each
        // round uses up at least one row.
        for (; i < rows.size() && rows[i].employee.toUpper() == name.toUpper(); ++i) {
            const PayrollRow &r = rows[i];
            Money amount = r.amount;
            Money shown = amount;
            // Deductions are printed negative and taken from the net. Gross 1,000.00 with a Y row
            // of 153.00 whose name contains FICA counts half of it: -76.50 is shown and the net is
            // 923.50.
            if (r.kind == QLatin1String("Y")) {
                if (halved(r))
                    amount = half(amount);
                net -= amount;
                description = QStringLiteral("  ") + r.catName;
                shown = -amount;
            } else if (r.kind == QLatin1String("X")) {
                description = r.subName;
                net += amount;
            }
            out.push_back({margin + captionAndAmount(description, FormatBalance(shown, false)), false});
        }
        // 7 + 37 + 2 = 46 blanks and 16 signs end at character 62, the right edge of the amount
        // field.
        out.push_back({QString(int(margin.size()) + kDescriptionWidth + 2, QLatin1Char(' '))
                           + QString(kPayAmountWidth - 2, QLatin1Char('=')),
                       false});
        out.push_back({margin + captionAndAmount(QStringLiteral("Net Payment"), FormatBalance(net, false)), false});
        // Only between employees, so the report does not end with an empty page.
        if (i < rows.size())
            out.push_back({QStringLiteral("Page Break"), false});
    }
    return toLines(out);
}

// Turns the rows into a table with kinds and categories down the side and employees across, with a
// total column at the right. `columns` is set to the number of columns including that total, so it
// is 1 when there are no rows.
GridArray PayrollSummaryLines(const std::vector<PayrollRow> &rows, const QString &totalWord, int &columns)
{
    struct Column
    {
        QString name;
        Money totals[3];
    };
    struct SummaryRow
    {
        QString key;
        std::vector<Money> cells;
        QString description;
    };
    std::vector<Column> cols;
    std::vector<int> columnOf(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A new column starts whenever the employee differs from the row before, which gives one
        // column per employee only if the rows are sorted by employee.
        if (i == 0 || rows[i].employee != rows[i - 1].employee)
            cols.push_back({rows[i].employee, {}});
        columnOf[i] = int(cols.size()) - 1;
    }
    cols.push_back({totalWord, {}});
    columns = int(cols.size());

    // Built from the names, not the numbers, so entries of one kind that read alike share a table
    // row. The kind comes first, and `section` reads it back from position 0.
    const auto rowKey = [](const PayrollRow &r) {
        return (r.kind + fixed(r.catName, 35) + fixed(r.subName, 35)).toUpper();
    };
    std::vector<SummaryRow> table;
    std::map<QString, std::size_t> byKey;
    for (const PayrollRow &r : rows) {
        const QString key = rowKey(r);
        if (!byKey.count(key)) {
            byKey[key] = table.size();
            table.push_back(
                {key, std::vector<Money>(cols.size()), r.kind == QLatin1String("X") ? r.subName : r.catName});
        }
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const SummaryRow &a, const SummaryRow &b) { return a.key < b.key; });
    // Sorting has moved the table rows, so the positions noted while collecting them no longer
    // hold and are set again.
    byKey.clear();
    for (std::size_t t = 0; t < table.size(); ++t)
        byKey[table[t].key] = t;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Two rows of one employee with one key add up.
        SummaryRow &s = table[byKey[rowKey(rows[i])]];
        s.cells[std::size_t(columnOf[i])] += halved(rows[i]) ? half(rows[i].amount) : rows[i].amount;
    }
    // Stops one short of the end, because the last cell is the total itself.
    for (SummaryRow &s : table) {
        Money sum;
        for (std::size_t c = 0; c + 1 < cols.size(); ++c)
            sum += s.cells[c];
        s.cells.back() = sum;
    }

    // Kinds Y and Z share the third section and its total.
    const auto section = [](const QString &key) {
        const QChar k = key.at(0);
        return k == QLatin1Char('I') ? 0 : k == QLatin1Char('X') ? 1 : 2;
    };
    static const char *titles[3] = {"Payroll Income", "Payroll Expense", "Transfers"};
    static const char *totalTitles[3] = {"Total Payroll Income", "Total Payroll Expense", "Total Transfers"};
    const auto field = [](const QString &text) { return AmountColumnText(text, 17); };

    std::vector<std::pair<QString, bool>> out;
    int blocksSinceBreak = 0;
    // Prints five columns at a time, repeating all table rows for each block. Six employees and
    // the total make seven columns, printed as blocks of five and two.
    for (std::size_t first = 0; first < cols.size(); first += 5) {
        const std::size_t last = std::min(cols.size(), first + 5);
        for (std::size_t t = 0; t < table.size(); ++t) {
            const SummaryRow &s = table[t];
            const int sec = section(s.key);
            // Added before the row is printed, so that the total is complete when the section
            // closes. Each column belongs to one block only, so nothing is counted twice.
            for (std::size_t c = first; c < last; ++c)
                cols[c].totals[sec] += s.cells[c];
            if (t == 0) {
                // Each employee's name whole over its column, on as many
                // lines as it needs, the last lines beside "Category".
                std::vector<QStringList> names;
                qsizetype depth = 1;
                for (std::size_t c = first; c < last; ++c) {
                    names.push_back(headingLines(cols[c].name, 16));
                    depth = std::max(depth, names.back().size());
                }
                for (qsizetype l = 0; l < depth; ++l) {
                    QString heading =
                        (l + 1 == depth ? QStringLiteral("Category") : QString()).leftJustified(26, QLatin1Char(' '));
                    for (const QStringList &lines : names) {
                        // Aligns the names at the bottom: at a depth of 3, a name of one line
                        // gives -2 and -1, printed blank, and then 0 beside "Category".
                        const qsizetype at = l - (depth - lines.size());
                        heading += QLatin1Char(' ')
                            + (at >= 0 ? lines.at(at) : QString()).rightJustified(16, QLatin1Char(' '));
                    }
                    out.push_back({heading, false});
                }
                QString rule(26, QLatin1Char('='));
                for (std::size_t c = first; c < last; ++c)
                    rule += QLatin1Char(' ') + QString(16, QLatin1Char('='));
                out.push_back({rule, false});
                out.push_back({QString::fromLatin1(titles[sec]), false});
            }
            // One blank and 25 characters make up the 26 of the "Category" column; each amount
            // adds 17, a blank and the 16 that the rules span.
            QString line = QLatin1Char(' ') + fixed(s.description, 25);
            for (std::size_t c = first; c < last; ++c)
                line += field(FormatBalance(s.cells[c], false));
            out.push_back({line, false});
            const bool closes = t + 1 == table.size() || table[t + 1].key.at(0) != s.key.at(0);
            if (closes) {
                QString rule(26, QLatin1Char(' '));
                QString total = fixed(QString::fromLatin1(totalTitles[sec]), 26);
                for (std::size_t c = first; c < last; ++c) {
                    rule += QLatin1Char(' ') + QString(16, QLatin1Char('-'));
                    total += field(FormatBalance(cols[c].totals[sec], false));
                }
                out.push_back({rule, false});
                out.push_back({total, false});
                out.push_back({QStringLiteral(" "), false});
            }
        }
        // Two blocks go on a page. Twelve columns give blocks of 5 and 5, a break, then 2; ten
        // columns give no break, since nothing follows.
        if (++blocksSinceBreak == 2 && last < cols.size()) {
            out.push_back({QStringLiteral("Page Break"), false});
            blocksSinceBreak = 0;
        }
    }
    return toLines(out);
}

} // namespace zt::checkbook
