#pragma once
// The System Preferences dialog over the club's OPTIONS row: sport, account
// defaults, registration body and default LSC, team identity and the custom
// athlete field captions. Choosing a base country or a registration body
// switches the workstation's state or LSC list at once.
#include "settings/system_prefs.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zt {

class frmSystem : public QDialog
{
    Q_OBJECT
public:
    // Reads the stored settings as it is built; see IsLoaded().
    explicit frmSystem(QWidget *parent = nullptr);

    // Shows the stored settings (adding the default row when there is none).
    // False unless the read landed: a read kept out by another workstation
    // asks once, and Retry reads again.
    bool LoadFields();
    // Whether the settings were read when the dialog was built: a dialog
    // whose read did not land is not shown.
    bool IsLoaded() const { return m_isLoaded; }
    // The entry rules: shows the first failing one and focuses its control.
    bool FieldsOK();
    // Writes the settings, the athletes' captions, the settings in memory
    // and the menus. False when refused or abandoned.
    bool SaveOptions();

    void EnableRegistrationFields(bool on);
    void EnableTeamFields(bool on);

private:
    settings::SystemPrefs entries() const;
    void onSportChosen(int sport);
    void onBaseCountryChanged();
    void onRegistrationChanged();
    void onOk();
    void onCancel();
    void LoadStateCombo();
    void LoadLSCCombo();

    QRadioButton *m_sport[8];
    QComboBox *m_baseCountry;
    QLineEdit *m_city;
    QComboBox *m_state;
    QComboBox *m_country;
    QGroupBox *m_swimOnly;
    QComboBox *m_reg;
    QComboBox *m_lsc;
    QGroupBox *m_team;
    QLineEdit *m_teamAbbr;
    QLineEdit *m_teamName;
    QLineEdit *m_prompt[3];
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QString m_heldBaseCountry;
    QString m_heldReg;
    // The settings as stored when the window loaded, and as it showed them:
    // a save writes only what differs from the stored ones.
    settings::SystemPrefs m_loaded;
    settings::SystemPrefs m_shown;
    bool m_sportEmpty = false;
    bool m_isLoaded = false;
    QString m_abbrBefore;
};

// Shows the System Preferences modally over `parent`.
void ShowSystemPreferences(QWidget *parent);

} // namespace zt
