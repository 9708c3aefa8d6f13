/*
 * Builds toolbar buttons, menu commands and read-only tables for the set-up list windows, and
 * reads back the key that a table row carries. Each window passes its own callbacks, which are
 * connected to Qt signals. The row key is looked for as Qt::UserRole data on the cell in column 0,
 * so code that fills such a table must put it there.
 */
#include "setup_lists/ui/form_support.h"

#include "core/session_state.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>

namespace zt {

QToolButton *makeToolButton(QWidget *parent, int index, const QString &text, const QString &toolTip)
{
    QToolButton *b = MakeToolButton(parent, QStringLiteral("SSCTool_%1").arg(index), text, toolTip);
    b->setAutoRaise(true);
    return b;
}

QList<QToolButton *> addToolButtons(QHBoxLayout &row, QWidget *parent, const QStringList &texts,
                                    const QStringList &toolTips, const std::function<void(int)> &clicked)
{
    QList<QToolButton *> buttons;
    for (int i = 0; i < texts.size(); ++i) {
        // toolTips.value(i) gives an empty string when there are fewer tool-tips than texts, where
        // toolTips[i] would be out of range.
        QToolButton *b = makeToolButton(parent, i, texts[i], toolTips.value(i));
        row.addWidget(b);
        // `clicked` and `i` are captured by copy, as both are gone by the time of a click.
        QObject::connect(b, &QToolButton::clicked, parent, [clicked, i] { clicked(i); });
        buttons.append(b);
    }
    row.addStretch();
    return buttons;
}

QAction *addMenuCommand(QMenuBar &menu, const QString &name, const QString &text, const std::function<void()> &slot)
{
    QAction *a = menu.addAction(text);
    a->setObjectName(name);
    QObject::connect(a, &QAction::triggered, &menu, slot);
    return a;
}

QTableWidget *makeListGrid(QWidget *parent, const QString &objectName)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(objectName);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: #0000FF; selection-color: #FFFFFF; }"));
    return g;
}

qint64 listRowKey(const QTableWidget &grid, int row)
{
    // A table without a current row reports -1, which gives 0 here.
    if (row < 0 || row >= grid.rowCount() || !grid.item(row, 0))
        return 0;
    return grid.item(row, 0)->data(Qt::UserRole).toLongLong();
}

bool isReportOnlyUser()
{
    return gUserLevel == 3;
}

} // namespace zt
