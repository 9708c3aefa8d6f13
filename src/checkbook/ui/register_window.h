#pragma once
// The checkbook register: the work window of one checkbook account, a child
// of the main window. It lists the account's rows in date order with their
// running balances and reaches every other checkbook window.
#include "checkbook/register_model.h"
#include "platform/db/database.h"

#include <QWidget>

#include <climits>
#include <functional>
#include <optional>

class QLabel;
class QTableView;
class QTimer;

namespace zt {

class frmMDI;
class RestOfList;
namespace checkbook {
class RegisterWatch;
}

class frmChkRegister : public QWidget
{
    Q_OBJECT
public:
    frmChkRegister(db::Database &club, qint32 acctNo, QWidget *parent = nullptr);
    ~frmChkRegister() override;

    qint32 CurrAcctNo() const { return m_acctNo; }
    qint32 CurrTransPtr() const { return m_currTransPtr; }
    checkbook::RegisterModel &model() { return *m_model; }
    // The look at the club while the register stands idle.
    checkbook::RegisterWatch &watch() { return *m_watch; }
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
    // What Split says when another workstation changed the row while its
    // splits were shown (the split window has closed by then).
    static QString splitChangedMessage();

private:
    // Edit on the row the user stands on when the club holds it as shown,
    // checked and the editor opened on it in one read of the club; false,
    // having done nothing, when it is not (the account gone, the row changed
    // or gone, a transfer's mirror, an empty register): Edit then goes the
    // long way, which says why.
    bool editAsShown(const QString &context);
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
    // Reads the next part of the rows not read yet: the register's top when
    // the row chosen is near it, else the next slice of the rest. Throws
    // DbError.
    void readTowardsChosen();
    // Reads the rows up to the one the user stands on when its texts are
    // not shown yet, so that a command acts on a row the user sees: false
    // when that reading failed (said in the error box under `context`), or
    // when the row is not read yet: one slice is read now, and the command
    // is given `again` (run after the events that came meanwhile, under
    // `context`) to go on with the next.
    bool showChosen(const QString &context, const std::function<void()> &again);
    // The key of the row the user stands on, once shown, when the club
    // still holds it in this account; where the club's rows differ from
    // those shown, the register first shows them again, on that row.
    // Otherwise it says the row is gone (or the error box says why that
    // could not be told, under `context`) and gives nothing; 0 when the
    // register has no rows.
    // Not read yet, the row is read in slices as by showChosen: nothing,
    // and the command is given `again`.
    std::optional<qint32> shownKey(const QString &context, const std::function<void()> &again);
    // Says that the row chosen was deleted or moved at another workstation;
    // with `showAnew`, the register then shows the account as it now stands.
    void sayChosenGone(bool showAnew = true);
    // Shows the account's rows as the club holds them when they changed
    // since they were read (after a command that was refused or did nothing).
    void showClubsRows(const QString &context);
    // Sizes the payment, deposit and balance columns for every amount and
    // running balance the rows from `first` to `end` show (never narrower).
    void fitAmountColumns(int first = 0, int end = INT_MAX);
    void currentChanged();
    // Reads the rows again as the club holds them when another workstation
    // changed them, without a box and without waiting for its lock; the
    // row the user stands on, its place on the screen and the columns stay.
    // False when the reading failed (the rows shown stay).
    bool followClub();
    // The caption of the account as the code lists name it.
    void showCaption(const QString &name);

    db::Database &m_club;
    qint32 m_acctNo;
    qint32 m_currTransPtr = -1;
    checkbook::RegisterModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_caption = nullptr;
    bool m_loaded = false;
    RestOfList *m_rest = nullptr; // the rows of a long register before its last screen
    // The key of the row chosen when the rows were last replaced (0 when it
    // was not read yet), and its place; while they are replaced, the
    // current row's changes are not the user's.
    qint32 m_keyBeforeReset = 0;
    int m_rowBeforeReset = 0;
    bool m_resetting = false;
    checkbook::RegisterWatch *m_watch = nullptr;
    int m_commandsRunning = 0; // the register is not read again under a command
    // The command that goes on once the next slice of the rows up to the
    // one chosen is read (see showChosen).
    QTimer *m_resume = nullptr;
    std::function<void()> m_resumeCommand;
    QString m_resumeContext;
};

// The main window's Checkbook command: picks an account in the account list
// and opens (or brings forward, on that account) the register.
frmChkRegister *ShowCheckbookRegister(frmMDI &window);
// Opens the register of an account as a maximized child of the main window.
frmChkRegister *OpenCheckbookRegister(frmMDI &window, qint32 acctNo);

} // namespace zt
