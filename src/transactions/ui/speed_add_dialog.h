#pragma once
// Speed Add (frmFamSpeedAdd): one code, date, description and charge or
// credit for many accounts, an amount typed per account into the logged-on
// user's own column, the posting list and the posting.
#include "transactions/speed_add.h"

#include <optional>
#include <utility>

#include <QAbstractTableModel>
#include <QDialog>
#include <QSet>

class QComboBox;
class QLabel;
class QRadioButton;
class QTableView;
class QTimer;

namespace zt {
class RestOfList;
namespace ui {
class DateBox;
class MultiColumnCombo;
} // namespace ui

class frmFamSpeedAdd;

// The account list of the grid: eight columns, only the amount (2) editable.
class SpeedAddModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    SpeedAddModel(frmFamSpeedAdd *form, QObject *parent);
    void setAccounts(QList<SpeedAddAccount> accounts);
    // Adds `accounts` at the end of the list, but for any listed already.
    void appendAccounts(const QList<SpeedAddAccount> &accounts);
    const QList<SpeedAddAccount> &accounts() const { return m_accounts; }
    // The row of the account of that key; -1 when it is not listed.
    int rowOf(qint32 familyNo) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    friend class frmFamSpeedAdd;
    frmFamSpeedAdd *m_form;
    QList<SpeedAddAccount> m_accounts;
    QSet<qint32> m_listed; // the keys of m_accounts
};

class frmFamSpeedAdd : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamSpeedAdd(QWidget *parent = nullptr);

    // Opens: clears the user's amounts and lists the accounts; false when abandoned.
    bool load();
    // Rebuilds the account list by the filters (clearing the amounts first when asked).
    bool GetFamilies(bool clear);

    // Checks and stores an amount typed for a row; the refusal shown, if
    // any. What follows a box (the cell opened again, the amount shown, the
    // move to the next row) finds the account again by its key: the rest of
    // the list may have come in meanwhile.
    bool enterAmount(int row, const QString &text);
    // An amount's edit ended by a key that moves on (+1 the next row, -1
    // the row above, 0 none): between amountEndingByKey() and
    // amountEndedByKey() the grid takes the amount and closes its editor;
    // amountEndedByKey() then makes the cell moved to current at once (or
    // opens a refused cell again).
    void amountEndingByKey(int move);
    void amountEndedByKey();
    // The cell the key that ended an amount's edit moves to, from `row`
    // (after a store, or when the amount was passed through untyped).
    void moveOn(int row);
    // Whether accounts after those listed are still to be read.
    bool restPending() const { return m_restPending; }
    // The text of the amount just refused in `cell`, once: the cell opens
    // again on it.
    std::optional<QString> takeRefusedText(const QModelIndex &cell)
    {
        if (!m_refused || m_refused->first != cell)
            return std::nullopt;
        return std::exchange(m_refused, std::nullopt)->second;
    }

    void CreateReport();
    bool StartBilling();
    void cmdPost_Click();
    // The Exit button: asks while amounts were entered; true when closed.
    bool exitForm();
    // Exit and Esc: an amount being typed is taken first, then exitForm().
    void exitByUser();

    SpeedAddModel *model() const { return m_model; }
    bool amountsEntered() const { return m_entered; }

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc leaves as the Exit button does: asked first while amounts were entered.
    void keyPressEvent(QKeyEvent *event) override;

private:
    SpeedAddFilter filter() const;
    SpeedAddPosting posting() const;
    void endEdit();
    void fitToScreen();
    // Reads the list, with `limit` only its first that many accounts (the
    // rest by readRest).
    bool readList(bool clear, int limit);
    // Reads the next slice of the accounts after those listed, in the
    // list's order after the last one listed, and adds them to the list.
    // Throws DbError.
    void readRest();
    // Tells that the account typed for is no longer in the club.
    void sayGone(qint32 acctNo);

    QRadioButton *m_status[3] = {};
    ui::MultiColumnCombo *m_facility = nullptr;
    ui::MultiColumnCombo *m_code = nullptr;
    QLabel *m_codeDesc = nullptr;
    ui::DateBox *m_date = nullptr;
    ui::MultiColumnCombo *m_desc = nullptr;
    QRadioButton *m_amountKind[2] = {};
    QTableView *m_grid = nullptr;
    SpeedAddModel *m_model = nullptr;
    bool m_loading = true;
    bool m_entered = false;
    bool m_closing = false;
    bool m_posting = false;         // a posting runs: Post, Print and Exit wait for it
    int m_move = 0;                 // the move of the key ending the edit under way
    bool m_keyedEnd = false;        // an edit is being ended by a key
    QPersistentModelIndex m_follow; // the cell to stand on once that edit is over
    // Accounts whose amounts the last posting kept, because another
    // workstation changed them so that the filter no longer takes them in:
    // listed whatever the filter.
    QList<qint32> m_kept;
    RestOfList *m_rest = nullptr; // the rows after the first screen
    bool m_restPending = false;   // accounts after those listed are still to be read
    std::optional<std::pair<QPersistentModelIndex, QString>> m_refused;
};

} // namespace zt
