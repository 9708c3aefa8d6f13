#pragma once
// The dialog that adds or edits a facility and edits an invoice category.
// It checks the entries, writes the row and carries a changed code into the
// rows that hold it; the calling list reloads itself afterwards.
#include "settings/facility_codes.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zt {

class frmFacilityAddEdit : public QDialog
{
    Q_OBJECT
public:
    explicit frmFacilityAddEdit(QWidget *parent = nullptr);

    // Inputs, set before Prepare() and showing.
    bool ForEdit = false;
    QString EditType = QStringLiteral("F"); // "F" facility, "I" invoice category
    bool YesTwoCks = false;
    QString DataRow; // the facility's code or the category's row number

    // Lays the dialog out for its inputs and loads the row when editing.
    void Prepare();
    // Checks and writes; true when the row was written.
    bool SaveCode();

private:
    void ConfigFields();
    void keepCodeUpperCase();
    void LoadFields();
    settings::CodeEntry entry() const;
    // Says that the row was deleted, or changed, at another workstation.
    QString rowWord() const;
    void storedRowGone();
    void storedRowChanged();

    QLabel *m_label[5];
    QLineEdit *m_box[5];
    QCheckBox *m_escrow;
    QCheckBox *m_secondPayee;
    // The entry as the boxes showed it when the row was loaded (what a save
    // compares with to write only what was edited), and whether a row was
    // there to load.
    settings::CodeEntry m_loaded;
    bool m_found = false;
};

} // namespace zt
