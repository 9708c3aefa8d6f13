#pragma once
// The account browser frmFamily ("Accounts Menu"): the account list with its
// letter, facility and activity filters above, and below it the selected
// account's athletes, current transactions or history. It is a child window
// of the main window's work area; at most one is open.
#include "accounts/account_balances.h"
#include "accounts/account_query.h"
#include "accounts/browser_prefs.h"
#include "platform/db/lock_retry.h"
#include "shell/access_rules.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QModelIndex;
class QSplitter;
class QTimer;
class QToolButton;
class QBoxLayout;

namespace zt::ui {
class MultiColumnCombo;
}

namespace zt {

struct DataChange;
class FrozenColumnsView;
class KeyedQueryModel;
class frmMDI;

class frmFamily : public QWidget
{
    Q_OBJECT
public:
    // `dataDb`: the club database; `sysDb`: the system database that keeps
    // the column options (may be null: they are then not stored).
    frmFamily(db::Database &dataDb, db::Database *sysDb, QWidget *parent = nullptr);
    ~frmFamily() override;

    // The open browser, or null.
    static frmFamily *instance();

    // Rebuilds the account list (unless lowerListOnly) and then the lower
    // list of the current view from the filters on the window. Errors go to
    // the error reporter ("frmFamily.GetFamilies"), once for both lists; a
    // list not read stays as shown. Abandoning at an error other than another
    // workstation's lock closes the browser. Returns whether both were read.
    bool GetFamilies(bool lowerListOnly);
    // Completes the opening once the account list, read while the window was
    // put on screen, is in (familyModel().settle() waits for it; the event
    // loop shows it when nobody asks first): the list stands on the current
    // account and that account's athletes are read.
    void finishOpening();
    // Whether the opening read what the browser shows: one whose read was
    // kept out (and not read again on Retry) is not shown.
    bool IsLoaded() const;

    // The Athletes (0), Transactions (1) and History (2) menus.
    void SwitchView(int viewType);
    int ViewType() const { return m_viewType; }

    // The toolbars, the letter buttons, the headings and the View menu.
    void SSCTool_Click(int index);
    void SSCAthTool_Click(int index);
    void cmdLetter_Click(int index);
    void FamilyHeaderClick(int column);
    void LowerHeaderClick(int column);
    void mnuViewList_Click(int index);

    // Recomputes and shows the selected account's balances.
    void ShowAccountBalances();

    // The two lists and their grids.
    KeyedQueryModel &familyModel() const { return *m_familyModel; }
    KeyedQueryModel &lowerModel() const { return *m_lowerModel; }
    FrozenColumnsView &familyGrid() const { return *m_familyGrid; }
    FrozenColumnsView &lowerGrid() const { return *m_lowerGrid; }
    // The current rows (-1 when the list is empty).
    int familyRow() const;
    int lowerRow() const;
    // Makes a row current as a user's move would (the handlers run).
    void selectFamilyRow(int row, int column = 1);
    void selectLowerRow(int row, int column = 1);

    const CategoryBalances &CurBalances() const { return m_curBalances; }
    QString CurAcctNoText() const;
    const FamilyPrefArray &FamilyPrefs() const { return m_prefs; }
    QString FamilyOrder() const { return m_familyOrder; }
    QString AthleteOrder() const { return m_athleteOrder; }
    QString TranOrder() const { return m_tranOrder; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The caption of letter button `index` (A to Z for the accounts, then again for the athletes).
    static QString letterOf(int index);
    void buildWindow();
    QWidget *buildAccountToolbar();
    QWidget *buildLetterBars();
    void buildLowerPanel(QSplitter *splitter);
    QWidget *buildLowerToolbar(QWidget *lower);
    QWidget *buildAthleteFilterBar(QWidget *lower);
    void connectGridEvents();
    void installShortcuts();
    QMenuBar *buildMenus();
    QToolButton *toolButton(const QString &name, int index, const QString &tip);
    void Form_Load();
    void LoadFamilyPreferences();
    void SaveFamilyPreferences();

    void ConfigureFamilyGrid();
    void ConfigureAthGrid();
    void ConfigureTranGrid();
    void SetToolbarForView(bool showAthleteBars);
    void ShowLowerCaption();
    void setLowerCaption();
    void updateCommandAvailability();

    // The account list (placed by `accounts`, when given) and the lower list
    // shown again under "frmFamily.GetFamilies" (see GetFamilies).
    bool showLists(const std::function<void()> &accounts);
    void buildAccountList();
    // The account list's filter as the window's choices stand.
    AccountFilter accountFilter();
    void buildLowerList();
    void FindCurrentAccount();
    void FindCurrentAthlete();
    void FindCurrentTransaction();
    void syncAccount();
    // Reads the selected account's number where the row change did not
    // have it (throws DbError).
    void readAcctNo();
    void syncLower();
    // The account whose rows the lower list should show: the selected one,
    // or kEveryAccount where it lists every athlete.
    qint64 lowerListAccount() const;
    // After a read of the lists that was kept out by another workstation
    // (or one that left the lower list under an account it does not
    // belong to): the lower list shows blank, with its caption for the view
    // shown and no balance line, and is read again, without a box, once the
    // other workstation is done (readLowerListAgain).
    void takeLowerListAway();
    void readLowerListAgain();
    void placeFamily(int row, int column);
    void placeLower(int row, int column);

    void familyRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void lowerRowChanged(const QModelIndex &current, const QModelIndex &previous);
    // Moves the account list to the account of the athlete on `lowerRow`
    // (to its first row when that account is not listed).
    void accountFollowsAthlete(int lowerRow);
    // The lists read again after an editor closed: they stand on the
    // account and the athlete edited.
    void afterEditor(bool accountList);
    void familyClicked(const QModelIndex &index);
    void lowerClicked(const QModelIndex &index);
    void toggleFamilyInact(int row);
    void toggleLowerInact(int row);
    void familyDoubleClicked();
    void lowerDoubleClicked();

    void pairClicked(QCheckBox *boxes[2], int which, int prefIndex, bool accountList);
    void filterChanged(bool accountList);
    void openAccountEditor(bool forEdit);
    void openAthleteEditor(bool forEdit, qint32 familyNo);
    void openTransactionEntry(bool forEdit);
    void showBalancesEditor();
    void mnuDailyReport_Click();
    void mnuSpeedAdd_Click();
    void mnuInvoices_Click();
    void findByName(bool accounts, const QString &prompt);
    // Runs `command` through the registry with the browser as parent and its
    // current account, athlete and transaction.
    void runBrowserCommand(CommandId command, qint32 transaction = 0);
    // Reads again what a command changed.
    void onDataChanged(const DataChange &change);
    // The command of the lower toolbar's Print button in `viewType`.
    static CommandId lowerPrintCommand(int viewType);
    QString accountField(const QString &field) const;

    db::Database &m_db;
    db::Database *m_sysDb;
    // The athlete columns shown when the browser opened: the save on the
    // way out writes only the choices changed since.
    db::FieldList m_loadedOptions;

    // Form-level state.
    FamilyPrefArray m_prefs = DefaultFamilyPrefs();
    bool m_loading = false;
    QString m_familyOrder = kDefaultFamilyOrder;
    int m_familySortCol = 0;
    QString m_athleteOrder = kDefaultAthleteOrder;
    int m_athleteSortCol = 0;
    int m_tranSortCol = 0;
    AthleteSortToggles m_toggles;
    QString m_tranOrder = kDefaultTranOrder;
    int m_viewType = 0;
    QString m_curAcctNoText = QStringLiteral(" ");
    bool m_acctNoUnread = false; // m_curAcctNoText is still to be read
    CategoryBalances m_curBalances{};
    bool m_athleteNotFound = false;
    bool m_silent = false; // moves made by code that must not run the row-change handling
    bool m_closing = false;
    // The opening's account list is being read (finishOpening places it).
    bool m_opening = false;
    // The account whose rows the lower list holds (kEveryAccount: every
    // athlete), as its last read that landed left it.
    static constexpr qint64 kEveryAccount = -1;
    qint64 m_lowerAccount = 0;
    // The lower list was taken away and waits to be read again; the athlete
    // to stand on then.
    bool m_lowerUnread = false;
    qint32 m_athleteAfterRead = 0;
    // Reads the lower list again while it waits, blank, for another
    // workstation to let its rows be read, its tries spaced by m_lowerSpacing
    // (started over once the list is read).
    QTimer *m_lowerReadAgain = nullptr;
    db::LockRetry m_lowerSpacing;
    // The wait before a try when the connection is another's for now.
    static constexpr int kConnectionBusyMs = 50;

    // Controls.
    KeyedQueryModel *m_familyModel;
    KeyedQueryModel *m_lowerModel;
    FrozenColumnsView *m_familyGrid;
    FrozenColumnsView *m_lowerGrid;
    QToolButton *m_tool[7] = {};
    QToolButton *m_athTool[8] = {};
    QCheckBox *m_famActive[2] = {};
    QCheckBox *m_athActive[2] = {};
    QCheckBox *m_athGender[2] = {};
    QCheckBox *m_showAllAth = nullptr;
    QLabel *m_balances[2] = {};
    QLabel *m_lowerCaption = nullptr;
    QWidget *m_athCombos = nullptr;
    QWidget *m_athLetters = nullptr;
    QBoxLayout *m_athToolLayout = nullptr;
    QLineEdit *m_age[2] = {};
    QAction *m_viewList[7] = {};
    // The menu items that run registry commands, and their commands.
    QList<QPair<QAction *, CommandId>> m_commandItems;
};

// Installs the handler of the main window's Accounts menu: it opens the
// browser as a child window of the main window's work area (or brings the
// open one forward) and hides the background picture while it is open.
void RegisterAccountCommands();

// Opens the browser in `window`'s work area, or brings the open one forward.
frmFamily *ShowAccountBrowser(frmMDI &window);

} // namespace zt
