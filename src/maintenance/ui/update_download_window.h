#pragma once
// Check for Updates: the window "Download Zentally Update ". It asks the
// maker's version page whether a newer version exists and, when the user
// wants it, logs on to the update server and downloads the package into the
// program folder's "Download" folder with a progress bar and Cancel. It
// installs nothing: gHasNewDownload and gDownloadFile tell the caller.
#include "maintenance/update_download.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zt {
namespace ui {
class ProgressDisplay;
}

// What Check for Updates says when no update server is set: that it cannot
// check, and where the addresses are set.
QString NoUpdateServerText();

class frmZTFTPDownload : public QDialog
{
    Q_OBJECT
public:
    explicit frmZTFTPDownload(QWidget *parent = nullptr);
    ~frmZTFTPDownload() override;

    bool gHasNewDownload = false;
    QString gDownloadFile;

    // True once the activation's work has ended (the window closed itself or waits for a button).
    bool idle() const { return m_idle; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormActivate();
    void VersionCheck();
    bool bLogIn();
    void LogOff();
    bool ListAndDownload();
    void DownloadZentallyUpdate();
    void retry();
    void showButtons(bool on);
    // Runs the window's work with its status lines, bar and Cancel as its progress.
    void runWork(const std::function<void()> &work);
    void step(const QString &text);
    // What a request reports through: the bytes done (of the listed size).
    Progress transfer();

    std::optional<maintenance::UpdateServers> m_servers;
    std::unique_ptr<maintenance::FtpSession> m_session;
    bool m_stopUpdate = false;
    bool m_started = false;
    bool m_idle = false;
    bool m_busy = false;
    bool m_cancelled = false;
    qint64 m_remoteSize = 0;
    QString m_remoteName;
    ui::ProgressDisplay *m_display = nullptr;

    QLabel *lblElapsed;
    QLabel *lblStatus;
    QProgressBar *shpProg;
    QPushButton *cmdCancel;
    QPushButton *cmdClose;
    QPushButton *cmdReTry;
};

} // namespace zt
