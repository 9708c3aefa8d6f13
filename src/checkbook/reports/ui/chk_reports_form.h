#pragma once
// "Checkbook Reports": the modal form from which the treasurer prints the
// checkbook reports of the register's account. Each tab is one report; the
// shared area below holds the account and category choices and the dates.
#include "checkbook/reports/report_choice.h"
#include "platform/db/database.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zt {

namespace ui {
class DateBox;
}
class GridArray;
class frmZTGroupsSelect;

// "Select Employees" over `employees` (CreateEmployeeList's rows): the picker
// is not shown yet. When the user presses OK, the ticks and numbers that
// differ from `employees` are stored (SaveEmployeeChoices).
frmZTGroupsSelect *NewEmployeePicker(db::Database &club, const GridArray &employees, QWidget *parent);

class frmChkReports : public QDialog
{
    Q_OBJECT
public:
    enum Tab {
        SummaryTab = 0,
        TransactionsTab = 1,
        BalancesTab = 2,
        PayrollTab = 3,
        BudgetTab = 4,
    };

    explicit frmChkReports(db::Database &club, QWidget *parent = nullptr);

    // Set before showing: the register's account, its name and its type word
    // ("Bank", "Asset" or "Liability"; only the first letter counts).
    void setAcctNo(qint32 acctNo) { m_acctNo = acctNo; }
    void setAcctName(const QString &name);
    void setAcctType(const QString &type) { m_acctType = type.left(1).toUpper(); }

    // "Create Report": runs the report of the current tab from the saved
    // selections.
    void CheckBookReports();
    // The reports; each reads the form's choices.
    void CreateSummary();
    void CreateTransactionList();
    void CreateAcctBalances();
    void CreateBudget();
    void CreatePayroll();

    // The choices as the reports read them (selection lists as last loaded).
    checkbook::ChkReportChoice choice() const;

    // Reads the payroll lists, once, before the form is shown: false when
    // the read failed and was not retried (said in the error box). The form
    // is then not to be shown.
    bool LoadLists();
    bool IsLoaded() const { return m_loaded; }
    // Reads the payroll categories, the gross pay subcategories and the
    // employees with their ticks from the club, as each payroll report
    // and the employee picker do: false when the read failed and was not
    // retried (said in the error box), the lists kept as they were.
    bool ReadPayrollLists();

private:
    void pickEmployees();
    void ShowTabOptions();
    void pickAccounts();
    void pickCategories();
    void reloadAccounts(const QString &types);
    void reloadCategories(const QString &kinds, const QString &types);
    void editBudget();
    // The name of the register's account that a report's title carries,
    // as the club holds it when the report is made.
    QString accountNameNow();
    // Runs a report's work under the error reporter: false when it did not
    // land, after saying that the report was not made. An abandon closes the
    // form, unless another workstation's lock stopped the work (the form
    // stays as it was).
    bool guarded(const QString &procedure, const std::function<void()> &work);

    db::Database &m_club;
    qint32 m_acctNo = 0;
    QString m_acctName;
    QString m_acctType = QStringLiteral("B");
    GridArray m_acctSel;
    GridArray m_catSel;
    QString m_selectionPath;
    bool m_loaded = false;
    QList<qint32> m_payrollCats;
    QList<qint32> m_payrollSubCats;
    GridArray m_employees;

    QTabWidget *m_tabs = nullptr;
    QLabel *m_acctLabel = nullptr;
    QGroupBox *m_accountFrame = nullptr;
    QGroupBox *m_categoryFrame = nullptr;
    QGroupBox *m_dateFrame = nullptr;
    QRadioButton *m_optAccount[3] = {};
    QRadioButton *m_optCategory[2] = {};
    QRadioButton *m_optTranSort[2] = {};
    QRadioButton *m_optPayRept[2] = {};
    QRadioButton *m_optEmployee[2] = {};
    QCheckBox *m_showSubs = nullptr;
    ui::DateBox *m_dates[3] = {};
};

} // namespace zt
