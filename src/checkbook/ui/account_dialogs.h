#pragma once
// The checkbook account list (pick an account, add, edit, delete, print)
// and the account editor (a new account with its opening balance, or a new
// name for an existing one).
#include "platform/db/database.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace zt {

namespace ui {
class MoneyEdit;
class DateBox;
} // namespace ui

class frmChkAccountAddEdit : public QDialog
{
    Q_OBJECT
public:
    // acctPtr 0 adds an account; otherwise only that account's name can change.
    frmChkAccountAddEdit(db::Database &club, qint32 acctPtr, QWidget *parent = nullptr);
    qint32 AcctPtr() const { return m_acctPtr; }
    // Whether the editor read what it shows: false when the reading failed
    // and was not retried (reported in the error box); it is then not shown.
    bool IsLoaded() const { return m_opened; }
    // Validates and stores; false when refused (the dialog stays open).
    bool SaveAcct();

private:
    db::Database &m_club;
    qint32 m_acctPtr = 0;
    QLineEdit *m_name = nullptr;
    QString m_loadedName;  // the name as the editor loaded it
    bool m_loaded = false; // the account was there when the editor opened
    bool m_opened = true;  // the opening read succeeded
    QComboBox *m_type = nullptr;
    ui::MoneyEdit *m_amount = nullptr;
    ui::DateBox *m_date = nullptr;
};

class frmChkAccount : public QDialog
{
    Q_OBJECT
public:
    // acctPtr: the account to stand on at opening (0 for the first).
    frmChkAccount(db::Database &club, qint32 acctPtr, QWidget *parent = nullptr);
    bool Accept() const { return m_accept; }
    qint32 CurrAcctNo() const { return m_current; }
    // Whether the list was read at opening: false when the reading failed
    // and was not retried (reported in the error box); it is then not shown.
    bool IsLoaded() const { return m_loaded; }

    // Reads the list again; false (the rows shown kept) when the reading
    // failed and was not retried.
    bool GetAccts();
    void AddAcct();
    void EditAcct();
    void DeleteAcct();
    void PickAcct();
    void CreateReport();

protected:
    // Enter in the list picks the account; Home and End go to the first and last.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint32 currentKey() const;
    db::Database &m_club;
    QTableWidget *m_grid = nullptr;
    qint32 m_current = 0;
    bool m_accept = false;
    bool m_loaded = false;
};

} // namespace zt
