#pragma once
// The transaction entry dialog (frmFamAddEditTran): adds charges, payments
// and credits to one account one after another, or edits one transaction,
// with a running total of what was added and the account's five balances.
#include "platform/array/grid_array.h"
#include "platform/db/gone_reference.h"
#include "platform/db/money.h"
#include "transactions/transaction_store.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace zt {
namespace ui {
class DateBox;
class MoneyEdit;
class MultiColumnCombo;
} // namespace ui

class frmFamAddEditTran : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamAddEditTran(QWidget *parent = nullptr);

    // Inputs, set before load().
    bool ForEdit = false;
    QString TitleForForm;
    std::array<Money, 5> AcctBalances{};
    qint32 FamilyNo = 0;
    qint32 TranPtr = 0;

    // Fills the dialog for an add or with the transaction to edit.
    void load();

    // The buttons: 0 OK, 1 Cancel, 2 Split, 3 Descriptions.
    void cmdSave_Click(int index);
    // Checks and stores the entry; true when stored.
    bool SaveTrans();
    void ClearForm();

    const GridArray &splitRows() const { return m_split; }
    bool splitAccepted() const { return m_splitAccepted; }

protected:
    // Esc means nothing in this dialog: it is closed by its buttons (Alt+C
    // is Cancel) or its close box.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadFields();
    // After a save found the row changed or deleted at another workstation:
    // says so, then shows the stored row or closes.
    void storedRowChanged(bool gone);
    // The subcategory of a split row that the club refused, as the split
    // editor showed it.
    QString goneSplitSubcategory(const GoneReference &gone) const;
    void ShowAccountBalancesPanel();
    void showCodeDescription();
    void openSplit();
    void openDescriptions();

    QLabel *m_title = nullptr;
    ui::MultiColumnCombo *m_code = nullptr;
    QLabel *m_codeDesc = nullptr;
    ui::DateBox *m_date = nullptr;
    ui::MultiColumnCombo *m_desc = nullptr;
    ui::MoneyEdit *m_amount[2] = {};
    QLabel *m_runTotal[3] = {};
    QWidget *m_runLine = nullptr;
    QLabel *m_names[6] = {};
    QLabel *m_balances[6] = {};

    GridArray m_split;
    bool m_splitAccepted = false;
    bool m_found = false;
    TransactionEntry m_loaded;
    EntryTotals m_totals;
};

} // namespace zt
