#pragma once
// The athlete editor frmFamAddEditAth: the modal dialog that adds athletes
// to the account FamilyNo (staying open, cleared for the next one, after
// each save) or edits the athlete gCurAthlete. Set ForEdit, TitleForForm,
// FamilyNo and (for adding) FamilyLastName, then show it; saving leaves
// gCurAthlete on the athlete saved. The rules and the write are in
// accounts/athlete_save.h, the identifier builder in accounts/registration_id.h.
// The opener calls Form_Load() before showing it.
#include "accounts/athlete_save.h"
#include "platform/db/row_image.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zt::ui {
class DateBox;
class MultiColumnCombo;
} // namespace zt::ui

namespace zt {

class frmFamAddEditAth : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool ForEdit READ ForEdit WRITE setForEdit)
    Q_PROPERTY(QString TitleForForm READ TitleForForm WRITE setTitleForForm)
    Q_PROPERTY(qint32 FamilyNo READ FamilyNo WRITE setFamilyNo)
    Q_PROPERTY(QString FamilyLastName READ FamilyLastName WRITE setFamilyLastName)
public:
    explicit frmFamAddEditAth(QWidget *parent = nullptr);

    bool ForEdit() const { return m_forEdit; }
    void setForEdit(bool forEdit) { m_forEdit = forEdit; }
    QString TitleForForm() const { return m_title; }
    void setTitleForForm(const QString &title) { m_title = title; }
    qint32 FamilyNo() const { return m_familyNo; }
    void setFamilyNo(qint32 familyNo) { m_familyNo = familyNo; }
    QString FamilyLastName() const { return m_familyLastName; }
    void setFamilyLastName(const QString &name) { m_familyLastName = name; }

    // Reads what the window shows (the club's custom-field prompts, and the
    // athlete edited) and fills it, before it is shown. The reads run under
    // one guard: a read kept out by another workstation asks once; false
    // unless it landed (Retry reads again), and a window whose read did not
    // land is not shown.
    bool Form_Load();

    // ath_no of another athlete found by the last duplicate test.
    qint32 ExistingID() const { return m_existingId; }
    // Whether Registration was used while adding in this opening.
    bool AddingSession() const { return m_addingSession; }

    // The athlete registration form of the sports body, shown modally on
    // gCurAthlete. Installed by the registration subsystem; while none is,
    // the Registration button stays disabled.
    static std::function<void(QWidget *parent)> &registrationForm();

    // Validates the entries and writes the athlete; true when it was
    // written. Shows the refusal otherwise (the window keeps its entries).
    bool SaveAthlete();
    // Fills the ID box from the birth date and the names, or says what is missing.
    void BuildID();

public slots:
    void cmdSave_Click(int index); // 0 OK, 1 Cancel
    void cmdBuildID_Click();
    void cmdRegistration_Click();
    void SSDBirth_LostFocus();

protected:
    // Centres the window as it first shows, at the size its layout gives it
    // (placing it never reads the club).
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadFields(const LoadedAthlete &row);
    void ClearForm();
    void SetDefaults();
    void LoadCustomInfoLabel();
    void BadAge();
    void setSex(AthleteSex sex);
    AthleteEntries entries() const;
    // The custom-field prompts a save writes: the club's, or the athlete's
    // own where the club has none.
    std::array<QString, 3> promptsToWrite() const;
    // Reads gCurAthlete and shows it, keeping what was read for the save's
    // check; false when it could not be read or is gone.
    bool loadStored();
    // After a save found the athlete changed or deleted at another
    // workstation: says so, then shows the stored athlete or closes.
    void storedRowChanged(bool gone);
    // Keeps the athlete just saved as what the next save compares with.
    void rememberSaved();

    bool m_forEdit = false;
    QString m_title;
    qint32 m_familyNo = 0;
    QString m_familyLastName;
    bool m_loaded = false;
    bool m_placed = false;
    bool m_addingSession = false;
    qint32 m_existingId = 0;
    std::array<QString, 3> m_prompts;
    std::optional<LoadedAthlete> m_stored; // the athlete as loaded for editing
    db::RowImage m_image;                  // what the editor loaded, for the save's check

    QLabel *m_lblTitle;
    QLineEdit *m_last, *m_first, *m_init, *m_pref, *m_age, *m_id, *m_phone, *m_email, *m_school;
    ui::DateBox *m_birth, *m_join;
    QRadioButton *m_sex[2];
    QButtonGroup *m_sexGroup;
    QCheckBox *m_inactive, *m_useSecondary;
    QPushButton *m_buildId, *m_registration, *m_ok, *m_cancel;
    ui::MultiColumnCombo *m_facility, *m_payCode, *m_groups[5];
    QLineEdit *m_med[4], *m_custom[3];
    QPlainTextEdit *m_medical[2], *m_comment;
    QLabel *m_customLabel[3], *m_custInfo;
    QTabWidget *m_tabs;
};

} // namespace zt
