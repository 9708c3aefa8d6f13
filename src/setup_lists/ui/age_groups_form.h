#pragma once
// The custom age-group editor (frmAgeGroups, "Multiple Age Groups"): 24 pairs
// of a low and a high age in a grid, four ready-made sets, and OK, which
// completes, sorts and checks the pairs and rewrites agegroups. A
// report-only user sees the groups but cannot change them.
#include "platform/array/grid_array.h"
#include "setup_lists/age_groups.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

namespace zt {

class GridArrayModel;

class frmAgeGroups : public QDialog
{
    Q_OBJECT
public:
    explicit frmAgeGroups(QWidget *parent = nullptr);
    ~frmAgeGroups() override;

    // The grid's array: rows 1 to 24, columns 0 number, 1 low, 2 high, 3 key.
    const GridArray &NewMultiArray() const { return m_rows; }
    // Whether the stored groups were read: a form whose read failed is not shown.
    bool IsLoaded() const { return m_loaded; }
    bool readOnly() const { return m_readOnly; }

    // OK: the checks, then the rewrite of the table and the close.
    void cmdOk_Click();
    // The ready-made sets: "A", "B", "US" and "FINA".
    void fillPreset(const QString &preset);

    // Called by the grid's editor when a typed age is about to be stored:
    // refuses an age above 109 (the message comes once the grid has settled),
    // else stores it and remembers the row. `nav` is the move the key that
    // stored it asks for.
    bool acceptAge(const QModelIndex &index, const QString &text, AgeGridNav nav);
    // An age cell left without typing: remembers its row and moves by `nav`.
    void passAge(const QModelIndex &index, AgeGridNav nav);

private:
    void ConfigureAgeGrid();
    // Stores the rows; false when a failed save was gone past (the form
    // stays open), true when stored or abandoned (the form closes).
    bool SaveData();
    void refuseAge(int row, int column, const QString &text);
    void moveAfterAccept(AgeGridNav nav);
    void dropOpenEdit();
    QLineEdit *openEditor() const;

    GridArray m_rows;
    GridArrayModel *m_model;
    QTableView *m_grid;
    QPushButton *m_ok;
    bool m_readOnly = false;
    bool m_loaded = false;
    AgePairs m_shown;        // the stored groups the rows showed when loaded, which OK compares with
    bool m_refusing = false; // a refusal is on its way; further commits are ignored
    int m_lastEditRow = 0;
    int m_presetLow = 0;
    int m_presetHigh = 99;
};

// The "Create Custom Age Groups" button of the report windows: the editor,
// modal, once the stored groups were read (a read kept out opens nothing).
void ShowAgeGroups(QWidget *parent = nullptr);

} // namespace zt
