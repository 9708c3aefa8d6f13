#pragma once
// frmRptInvoices, "Invoices": the accounts of the open club with the
// logged-on user's ticks, the invoice restrictions and options, and the
// commands "Create Report" (one printed statement per ticked account) and
// "Close-Out Selected Accounts".
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace zt {

namespace db {
class Database;
}

class frmRptInvoices : public QDialog
{
public:
    explicit frmRptInvoices(db::Database &club, QWidget *parent = nullptr);

    // The runs, also reached by the window's buttons: statements printed, or
    // e-mailed when forEmail.
    void CreateIinvoices(bool forEmail = false);
    void DoCloseOut();

private:
    void loadAccounts();
    void setAllTicks(bool on);
    void onItemChanged(int row);
    QList<qint32> tickedAccounts() const;
    bool checkTicks(const QList<qint32> &ticked);
    void takeOptions();

    db::Database &m_club;
    QString m_selectField;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QCheckBox *m_skipBalance = nullptr;
    QLineEdit *m_balance = nullptr;
    QCheckBox *m_skipNoTrans = nullptr;
    QRadioButton *m_sortCode = nullptr;
    QRadioButton *m_sortDate = nullptr;
    QCheckBox *m_showAthletes = nullptr;
    QCheckBox *m_showGroups = nullptr;
    bool m_loading = false;
    bool m_busy = false;
};

// Writes the report-parameter row, prints the statements now in RACCOUNT and
// RTRANSACTION on the invoice layout (lines in category order for sortChoice
// 0, else by posting date) and then stamps `built` with today's invoice date.
void PrintStatements(db::Database &club, const QList<qint32> &built, int sortChoice, const QString &context);

// Writes the report-parameter row (with the chosen e-mail message) and sends
// the statements now in RACCOUNT and RTRANSACTION by e-mail.
void EmailStatements(db::Database &club, QWidget *parent);

// Shows the Invoices window modally over `parent`.
void OpenInvoicesWindow(QWidget *parent);

// Installs the account browser's Invoices command and its print of the
// current account's statement.
void RegisterInvoiceCommands();

} // namespace zt
