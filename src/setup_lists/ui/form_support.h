#pragma once
// Small pieces shared by the set-up list windows: toolbar buttons named as
// a control array and a read-only list grid that keeps each row's key.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QHBoxLayout;
class QMenuBar;
class QTableWidget;
class QToolButton;
class QWidget;

namespace zt {

// A toolbar button "SSCTool_<index>" with a tool-tip.
QToolButton *makeToolButton(QWidget *parent, int index, const QString &text, const QString &toolTip);

// Adds the toolbar buttons SSCTool_0, SSCTool_1, ... to `row`, one for each
// of `texts` with the tool-tip of the same index, then a stretch. A click on
// button i calls clicked(i). Returns the buttons in order.
QList<QToolButton *> addToolButtons(QHBoxLayout &row, QWidget *parent, const QStringList &texts,
                                    const QStringList &toolTips, const std::function<void(int)> &clicked);

// Adds the menu command `name` with `text` to `menu`; choosing it calls `slot`.
QAction *addMenuCommand(QMenuBar &menu, const QString &name, const QString &text, const std::function<void()> &slot);

// A read-only, single-row-selecting table for a list window.
QTableWidget *makeListGrid(QWidget *parent, const QString &objectName);

// The key kept in column 0 of a list grid's row; 0 when the row is missing.
qint64 listRowKey(const QTableWidget &grid, int row);

// Moves the sort colour of a list's headings from `oldColumn` to `newColumn`.
void markSortHeading(QTableWidget &grid, int oldColumn, int newColumn);

// Shows row `row` of a list grid as the chosen one (bold on light blue) or as
// a plain row, in its first `columns` cells.
void markListRow(QTableWidget &grid, int row, int columns, bool marked);

// Whether the logged-in user may only read (report-only, level 3).
bool isReportOnlyUser();

} // namespace zt
