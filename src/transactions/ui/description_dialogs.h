#pragma once
// The canned transaction descriptions: the list window
// (frmFamilySetupTranDesc) with add, edit and delete, and the edit window
// (frmFamilySetupTranDescEdit) with the blank and duplicate checks. Closing
// the list rebuilds the descriptions held in memory.
#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace zt {

class frmFamilySetupTranDesc : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamilySetupTranDesc(QWidget *parent = nullptr);

    void AddDescription();
    void EditDescription();
    void DeleteOneCode();
    // Reads the table again into the grid.
    void LoadDescriptionList();
    int currentRow() const;

    void done(int result) override;

private:
    QTableWidget *m_grid = nullptr;
};

class frmFamilySetupTranDescEdit : public QDialog
{
    Q_OBJECT
public:
    frmFamilySetupTranDescEdit(bool adding, const QString &descName, QWidget *parent = nullptr);

    void cmdSave_Click(int index);

private:
    bool m_adding;
    QString m_descName;
    QLineEdit *m_text = nullptr;
};

} // namespace zt
