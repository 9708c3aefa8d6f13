#pragma once
// frmRptRegistration, "Registration Report": prints, for one registration
// batch and the chosen statuses, the registration report or one
// registration application form per athlete; and the print of a single
// athlete's application form from the registration form's values.
#include "registration/registration_form.h"

#include <array>
#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace zt {

namespace ui {
class MultiColumnCombo;
}

class frmRptRegistration : public QDialog
{
    Q_OBJECT
public:
    explicit frmRptRegistration(QWidget *parent = nullptr);
    ~frmRptRegistration() override;

    // Fills the filter lists, shows the last exported batch and sets up the
    // year options. False when the last batch could not be read (reported):
    // the window is not shown then.
    bool FormLoad(const QDate &today = QDate::currentDate());
    // OK: checks the choices, fills the athletes and runs the report or the forms.
    void RegistrationReport();

private:
    registration::YearOptions m_years;
    std::array<QCheckBox *, 4> m_status{};
    QSpinBox *m_batch = nullptr;
    QLabel *m_lastBatch = nullptr;
    QCheckBox *m_forms = nullptr;
    std::array<ui::MultiColumnCombo *, 5> m_groups{};
    ui::MultiColumnCombo *m_facility = nullptr;
    std::array<QRadioButton *, 2> m_year{};
};

// Prints athlete `athNo`'s application form with the values shown on the
// registration form (saved or not), in the registration year of the year
// options. Refuses more than two ethnicity codes.
void PrintApplicationForm(qint32 athNo, const registration::RegistrationEntries &entries,
                          const registration::YearOptions &years, bool secondYearChosen, bool firstYearChosen);

} // namespace zt
