#pragma once
// "Team Registration Online": logs on to the registration service, lists
// the organisation's products, downloads the registrants of the ticked
// products and shows them in a grid where the user ticks whom to import,
// imports them into accounts and athletes and prints their report.
#include "registration/online/download_files.h"
#include "registration/online/registrant_array.h"
#include "registration/online/registration_downloads.h"
#include "registration/online/registration_parse.h"
#include "registration/online/service_settings.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace zt::ui {
class DateBox;
class MultiColumnCombo;
} // namespace zt::ui

namespace zt::online {

class RegistrantGridModel;

class frmOnlineRegistrationActive : public QDialog
{
    Q_OBJECT
public:
    // `downloads` does the two download steps (the service, or a test's
    // canned answers); the window keeps it for its life.
    // `settingsFile` (an INI file) holds the service's address, namespace
    // and last user name in place of the program's settings (tests).
    explicit frmOnlineRegistrationActive(std::unique_ptr<RegistrationDownloads> downloads, QWidget *parent = nullptr,
                                         const QString &settingsFile = {});
    ~frmOnlineRegistrationActive() override;

    // The three views.
    enum class View {
        LogIn,
        ProductChoice,
        Registrants,
    };
    View view() const { return m_view; }
    RegistrantRun &run() { return m_run; }
    // The folder of the work files (private, removed when the window closes).
    QString workFolder() const;

    // The buttons' work, callable from tests as the clicks are.
    void cmdDownload_Click(int index);
    void cmdDemo_Click();
    void cmdClearProducts_Click(int index);
    void cmdClear_Click(int index);
    void cmdPrint_Click();
    void OKButton_Click();
    void TDBGridReg_HeaderClick(int column);
    // Downloads the first product without the entry checks (the window
    // check's sample); false when no registrant came to be shown.
    bool ShowSampleRegistrants();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    bool entryChecks();
    bool productStep(const LogIn &login);
    // Runs a download step with its progress display.
    StepOutcome runStep(const std::function<StepOutcome()> &step);
    // Downloads and reads one product's registrations; false when the
    // download failed or the file's rows were not read (said already).
    bool registrationsStep(const QString &product, bool &gotRows, bool &isEmpty);
    void showProducts();
    void showRegistrantView();
    void setView(View v);
    bool handleKey(QKeyEvent *key);
    QString startDateText() const;
    QString endDateText() const;

    std::unique_ptr<RegistrationDownloads> m_downloads;
    std::unique_ptr<DownloadFolder> m_work;
    RegionLookups m_lookups;
    RegistrantRun m_run;
    RegistrantGridModel *m_model = nullptr;
    QList<Product> m_products;
    LogIn m_downloadLogin;
    bool m_demo = false;
    bool m_ussBody = false;
    QString m_birthSortOrder;
    View m_view = View::LogIn;

    QFrame *m_top = nullptr;  // sspTop
    QFrame *m_grid = nullptr; // vsTop
    QLabel *m_info = nullptr; // SSPInfo
    QLabel *m_caption = nullptr;
    QLabel *m_userLabel = nullptr, *m_passwordLabel = nullptr;
    QLineEdit *m_user = nullptr, *m_password = nullptr;
    QLineEdit *m_address = nullptr, *m_namespace = nullptr;
    QString m_settingsFile;
    ServiceSettings m_settings;
    QString secretKey() const;
    void applyServiceBoxes();
    ui::DateBox *m_start = nullptr, *m_end = nullptr;
    QPushButton *m_downloadOnline = nullptr, *m_download = nullptr, *m_cancel0 = nullptr, *m_demoButton = nullptr;
    QListWidget *m_events = nullptr;
    QLabel *m_list = nullptr;
    QPushButton *m_selectAll = nullptr, *m_clearAll = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_clear[3] = {};
    QPushButton *m_print = nullptr, *m_ok = nullptr, *m_cancelButton = nullptr;
    QLabel *m_facilityLabel = nullptr;
    ui::MultiColumnCombo *m_facility = nullptr;
    QHBoxLayout *m_importRow = nullptr;
};

} // namespace zt::online
