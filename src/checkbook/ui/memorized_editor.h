#pragma once
// The memorized transaction editor: payee, one amount, category and
// subcategory (transfers chosen as categories), note, and Split for up to
// 15 splits. Saving a template posts nothing.
#include "checkbook/memorized.h"
#include "platform/array/grid_array.h"
#include "platform/db/database.h"

#include <QDialog>

class QLineEdit;

namespace zt {

namespace ui {
class MoneyEdit;
class MultiColumnCombo;
} // namespace ui

class frmChkMemListAddEdit : public QDialog
{
    Q_OBJECT
public:
    // memPtr 0 adds a template to the account.
    frmChkMemListAddEdit(db::Database &club, qint32 acctNo, const QString &acctType, qint32 memPtr,
                         QWidget *parent = nullptr);
    bool Accept() const { return m_accept; }
    qint32 MemPtrNew() const { return m_memPtr; }
    // Whether the editor read what it shows: false when the reading failed
    // and was not retried (reported in the error box); it is then not shown.
    bool IsLoaded() const { return m_opened; }

    bool SaveTrans();
    void SplitTrans();

private:
    bool bothAmounts();
    // What the category boxes do to the splits when OK is pressed.
    void applyCategoryBoxes(GridArray &splits) const;
    // The template as the boxes show it, with `splits`.
    checkbook::MemorizedInput input(const GridArray &splits) const;
    db::Database &m_club;
    qint32 m_acctNo;
    qint32 m_memPtr;
    bool m_accept = false;
    bool m_opened = false;
    QLineEdit *m_payee = nullptr;
    ui::MoneyEdit *m_amount[2] = {};
    ui::MultiColumnCombo *m_cat[2] = {};
    QLineEdit *m_note = nullptr;
    GridArray m_splits;
    // The fields as the template loaded (empty when adding).
    db::FieldList m_loaded;
};

} // namespace zt
