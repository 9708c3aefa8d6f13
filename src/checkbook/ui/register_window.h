#pragma once
// The checkbook register: the work window of one checkbook account, a child
// of the main window. It lists the account's rows in date order with their
// running balances and reaches every other checkbook window.
#include "checkbook/register_model.h"
#include "platform/db/database.h"

#include <QWidget>

#include <climits>
#include <optional>

class QLabel;
class QTableView;

namespace zt {

class frmMDI;
class RestOfList;

class frmChkRegister : public QWidget
{
    Q_OBJECT
public:
    frmChkRegister(db::Database &club, qint32 acctNo, QWidget *parent = nullptr);
    ~frmChkRegister() override;

    qint32 CurrAcctNo() const { return m_acctNo; }
    qint32 CurrTransPtr() const { return m_currTransPtr; }
    checkbook::RegisterModel &model() { return *m_model; }
    QTableView &grid() { return *m_grid; }

    // Whether the register read its account at opening: false when the
    // reading failed and was not retried (reported in the error box); it is
    // then not shown.
    bool IsLoaded() const { return m_loaded; }

    // Reloads the rows; with `newAccount` also the caption, columns and
    // last check number, and stands on the account's last row. False, with
    // the rows shown kept, when the reading failed and was not retried.
    bool GetTrans(bool newAccount = false);
    void ConfigureChkGrid();

    void AddTrans();
    void EditTrans();
    void DeleteTrans();
    void MemorizeTrans();
    void SplitView();
    void ShowMemorized();
    // The checkbook reports of this account, through the command registry.
    void ShowReports();
    void SwitchAccount();
    void Reconcile();
    void AutoDeposit();
    void ShowCategories(const QString &catType);

    // The register of the open club standing open, or nullptr.
    static frmChkRegister *instance();

private:
    // Makes the row of CurrTransPtr current and brings it into view (the
    // first row when the register does not hold it).
    void standOnCurrent();
    // True when a command must not go on: the account is gone (the register
    // then closes, after saying "Account not found" when `say`), or whether
    // it is could not be read (said in the error box under `context`).
    bool accountGone(bool say, const QString &context);
    // True when the row of `key` is a transfer's mirror (said), or when that
    // could not be read (said in the error box under `context`).
    bool refuseMirror(qint32 key, const QString &context);
    // The row the user stands on: by its key, or, not read yet, by its place
    // in the register as read at opening (no row: neither).
    struct ChosenRow
    {
        qint32 key = 0;
        int openingRow = -1;
    };
    ChosenRow chosen() const;
    // The row that holds `row` now, -1 when none does.
    int rowOf(const ChosenRow &row) const;
    // `row` as the register holds it now; a row not read yet is read by its
    // place at opening (see RegisterModel::rowAtOpening). Nothing inside
    // when no row holds it; false when it could not be read (said in the
    // error box under `context`).
    bool findChosen(const ChosenRow &row, const QString &context, std::optional<checkbook::RegisterRow> &found);
    // The key of `row` when the register and the club still hold it;
    // otherwise it says so (or the error box says why it could not be told,
    // under `context`) and gives nothing.
    std::optional<qint32> chosenKey(const ChosenRow &row, const QString &context);
    // Says that the row chosen was deleted or moved at another workstation;
    // with `showAnew`, the register then shows the account as it now stands.
    void sayChosenGone(bool showAnew);
    // Sizes the payment, deposit and balance columns for every amount and
    // running balance the rows from `first` to `end` show (never narrower).
    void fitAmountColumns(int first = 0, int end = INT_MAX);
    void currentChanged();

    db::Database &m_club;
    qint32 m_acctNo;
    qint32 m_currTransPtr = -1;
    checkbook::RegisterModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_caption = nullptr;
    bool m_loaded = false;
    RestOfList *m_rest = nullptr; // the rows of a long register before its last screen
    // The row chosen when the rows were last replaced, and its place; while
    // they are replaced, the current row's changes are not the user's.
    ChosenRow m_beforeReset;
    int m_rowBeforeReset = 0;
    bool m_resetting = false;
};

// The main window's Checkbook command: picks an account in the account list
// and opens (or brings forward, on that account) the register.
frmChkRegister *ShowCheckbookRegister(frmMDI &window);
// Opens the register of an account as a maximized child of the main window.
frmChkRegister *OpenCheckbookRegister(frmMDI &window, qint32 acctNo);

} // namespace zt
