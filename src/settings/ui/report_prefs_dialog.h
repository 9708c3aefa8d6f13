#pragma once
// The Report Preferences dialog: the report heading lines and athlete-name
// display of the club, the preview and paper choices of the workstation
// (kept hidden), and the report and label printers of this installation
// with the copies to the report printer (ztprint.mem).
#include "settings/report_prefs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zt {

class frmReptPref : public QDialog
{
    Q_OBJECT
public:
    // Reads the stored preferences as it is built; see IsLoaded().
    explicit frmReptPref(QWidget *parent = nullptr);

    // Fills the controls from the two rows. False unless the read landed: a
    // read kept out by another workstation asks once, and Retry reads again.
    bool LoadFields();
    // Whether the preferences were read when the dialog was built: a dialog
    // whose read did not land is not shown.
    bool IsLoaded() const { return m_isLoaded; }
    // Writes back what the user changed in the controls and refreshes the
    // settings in memory; false when abandoned.
    bool SaveOptions();

protected:
    void done(int result) override;

private:
    void fillPrinterLists();
    void onOk();
    // The controls' values as preferences.
    settings::ReportPrefs entries() const;

    QLineEdit *m_header[2];
    QRadioButton *m_punct[3];
    QCheckBox *m_showMI;
    QCheckBox *m_showClass;
    QCheckBox *m_usePrefName;
    QRadioButton *m_preview;
    QRadioButton *m_direct;
    QRadioButton *m_paper[3];
    QSpinBox *m_copies;
    QComboBox *m_rptPrinter;
    QComboBox *m_lblPrinter;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_closed = false;
    bool m_isLoaded = false;
    bool m_abandonedSave = false; // the last save was abandoned (not gone past)
    // The rows as stored when loaded, and the controls as they showed them:
    // a save writes only what differs from the stored ones.
    settings::ReportPrefs m_loaded;
    settings::ReportPrefs m_shown;
};

void ShowReportPreferences(QWidget *parent);

} // namespace zt
