#pragma once
// The windows of an entry-fee import: the fee questions and the posting
// window over the fee list (the team choice is the import driver's), and
// the File > Import > Entry Fees command.
#include "import/driver/team_selection_dialog.h"
#include "import/entry_fees/fee_list.h"
#include "import/entry_fees/fee_questions.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableWidget;

namespace zt {

namespace ui {
class DateBox;
}

// frmImpEntryFeeQuestions: the surcharge, event fees, processing fee and
// what to charge; the entries panel or, for a swimming results file, the
// results panel.
class FeeQuestionsDialog : public QDialog
{
    Q_OBJECT
public:
    FeeQuestionsDialog(const QStringList &lines, const QString &fileType, const QString &maker,
                       QWidget *parent = nullptr);

    bool Accept = false;
    // The answers, filled by OK; fileType, maker and teamAbbr are left to the caller.
    EntryFeeOptions options;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ok();
    QLineEdit *amountBox(const QString &name, const QString &text);

    bool m_results = false;
    bool m_closing = false;
    QLineEdit *m_amt[6] = {};
    QCheckBox *m_chk[6] = {};
};

// frmImpEntryFee: the fee list of the chosen team with the posting fields;
// account numbers are typed in the Acct# column, Print lists it, Post to
// Accounts charges it.
class EntryFeePostingWindow : public QDialog
{
    Q_OBJECT
public:
    EntryFeePostingWindow(const QStringList &lines, const EntryFeeOptions &options, QWidget *parent = nullptr);

    const FeeList &feeList() const { return m_list; }
    // Types `text` into the account cell of row `row` (from 0) and leaves it.
    void typeAccount(int row, const QString &text);
    bool posted() const { return m_posted; }

    bool SaveData();
    void CreateReport();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGrid();
    void showRow(int row);
    bool checkAccount(int row, const QString &text);
    // Moves from the account cell of `row` by the key that left it.
    void moveFromAccount(int row);

    FeeList m_list;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_code = nullptr;
    ui::DateBox *m_date = nullptr;
    QLineEdit *m_desc = nullptr;
    bool m_closing = false;
    bool m_posted = false;
    bool m_forwardKey = false, m_backKey = false;
};

// Installs File > Import > Entry Fees.
void RegisterEntryFeeCommands();

} // namespace zt
