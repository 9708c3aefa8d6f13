#pragma once
// frmRptAthletes, "Administrative Reports and Labels": the one window from
// which the office prints the contact, mailing, phone, account-number and
// e-mail lists, rosters, attendance sheets, medical and custom reports and
// mailing labels. It holds the choices; Create Report turns them into a
// filter and a request for the builders and runs the chosen layout.
#include "reports/athletes/admin_report_rows.h"
#include "reports/athletes/report_choice.h"
#include "reports/athletes/report_options.h"

#include <array>
#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zt {

namespace ui {
class DateBox;
class MultiColumnCombo;
} // namespace ui

class frmRptAthletes : public QDialog
{
    Q_OBJECT
public:
    explicit frmRptAthletes(QWidget *parent = nullptr);
    ~frmRptAthletes() override;

    // Set before the window is shown: the tab it opens on.
    bool forLabels = false;
    bool forRosters = false;
    bool forAccounts = false;

    // Fills the lists, restores the saved label lines and birthday range and
    // shows the caller's tab (the load sequence).
    void FormLoad();
    // Create Report: checks the entries, fills RATHINFO and runs the layout.
    void AthleteReports();

    // The choices as the builders and the title choice read them.
    reports::ReportFilter filter() const;
    reports::AdminReportChoice choice() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildListsTab();
    QWidget *buildRostersTab();
    QWidget *buildAttendanceTab();
    QWidget *buildLabelsTab();
    QWidget *buildMedicalTab();
    QWidget *buildRegistrationTab();
    QWidget *buildFilterPanel();
    void EnableLabelOptions();
    void LoadFields();
    void SaveOptions();
    int checkedIndex(const QList<QRadioButton *> &options) const;
    bool checkBirthdayRange(int &first, int &last);
    bool GetMonthToReport();
    // Create Report's steps: the entries a report needs, the builders'
    // request, the rows (with the label choice and the registration check),
    // and the report's parameters and layout.
    void runReport();
    bool checkEntries(reports::AdminTab tab, int labelStyle);
    reports::AdminRowsRequest rowsRequest(const reports::AdminReportChoice &chosen, const reports::AdminReport &report,
                                          const reports::ReportWord &words, const reports::ReportWord &phrases) const;
    bool buildRows(const reports::AdminRowsRequest &request);
    void printReport(const reports::AdminRowsRequest &request, const reports::ReportWord &words);

    QTabWidget *m_tabs = nullptr;
    QPushButton *m_print = nullptr;
    QList<QRadioButton *> m_sort, m_sex, m_athActive, m_acctActive;
    QList<QRadioButton *> m_list, m_addressStyle, m_roster, m_rosterSort, m_attendance, m_attendSort, m_labelType,
        m_labelStyle, m_medical;
    QList<QCheckBox *> m_exclude, m_attend;
    QCheckBox *m_joinDate = nullptr, *m_customAges = nullptr, *m_customSelect = nullptr, *m_inclBirth = nullptr;
    std::array<QLineEdit *, 2> m_age{}, m_monthDay{};
    std::array<QLineEdit *, 4> m_repeating{};
    QLineEdit *m_repeatCount = nullptr;
    ui::DateBox *m_ageUpDate = nullptr, *m_month = nullptr;
    QList<QWidget *> m_birthdayControls;
    std::array<ui::MultiColumnCombo *, 5> m_groups{};
    std::array<ui::MultiColumnCombo *, 2> m_facility{};
    bool m_saved = false;
    // The kept options as stored when the window loaded: the save on the
    // way out writes only what differs from them (a range shown for none
    // stored differs), and as the boxes showed them then.
    reports::AdminReportOptions m_loadedOptions;
    reports::AdminReportOptions m_shownOptions;
    // The kept options as the boxes show them now.
    reports::AdminReportOptions shownOptions() const;
    // The registration check's status and progress panels, hidden until used.
    QLabel *m_regInfo = nullptr;
    QProgressBar *m_regProgress = nullptr;
};

// Opens the window modally on the tab the caller's flag asks for.
enum class AdminReportsStart {
    Lists,
    Labels,
    Accounts,
    Rosters
};
void OpenAdminReports(QWidget *owner, AdminReportsStart start);

// Registers the Reports > Administrative, Labels and the account browser's
// list print commands, and lists the windows in the window catalog.
void RegisterAthleteReportCommands();

} // namespace zt
