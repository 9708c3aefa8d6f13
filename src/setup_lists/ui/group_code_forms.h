#pragma once
// The group code list "Groups and Subgroups" (frmCodes, a window of its own
// beside the main window) and its modal editor "Group Maintenance" (frmCodMt).
#include "setup_lists/group_code_store.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace zt {

class frmCodes : public QWidget
{
    Q_OBJECT
public:
    explicit frmCodes(QWidget *parent = nullptr);

    // Re-reads the list in the current filter and order; keeps the current
    // row on `keepKey` when given. A read kept out (reported) leaves the list
    // as shown; returns whether it was read.
    bool GetCodes(qint64 keepKey = 0);
    // Whether the opening read the list: a window whose read was kept out is not shown.
    bool IsLoaded() const { return m_loaded; }
    // The add, edit, delete and report commands.
    void AddCode();
    void EditCode();
    void DeleteOneCode();
    void Report();

    int typeFilter() const { return m_typeFilter; }
    QString sortOrder() const { return m_sortOrder; }
    int sortColumn() const { return m_sortColumn; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowInfo();
    void ConfigureCodeGrid();
    void SetHeaderColor(int column);
    void headingClicked(int column);

    QTableWidget *m_grid;
    QLabel *m_info;
    QList<QRadioButton *> m_types;
    int m_typeFilter = 5;
    QString m_sortOrder = QStringLiteral("\"TYPE\", \"ABBR\"");
    int m_sortColumn = 0;
    bool m_headerColoured = false;
    bool m_loaded = false;
};

class frmCodMt : public QDialog
{
    Q_OBJECT
public:
    // forEdit: edit `edit` (key, code and type as loaded, with its
    // description); otherwise add a new code.
    frmCodMt(bool forEdit, const GroupCodeEdit &edit, const QString &description, QWidget *parent = nullptr);

    // Checks, asks and writes; true when the row was written.
    bool SaveCode();
    // The key of the row written by the last successful save.
    qint32 savedKey() const { return m_savedKey; }

private:
    // Shows the row as loaded (m_edit).
    void showRow();
    // Says that the row was deleted (gone) or changed at another workstation;
    // closes on a deleted row, else shows the row again as stored.
    void storedRowChanged(bool gone);

    GroupCodeEdit m_edit;
    QLineEdit *m_code;
    QLineEdit *m_desc;
    QList<QRadioButton *> m_types;
    qint32 m_savedKey = 0;
};

// The main window's "Groups and Subgroups" command: the one list window,
// shown (or brought forward) modeless; null when its list could not be read.
frmCodes *ShowGroupCodes();

} // namespace zt
