#pragma once
// Bank statement reconciliation: the statement dialog (beginning balance,
// statement date and ending balance) and the reconcile list in which the
// rows on the statement are ticked until the difference is zero.
#include "checkbook/reconcile.h"
#include "platform/db/database.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPersistentModelIndex>

class QLabel;
class QTableView;

namespace zt {

namespace ui {
class DateBox;
class MoneyEdit;
} // namespace ui

class ReconcileModel;

class frmChkReconcileList : public QDialog
{
    Q_OBJECT
public:
    // `image`: what `rec` was built from (BuildReconcileArray), which the
    // finish checks the rows against.
    frmChkReconcileList(db::Database &club, GridArray &rec, const checkbook::ReconcileImage &image, Money bankBegin,
                        Money bankEnd, qint32 acctNo, const QDate &statementDate, QWidget *parent = nullptr);
    bool Accept() const { return m_accept; }
    const checkbook::ReconcileTotals &totals() const { return m_totals; }

    // Ticks or unticks a row (1-based) as a click does, a range with Shift.
    void clickRow(int row, bool shift);
    // Sorts by displayed column c (0..5).
    void sortBy(int column);
    // "&Finished".
    void Finish();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sizes the total labels and the Amount column for every amount the
    // list's rows and bank balances can make.
    void fitAmounts();
    void CalcReconcileTotals();
    // Reads the list again as stored (ticks as marked), in the order shown,
    // and the beginning balance when another reconciliation has moved it;
    // false when nothing is left to reconcile or the reading failed.
    bool reload();

    db::Database &m_club;
    GridArray &m_rec;
    checkbook::ReconcileImage m_image;
    Money m_begin, m_end;
    qint32 m_acctNo;
    QDate m_statementDate;
    bool m_accept = false;
    checkbook::ReconcileTotals m_totals{};
    ReconcileModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_amounts[9] = {};
    // The current cell when the mouse button went down: a click on it ticks nothing.
    QPersistentModelIndex m_currentBeforePress;
};

class frmChkReconcile : public QDialog
{
    Q_OBJECT
public:
    frmChkReconcile(db::Database &club, qint32 acctNo, QWidget *parent = nullptr);
    bool Accept() const { return m_accept; }
    // Whether the dialog read the account's beginning figures: false when
    // the reading failed and was not retried (reported in the error box);
    // it is then not shown.
    bool IsLoaded() const { return m_loaded; }
    // OK: builds the array and runs the list; false when nothing to reconcile.
    bool SaveBalances();
    void AdjustBeginningBalance();

private:
    db::Database &m_club;
    // Shows the account's stored beginning figures (`beginning`, as
    // ReadBeginning gives them) in the beginning row.
    void showBeginning(const QVariantList &beginning);
    qint32 m_acctNo;
    bool m_accept = false;
    bool m_loaded = false;
    QVariantList m_beginning; // the beginning figures as the dialog read them
    ui::DateBox *m_date[2] = {};
    ui::MoneyEdit *m_balance[2] = {};
};

} // namespace zt
