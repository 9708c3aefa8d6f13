#pragma once
// frmRegis, "Athlete Registration": one athlete's registration with the
// sports body, opened on gCurAthlete from the athlete editor and the account
// browser; and frmUSSEmail, "Family Email Option", which offers the
// athlete's and the account's stored addresses for the newsletter. The
// values, checks and save live in registration/registration_form.h.
#include "platform/db/row_image.h"
#include "registration/registration_form.h"

#include <array>
#include <optional>
#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zt {

namespace ui {
class DateBox;
class MultiColumnCombo;
} // namespace ui

class frmUSSEmail : public QDialog
{
    Q_OBJECT
public:
    explicit frmUSSEmail(QWidget *parent = nullptr);
    // The chosen address; empty for "Enter by hand" or until a button closes the dialog.
    QString Email;

private:
    void cmdSave_Click(int index);
    std::array<QRadioButton *, 6> m_option{};
    int m_chosen = 5;
};

class frmRegis : public QDialog
{
    Q_OBJECT
public:
    explicit frmRegis(QWidget *parent = nullptr);
    ~frmRegis() override;

    // The load: year options and defaults, the athlete row, the lists and
    // the controls. False when the athlete was not found (the form then
    // stays open with its defaults and no current row).
    bool FormLoad(const QDate &today = QDate::currentDate());

    // The values of the controls, and back.
    registration::RegistrationEntries entries() const;
    void setEntries(const registration::RegistrationEntries &entries);
    bool changed() const { return m_changed; }
    const registration::YearOptions &yearOptions() const { return m_years; }
    bool secondYearChosen() const;

    // Print Form: checks, then prints this athlete's application form.
    void cmdPrint_Click();
    // OK: checks, asks about the batch when nothing counted as a change,
    // saves and closes.
    void cmdSave_Click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void markChanged();
    void chkNewsletter_Click();
    bool refuse(registration::EntryRefusal refusal);
    bool checkGraduationYear();
    // Reads the athlete's registration (nothing when the athlete is not
    // there) and what the save compares with; false when the read failed.
    bool loadStored(std::optional<QVariantMap> &row);
    // Shows the stored registration `row`: its heading, batch and entries.
    void showStored(const QVariantMap &row);
    // The save found the registration changed (or the athlete deleted) at
    // another workstation: says so and shows it again as stored (or closes).
    void storedRowChanged(bool gone);

    registration::YearOptions m_years;
    registration::RegistrationDefaults m_defaults;
    db::RowImage m_image; // the registration as loaded, for the save's check
    qint32 m_athNo = 0;
    bool m_found = false;
    bool m_changed = false;
    bool m_loading = false;

    QLabel *m_heading = nullptr, *m_batch = nullptr, *m_emailLabel = nullptr;
    ui::DateBox *m_date = nullptr;
    ui::MultiColumnCombo *m_country = nullptr, *m_fina = nullptr;
    std::array<QRadioButton *, 4> m_season{};
    std::array<QRadioButton *, 5> m_status{};
    std::array<QRadioButton *, 2> m_finaYesNo{}, m_competeYesNo{}, m_year{};
    std::array<QCheckBox *, 9> m_ethnic{};
    std::array<QCheckBox *, 4> m_disability{};
    QCheckBox *m_donation = nullptr, *m_newsletter = nullptr;
    QLineEdit *m_email = nullptr, *m_gradYear = nullptr;
};

// Opens frmRegis modally on athlete `athNo` (which becomes gCurAthlete) over `owner`.
void OpenRegistrationForm(QWidget *owner, qint32 athNo);

} // namespace zt
