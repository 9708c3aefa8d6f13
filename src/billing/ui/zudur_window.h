#pragma once
// The billing window: the account or athlete list with the user's ticks, the
// three billing tabs (standard fees by rank, one-time per account, one-time
// per athlete) and the two fee schedule tabs. The window gathers the inputs
// and shows the results; the runs and the schedules are billing work.
#include "billing/billing_runs.h"
#include "platform/array/grid_array.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace zt {

class GridArrayModel;
namespace ui {
class DateBox;
class MultiColumnCombo;
class MoneyEdit;
} // namespace ui
namespace billing {
class BillingListModel;
}

class frmZudurArorera : public QDialog
{
    Q_OBJECT
public:
    explicit frmZudurArorera(QWidget *parent = nullptr);
    ~frmZudurArorera() override;

    // Waits for the list read as the window was built (the user's ticks
    // cleared first), up to its first screen of rows, and reports its
    // failure, once; Retry reads it again. False when the list was kept
    // out: the window is then not to be shown.
    bool LoadList();

    // The three runs behind the Start Billing buttons (after the selection checks).
    void CreateStdBilling();
    void CreateFamOneTimeBilling();
    void CreateAthOneTimeBilling();
    // The printed fee schedules of the fee tabs.
    void CreateStdFeeReport();
    void CreateSpecFeeReport();

    // The inputs of billing tab k (0 to 2) as a run takes them.
    billing::RunInputs inputsOf(int k) const;

    // Every close: the window goes, then a list still being read is settled
    // at once (a wait for another workstation's lock cut short and said).
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct BillingTab
    {
        ui::MultiColumnCombo *code = nullptr;
        QLabel *desc = nullptr;
        ui::DateBox *date = nullptr;
        QLineEdit *tran = nullptr;
        ui::MoneyEdit *amount = nullptr;
        QCheckBox *check = nullptr;
        QRadioButton *allGroups = nullptr, *selGroups = nullptr;
        QRadioButton *allSub = nullptr, *selSub = nullptr, *ignore = nullptr;
        QRadioButton *charge = nullptr, *credit = nullptr;
        QPushButton *start = nullptr;
    };

    QWidget *buildListPanel();
    QWidget *buildBillingTab(int k);
    QWidget *buildStdFeesTab();
    QWidget *buildSpecFeesTab();
    // Runs a handler of the window; Abandon in its error box closes the window.
    void runOrClose(const QString &context, const std::function<void()> &handler);
    // Closes the window after an error box answered Abandon.
    void abandon();
    void tabChanged(int tab);
    void ShowListPanels(bool show);
    // Reads the list anew (after clearing the user's ticks when `clearTicks`);
    // `inBackground`: on a thread of its own while the window is built,
    // collected by LoadList().
    // True when the list was read (or its reading begun in the background).
    bool GetList(bool clearTicks, bool inBackground = false);
    // Sets the activity and facility choices to those of the list on show.
    void showListChoices();
    void fitNameColumns();
    // Puts up the account or athlete layout of the list with its widths.
    void ConfigureListGrid(bool athletes);
    void listHeaderClicked(int column);
    void listCurrentChanged(const QModelIndex &current);
    void cmdPrint_Click(int k);
    void runBilling(int k, const QString &procedure);
    void pickGroups(int k, bool subgroups);
    void LoadStdFees();
    void LoadSpecFees();
    void ConfigFeeGrid(bool special);
    bool storeFee(bool special, int row, int column, const QString &typed);
    void SSCSpecTool_Click(int index);
    void DeleteOneSpecCode();

    QTabWidget *m_tabs = nullptr;
    QWidget *m_listPanel = nullptr;
    QTableView *m_list = nullptr;
    billing::BillingListModel *m_listModel = nullptr;
    ui::MultiColumnCombo *m_facility = nullptr;
    QRadioButton *m_active[3] = {};
    BillingTab m_tab[3];
    GridArray GroupSelArray, SubgroupSelArray;
    // The fee tabs share one fee array.
    GridArray m_fees;
    GridArrayModel *m_stdModel = nullptr, *m_specModel = nullptr;
    QTableView *m_stdGrid = nullptr, *m_specGrid = nullptr;
    QCheckBox *m_showSubgroups = nullptr;
    ui::MultiColumnCombo *m_feeGroup = nullptr;
    // The orders chosen by header clicks; they live as long as the window.
    QString m_famOrderBy = QStringLiteral("primary_lastname, primary_firstname1");
    QString m_athOrderBy = QStringLiteral("last_name, first_name");
    billing::AthleteOrderFlags m_athOrderFlags;
    int m_famHeadCol = 0, m_athHeadCol = 0;
    bool m_ticking = false;
    bool m_loading = true;
    bool m_running = false;
    bool m_abandoned = false;   // an error box answered Abandon: the window is closing
    bool m_listKeptOut = false; // the opening's list was not read (its box answered)
    int m_lastTab = 0;
};

// Opens the billing window modally over `parent`, refusing it (with the
// refusal shown) where the access rules refuse billing. `account` is the
// account the caller had current; the window starts on its own list.
void OpenZudurArorera(QWidget *parent, qint32 account = 0);

// Registers the main menu's billing command and the account browser's door.
void RegisterBillingCommands();

} // namespace zt
