#pragma once
// The invoice message window (frmInvMessage): the invoice messages, or with
// ForEmail the invoice e-mail messages; adding, editing, deleting and
// printing them, and choosing the workstation's current message.
#include "setup_lists/invoice_messages_store.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTableWidget;
class QWidget;

namespace zt {

class frmInvMessage : public QDialog
{
    Q_OBJECT
public:
    // `forEmail` is the ForEmail property: false for the invoice messages,
    // true for the invoice e-mail messages.
    explicit frmInvMessage(bool forEmail, QWidget *parent = nullptr);

    bool ForEmail() const { return m_forEmail; }
    // Whether the window read its messages as it opened: false when the read
    // failed and was not retried (said in the error box); it is then not shown.
    bool IsLoaded() const { return m_loaded; }

    // Toolbar actions by button index: 0 add, 1 edit, 2 delete, 3 set
    // current, 4 clear current, 5 print, 6 close.
    void SSCTool_Click(int index);
    void cmdOk_Click();
    void cmdCancel_Click();
    // Makes the list's current row the current message (on) or clears it.
    void SetFavorite(bool on);
    void DeleteOneFavorite();
    void CreateMessageReport();

    // The msg_ptr of the row the list marks as the current message; 0 for none.
    qint32 markedMessage() const { return m_marked; }

private:
    void ShowFavorite(qint32 ptr);
    void ConfigureFavoriteGrid();
    // Stores the current message of the workstation; whether it was stored.
    bool SaveFavorite();
    void ClearFields();
    void LoadFields();
    void ShowButtons();
    void HideButtons();
    bool inAddEdit() const { return m_adding || m_editing; }
    bool refuseInAddEdit();
    // Reads the messages again and shows them, `current` the current row;
    // false when the read failed and was not retried: the list keeps what it
    // showed.
    bool fillGrid(qint32 current);
    void markRow(qint32 ptr);
    void fitListToNames();
    // Makes the line boxes wide enough for the widest line they can show.
    void fitLinesToText();
    const InvoiceMessage *currentMessage() const;
    qint32 &currentValue() const;

    bool m_forEmail;
    bool m_loaded = false;
    const MessageKind &m_kind;
    QList<InvoiceMessage> m_rows;
    qint32 m_marked = 0;
    bool m_adding = false;
    bool m_editing = false;
    InvoiceMessage m_editLoaded; // the message an edit was opened on, as the window showed it
    QTableWidget *m_grid;
    QScrollArea *m_scroll;      // scrMessage, round the message panel
    QList<QLineEdit *> m_boxes; // txtMsg_0 the name, then the lines
    QLabel *m_label;
    QWidget *m_ok;
    QWidget *m_cancel;
};

// The Set-up menu's Invoice Messages (false) and Invoice Email Messages
// (true) commands, and the invoice window's message buttons: the window, modal.
void ShowInvoiceMessages(bool forEmail, QWidget *parent = nullptr);

} // namespace zt
