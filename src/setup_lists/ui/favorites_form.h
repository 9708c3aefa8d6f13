#pragma once
// The favourite filter window (frmFav, "Favorite Defaults"): the list of
// favourites, a panel to add or edit one, and the default favourite that
// OPTIONS.Favorite and the favourite values in memory hold.
#include "setup_lists/favorites_store.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace zt {

class frmFav : public QDialog
{
    Q_OBJECT
public:
    explicit frmFav(QWidget *parent = nullptr);

    // Toolbar actions by button index: 0 add, 1 edit, 2 delete, 3 set
    // default, 4 clear default, 5 close.
    void SSCTool_Click(int index);
    // OK (0) or Cancel (1) of the panel.
    void cmdSave_Click(int index);
    // Makes the current row the default (on) or clears the default (off).
    void SetFavorite(bool on);
    void DeleteOneFavorite();

    // Whether the window read its list and group codes as it opened: false
    // when a read failed and was not retried (said in the error box); it is
    // then not shown.
    bool IsLoaded() const { return m_loaded; }

    // The favourite whose row the list marks as the default; empty when none.
    QString markedDefault() const { return m_marked; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowFavorite();
    void ConfigureFavoriteGrid();
    void HideGrid(bool showList);
    // Stores the default favourite; whether it was stored.
    bool SaveFavorite();
    void ClearFields();
    void LoadFields();
    // The name and codes the panel shows.
    FavoriteRow panelRow();
    // Re-reads the list and makes the row of `current` current (the first row
    // when it is missing); false when the read failed and was not retried:
    // the list keeps what it showed.
    bool fillGrid(const QString &current);
    void markDefault(QString name);
    QString currentName() const;
    const FavoriteRow *currentRow() const;

    QList<FavoriteRow> m_rows;
    bool m_loaded = false;
    QString m_marked;
    bool m_editing = false; // the panel edits the row named m_editName; else it adds
    QString m_editName;
    FavoriteRow m_editLoaded; // the panel as it showed the edited row when its edit began
    QTableWidget *m_grid;
    QGroupBox *m_panel;
    QLineEdit *m_name;
    QLabel *m_label;
};

// The Set-up menu's Favorite Filters command: the window, modal.
void ShowFavorites(QWidget *parent = nullptr);

} // namespace zt
