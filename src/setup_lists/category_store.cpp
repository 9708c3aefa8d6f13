/*
 * Runs three similar category lists through one set of functions. The kind letter selects a
 * CategoryTable, whose table and column names are then built into the SQL, while the values are
 * bound as parameters. An editor calls CheckCategory before SaveCategory, since saving does not
 * repeat the test for an empty or duplicate description. Kind "C" differs throughout: its rows
 * also carry income or expense, which takes part in sorting, duplicate testing, saving and the
 * report.
 */
#include "setup_lists/category_store.h"

#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/settings_fields.h"
#include "platform/db/transaction.h"

#include <stdexcept>

namespace zt {

// The entries are static, so the returned reference stays valid after the call and callers can
// hold it without copying.
const CategoryTable &categoryTable(const QString &catType)
{
    static const CategoryTable invoice{"InvoiceSubCategories",  "invsub_ptr",         "invsub_desc", "invsubrept_desc",
                                       "Invoice Subcategories", "Invoice Subcategory"};
    static const CategoryTable category{"ChkCategories",        "cat_ptr",           "cat_desc", "catrept_desc",
                                        "Checkbook Categories", "Checkbook Category"};
    static const CategoryTable sub{
        "ChkSubCategories", "sub_ptr", "sub_desc", "subrept_desc", "Checkbook Subcategories", "Checkbook Subcategory"};
    if (catType == QLatin1String("I"))
        return invoice;
    if (catType == QLatin1String("C"))
        return category;
    if (catType == QLatin1String("S"))
        return sub;
    throw std::invalid_argument("category list kind must be I, C or S");
}

QString categorySortClause(const QString &catType, int column)
{
    const CategoryTable &t = categoryTable(catType);
    switch (column) {
    case 0: return db::quoteIdent(t.desc);
    // Rows that share a full description are ordered by the short one.
    case 1: return db::quoteIdent(t.reptDesc) + QStringLiteral(", ") + db::quoteIdent(t.desc);
    case 2:
        // The stored letters are "I" and "X", so income rows come before expense rows, each group
        // sorted by full and then short description.
        if (catType == QLatin1String("C"))
            return QStringLiteral("\"income_expense\", \"catrept_desc\", \"cat_desc\"");
        return {};
    default: return {};
    }
}

// The sort clause goes into the SQL as it stands. It must not be the empty result
// categorySortClause gives for a heading that does not sort, as ORDER BY needs at least one term.
db::ResultSet ReadCategoryList(db::Database &dataDb, const QString &catType, const QString &sortClause)
{
    return dataDb.select(QStringLiteral("SELECT * FROM ") + db::quoteIdent(categoryTable(catType).table)
                         + QStringLiteral(" ORDER BY ") + sortClause);
}

QString categoryCheckMessage(CategoryCheck check)
{
    switch (check) {
    case CategoryCheck::NoDescription: return QStringLiteral("You must enter a Description");
    case CategoryCheck::Duplicate: return QStringLiteral("That description already exists.");
    case CategoryCheck::Ok: break;
    }
    return {};
}

CategoryCheck CheckCategory(db::Database &dataDb, const QString &catType, qint64 editKey, const QString &loadedDesc,
                            bool loadedExpense, const CategoryInput &input)
{
    const CategoryTable &t = categoryTable(catType);
    const QString desc = input.desc.trimmed();
    if (desc.isEmpty())
        return CategoryCheck::NoDescription;
    const bool isC = catType == QLatin1String("C");
    // An edit that changes only letter case, such as "Dues" to "DUES", or only the full
    // description passes without a query, even if another row already has the same description.
    // For "C", switching between income and expense does go on to the query.
    if (editKey != 0 && db::sameApartFromCase(desc, loadedDesc.trimmed()) && (!isC || input.expense == loadedExpense))
        return CategoryCheck::Ok;
    // Descriptions compare without regard to case; the column's NOCASE folds
    // only A-Z, so the test folds by itself.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + db::quoteIdent(t.table) + QStringLiteral(" WHERE foldcase(")
        + db::quoteIdent(t.desc) + QStringLiteral(") = foldcase(?) AND ") + db::quoteIdent(t.key)
        + QStringLiteral(" <> ?");
    // The edited row's own key is excluded so that it cannot count as its own duplicate; for a new
    // row the key is 0.
    QVariantList params{desc, editKey};
    // The same description may exist once as income and once as expense, so only rows of the
    // chosen kind count.
    if (isC) {
        sql += QStringLiteral(" AND \"income_expense\" = ?");
        params << (input.expense ? QStringLiteral("X") : QStringLiteral("I"));
    }
    return dataDb.scalar(sql, params).toInt() > 0 ? CategoryCheck::Duplicate : CategoryCheck::Ok;
}

qint64 SaveCategory(db::Database &dataDb, const QString &catType, qint64 editKey, const CategoryInput &loaded,
                    const CategoryInput &input)
{
    const CategoryTable &t = categoryTable(catType);
    const bool isC = catType == QLatin1String("C");
    // The fields as the row stores them.
    const auto fields = [&](const CategoryInput &c) {
        db::FieldList f{{t.desc, c.desc.trimmed()}, {t.reptDesc, c.reptDesc.trimmed()}};
        if (isC)
            f.append({QStringLiteral("income_expense"), c.expense ? QStringLiteral("X") : QStringLiteral("I")});
        return f;
    };
    if (editKey != 0) {
        db::WriteEditedRow(dataDb, t.table, db::quoteIdent(t.key) + QStringLiteral(" = ?"), {editKey}, fields(loaded),
                           fields(input));
        return editKey;
    }
    // Columns and values are filled in step, since the placeholders are bound by position. A "C"
    // row gets 15 of them, two descriptions, the kind and twelve months; the other kinds get 2.
    QStringList columns;
    QVariantList values;
    for (const auto &[column, value] : fields(input)) {
        columns << column;
        values << value;
    }
    if (isC)
        for (int m = 1; m <= 12; ++m) {
            columns << QStringLiteral("month_%1").arg(m);
            values << 0;
        }
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << db::quoteIdent(c);
        marks << QStringLiteral("?");
    }
    dataDb.execute(QStringLiteral("INSERT INTO ") + db::quoteIdent(t.table) + QStringLiteral(" (")
                       + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                       + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                   values);
    // Must directly follow the insert, because another insert on this connection would change the
    // result.
    return dataDb.lastInsertRowId();
}

// References are cleared before the row is deleted, all in one transaction, so no split is left
// pointing at a missing category if a step fails.
void DeleteCategory(db::Database &dataDb, const QString &catType, qint64 key)
{
    const CategoryTable &t = categoryTable(catType);
    // Sets one column to 0 where it holds the key; other columns of the same row keep their
    // values.
    auto clear = [&](const QString &table, const QString &column) {
        dataDb.execute(QStringLiteral("UPDATE ") + db::quoteIdent(table) + QStringLiteral(" SET ")
                           + db::quoteIdent(column) + QStringLiteral(" = 0 WHERE ") + db::quoteIdent(column)
                           + QStringLiteral(" = ?"),
                       {key});
    };
    db::Transaction tx(dataDb);
    if (catType == QLatin1String("I")) {
        clear(QStringLiteral("InvoiceSplitTran"), QStringLiteral("invsub_ptr"));
    } else {
        const QString column = catType == QLatin1String("C") ? QStringLiteral("cat_ptr") : QStringLiteral("sub_ptr");
        clear(QStringLiteral("ChkSplitTran"), column);
        clear(QStringLiteral("ChkPayrollPercentages"), column);
        // A memorized transaction holds up to 15 splits in numbered columns, cat_ptr1 to cat_ptr15
        // or sub_ptr1 to sub_ptr15. Each is updated separately, so a row using the category in
        // only one of them keeps the others.
        for (int n = 1; n <= 15; ++n)
            clear(QStringLiteral("ChkMemorizedTran"), column + QString::number(n));
    }
    dataDb.execute(QStringLiteral("DELETE FROM ") + db::quoteIdent(t.table) + QStringLiteral(" WHERE ")
                       + db::quoteIdent(t.key) + QStringLiteral(" = ?"),
                   {key});
    tx.commit();
}

GridArray CategoryReportLines(db::Database &dataDb, const QString &catType, const QString &sortClause)
{
    const CategoryTable &t = categoryTable(catType);
    const bool isC = catType == QLatin1String("C");
    const db::ResultSet rows = ReadCategoryList(dataDb, catType, sortClause);
    // Two extra rows hold the heading and the rule, so an empty list still gives those two lines.
    GridArray lines(1, int(rows.size()) + 2, 0, 1);
    const QString indent(7, QLatin1Char(' '));
    QString heading = indent + QStringLiteral("Description        Full Description");
    QString rule = indent + QStringLiteral("-----------------  ") + QString(35, QLatin1Char('-'));
    if (isC) {
        // Column 63 is where the kind starts in the data lines: 7 indent, 17 description, 2 gap,
        // 35 full description and 2 gap. Changing one of these widths means changing the heading,
        // the rule and the rows together.
        heading = heading.leftJustified(63, QLatin1Char(' ')) + QStringLiteral("Type");
        rule += QStringLiteral("  ") + QString(12, QLatin1Char('-'));
    }
    lines.setValue(1, 0, heading);
    lines.setValue(1, 1, true);
    lines.setValue(2, 0, rule);
    lines.setValue(2, 1, true);
    for (int r = 0; r < rows.size(); ++r) {
        const QString desc = rows.value(r, t.desc).toString();
        const QString rept = rows.value(r, t.reptDesc).toString();
        // The final true cuts a description longer than 17 characters, which keeps the next column
        // aligned.
        QString text = indent + desc.leftJustified(17, QLatin1Char(' '), true) + QStringLiteral("  ");
        if (isC) {
            // Any stored value other than "X", including an empty one, prints as Income.
            const QString kind = rows.value(r, QStringLiteral("income_expense")).toString() == QLatin1String("X")
                ? QStringLiteral("Expense")
                : QStringLiteral("Income");
            text += rept.leftJustified(35, QLatin1Char(' '), true) + QStringLiteral("  ")
                + kind.leftJustified(12, QLatin1Char(' '));
        } else {
            // Nothing follows the full description here, so it is neither padded nor cut.
            text += rept;
        }
        lines.setValue(r + 3, 0, text);
        lines.setValue(r + 3, 1, false);
    }
    return lines;
}

} // namespace zt
