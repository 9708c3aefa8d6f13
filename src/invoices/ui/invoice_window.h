#pragma once
// frmRptInvoices, "Invoices": the accounts of the open club, narrowed by
// status, billing method and facility, ordered by a heading and ticked in
// the logged-on user's selection column; the invoice options of the
// workstation, and the commands "Create Report" (one printed statement per
// ticked account) and "Close-Out Selected Accounts".
#include "core/sql_filter.h"
#include "platform/db/keyed_source.h"
#include "platform/db/settings_fields.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QModelIndex;
class QRadioButton;
class QTableView;

namespace zt {

class KeyedQueryModel;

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
    // Accounts the close-out commits at a time (see CloseOutAccounts).
    qsizetype CloseOutBatch;

    // Builds the account query from the filters and shows it in the list's
    // order; with `clearTicks` first unticks every account of the user.
    void GetFamilies(bool clearTicks);
    // A click on the heading of grid column `column`.
    void FamilyHeaderClick(int column);
    // The letter buttons (0 "A" to 25 "Z") and the tool button "Find".
    void cmdLetter_Click(int index);
    void Find();
    // Writes the invoice options of the workstation; false when abandoned.
    bool SaveOptions();

    // The account query in force (no ordering) and the list's order.
    const SqlFilter &accountQuery() const { return m_familySql; }
    const QString &sortOrder() const { return m_sortOrder; }

    // Waits for the account list read as the window was built and shows its
    // rows. False when another workstation kept the read out and Retry did
    // not read it (the box has said so): the window is then not to be shown.
    bool LoadList();

    void done(int result) override;

private:
    void buildGrid();
    // Closes the window once the handler under way has returned (once for
    // however many failures ask it).
    void closeSoon();
    // The account list's source: the filters' query (`status` 0 active, 1
    // inactive, 2 both; `method` 0 mail, 1 e-mail, 2 both) in the list's order.
    db::KeyedSource familySource(int status, int method);
    void currentCellChanged(const QModelIndex &current);
    void setAllTicks(bool on);
    void SetFamHeaderColor(int column);
    void selectRow(int row);
    // The ticked accounts as stored; empty, and noted for checkTicks(), when
    // they could not be read (the error box has said so).
    QList<qint32> tickedAccounts();
    bool checkTicks(const QList<qint32> &ticked);
    void normaliseThreshold();
    void chooseMessage(bool forEmail);

    db::Database &m_club;
    QString m_selectField;
    SqlFilter m_familySql;
    QString m_sortOrder;
    int m_sortColumn = 0;
    KeyedQueryModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QRadioButton *m_status[3] = {};
    QRadioButton *m_method[3] = {};
    QCheckBox *m_option[5] = {};
    QRadioButton *m_sort[2] = {};
    QLineEdit *m_balance = nullptr;
    bool m_loading = false;
    // The workstation's invoice options as they were when the window opened:
    // the save on the way out writes only what differs from them.
    db::FieldList m_loadedOptions;
    bool m_busy = false;
    bool m_saved = false;
    bool m_ticksUnread = false; // the last read of the ticks failed
    bool m_closeQueued = false;
};

// Numbers the statements now in RACCOUNT and RTRANSACTION when the club
// numbers its invoices, writes the report-parameter row, prints them on the
// invoice layout (lines in category order for sortChoice 0, else by posting
// date) and, once the report was shown, stamps `built` with today's invoice
// date. A report that was not shown gives its numbers back.
void PrintStatements(db::Database &club, const QList<qint32> &built, int sortChoice, const QString &context);

// Writes the report-parameter row (with the chosen e-mail message) and sends
// the statements now in RACCOUNT and RTRANSACTION by e-mail.
void EmailStatements(db::Database &club, QWidget *parent);

// Shows the Invoices window modally over `parent`, once its list is read.
void OpenInvoicesWindow(QWidget *parent);

// Installs the account browser's Invoices command and its prints of the
// current account's statement and history.
void RegisterInvoiceCommands();

} // namespace zt
