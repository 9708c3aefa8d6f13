#pragma once
// The global deletion dialog (frmFamGlobalTranDelete, "Global Delete
// Transactions"): lists the transactions of a date range, category and kind,
// keeps the user's ticks in the dialog, and deletes the ticked rows with
// their split rows and the balances they leave, all at once.
#include "transactions/global_delete.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSet>

class QRadioButton;
class QTableView;
class QTimer;

namespace zt {

class RestOfList;

namespace ui {
class DateBox;
}

// The listed transactions with a tick each (column 1).
class TranDeleteModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(TranDeleteList rows);
    // Takes `rows`, which begin with the rows shown (the same keys in the
    // same order), the ticks kept: the rows after them are added.
    void extendRows(TranDeleteList rows);
    const TranDeleteList &rows() const { return m_rows; }
    QSet<qint32> ticked;

    void toggle(int row);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TranDeleteList m_rows;
};

class frmFamGlobalTranDelete : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamGlobalTranDelete(QWidget *parent = nullptr);

    // Default dates and the first list; false when abandoned.
    bool load();
    // Reloads the list by the filters; every tick is dropped.
    bool GetTrans();
    // 0 ticks every listed row, 1 unticks them.
    void cmdSelectAll_Click(int index);
    void cmdDelete_Click();
    void headingClicked(int column);

    TranDeleteModel *model() const { return m_model; }
    TranDeleteFilter filter() const;

private:
    // Reads the list, with `limit` only its first that many rows (the rest
    // by readRest); every tick is dropped.
    bool readList(int limit);
    // Reads the rows after those of the first screen and adds them (or lists
    // all anew, the ticks dropped, when the rows read first no longer
    // begin the list). Throws DbError.
    void readRest();

    QRadioButton *m_category[6] = {};
    QRadioButton *m_kind[3] = {};
    ui::DateBox *m_dates[2] = {};
    QTableView *m_grid = nullptr;
    TranDeleteModel *m_model = nullptr;
    TranDeleteSort m_sort = TranDeleteSort::AcctName;
    bool m_loading = true;
    RestOfList *m_rest = nullptr; // the rows after the first screen
};

} // namespace zt
