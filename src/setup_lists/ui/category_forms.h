#pragma once
// The category list window (frmInvSubCat) for invoice subcategories ("I"),
// checkbook categories ("C") and subcategories ("S"), and its modal editor
// (frmInvSubCatAddEdit). A report-only user sees the list but cannot change it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace zt {

class frmInvSubCat : public QDialog
{
    Q_OBJECT
public:
    explicit frmInvSubCat(const QString &catType, QWidget *parent = nullptr);

    // Reads the list again and shows it, keeping the row of `keepKey` (0: the
    // current row) current; false when the read was kept out or failed, the
    // list shown then stays as it was.
    bool GetCodes(qint64 keepKey = 0);
    // Whether the opening read landed: a form whose list was not read is not shown.
    bool IsLoaded() const { return m_loaded; }
    void AddCategory();
    void EditCategory();
    void DeleteOneCategory();
    void CreateSubCatReport();
    QString sortClause() const { return m_sort; }
    bool readOnly() const { return m_readOnly; }

    void done(int result) override; // reloads the code lists in memory

private:
    void openEditor(bool forEdit);
    void headingClicked(int column);

    QString m_catType;
    QString m_sort;
    int m_sortColumn = 0;
    bool m_readOnly = false;
    bool m_loaded = false;
    QTableWidget *m_grid;
};

class frmInvSubCatAddEdit : public QDialog
{
    Q_OBJECT
public:
    // editKey 0 adds; otherwise the row's loaded values are given.
    frmInvSubCatAddEdit(const QString &catType, qint64 editKey, const QString &desc, const QString &reptDesc,
                        bool expense, QWidget *parent = nullptr);
    bool SaveCode();
    qint64 savedKey() const { return m_savedKey; }

private:
    QString m_catType;
    qint64 m_editKey;
    QString m_loadedDesc;
    QString m_loadedRept;
    bool m_loadedExpense;
    QLineEdit *m_desc;
    QLineEdit *m_rept;
    QRadioButton *m_income;
    QRadioButton *m_expense;
    qint64 m_savedKey = 0;
};

// The Set-up menu's commands: the list of that kind, modal.
void ShowCategoryList(const QString &catType, QWidget *parent = nullptr);

} // namespace zt
