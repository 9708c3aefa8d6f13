#pragma once
// The three category lists: invoice subcategories ("I"), checkbook
// categories ("C", each income or expense) and checkbook subcategories ("S").
// Their queries, the duplicate test and write of the editor, deletion with
// the clearing of every reference, and the plain report's lines.
#include "platform/array/grid_array.h"
#include "platform/db/database.h"

#include <QString>

namespace zt {

struct CategoryTable
{
    QString table;    // InvoiceSubCategories, ChkCategories, ChkSubCategories
    QString key;      // invsub_ptr, cat_ptr, sub_ptr
    QString desc;     // invsub_desc, cat_desc, sub_desc
    QString reptDesc; // invsubrept_desc, catrept_desc, subrept_desc
    QString caption;  // "Invoice Subcategories", ...
    QString rowWord;  // "Invoice Subcategory", ...
};

// The table of a list kind; throws std::invalid_argument for another kind.
const CategoryTable &categoryTable(const QString &catType);

// The sort clause of a heading (0 description, 1 full description, 2 the
// kind, for "C" only); empty for a heading that does not sort.
QString categorySortClause(const QString &catType, int column);

// The list's rows (every field of the kind's table) in the given sort clause
// (one of categorySortClause's). Throws DbError when the table cannot be read.
db::ResultSet ReadCategoryList(db::Database &dataDb, const QString &catType, const QString &sortClause);

enum class CategoryCheck {
    Ok,
    NoDescription,
    Duplicate
};
QString categoryCheckMessage(CategoryCheck check); // "You must enter a Description", "That description already exists."

struct CategoryInput
{
    QString desc;
    QString reptDesc;
    bool expense = false; // "C" only
};

// The editor's test: a description, and unless an edit keeps the same
// description (in any letter case) and kind, no row of the list with that
// description (and kind, for "C"), compared without regard to case.
CategoryCheck CheckCategory(db::Database &dataDb, const QString &catType, qint64 editKey, const QString &loadedDesc,
                            bool loadedExpense, const CategoryInput &input);

// Writes the trimmed descriptions (and the kind) into a new row when
// `editKey` is 0 (a new checkbook category with twelve budgets of 0); else
// into the row `editKey` only those that differ from `loaded` (the row as the
// editor showed it), so that what another workstation stored meanwhile into
// the others stays. Returns the row's key. Throws db::RowChangedError (gone)
// when there was something to write and the row no longer exists, and
// DbError (3022 when the unique index refuses).
qint64 SaveCategory(db::Database &dataDb, const QString &catType, qint64 editKey, const CategoryInput &loaded,
                    const CategoryInput &input);

// Deletes the row and, in the same transaction, sets every reference to it
// to 0 (uncategorised): invoice transaction splits for "I"; checkbook
// splits, memorized transactions and payroll percentages for "C" and "S".
// Transfer splits (negative keys) are never touched. Throws DbError; then
// nothing has changed.
void DeleteCategory(db::Database &dataDb, const QString &catType, qint64 key);

// The plain report's lines (rows 1.., column 0 text, column 1 bold) of the
// whole list in the given sort clause. Throws DbError.
GridArray CategoryReportLines(db::Database &dataDb, const QString &catType, const QString &sortClause);

} // namespace zt
