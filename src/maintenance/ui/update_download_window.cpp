/*
 * Looks for a newer version online and fetches its package. Showing the window starts
 * FormActivate(), which reads the servers, runs VersionCheck(), logs on and lets ListAndDownload()
 * find and fetch the file; retry() later repeats only the version check and the download. The
 * results are left in gHasNewDownload and gDownloadFile for the caller. runWork() wraps each run
 * and lends it a progress display, which step() and transfer() use through m_display, while m_busy
 * keeps the window from being closed and m_cancelled stops a transfer.
 */
#include "maintenance/ui/update_download_window.h"

#include "core/error_reporter.h"
#include "core/program_folder.h"
#include "core/version_text.h"
#include "maintenance/ui/update_context.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/progress_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace zt {

namespace {

void tell(const QString &text)
{
    ui::msgBox(text);
}

// The question is added to whatever the server or the error said; only Yes counts as consent.
bool askDownload(const QString &text)
{
    return ui::msgBox(text + QStringLiteral("\r\rDo you wish to download the latest version ?"), ui::Buttons::YesNo)
        == ui::Button::Yes;
}

// English grouping whatever the system's locale: 1234567 becomes "1,234,567".
QString bytes(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

} // namespace

QString NoUpdateServerText()
{
    return QStringLiteral("No update server is set, so Zentally cannot check for updates.\r\r"
                          "The addresses are set in the [Updates] section of the settings file %1:\r"
                          "VersionPage (the https address of the version page), FtpHost, FtpPort and FtpUser "
                          "(the update server and its account).")
        .arg(QDir::toNativeSeparators(UpdateSettingsFile()));
}

frmZTFTPDownload::frmZTFTPDownload(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZTFTPDownload"));
    setWindowTitle(QStringLiteral("Download Zentally Update "));
    // CustomizeWindowHint makes Qt honour the removal of the single title bar buttons. The window
    // is left through its own buttons or by the code.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                   & ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                       | Qt::WindowSystemMenuHint));
    lblElapsed = new QLabel(QStringLiteral(" "));
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblStatus = new QLabel(QStringLiteral(" "));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    for (QLabel *label : {lblElapsed, lblStatus}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    lblStatus->setStyleSheet(QStringLiteral("color: darkred"));
    shpProg = new QProgressBar;
    shpProg->setObjectName(QStringLiteral("shpProg"));
    shpProg->setTextVisible(false);
    shpProg->setRange(0, 1000);
    shpProg->hide();
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->hide();
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdReTry = new QPushButton(QStringLiteral("&Try Download Again"));
    cmdReTry->setObjectName(QStringLiteral("cmdReTry"));
    // Close and Try Download Again stay hidden until a run has failed; Cancel is shown only while
    // the package is being fetched.
    showButtons(false);
    // Only sets a flag; the callback of transfer() reads it at the next progress report, and the
    // transfer stops then.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        LogOff();
        reject();
    });
    // Goes through runWork() like the first run, so that retry() has a progress display too.
    connect(cmdReTry, &QPushButton::clicked, this, [this] { runWork([this] { retry(); }); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdReTry);
    buttons->addWidget(cmdClose);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblElapsed);
    layout->addWidget(lblStatus);
    layout->addWidget(shpProg);
    layout->addLayout(buttons);
    setMinimumWidth(520);
    ui::setEnterButton(*this);
}

frmZTFTPDownload::~frmZTFTPDownload() = default;

void frmZTFTPDownload::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // The zero timer lets showEvent() return, so the work begins from the event loop and not
        // inside the show. m_started keeps a later show event from starting a second run.
        QTimer::singleShot(0, this, [this] { runWork([this] { FormActivate(); }); });
    }
}

void frmZTFTPDownload::closeEvent(QCloseEvent *event)
{
    // While work is under way the window cannot be closed; Cancel stops a download.
    if (m_busy) {
        event->ignore();
        return;
    }
    LogOff();
    QDialog::closeEvent(event);
}

void frmZTFTPDownload::keyPressEvent(QKeyEvent *event)
{
    // While busy, Escape means cancel. Passed on to QDialog it would reject the window in the
    // middle of the work; when nothing runs, it does just that.
    if (event->key() == Qt::Key_Escape && m_busy) {
        m_cancelled = true;
        return;
    }
    QDialog::keyPressEvent(event);
}

// m_display points at a local object, valid only while work() runs. The guard is declared after
// the display and so is destroyed before it, which clears the pointer in time, even when work()
// throws.
void frmZTFTPDownload::runWork(const std::function<void()> &work)
{
    ui::ProgressPanel panel;
    panel.stage = lblElapsed;
    panel.bar = shpProg;
    panel.cancel = cmdCancel;
    ui::ProgressDisplay display(panel);
    m_display = &display;
    const auto done = qScopeGuard([this] { m_display = nullptr; });
    work();
}

void frmZTFTPDownload::step(const QString &text)
{
    if (m_display) {
        m_display->progress().stage(text);
        return;
    }
    lblElapsed->setText(text);
    // Drawn at once, as blocking work may follow before the event loop gets to paint the label.
    lblElapsed->repaint();
}

void frmZTFTPDownload::showButtons(bool on)
{
    cmdClose->setVisible(on);
    cmdReTry->setVisible(on);
}

// Makes the callback shared by the version query, the listing and the download; returning false
// asks the transfer to stop. With a listed size of 2000000 and 500000 bytes done the label reads
// "500,000 of 2,000,000"; before the first byte it shows the size alone.
Progress frmZTFTPDownload::transfer()
{
    return Progress([this](const Progress::State &s) {
        // The listed size where the server tells none.
        const qint64 size = m_remoteSize > 0 ? m_remoteSize : s.total;
        lblStatus->setText(s.done <= 0 ? bytes(size) : bytes(s.done) + QStringLiteral(" of ") + bytes(size));
        // The display is stepped before m_cancelled is looked at, so it is kept up to date even on
        // the report that stops the transfer. Without a display the flag alone decides.
        const bool goOn = !m_display || m_display->progress().step(s.done, size);
        return goOn && !m_cancelled;
    });
}

// The whole first run. Each way out clears m_busy before the window is closed, because
// closeEvent() refuses while it is set.
void frmZTFTPDownload::FormActivate()
{
    m_busy = true;
    gHasNewDownload = false;
    m_stopUpdate = false;
    // May ask the user for the password. Empty means the question was dismissed, and the window
    // closes without a message.
    m_servers = updateContext().servers();
    if (m_servers && (m_servers->versionPage.trimmed().isEmpty() || m_servers->ftpHost.trimmed().isEmpty())) {
        // Nothing to ask: the addresses are settings, and none is set.
        tell(NoUpdateServerText());
        // Turns missing addresses into the same case as no servers, so one block below ends both.
        m_servers.reset();
    }
    if (!m_servers) {
        m_busy = false;
        m_idle = true;
        reject();
        return;
    }
    VersionCheck();
    if (m_stopUpdate) {
        m_busy = false;
        m_idle = true;
        reject();
        return;
    }
    step(QStringLiteral("Logging on to the Ombrel web site"));
    // Created only after the version check has agreed to go on; until then LogOff() has no session
    // and does nothing.
    m_session = std::make_unique<maintenance::FtpSession>(*m_servers);
    m_session->setPassive(true);
    if (!bLogIn()) {
        gHasNewDownload = false;
        tell(QStringLiteral("Could not login to the Update Server.  Please contact Ombrel Support."));
        m_busy = false;
        m_idle = true;
        reject();
        return;
    }
    const bool ended = ListAndDownload();
    // Cleared before accept() or reject(). When ListAndDownload() returns false neither is called,
    // and the window stays open with its two buttons.
    m_busy = false;
    m_idle = true;
    if (ended)
        gHasNewDownload ? accept() : reject();
}

// Its whole answer is m_stopUpdate: true ends the run, false goes on to the download. The user's
// reply is negated on the way in, so Yes gives false and No gives true. Being up to date stops
// without a question.
void frmZTFTPDownload::VersionCheck()
{
    step(QStringLiteral("Checking Version"));
    const QString query =
        maintenance::VersionQueryString(QString::fromLatin1(kVersionText), updateContext().programDate());
    QString reply;
    const maintenance::NetError error = maintenance::FetchVersionReply(*m_servers, query, &reply, transfer());
    // Clears the byte counts that the transfer callback wrote there.
    lblStatus->setText(QStringLiteral(" "));
    // With no connection at all the download is not offered, unlike the other errors, where the
    // user may still choose it.
    if (error.number == maintenance::kCannotConnect) {
        tell(QStringLiteral("Unable to connect to the Ombrel web site."));
        m_stopUpdate = true;
        return;
    }
    if (error) {
        // A broken answer never leads to a download without the user's word.
        ShowErrorMessage({error.number, error.description}, ErrorWording::NumberSpace);
        m_stopUpdate =
            !askDownload(QStringLiteral("The Ombrel web site could not say whether a newer version exists."));
        return;
    }
    const maintenance::VersionReply parsed = maintenance::ParseVersionReply(reply);
    switch (parsed.kind) {
    case maintenance::VersionReply::Empty:
        m_stopUpdate = !askDownload(QStringLiteral("The Ombrel web site gave no version information."));
        break;
    case maintenance::VersionReply::UpToDate:
        tell(parsed.text);
        m_stopUpdate = true;
        break;
    case maintenance::VersionReply::Newer: m_stopUpdate = !askDownload(parsed.text); break;
    }
}

// Returns true with a session that is logged on. Failures have been shown to the user by the time
// it returns false.
bool frmZTFTPDownload::bLogIn()
{
    // Lets callers ask for a log-on freely: the download calls this again right after the listing
    // and goes on with the open session.
    if (m_session->isConnected())
        return true;
    // A refused log-on is tried again a bounded number of times.
    for (int attempt = 0;; ++attempt) {
        const maintenance::NetError error = m_session->logOn();
        if (!error)
            return true;
        // Only kDataConnection is retried. attempt counts 0, 1, 2 and then 3, so there are three
        // further tries and at most four log-ons.
        if (error.number == maintenance::kDataConnection && attempt < 3) {
            tell(QStringLiteral("Error in logging in: %1 %2\rWill try to log in again.")
                     .arg(error.number)
                     .arg(error.description));
            continue;
        }
        if (error.number == maintenance::kCannotConnect || error.number == maintenance::kCannotOpenData) {
            tell(QStringLiteral("Error in logging in: %1 %2\rCan't open data connection.\r\rCheck the connection, exit "
                                "the program, and try again.")
                     .arg(error.number)
                     .arg(error.description));
            return false;
        }
        tell(QStringLiteral("Log in Error: %1 %2").arg(error.number).arg(error.description));
        showButtons(true);
        return false;
    }
}

// The session object is kept after logging off, so bLogIn() can log on again with it.
void frmZTFTPDownload::LogOff()
{
    if (m_session)
        m_session->logOff();
}

// Lists the server's root folder (passive, then once active) and downloads
// the package. True when the window is to close; false when it stays open
// with its buttons.
bool frmZTFTPDownload::ListAndDownload()
{
    step(QStringLiteral("Log on Successful. Now looking for Service Pack file...Please wait"));
    for (int attempt = 1;; ++attempt) {
        QList<maintenance::ListedFile> files;
        const maintenance::NetError error = m_session->list(&files, transfer());
        if (error) {
            // The second pass is the one in non-passive mode; any error there is final.
            if (attempt > 1) {
                tell(QStringLiteral("Unable to download the Service Pack file."));
                return true;
            }
            // Only a failed data connection is worth the other mode; every other error ends the
            // search on the first pass.
            if (error.number != maintenance::kDataConnection) {
                tell(QStringLiteral("Error %1 %2").arg(error.number).arg(error.description));
                tell(QStringLiteral("Unable to download the Service Pack file."));
                return true;
            }
            step(QStringLiteral("Connection problem...Logging off...Please wait"));
            LogOff();
            tell(QStringLiteral("Error %1 %2\rWill try again in non-passive mode")
                     .arg(error.number)
                     .arg(error.description));
            step(QStringLiteral("Logging on again...Please wait"));
            // Changed between log-off and the new log-on, so the whole new connection runs in the
            // other mode.
            m_session->setPassive(false);
            if (!bLogIn())
                return true;
            step(QStringLiteral("Looking for Service Pack file in non-passive mode...Please wait"));
            continue;
        }
        bool found = false;
        for (const maintenance::ListedFile &file : files) {
            // Compared in upper case, but the server's own spelling is kept for the download,
            // since file names there may be case-sensitive. If several spellings are listed, the
            // last one is used.
            if (file.name.toUpper() == QLatin1String("ZENTALLYUPDATE.ZIP")) {
                m_remoteName = file.name;
                m_remoteSize = file.size;
                found = true;
            }
        }
        if (!found) {
            gHasNewDownload = false;
            step(QStringLiteral(" "));
            LogOff();
            tell(QStringLiteral("No update file found.  Please contact Ombrel Support."));
            return true;
        }
        break;
    }
    // Reports through gHasNewDownload. After a failure or a cancel the session is left as it is,
    // and the buttons let the user close the window or try again.
    DownloadZentallyUpdate();
    if (gHasNewDownload) {
        LogOff();
        return true;
    }
    showButtons(true);
    return false;
}

// Expects m_remoteName and m_remoteSize from an earlier listing. If the log-on fails it returns
// with gHasNewDownload untouched, which is false on both roads that lead here.
void frmZTFTPDownload::DownloadZentallyUpdate()
{
    if (!bLogIn())
        return;
    const QString folder = QDir(updateContext().installTarget().programFolder).filePath(QStringLiteral("Download"));
    // Creates the folder with any missing parents and does no harm when it exists already.
    QDir().mkpath(folder);
    // Set before the transfer starts, so a path here does not prove that a file arrived;
    // gHasNewDownload tells that.
    gDownloadFile = QDir(folder).filePath(QStringLiteral("ZentallyUpdate.zip"));
    step(QStringLiteral("Downloading..."));
    // An earlier Cancel or Escape would otherwise stop this transfer at its first report.
    m_cancelled = false;
    shpProg->setValue(0);
    shpProg->show();
    cmdCancel->show();
    const maintenance::NetError error = m_session->download(m_remoteName, gDownloadFile, transfer());
    shpProg->hide();
    cmdCancel->hide();
    if (!error) {
        gHasNewDownload = true;
        return;
    }
    gHasNewDownload = false;
    // The user's own cancel is only noted in the label; real failures open a message box.
    if (error.number == maintenance::kCancelledByUser) {
        lblStatus->setText(QStringLiteral("Download cancelled."));
    } else if (error.number == maintenance::kDataConnection || error.number == maintenance::kTransferBroken) {
        tell(QStringLiteral(
            "There is a problem connecting to the internet.\rPlease verify your connection and try again."));
    } else {
        tell(error.description);
    }
}

// Uses the servers, the session and the remote file name of the first run and takes no new
// listing. The version question is asked again, and declining it closes the window.
void frmZTFTPDownload::retry()
{
    showButtons(false);
    m_busy = true;
    m_idle = false;
    VersionCheck();
    if (m_stopUpdate) {
        m_busy = false;
        m_idle = true;
        reject();
        return;
    }
    DownloadZentallyUpdate();
    m_busy = false;
    m_idle = true;
    // Logs off and closes only with a finished download; otherwise the buttons return and the user
    // can try once more.
    if (gHasNewDownload) {
        LogOff();
        accept();
    } else {
        showButtons(true);
    }
}

} // namespace zt
