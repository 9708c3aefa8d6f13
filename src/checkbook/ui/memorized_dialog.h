#pragma once
// The memorized transaction list of one account: managed from the register,
// or picked from in the check and deposit editor (a double click or Enter
// picks the current one).
#include "platform/db/database.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace zt {

class frmChkMemList : public QDialog
{
    Q_OBJECT
public:
    frmChkMemList(db::Database &club, qint32 acctNo, bool fromRegisterAddEdit, QWidget *parent = nullptr);
    bool Accept() const { return m_accept; }
    qint32 MemPtr() const;
    // Whether the list was read at opening: false when the reading failed
    // and was not retried (reported in the error box); it is then not shown.
    bool IsLoaded() const { return m_loaded; }

    // Reads the list again, standing on stayOn (else the first row); false,
    // with the rows shown kept, when the reading failed and was not retried.
    bool GetTrans(qint32 stayOn = 0);
    void DeleteMemTran();
    void SplitMemTran();
    void PickMemTran();
    // Opens the editor on a template (0 adds one) and reloads the list after it.
    void EditMemTran(qint32 memPtr);
    // Edit: the current template, or "Nothing to edit !" in an empty list.
    void EditCurrent();
    // A double click or Enter in the list: picks in the pick list, edits otherwise.
    void ListDoubleClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Database &m_club;
    qint32 m_acctNo;
    bool m_picking;
    bool m_accept = false;
    bool m_loaded = false;
    QTableWidget *m_grid = nullptr;
};

} // namespace zt
