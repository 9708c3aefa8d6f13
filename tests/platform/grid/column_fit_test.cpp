// Text columns that share a grid's width by what their texts need: short
// texts keep their width whole, long ones share the rest, and a column
// with little to show gives its room to the others.
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_array_model.h"

#include <gtest/gtest.h>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace zt {

TEST(ShareByNeed, MeetsShortNeedsWholeAndSharesTheRestEvenly)
{
    const struct
    {
        const char *name;
        QList<int> needs, least;
        int room;
        QList<int> widths;
    } cases[] = {
        {"all fit: the room left over goes by need", {100, 50, 50}, {10, 10, 10}, 400, {200, 100, 100}},
        {"a short text keeps its need, the long ones share the rest",
         {300, 40, 300},
         {10, 10, 10},
         400,
         {180, 40, 180}},
        {"too little room: each the same", {300, 300, 300}, {10, 10, 10}, 300, {100, 100, 100}},
        {"never below its heading", {300, 5, 300}, {10, 60, 10}, 200, {70, 60, 70}},
        {"no room at all", {100, 100}, {20, 30}, -50, {20, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareByNeed(c.needs, c.least, c.room), c.widths);
    }
}

// A payee and a note of 35 characters beside an empty category: the grid's
// room goes to the payee and the note, each shown whole.
TEST(ShareColumnsByNeed, AnEmptyColumnGivesItsRoomToTheLongTexts)
{
    GridArray rows(0, 1, 0, 3);
    rows.setValue(0, 0, QStringLiteral("03-Sep-24"));
    rows.setValue(0, 1, QStringLiteral("Northwest Regional Aquatics Center"));
    rows.setValue(0, 2, QString());
    rows.setValue(0, 3, QStringLiteral("Spring invitational lane rental 03"));
    rows.setValue(1, 0, QStringLiteral("04-Sep-24"));
    rows.setValue(1, 1, QStringLiteral("Meet fees"));
    rows.setValue(1, 3, QStringLiteral("September"));
    GridArrayModel model;
    model.setArray(&rows);
    for (int c = 0; c < 4; ++c)
        model.setColumnCaption(c, QStringList{"Date", "Payee", "Category", "Note"}.at(c));
    QTableView view;
    view.setModel(&model);
    view.resize(720, 200);
    view.show();
    view.setColumnWidth(0, 80);
    KeepColumnsSharedByNeed(view, {1, 2, 3});
    const QFontMetrics fm(view.font());
    const QList<int> needs = ColumnNeeds(view, {1, 2, 3});
    EXPECT_GE(view.columnWidth(1), fm.horizontalAdvance(rows.value(0, 1).toString()));
    EXPECT_GE(view.columnWidth(3), fm.horizontalAdvance(rows.value(0, 3).toString()));
    EXPECT_LT(view.columnWidth(2), view.columnWidth(1) / 2);
    EXPECT_LE(view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2) + view.columnWidth(3),
              view.viewport()->width());

    // Narrower, the two long texts share what is left evenly.
    view.resize(420, 200);
    QApplication::processEvents();
    EXPECT_LT(view.columnWidth(1), needs[0]);
    EXPECT_NEAR(view.columnWidth(1), view.columnWidth(3), 1);
    EXPECT_GE(view.columnWidth(2), fm.horizontalAdvance(QStringLiteral("Category")));
}

namespace {

// 20,000 rows of a date, a name, a category and a note; the row `longRow`
// has a long name. Counts the texts asked for.
class CountingRows : public QAbstractTableModel
{
public:
    static constexpr int kRows = 20000;
    int longRow = kRows - 1;
    mutable int asked = 0;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        ++asked;
        switch (index.column()) {
        case 0: return QStringLiteral("03-Sep-24");
        case 1: return index.row() == longRow ? longName() : QStringLiteral("Meet fees %1").arg(index.row());
        case 2: return QStringLiteral("Rent");
        default: return QStringLiteral("Lane %1").arg(index.row() % 8);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QStringList{"Date", "Name", "Category", "Note"}.at(section);
    }
    void replaceRows()
    {
        beginResetModel();
        endResetModel();
    }
    static QString longName() { return QStringLiteral("Northwest Regional Aquatics Center"); }
};

} // namespace

// A grid of 20,000 rows asks for the texts of the rows on screen only,
// when shown, resized and after its rows change: a small multiple of the
// rows on screen in all, never the whole list. The long name on screen
// after the change shows whole.
TEST(ShareColumnsByNeed, MeasuresTheRowsOnScreenOnly)
{
    CountingRows rows;
    QTableView view;
    view.setModel(&rows);
    view.resize(720, 300);
    view.setColumnWidth(0, 80);
    KeepColumnsSharedByNeed(view, {1, 2, 3});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const QSize size : {QSize(700, 320), QSize(760, 300), QSize(720, 300)}) {
        view.resize(size);
        QApplication::processEvents();
    }
    view.scrollToBottom();
    rows.replaceRows();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const int onScreen = view.rowAt(view.viewport()->height() - 1) - view.rowAt(0) + 1;
    ASSERT_GT(onScreen, 3);
    EXPECT_LE(rows.asked, 20 * onScreen * rows.columnCount()) << "rows on screen: " << onScreen;
    EXPECT_GE(view.columnWidth(1), view.fontMetrics().horizontalAdvance(CountingRows::longName()));
}

} // namespace zt
