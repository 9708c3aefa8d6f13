#pragma once
// frmRptFinancial, "Account Financials": the modal form from which the
// treasurer prints the account money reports. Four tabs (account balances,
// transaction lists, summaries by facility, athlete posting lists); the
// filters below show by tab and option; "Create Report" runs the report of
// the tab in front and leaves the form open with its choices.
#include "reports/athlete_rows/report_filter.h"
#include "reports/financial/account_balances.h"
#include "reports/financial/athlete_balances.h"
#include "reports/financial/transaction_lines.h"

#include <array>
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zt {

namespace ui {
class DateBox;
class MultiColumnCombo;
} // namespace ui

class frmRptFinancial : public QDialog
{
    Q_OBJECT
public:
    enum Tab {
        BalancesTab = 0,
        TransactionsTab = 1,
        SummariesTab = 2,
        PostingListsTab = 3,
    };

    explicit frmRptFinancial(QWidget *parent = nullptr);
    ~frmRptFinancial() override;

    // Fills the lists and sets the defaults (the load and first activation).
    void FormLoad();
    // "Create Report": runs the report of the current tab and option.
    void FinancialReports();

    void CreateBalances();
    void CreateAthleteBalances();
    void CreateTransactionList();
    void CreateTotalBalances();

    // The choices as the producers read them.
    reports::ReportFilter filter() const;
    financial::BalancesChoice balancesChoice() const;
    financial::TransListChoice transListChoice() const;
    financial::AthleteListChoice athleteListChoice() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBalancesTab();
    QWidget *buildTransactionsTab();
    QWidget *buildSummariesTab();
    QWidget *buildPostingTab();
    QWidget *buildBottom();
    // Shows, hides and enables the controls of the current tab and option.
    void EnableTabOptions();
    void acctBalClicked(int index);
    // Runs a report's work under the error reporter; an abandon closes the form.
    bool guarded(const QString &procedure, const std::function<void()> &work);
    static int checkedIndex(const QList<QRadioButton *> &options);

    QTabWidget *m_tabs = nullptr;
    QList<QRadioButton *> m_optAcctBal, m_sortAttendBalances, m_sortAttendPosting, m_optTransList, m_optInvCat,
        m_optTransCharge, m_optFinSummary, m_optRoster, m_optAcctActive, m_optAthActive, m_optSort, m_sex,
        m_optTranSort;
    std::array<QCheckBox *, 7> m_chkAcctBal{};
    QCheckBox *m_customAgeGroups = nullptr;
    QLineEdit *m_invoiceBal = nullptr;
    QLineEdit *m_search = nullptr;
    std::array<ui::DateBox *, 5> m_dates{};
    ui::DateBox *m_ageUpDate = nullptr;
    std::array<QLineEdit *, 2> m_age{};
    std::array<ui::MultiColumnCombo *, 5> m_groups{};
    std::array<ui::MultiColumnCombo *, 2> m_facility{};
    std::array<QGroupBox *, 6> m_fraAth{};
    QGroupBox *m_fraDateRange = nullptr; // fraTrans(3)
    QGroupBox *m_fraTranSort = nullptr;  // fraTrans(4)
};

// Opens the form modally over `owner`.
void OpenFinancialReports(QWidget *owner);

// Registers Reports > Account Financials of the main window and the account
// browser, and lists the form in the window catalog.
void RegisterFinancialReportCommands();

} // namespace zt
