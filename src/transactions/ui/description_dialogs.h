#pragma once
// The canned transaction descriptions: the list window
// (frmFamilySetupTranDesc) with add, edit and delete, and the edit window
// (frmFamilySetupTranDescEdit) with the blank and duplicate checks. Closing
// the list rebuilds the descriptions held in memory.
#include <QDialog>

#include <optional>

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
    // The row that held the description as the window opened: a save that
    // no longer finds the name tells a rename at another workstation from a
    // deletion by it.
    std::optional<qint64> m_row;
    QLineEdit *m_text = nullptr;
};

} // namespace zt
