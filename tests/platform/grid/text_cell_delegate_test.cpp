#include "platform/grid/text_cell_delegate.h"
#include "support/test_support.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace zt {
namespace {

// A grid of the lists' kind: texts that fit, one that does not, an amount
// to the right, a selected row, a cell of another colour, one on a
// background of its own, a ticked cell; with a style sheet, item rules.
struct Grid
{
    QStandardItemModel model{4, 4};
    QTableView view;

    Grid(int pointSize, int rowHeight, const QString &sheet, bool wrap)
    {
        const QStringList texts = {QStringLiteral("Smith"),
                                   QStringLiteral("Maximilian & Genevieve Alexandrova-Featherstonehaugh"),
                                   QStringLiteral("-12,345,678.99"),
                                   QStringLiteral("Ann"),
                                   QString(),
                                   QStringLiteral("0.00"),
                                   QStringLiteral("Żółć Ünïcödé"),
                                   QStringLiteral("Northwest Regional Aquatics"),
                                   QStringLiteral("1,234.56"),
                                   QStringLiteral("Lee"),
                                   QStringLiteral("ticked"),
                                   QStringLiteral("7.00")};
        for (int i = 0; i < texts.size(); ++i) {
            auto *item = new QStandardItem(texts[i]);
            if (i % 3 == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model.setItem(i / 3, i % 3, item);
        }
        model.item(1, 0)->setForeground(QColor(Qt::darkRed));
        model.item(0, 1)->setBackground(QColor(Qt::cyan));
        model.item(3, 1)->setCheckable(true);
        model.item(3, 1)->setCheckState(Qt::Checked);
        // Ticks alone, as the lists' "Select" columns show them, on every row
        // (the selected one too).
        const Qt::CheckState ticks[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
        for (int r = 0; r < 4; ++r) {
            auto *tick = new QStandardItem(QString());
            tick->setCheckable(true);
            tick->setCheckState(ticks[r]);
            model.setItem(r, 3, tick);
        }
        view.setModel(&model);
        view.setStyleSheet(sheet);
        view.setFont(QFont(QStringLiteral("Arial"), pointSize));
        view.verticalHeader()->setDefaultSectionSize(rowHeight);
        view.setWordWrap(wrap);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setColumnWidth(0, 90);
        view.setColumnWidth(1, 120);
        view.setColumnWidth(2, 100);
        view.setColumnWidth(3, 44);
        view.resize(420, 160);
        view.selectRow(2);
    }

    QImage shot()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view.render(&image);
        return image;
    }
};

// The lists' delegate paints every cell as the base delegate does: the same
// pixels for text that fits, text elided at the cell's edge, right-aligned
// amounts, the selected row's colours, a cell of its own colour, a tick
// beside a text and ticks alone.
TEST(TextCellDelegateTest, CellsLookAsTheBaseDelegatePaintsThem)
{
    // The browser's rows (8 points, the font's height and 6), and others
    // of the program's grids.
    const struct
    {
        int pointSize, rowHeight;
        QString sheet;
        bool wrap = false; // the view's word wrap (on for views that leave it as Qt sets it)
    } cases[] = {{8, 19, {}},
                 {8, 30, {}},
                 {9, 21, {}},
                 {10, 23, {}},
                 {10, 24, {}},
                 {12, 31, {}},
                 {8, 19, QStringLiteral("QTableView::item { background: rgb(255, 255, 192); }")},
                 {8, 19, {}, true},
                 {8, 30, {}, true},
                 {10, 24, {}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointSize << " points, rows of " << c.rowHeight << " "
                                        << c.sheet.toStdString() << (c.wrap ? " wrapped" : ""));
        Grid base(c.pointSize, c.rowHeight, c.sheet, c.wrap);
        const QImage expected = base.shot();
        Grid fast(c.pointSize, c.rowHeight, c.sheet, c.wrap);
        fast.view.setItemDelegate(new TextCellDelegate(&fast.view));
        const QImage painted = fast.shot();
        ASSERT_EQ(painted.size(), expected.size());
        EXPECT_EQ(test::DifferingPixels(painted, expected, QStringLiteral("text_cell_delegate")), 0)
            << "pixels differ from the base delegate's (images saved in the working folder)";
    }
}

} // namespace
} // namespace zt
