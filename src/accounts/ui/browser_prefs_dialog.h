#pragma once
// The account browser's "History Report Preferences" dialog frmFamHistPref;
// what it stores is in accounts/browser_prefs.h.
#include "platform/db/settings_fields.h"

#include <QDialog>

class QRadioButton;

namespace zt::db {
class Database;
}
namespace zt::ui {
class DateBox;
}

namespace zt {

// The modal "History Report Preferences" dialog: a sort option pair
// optInvSort_0 "Invoice Code" / optInvSort_1 "Posting Date" (a click sets
// gHistSortOrder at once), the since-date box SSDateTrans, cmdOk and
// cmdCancel. OK stores both settings in the system database given.
class frmFamHistPref : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamHistPref(db::Database *sysDb, QWidget *parent = nullptr);

    // Shows the stored settings (run when the dialog shows).
    void LoadFields();
    // Stores the shown settings; false when the error reporter's answer was
    // to abandon.
    bool SaveOptions();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    db::Database *m_sysDb;
    QRadioButton *m_sort[2];
    ui::DateBox *m_since;
    // The preferences as the window showed them when it loaded, and as its
    // save counts them loaded (a value shown for none stored as none): a
    // save writes only what differs from the loaded copy.
    db::FieldList m_loaded;
    db::FieldList m_shown;
};

} // namespace zt
