#pragma once
// frmSysRegistration, "Registration Preferences": the club's default
// registration date, the LSC fees, the payee and the address to which
// applications are mailed (registration/registration_prefs.h).
#include "registration/registration_prefs.h"

#include <QDialog>

class QLineEdit;

namespace zt {

namespace ui {
class DateBox;
class MoneyEdit;
class MultiColumnCombo;
} // namespace ui

class frmSysRegistration : public QDialog
{
    Q_OBJECT
public:
    explicit frmSysRegistration(QWidget *parent = nullptr);
    ~frmSysRegistration() override;

    // Fills the state list and the controls from the OPTIONS row (added when
    // missing). False when the row could not be read.
    bool FormLoad();
    // The controls' values, and back.
    registration::RegistrationPrefs prefs() const;
    void LoadFields(const registration::RegistrationPrefs &prefs);
    // OK: stores the controls; true when stored.
    bool SaveOptions();

private:
    ui::DateBox *m_date = nullptr;
    ui::MoneyEdit *m_fee = nullptr, *m_seasonalFee = nullptr;
    QLineEdit *m_payTo = nullptr, *m_mailTo = nullptr, *m_address = nullptr, *m_city = nullptr, *m_zip = nullptr;
    ui::MultiColumnCombo *m_state = nullptr;
    // The entries as they showed when the window loaded: a save writes only what differs from them.
    registration::RegistrationPrefs m_loaded;
};

} // namespace zt
