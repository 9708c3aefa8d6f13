/*
 * Moves the custom age groups between the database and a fixed 24-row grid. LoadAgeGroups fills
 * the grid and reports the stored pairs it showed, CheckAgeGroups completes, sorts and tests the
 * rows in place, and SaveAgeGroups compares the grid with those reported pairs to write just the
 * differences. Checking and saving both read cells through ageOf, so a row whose two ages read as
 * 0 counts as empty. The key functions at the end hold no state: one turns a key into a move, the
 * other turns the move into the next cell.
 */
#include "setup_lists/age_groups.h"

#include "platform/array/xarray_sort.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"

namespace zt {

namespace {

// Spaces are removed anywhere in the text, so "1 2" reads as 12. Text that is not a whole number
// also gives 0, because toInt returns 0 when it fails.
int ageOf(const QVariant &cell)
{
    QString digits = cell.toString();
    digits.remove(QLatin1Char(' '));
    return digits.toInt(); // empty reads as 0
}

// The high age comes first and both are padded to three digits, so text order equals (high, low)
// order: 11 to 12 gives "012011", which sorts before "014013" for 13 to 14. Unpadded, 9 would sort
// after 10.
QString keyOf(int low, int high)
{
    return QStringLiteral("%1%2").arg(high, 3, 10, QLatin1Char('0')).arg(low, 3, 10, QLatin1Char('0'));
}

// The key of nines lies above "109109", the largest key of a row that passes the checks, which
// keeps empty rows at the end of the sort.
void emptyRow(GridArray &rows, int r)
{
    rows.setValue(r, 1, QString());
    rows.setValue(r, 2, QString());
    rows.setValue(r, 3, QStringLiteral("999999"));
}

} // namespace

GridArray LoadAgeGroups(db::Database &dataDb, AgePairs *shown)
{
    if (shown)
        shown->clear();
    GridArray rows(1, kAgeGroupRows, 0, 4);
    for (int r = 1; r <= kAgeGroupRows; ++r) {
        rows.setValue(r, 0, QString::number(r));
        emptyRow(rows, r);
        rows.setValue(r, 4, QStringLiteral(" "));
    }
    // The first stored pair overwrites this default, since next also starts at 1. The default
    // never enters shown, so SaveAgeGroups treats it as new and inserts it if the user keeps it.
    rows.setValue(1, 1, QStringLiteral("0"));
    rows.setValue(1, 2, QStringLiteral("18"));
    rows.setValue(1, 3, keyOf(0, 18));
    const db::ResultSet stored = dataDb.select(
        QStringLiteral("SELECT \"low_age\", \"high_age\" FROM \"AGEGROUPS\" ORDER BY \"high_age\", \"low_age\""));
    int next = 1;
    for (const QVariantList &row : stored.rows) {
        const int low = row[0].toInt();
        const int high = row[1].toInt();
        if (low <= 0 && high <= 0)
            continue;
        // Leaving before the append keeps the remaining pairs out of shown; SaveAgeGroups deletes
        // only pairs it was given as loaded, so these survive a save.
        if (next > kAgeGroupRows)
            break; // the editor keeps 24 groups
        rows.setValue(next, 1, QString::number(low));
        rows.setValue(next, 2, QString::number(high));
        rows.setValue(next, 3, keyOf(low, high));
        if (shown)
            shown->append({low, high});
        ++next;
    }
    return rows;
}

// Writes the two age columns only; CheckAgeGroups rebuilds the sort keys in column 3.
void FillAgePreset(GridArray &rows, const QString &preset, int lowAge, int highAge)
{
    QList<QPair<int, int>> pairs;
    if (preset == QLatin1String("A")) {
        pairs = {{lowAge, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, highAge}};
    } else if (preset == QLatin1String("B")) {
        pairs = {{lowAge, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, highAge}};
    } else {
        const bool us = preset == QLatin1String("US");
        if (us)
            pairs = {{lowAge, 18}, {19, 24}};
        else
            pairs = {{lowAge, 24}};
        // The last band is cut at highAge. With 99 the bands run from 25 to 29 up to 95 to 99,
        // fifteen in all; with 97 the last one is 95 to 97.
        for (int low = 25; low <= highAge; low += 5)
            pairs.append({low, std::min(low + 4, highAge)});
    }
    for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r) {
        const int i = r - rows.rowLower();
        rows.setValue(r, 1, i < pairs.size() ? QString::number(pairs[i].first) : QString());
        rows.setValue(r, 2, i < pairs.size() ? QString::number(pairs[i].second) : QString());
    }
}

// The array is completed and reordered even when a row is refused, so failingRow is a position
// after the sort, not where the row was typed. It is 0 when all rows pass.
QString CheckAgeGroups(GridArray &rows, int &failingRow)
{
    failingRow = 0;
    for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r) {
        int low = ageOf(rows.value(r, 1));
        int high = ageOf(rows.value(r, 2));
        if (low == 0 && high == 0) {
            emptyRow(rows, r);
            continue;
        }
        // An open-ended group such as 25 with no high age becomes 25 to 109, with the key
        // "109025".
        if (low > 0 && high == 0)
            high = 109;
        rows.setValue(r, 1, QString::number(low));
        rows.setValue(r, 2, QString::number(high));
        rows.setValue(r, 3, keyOf(low, high));
    }
    XArraySort().Sort(rows, 3);
    // Groups by high and then low age, empty rows last; then renumbered.
    for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r)
        rows.setValue(r, 0, QString::number(r - rows.rowLower() + 1));
    // The sort has put equal pairs next to each other, so comparing each row with the previous one
    // finds duplicates. The first row must be left out of that test because these starting values
    // are its own ages.
    int lastLow = ageOf(rows.value(rows.rowLower(), 1));
    int lastHigh = ageOf(rows.value(rows.rowLower(), 2));
    for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r) {
        const int low = ageOf(rows.value(r, 1));
        const int high = ageOf(rows.value(r, 2));
        if (low == 0 && high == 0)
            continue;
        QString refusal;
        if (low > high)
            refusal = QStringLiteral("The low age cannot be greater than its corresponding high age !");
        else if (low > 109 || high > 109)
            refusal = QStringLiteral("Ages cannot be greater than 109 !");
        else if (r != rows.rowLower() && low == lastLow && high == lastHigh)
            refusal = QStringLiteral("Age groups cannot be duplicated !");
        if (!refusal.isEmpty()) {
            failingRow = r;
            return refusal;
        }
        lastLow = low;
        lastHigh = high;
    }
    return {};
}

// If 0 to 10 and 11 to 12 were loaded and the grid now holds 0 to 10 and 11 to 14, this deletes 11
// to 12, inserts 11 to 14 and leaves 0 to 10 alone.
void SaveAgeGroups(db::Database &dataDb, const AgePairs &loaded, const GridArray &rows)
{
    AgePairs now;
    for (int r = rows.rowLower(); r <= rows.rowUpper(); ++r) {
        const int low = ageOf(rows.value(r, 1));
        const int high = ageOf(rows.value(r, 2));
        if ((low > 0 || high > 0) && !now.contains(qMakePair(low, high)))
            now.append({low, high});
    }
    db::Transaction tx(dataDb);
    for (const auto &[low, high] : loaded)
        if (!now.contains(qMakePair(low, high)))
            dataDb.execute(QStringLiteral("DELETE FROM \"AGEGROUPS\" WHERE \"low_age\" = ? AND \"high_age\" = ?"),
                           {low, high});
    const QString add =
        QStringLiteral("INSERT INTO \"AGEGROUPS\" (\"low_age\", \"high_age\") SELECT ?, ? WHERE NOT "
                       "EXISTS (SELECT 1 FROM \"AGEGROUPS\" WHERE \"low_age\" = ? AND \"high_age\" = ?)");
    for (const auto &[low, high] : now)
        if (!loaded.contains(qMakePair(low, high)))
            dataDb.execute(add, {low, high, low, high});
    // Asks the table rather than the grid, and only after the deletes and inserts, because groups
    // the grid never showed may still be stored.
    const QVariant left = dataDb.scalar(QStringLiteral("SELECT 1 FROM \"AGEGROUPS\" WHERE COALESCE(\"low_age\", 0) > 0 "
                                                       "OR COALESCE(\"high_age\", 0) > 0 LIMIT 1"));
    if (!left.isValid())
        dataDb.execute(add, {0, 99, 0, 99});
    tx.commit();
}

AgeGridNav AgeGridNavForKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Up: return shift ? AgeGridNav::None : AgeGridNav::Up;
    case Qt::Key_Down: return shift ? AgeGridNav::None : AgeGridNav::Down;
    case Qt::Key_Left: return shift ? AgeGridNav::None : AgeGridNav::Back;
    // Qt normally reports Shift+Tab as Key_Backtab; the Tab case below also covers a plain Key_Tab
    // that arrives with Shift.
    case Qt::Key_Backtab: return AgeGridNav::Back;
    case Qt::Key_Tab: return shift ? AgeGridNav::Back : AgeGridNav::Forward;
    case Qt::Key_Right: return AgeGridNav::Forward;
    case Qt::Key_Return:
    case Qt::Key_Enter: return shift ? AgeGridNav::None : AgeGridNav::Forward;
    default: return AgeGridNav::None;
    }
}

namespace {

// Forward and Back run through the cells in reading order: forward from (3, 2) gives (4, 1), and
// back from (4, 1) gives (3, 2). The edge tests use lastEditRow, not row, so the result can still
// lie outside the grid when the two differ.
QPair<int, int> ageGridStep(AgeGridNav nav, int row, int column, int lastEditRow)
{
    const bool low = column == 1;
    switch (nav) {
    case AgeGridNav::Forward:
        if (!low && lastEditRow >= kAgeGroupRows)
            break;
        return low ? QPair<int, int>{row, 2} : QPair<int, int>{row + 1, 1};
    case AgeGridNav::Back:
        if (low && lastEditRow <= 1)
            break;
        return low ? QPair<int, int>{row - 1, 2} : QPair<int, int>{row, 1};
    case AgeGridNav::Down:
        if (lastEditRow >= kAgeGroupRows)
            break;
        return {row + 1, column};
    case AgeGridNav::Up:
        if (lastEditRow <= 1)
            break;
        return {row - 1, column};
    case AgeGridNav::None: break;
    }
    return {row, column};
}

} // namespace

// Catches what the edge tests let through: Down from row 24 with lastEditRow 23 yields row 25, so
// the cell stays where it was.
QPair<int, int> AgeGridMove(AgeGridNav nav, int row, int column, int lastEditRow)
{
    const QPair<int, int> to = ageGridStep(nav, row, column, lastEditRow);
    return to.first >= 1 && to.first <= kAgeGroupRows ? to : QPair<int, int>{row, column};
}

} // namespace zt
