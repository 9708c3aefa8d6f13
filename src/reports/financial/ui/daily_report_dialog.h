#pragma once
// "Daily Report": the small modal dialog from which the treasurer prints the
// postings entered in a date range, the category balances and, when ticked,
// the postings edited and the accounts and athletes added in that range.
#include "reports/financial/daily_report.h"

#include <QDialog>

class QCheckBox;

namespace zt::db {
class Database;
}
namespace zt::ui {
class DateBox;
}

namespace zt {

class frmRptDailyReport : public QDialog
{
    Q_OBJECT
public:
    explicit frmRptDailyReport(db::Database &club, QWidget *parent = nullptr);

    // Reads the dates the dialog starts on; false when the read was kept out
    // or failed: the dialog is then not shown.
    bool LoadDates();
    // The dialog's choices as the report reads them.
    reports::DailyReportRequest request() const;
    // "Create Report": checks the range, builds the lines and prints them;
    // the dialog stays open for the next report.
    void DailyReport();

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Database &m_club;
    ui::DateBox *m_dates[2] = {};
    QCheckBox *m_chkDaily[3] = {};
    bool m_firstActivation = true;
    bool m_loaded = false;
};

} // namespace zt
