#pragma once
// Install Update: the window "Install Zentally Update". It takes the package
// (from Check for Updates, from the web browser, or from a file dialog),
// shows what the package is and which version it brings once the package has
// passed every check, and on OK installs it and restarts the program.
#include "maintenance/update_install.h"

#include <QDialog>
#include <QString>

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;

namespace zt {

class WorkFolder;

class frmInstallUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit frmInstallUpdate(QWidget *parent = nullptr);
    ~frmInstallUpdate() override;

    int Backup = 12;
    // True: DownloadPath is the package's full path and no file dialog is shown.
    bool Silent = false;
    // With Silent: the package; without it and not empty: a folder holding "ZentallyUpdate.ZIP".
    QString DownloadPath;
    // True: the package is the one the web browser found (gWebUpdateFile).
    bool fromWebBrowser = false;

    // Chooses the package and checks it; false when there is nothing to show
    // (no package chosen, or the package refused: its messages have been shown).
    bool Prepare();

    // The installation of OK; true when the new program is in place and the restart has run.
    bool UpgradeZentally();

    QString packagePath() const { return m_package; }
    const maintenance::PreparedUpdate &prepared() const { return m_update; }

private:
    QString choosePackage();
    void showPackage();

    QString m_package;
    maintenance::InstallTarget m_target;
    maintenance::PreparedUpdate m_update;
    std::unique_ptr<WorkFolder> m_work;

    QGroupBox *m_info;
    QLabel *m_label[10] = {};
    QLabel *m_version[2] = {};
    QLabel *m_bottom;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The web browser's hand-over: the path of the package it found.
inline QString gWebUpdateFile;

} // namespace zt
