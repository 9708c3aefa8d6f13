#pragma once
// The account editor frmFamAddEdit: the modal dialog that adds accounts
// (staying open, cleared for the next one, after each save) or edits the
// account gCurAccount. Set ForEdit and TitleForForm, then show it; after an
// add gCurAccount holds the last account added. The rules and the write are
// in accounts/account_save.h. The opener calls Form_Load() before showing it.
#include "accounts/account_save.h"
#include "platform/db/row_image.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zt::ui {
class MoneyEdit;
class MultiColumnCombo;
} // namespace zt::ui

namespace zt {

class frmFamAddEdit : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool ForEdit READ ForEdit WRITE setForEdit)
    Q_PROPERTY(QString TitleForForm READ TitleForForm WRITE setTitleForForm)
public:
    explicit frmFamAddEdit(QWidget *parent = nullptr);

    bool ForEdit() const { return m_forEdit; }
    void setForEdit(bool forEdit) { m_forEdit = forEdit; }
    QString TitleForForm() const { return m_title; }
    void setTitleForForm(const QString &title) { m_title = title; }

    // Reads what the window shows (the next account number and the club's
    // address defaults, or the account edited) and fills it, before it is
    // shown. The reads run under one guard: a read kept out by another
    // workstation asks once; false unless it landed (Retry reads again), and
    // a window whose read did not land is not shown.
    bool Form_Load();

    // The highest account number when the window was last cleared or loaded.
    qint32 LastAcctNo() const { return m_lastAcctNo; }

    // Validates the entries and writes the account; true when it was
    // written. Shows the refusal otherwise (the window keeps its entries).
    bool SaveFamily();

public slots:
    void cmdSave_Click(int index); // 0 OK, 1 Cancel
    void cmdSwap_Click();
    void txtAcctNo_LostFocus();
    void txtEscrow_LostFocus();

protected:
    // Centres the window as it first shows, at the size its layout gives it
    // (placing it never reads the club).
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadCountryStateCombos();
    void SetDefaults(const std::optional<AddressDefaults> &defaults);
    // Empties the boxes for the next account.
    void emptyBoxes();
    // After the account numbered `savedAcctNo` was saved: empties the boxes
    // and proposes the next account number. Its read has a guard of its
    // own, whose box says that the account was saved; Retry reads the
    // number again, and after Ignore or Abort the account number box stays
    // empty.
    void ClearForm(const QString &savedAcctNo);
    void LoadFields(const LoadedFamily &row);
    FamilyEntries entries() const;
    void showParentHeadings();
    // Reads the account and shows it, keeping what was read for the save's
    // check; false when it could not be read or is gone.
    bool loadStored();
    // After a save found the account changed or deleted at another
    // workstation: says so, then shows the stored account or closes.
    void storedRowChanged(bool gone);

    bool m_forEdit = false;
    QString m_title;
    bool m_loaded = false;
    bool m_placed = false;
    qint32 m_lastAcctNo = 0;
    db::RowImage m_image; // what the editor loaded, for the save's check

    QLabel *m_lblTitle;
    QTabWidget *m_tabs;
    QLineEdit *m_lastMr[2], *m_firstMr[2], *m_lastMrs0, *m_firstMrs[2];
    QLineEdit *m_address1[2], *m_address2[2], *m_city[2], *m_zip[2], *m_mailTo[2];
    QLineEdit *m_homePhone[2], *m_fax[2], *m_offPhone[4], *m_cellPhone[4], *m_email[4];
    ui::MultiColumnCombo *m_state[2], *m_country[2], *m_facility;
    QRadioButton *m_primaryEmail[2], *m_secondaryEmail[2];
    QLabel *m_parent[4];
    QPlainTextEdit *m_comment;
    QLineEdit *m_acctNo, *m_refNo;
    ui::MoneyEdit *m_escrow;
    QCheckBox *m_emailBilling, *m_useSecondary, *m_inactive;
    QLabel *m_startDate, *m_invoiceDate, *m_closeOutDate;
    QPushButton *m_ok, *m_cancel, *m_swap;
};

} // namespace zt
