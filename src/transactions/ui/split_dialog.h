#pragma once
// The split editor (frmFamTranSplit): divides one transaction amount over
// the caller's split-row array, edited in place, and shows whether the rows
// add up. Mode "I" splits an account transaction over invoice
// subcategories, mode "C" a checkbook transaction over categories,
// subcategories and transfers. It never touches the database.
#include "platform/array/grid_array.h"
#include "platform/db/money.h"
#include "transactions/split_rows.h"

#include <QDialog>
#include <QPersistentModelIndex>

#include <functional>

class QLabel;
class QTableView;

namespace zt {

class SplitModel;

class frmFamTranSplit : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamTranSplit(QWidget *parent = nullptr);

    // Inputs, set before load().
    QString FormType = QStringLiteral("I");
    qint32 AcctNo = 0;
    Money DebitAmount;
    Money CreditAmount;
    qint32 InvTranPtr = 0;
    GridArray *InvSub = nullptr;
    // For splits that are stored as the window closes: OK stores them through
    // this and closes only when it returns true, so that splits not stored
    // stay in the window.
    std::function<bool()> StoreOnOk;
    // Output: true only after OK.
    bool Accept = false;
    GridArray *InvSubArray() const { return InvSub; }

    // Builds the window for the inputs (title, columns, totals).
    void load();

    // Applies a typed cell text as a finished edit would; the refusal
    // message when refused (already shown), else empty.
    QString commitCell(int row, int column, const QString &text);
    // The key that ended the edit, for the cursor's follow-up move.
    void setPendingMove(SplitMove move) { m_move = move; }
    // A cell's edit ended by Enter, Tab or Shift+Tab: between
    // cellEndingByKey() and cellEndedByKey() the grid takes the cell and
    // closes its editor; cellEndedByKey() then makes the cell moved to
    // current at once (or opens a refused cell again), before the next key.
    void cellEndingByKey(SplitMove move);
    void cellEndedByKey();
    // The move the key that ended an edit asks for, from a cell (array row
    // and column) that was committed or passed through untyped.
    void followUp(int row, int column);
    SplitTotals totals() const { return m_totals; }

    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateSplitTotals();
    void ConfigureSplitGrid();
    // Shares the grid's width among the shown columns.
    void FitSplitColumns();
    // The least size at which every shown column fits.
    QSize sizeForColumns() const;
    QChar mode() const { return FormType == QLatin1String("C") ? QLatin1Char('C') : QLatin1Char('I'); }

    QTableView *m_grid = nullptr;
    SplitModel *m_model = nullptr;
    QLabel *m_values[3] = {};
    QAction *m_categories = nullptr;
    SplitTotals m_totals;
    SplitMove m_move = SplitMove::None;
    bool m_keyedEnd = false;        // an edit is being ended by a key
    QPersistentModelIndex m_follow; // the cell to stand on once that edit is over
};

} // namespace zt
