#pragma once
// "Edit Budget Amounts": one grid of every checkbook category by the months
// January to December. A typed amount is checked when its cell is left;
// Enter and Tab run on to the next month and from December to the next
// category's January. Save writes the months the user typed or set.
#include "checkbook/reports/budget_store.h"
#include "platform/db/database.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace zt {

class frmChkBudgetEdit : public QDialog
{
    Q_OBJECT
public:
    explicit frmChkBudgetEdit(db::Database &club, QWidget *parent = nullptr);

    // False when the categories could not be read (said in the error box) or
    // there is none to budget (said after the read): the window is then not
    // to be shown.
    bool hasCategories() const { return !m_rows.empty(); }
    bool BudgetChanged() const { return m_changed; }

    // The check and store of a typed amount in a month cell (row from 0,
    // column 2..13); false after the range message, the cell unchanged.
    bool acceptAmount(int row, int column, const QString &text);
    // "Click here to set all months in selected row to : ".
    void setRowAmount();
    // "&Save": writes the changed categories and closes.
    bool SaveBudget();
    // The move after an accepted cell, as the key that ended its edit asks.
    void moveAfterAccept(checkbook::BudgetMove move, int row, int column);

    QTableWidget &grid() { return *m_grid; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void fillGrid();
    void openEditor(int row, int column);
    bool confirmDiscard();

    db::Database &m_club;
    std::vector<checkbook::BudgetRow> m_rows;
    bool m_changed = false;
    bool m_closing = false;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_amount = nullptr;
    class QPushButton *m_save = nullptr;
    friend class BudgetCellDelegate;
};

} // namespace zt
