#pragma once
// The check and deposit editor: date, check number, payee, the two amounts,
// category and subcategory (transfers are chosen as categories), note and,
// when editing a bank row, the reconciliation status; Split hands the
// amount to the split editor, Memorized recalls a memorized transaction.
// The save itself is checkbook::SaveTrans.
#include "checkbook/trans_save.h"
#include "platform/array/grid_array.h"
#include "platform/db/database.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zt {

namespace ui {
class DateBox;
class MoneyEdit;
class MultiColumnCombo;
} // namespace ui

class frmChkRegisterAddEdit : public QDialog
{
    Q_OBJECT
public:
    // splitPtr 0 adds a row dated startDate; otherwise edits that row.
    frmChkRegisterAddEdit(db::Database &club, qint32 acctNo, const QString &acctType, qint32 splitPtr,
                          const QDate &startDate, QWidget *parent = nullptr);

    bool Accept() const { return m_accept; }
    qint32 SplitPtrNew() const { return m_key; }
    // Whether the editor read what it shows: false when the reading failed
    // and was not retried (reported in the error box); it is then not shown.
    bool IsLoaded() const { return m_loaded; }
    // Whether it said that another workstation changed or deleted the row
    // edited (the row as the register read it is then no longer true).
    bool ToldChangedElsewhere() const { return m_toldChanged; }

    // OK: checks, asks, saves; true when stored (the dialog then closes).
    bool SaveTrans();
    // Split: the split editor over the working array.
    void SplitTrans();
    // Memorized: pick one and fill the form from it.
    void Memorized();
    void LoadMemTran(qint32 memPtr);
    // F11/F12: step the check number.
    void StepCheckNumber(int step);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Reads the category boxes' transfer accounts and, when editing, the row;
    // false when that failed and was not retried.
    bool LoadFields();
    // After a save found the row changed or deleted at another workstation:
    // says so, then shows the stored row or closes.
    void storedRowChanged(bool gone);
    void SetSplitCategory();
    void SetSplitSubCategory();
    void SelectCatCombo(qint32 ptr, int element);
    void amountLeft(int index);
    bool bothAmounts();

    db::Database &m_club;
    qint32 m_acctNo;
    QString m_acctType;
    qint32 m_key;
    bool m_accept = false;
    bool m_loaded = false;
    bool m_toldChanged = false;
    ui::DateBox *m_date = nullptr;
    QLineEdit *m_checkNo = nullptr;
    QLineEdit *m_payee = nullptr;
    ui::MoneyEdit *m_amount[2] = {};
    ui::MultiColumnCombo *m_cat[2] = {};
    QLineEdit *m_note = nullptr;
    QComboBox *m_status = nullptr;
    GridArray m_splits;
    GridArray m_previous;
    QString m_oldStatus;
    Money m_oldPayment, m_oldDeposit;
    db::RowImage m_image; // what an edit loaded, for the save's check
};

} // namespace zt
