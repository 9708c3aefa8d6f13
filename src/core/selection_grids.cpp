/*
 * Builds tick grids from the code lists in memory and carries their ticks to and from small text
 * files in the program folder. A grid is first rebuilt with its rows unticked. A selection load
 * then ticks the rows whose keys the file names and returns the path, which the matching save
 * takes later. The order matters, because loading a selection adds no rows and can tick only what
 * the grid already holds. Keys are compared as text, so a number key and its padded line in the
 * file still meet.
 */
#include "core/selection_grids.h"

#include "core/code_list_state.h"
#include "core/lookups.h"
#include "core/program_folder.h"
#include "platform/db/db_error.h"
#include "platform/text/line_file.h"

#include <QFile>

namespace zt {

namespace {

constexpr int kTick = 0;
constexpr int kKey = 1;

// Goes by the stored type, not the look of the value: the int 0 is a number key, while a text "12"
// is not and gets no padding in the file.
bool isNumberKey(const QVariant &key)
{
    switch (key.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double: return true;
    default: return false;
    }
}

// The key as a line of the memory compares with it: the text, or the
// number's digits.
QString keyText(const QVariant &key)
{
    return key.toString();
}

// The key as the memory file writes it: a text unchanged, a number with a
// sign place in front (a blank when not negative) and a blank after it.
QString keyLine(const QVariant &key)
{
    if (!isNumberKey(key))
        return key.toString();
    const QString digits = key.toString();
    return (digits.startsWith(QLatin1Char('-')) ? QString() : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

// Empty and Null cells are ruled out before toBool and count as unticked.
bool isTicked(const QVariant &cell)
{
    return !isGridEmpty(cell) && !isGridNull(cell) && cell.toBool();
}

// Leaves the grid with its fixed first row, after which appendRow adds the others. The key keeps
// the type it is passed with, which later decides how keyLine writes it. Column 3 is filled only
// where the grid has one.
void startGrid(GridArray &grid, int lastColumn, const QVariant &key, const QString &description)
{
    grid.redim(1, 1, 0, lastColumn);
    grid.setValue(1, kTick, false);
    grid.setValue(1, kKey, key);
    grid.setValue(1, 2, description);
    if (lastColumn >= 3)
        grid.setValue(1, 3, QString());
}

// The new row's number is read back after the insert. Only the tick is set here; the caller fills
// the key and the other columns.
int appendRow(GridArray &grid)
{
    grid.insertRows(grid.rowUpper() + 1);
    const int row = grid.rowUpper();
    grid.setValue(row, kTick, false);
    return row;
}

// The parts are joined without a separator: "ZT-GroupSel" and "Checkbook" give
// "ZT-GroupSelCheckbook.mem".
QString memoryPath(const QString &stem, const QString &context)
{
    return programFile(stem + context + QStringLiteral(".mem"));
}

// Sets ticks and never clears one, so ticks already in the grid stay. A line whose key has no row
// in the grid is passed over.
void applyMemory(GridArray &grid, const QString &path)
{
    // Must come before the exists test, which follows links: a link to a missing target would
    // otherwise pass for a missing file.
    RequireOwnFileOrMissing(path);
    if (!QFile::exists(path))
        return;
    const auto lines = readLines(path, LineEncoding::Utf8);
    if (!lines)
        throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error"), path);
    for (const QString &raw : *lines) {
        // Trimming takes off the blanks keyLine puts around a number, so the line " 0 " matches
        // the key 0.
        const QString line = raw.trimmed();
        // The loop does not stop at a match: rows that share a key are all ticked.
        for (int row = grid.rowLower(); row <= grid.rowUpper(); ++row)
            if (keyText(grid.value(row, kKey)) == line)
                grid.setValue(row, kTick, true);
    }
}

void saveMemory(const GridArray &grid, const QString &path)
{
    QStringList content;
    for (int row = 1; row <= grid.rowUpper(); ++row)
        if (isTicked(grid.value(row, kTick)))
            content << keyLine(grid.value(row, kKey));
    // Asked before the branch, so that it covers both the removal and the write.
    RequireOwnFileOrMissing(path);
    if (content.isEmpty()) {
        // A file that was never there counts as removed, so saving an unticked grid twice is no
        // error.
        if (!RemoveOwnFile(path))
            throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error"), path);
        return;
    }
    if (!saveLines(path, content, LineEncoding::Utf8))
        throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error"), path);
}

} // namespace

void LoadGroupSelectGrid(int gridType, GridArray &grid)
{
    FreshenCodeLists();
    startGrid(grid, 2, QStringLiteral("---"), gridType == 1 ? QStringLiteral("Undefined") : QStringLiteral("Generic"));
    // The list's last record is its empty end record.
    for (const GroupCodeEntry &g : GroupCodeRows()) {
        // Subgroups are type 1; for any other type the first row reads "Generic".
        if (g.Type != gridType)
            continue;
        const int row = appendRow(grid);
        grid.setValue(row, kKey, g.Abbr);
        grid.setValue(row, 2, g.Desc);
    }
}

void LoadChkSelectGrid(const QString &kinds, const QString &accountTypes, GridArray &grid)
{
    FreshenCodeLists();
    // The key is the int 0, not a text, which is why the memory file holds it padded. Without a
    // report word reader the description stays empty.
    startGrid(grid, 3, 0, gReportWordReader ? gReportWordReader(QStringLiteral("l_other")) : QString());
    for (const CategoryEntry &e : CategoryList()) {
        // `kinds` is searched as a text, so "CS" admits the kinds C and S. The empty kind needs
        // its own test, since an empty text is contained in any other.
        if (e.kind.isEmpty() || !kinds.contains(e.kind))
            continue;
        const bool account = e.kind == QLatin1String("A");
        if (account && !accountTypes.contains(e.type))
            continue; // an empty type is contained in any text
        QString name;
        QString caption;
        if (account) {
            name = GetCategoryDesc(e.ptr, true, e.kind, true); // plain name: no brackets, no suffix
            // Any account type besides L and A is captioned as a bank.
            caption = e.type == QLatin1String("L") ? QStringLiteral("Liability")
                : e.type == QLatin1String("A")     ? QStringLiteral("Asset")
                                                   : QStringLiteral("Bank");
        } else {
            name = GetCategoryDesc(e.ptr, false, e.kind, true);
            if (e.kind == QLatin1String("C"))
                caption = QStringLiteral("Category");
            else if (e.kind == QLatin1String("S"))
                caption = QStringLiteral("Subcategory");
        }
        const int row = appendRow(grid);
        // The kind in front keeps entries of different kinds with the same pointer apart: "A12"
        // and "C12" are two keys.
        grid.setValue(row, kKey, e.kind + QString::number(e.ptr));
        grid.setValue(row, 2, name);
        grid.setValue(row, 3, caption);
    }
}

QString GroupSelectionPath(int gridType, const QString &context)
{
    return memoryPath(gridType == 1 ? kSubgroupSelStem : kGroupSelStem, context);
}

QString ChkSelectionPath(const QString &fileKind, const QString &context)
{
    return memoryPath(fileKind == QLatin1String("C") ? kChkCategorySelStem : kChkAcctSelStem, context);
}

// The path is returned even when no memory exists yet, so the caller can hand it to
// SaveGroupSelection.
QString LoadGroupSelection(GridArray &grid, int gridType, const QString &context)
{
    const QString path = GroupSelectionPath(gridType, context);
    applyMemory(grid, path);
    return path;
}

QString LoadChkSelection(GridArray &grid, const QString &fileKind, const QString &context)
{
    const QString path = ChkSelectionPath(fileKind, context);
    applyMemory(grid, path);
    return path;
}

void SaveGroupSelection(const GridArray &grid, const QString &path)
{
    saveMemory(grid, path);
}

void SaveChkSelection(const GridArray &grid, const QString &path)
{
    saveMemory(grid, path);
}

// The first row with the key decides, even if a later row with the same key is ticked. The number
// key 0 is found by "0" or " 0 ".
bool IsGridRowSelected(const GridArray &grid, const QString &code)
{
    const QString wanted = code.trimmed();
    for (int row = 1; row <= grid.rowUpper(); ++row)
        if (keyText(grid.value(row, kKey)) == wanted)
            return isTicked(grid.value(row, kTick));
    return false;
}

// Both scans start at the grid's outer ends, so they find the outermost ticks and the gaps between
// are filled. With ticks in rows 2 and 9 and a click on 5, first is 2 and last is 9, and rows 2 to
// 9 end up ticked. `clickedRow` must be a row of the grid.
bool ExtendGridSelection(GridArray &grid, int clickedRow, int tickColumn)
{
    const int lastRow = grid.rowUpper();
    int first = clickedRow;
    for (int row = 1; row <= clickedRow; ++row) {
        if (isTicked(grid.value(row, tickColumn))) {
            first = row;
            break;
        }
    }
    // With no tick at or below the clicked row, last stays -1 and the second filling loop does not
    // run.
    int last = -1;
    for (int row = lastRow; row >= clickedRow; --row) {
        if (isTicked(grid.value(row, tickColumn))) {
            last = row;
            break;
        }
    }
    for (int row = first; row <= clickedRow; ++row)
        grid.setValue(row, tickColumn, true);
    for (int row = clickedRow; row <= last; ++row)
        grid.setValue(row, tickColumn, true);
    return true;
}

} // namespace zt
