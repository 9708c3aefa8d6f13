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
    // Adds `rows` after those listed, but for any listed already; the ticks
    // are kept.
    void appendRows(const TranDeleteList &rows);
    const TranDeleteList &rows() const { return m_rows; }
    bool isListed(qint32 key) const { return m_listed.contains(key); }
    // The ticked rows' keys (invtran_ptr).
    QSet<qint32> ticked;
    // Marks the heading of `column` yellow, as the sort column.
    void markHeader(int column);
    int markedHeader() const { return m_marked; }

    void toggle(int row);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TranDeleteList m_rows;
    QSet<qint32> m_listed; // the keys of m_rows
    int m_marked = 0;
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
    // Whether rows after those listed are still to be read.
    bool restPending() const { return m_restPending; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the rest of the list now, for a move to its end; false when the
    // reading failed (said in the error box).
    bool readWholeList();
    // Reads the list, with `limit` only its first that many rows (the rest
    // by readRest); every tick is dropped.
    bool readList(int limit);
    // Reads the next slice of the rest of the list: first the keys of the
    // whole list in its order, then the rows of the next keys, added after
    // those listed with the ticks kept. Throws DbError.
    void readRest();

    QRadioButton *m_category[6] = {};
    QRadioButton *m_kind[3] = {};
    ui::DateBox *m_dates[2] = {};
    QTableView *m_grid = nullptr;
    TranDeleteModel *m_model = nullptr;
    TranDeleteSort m_sort = TranDeleteSort::AcctName;
    bool m_loading = true;
    RestOfList *m_rest = nullptr; // the rows after the first screen
    bool m_restPending = false;   // rows after those listed are still to be read
    bool m_keysRead = false;      // m_restKeys read
    QList<qint32> m_restKeys;     // the keys of the rows after the first screen, in the list's order
    qsizetype m_restAt = 0;       // the first of m_restKeys not read yet
};

} // namespace zt
