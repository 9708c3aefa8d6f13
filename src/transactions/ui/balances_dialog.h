#pragma once
// The balances editor (frmFamPrevBal, "Balances"): the five previous
// balances and close-out date of one account (mode "C"), with a preview of
// the current balances they lead to, or its day-one balances and start
// date (mode "H").
#include "transactions/balance_store.h"

#include <QDialog>

class QLabel;

namespace zt {
namespace ui {
class DateBox;
class MoneyEdit;
} // namespace ui

class frmFamPrevBal : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamPrevBal(QWidget *parent = nullptr);

    // Inputs, set before load().
    qint32 FamilyNo = 0;
    QChar FormType = QLatin1Char('C');
    QString HeaderTitle;
    // Output: true after Accept saved.
    bool Accept = false;

    void load();
    // 0 Accept, 1 Cancel.
    void cmdSave_Click(int index);
    bool SavePreviousBalances();

private:
    void previewColumn(int n);

    QLabel *m_header = nullptr;
    QLabel *m_headTop[6] = {};
    QLabel *m_headBott[6] = {};
    QLabel *m_prevLabel[3] = {};
    ui::MoneyEdit *m_prev[6] = {};
    ui::MoneyEdit *m_curr[6] = {};
    ui::DateBox *m_date = nullptr;
    StoredBalances m_loaded;
};

} // namespace zt
