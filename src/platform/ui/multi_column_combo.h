#pragma once
// A drop-down list whose rows have several columns. Each row is added as one
// text with its columns separated by ";" ("G;Gold" shows G beside Gold); the
// opened list shows the columns side by side at the widths of ColWidths, and
// the closed box shows the display column of the selected row. Value() gives
// the value column (the first by default) of the selected row.
#include <QComboBox>
#include <QList>
#include <QString>

class QStandardItemModel;
class QTreeView;

namespace zt::ui {

class MultiColumnCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit MultiColumnCombo(QWidget *parent = nullptr);

    // Appends a row at the end; its columns are the parts of `row` between ";".
    void addRow(const QString &row);
    // Appends a row of the given columns, taken as they are (a ";" inside
    // one stays part of it); the row's text is the columns joined by ";".
    void addRow(const QStringList &columns);
    // Removes every row; nothing is selected afterwards.
    void clearRows();

    // Number of rows.
    int listCount() const;
    // The text of row i as it was added; throws std::out_of_range outside 0..listCount()-1.
    QString list(int row) const;
    // One column of a row; empty when the row has fewer columns.
    QString column(int row, int col) const;

    // The selected row, 0 for the first; -1 when none is selected.
    int listIndex() const { return currentIndex(); }
    // Selects a row (-1 selects none); throws std::out_of_range for any other
    // row outside 0..listCount()-1.
    void setListIndex(int row);

    // The value column of the selected row; empty when none is selected.
    QString value() const;
    int valueColumn() const { return m_valueColumn; }
    void setValueColumn(int col) { m_valueColumn = col; }

    // The column the closed box shows (the first by default).
    int displayColumn() const { return modelColumn(); }
    void setDisplayColumn(int col) { setModelColumn(col); }

    // Column widths in average character widths, ";" between them ("3;20").
    // An empty text lets every column take the width of its contents.
    QString colWidths() const { return m_colWidths; }
    void setColWidths(const QString &widths);
    // The least width of the opened list, in pixels; 0 for the box's own width.
    int listBoxWidth() const { return m_listBoxWidth; }
    void setListBoxWidth(int width) { m_listBoxWidth = width; }

    void showPopup() override;
    QSize sizeHint() const override;
    // The opened list's view (made when first asked for, as on the first opening).
    QTreeView *listView();

private:
    void applyColumnWidths();
    QList<int> columnPixelWidths() const;

    QStandardItemModel *m_model;
    QTreeView *m_view = nullptr;
    mutable bool m_measured = false; // a size was measured since the rows last changed
    QString m_colWidths;
    int m_listBoxWidth = 0;
    int m_valueColumn = 0;
};

} // namespace zt::ui
