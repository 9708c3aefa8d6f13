#pragma once
// The "Facility and Invoice Setup" window: the facility list and the
// invoice-category list with their toolbars, and the two tabs of invoice
// settings (return address and parameters; e-mailing invoices). The code
// lists in memory are reloaded whenever the window closes.
#include "platform/array/grid_array.h"
#include "settings/invoice_settings.h"

#include <QDialog>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace zt {

class frmFacilitySetup : public QDialog
{
    Q_OBJECT
public:
    // Reads the settings and both lists as it is built; see IsLoaded().
    explicit frmFacilitySetup(QWidget *parent = nullptr);

    // Whether the settings and both lists were read when the window was
    // built: they are read one after the other, a read kept out by another
    // workstation asks once and reads nothing further (Retry reads it
    // again), and a window whose reads did not land is not shown.
    bool IsLoaded() const { return m_isLoaded; }

    // Fills the settings tabs from the OPTIONS row (and the kept e-mail
    // password); false unless every read landed.
    bool LoadFields();
    // Checks and writes the settings tabs; false when refused or abandoned.
    bool SaveOptions();
    // The log-in checks run before the window closes.
    bool EmailFieldsOK();
    // The save prompt run before the window closes; false when a save chosen
    // by the user was refused (the window then stays open).
    bool AskToSaveChanges();
    void EnableLoginFields();

    void LoadFacilityGrid();
    void ConfigFacilityGrid();
    void LoadInvGrid();
    void ConfigInvGrid();

    const GridArray &facilityList() const { return m_facilities; }
    const GridArray &categoryList() const { return m_categories; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the window, built in tab order: the facility list and its
    // toolbar, the category list and its toolbar, the boxes and ticks of the
    // two tabs, the tabs' layouts, and the Close and Save buttons.
    QHBoxLayout *buildFacilityList();
    QHBoxLayout *buildCategoryList();
    void buildInvoiceBoxes();
    QWidget *buildParametersTab();
    QWidget *buildEmailTab();
    QHBoxLayout *buildButtonStrip();

    settings::InvoiceSettingsEntry entry() const;
    void facilityTool(int index);
    void categoryTool(int index);
    void editFacility(bool forEdit);
    void editCategory();
    void deleteFacility();
    void flipTick(int row, int column);
    void checkBoxOnLeave(QLineEdit *box);
    QString passwordNow() const;
    void closeUnchecked();

    QTableWidget *m_facilityGrid;
    QTableWidget *m_categoryGrid;
    QToolButton *m_facilityTool[5];
    QToolButton *m_categoryTool[2];
    QTabWidget *m_tabs;
    QLineEdit *m_return[10];
    QLineEdit *m_indent;
    QLineEdit *m_entryFeeRow;
    QLineEdit *m_trigger;
    QLineEdit *m_salesTax;
    QLineEdit *m_invNumber;
    QCheckBox *m_showInvNumber;
    QCheckBox *m_twoPayables;
    QCheckBox *m_login[2];
    QCheckBox *m_noTls = nullptr;
    QLabel *m_lblInv[15];
    GridArray m_facilities;
    GridArray m_categories;
    // The settings as the boxes showed them when the window loaded or last
    // saved: a save writes only what differs from them.
    settings::InvoiceSettingsEntry m_loaded;
    // No entry-fee row, or no port, was stored when the window loaded.
    bool m_entryFeeRowDefaulted = false;
    bool m_portDefaulted = false;
    QString m_keptPassword;   // the password a save stores
    QString m_storedPassword; // the password kept when the window opened or last saved
    QString m_secretKey;      // where the kept password is stored (club database, server, user)
    bool m_passwordTyped = false;
    bool m_loading = true;
    bool m_pressMovedCell = false;
    bool m_unchecked = false;
    bool m_closed = false;
    bool m_isLoaded = false;
};

void ShowFacilitySetup(QWidget *parent);

} // namespace zt
