#pragma once
// GridArrayModel: a table model over a caller's GridArray, so that a
// QTableView shows it as the unbound grids do. View row r is array row
// rowLower() + r and view column c is array column colLower() + c; column
// settings are given by array column.
//
// The model does not own the array: a dialog handed an array edits that very
// object, and the caller reads it back afterwards. Changes made through the
// model (setData, insertRows, removeRows) signal the views; after changing
// the array directly (a sort, a redim, a rebuild) call reload().
#include "platform/array/grid_array.h"

#include <QAbstractTableModel>
#include <QHash>

namespace zt {

class GridArrayModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridArrayModel(QObject *parent = nullptr);
    // A model over array (which must outlive the model or be replaced first).
    explicit GridArrayModel(GridArray *array, QObject *parent = nullptr);

    // Shows another array (nullptr shows nothing); views are reset.
    void setArray(GridArray *array);
    GridArray *array() const { return m_array; }
    // Tells the views that the array changed outside the model.
    void reload();
    // Tells the views that the cells of one array row changed outside the
    // model; unlike reload() it leaves an open cell editor alone.
    void reloadRow(int arrayRow);

    // Per-column settings, by array column. A column has no caption, is
    // read-only, left-aligned and shows its value as text until set.
    void setColumnCaption(int arrayColumn, const QString &caption);
    void setColumnEditable(int arrayColumn, bool editable);
    void setColumnAlignment(int arrayColumn, Qt::Alignment alignment);
    // A tick column shows its cell as a check box (ticked when the value is
    // True or a non-zero number) and writes true or false back when the user
    // toggles it (the column must also be editable for that).
    void setTickColumn(int arrayColumn, bool tick = true);

    // View row and column of an array cell, and back.
    int arrayRow(int viewRow) const;
    int arrayColumn(int viewColumn) const;
    int viewRow(int arrayRow) const;
    int viewColumn(int arrayColumn) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Inserts Empty rows into the array / removes rows from it.
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

private:
    struct Column
    {
        QString caption;
        bool editable = false;
        bool tick = false;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    Column column(int arrayColumn) const { return m_columns.value(arrayColumn); }
    void columnChanged(int arrayColumn);

    GridArray *m_array = nullptr;
    QHash<int, Column> m_columns;
};

} // namespace zt
