#pragma once
// "Auto Deposit": the member payments entered in a date range (of one
// facility or all) summed per invoice category, each mapped to a checkbook
// income category, and posted once as one deposit of the bank account.
#include "checkbook/auto_deposit.h"
#include "platform/db/database.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace zt {

namespace ui {
class DateBox;
class MultiColumnCombo;
} // namespace ui

class frmChkDailyDeposit : public QDialog
{
    Q_OBJECT
public:
    frmChkDailyDeposit(db::Database &club, qint32 acctNo, QWidget *parent = nullptr);
    bool Accept() const { return m_accept; }
    // Whether the dialog read its sums at opening: false when the reading
    // failed and was not retried (reported in the error box); it is then
    // not shown.
    bool IsLoaded() const { return m_loaded; }

    // Sums the payments of the dates and facility shown; false when the
    // reading failed and was not retried: the sums read before stay on show,
    // and Post refuses them, as they are not those of the dates shown.
    bool LoadData();
    // Posts the deposit; after a posting the button stays disabled.
    void Post();

private:
    db::Database &m_club;
    qint32 m_acctNo;
    bool m_accept = false;
    bool m_loaded = false;
    checkbook::DepositSums m_sums{};
    bool m_sumsShown = false; // m_sums are those of the dates and facility shown
    ui::DateBox *m_date[2] = {};
    QLabel *m_amount[7] = {};
    ui::MultiColumnCombo *m_cat[6] = {};
    QPushButton *m_post = nullptr;
};

} // namespace zt
