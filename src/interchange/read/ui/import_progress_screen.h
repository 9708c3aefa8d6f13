#pragma once
// frmImpDX as the progress surface of the certification pass: the file
// line, four information lines, the checked and processed counts of meets,
// teams, individual results, relays and splits, a percentage bar, a status
// line and Cancel, which stops the pass after the line it is on. The import
// driver may run the pass with the screen hidden; it is written all the same.
#include "interchange/read/file_reports.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace zt {
namespace ui {
class ProgressDisplay;
}

class ImportProgressScreen : public QDialog, public FileReportObserver
{
    Q_OBJECT
public:
    explicit ImportProgressScreen(QWidget *parent = nullptr);

    // The report mode's captions ("File Statistics", "DATA Reported", ...).
    void setForReports(bool forReports);
    void setFileLine(const QString &path);
    // Shows the meet of a B1 line at once (wire to InterchangeContext::onMeetLoaded).
    void showMeet(const QString &meetName, const QDate &start);
    void setInfo(int index, const QString &text);
    void setProcessedCount(int index, int count);

    // The status line.
    void status(const QString &text);
    void checkedCount(int index, int count) override;
    void description(const QString &software, const QString &contents) override;
    void processedCount(int index, int count) override { setProcessedCount(index, count); }

    // Runs a pass with the status line, the bar and Cancel as its progress:
    // the window repaints and takes Cancel and Esc while it runs, nothing else.
    bool runPass(const std::function<bool(const Progress &progress)> &pass);

    bool cancelRequested() const { return m_cancel; }

protected:
    // OK accepts and Cancel stops the pass and closes; the file report
    // screen does more.
    virtual void okPressed() { accept(); }
    virtual void cancelPressed()
    {
        requestCancel();
        reject();
    }
    // Stops the pass under way after the line it is on.
    void requestCancel();
    void clearCancel() { m_cancel = false; }
    QStatusBar *statusBar() const { return m_status; }

private:
    QLabel *m_file;
    QLabel *m_info[4];
    QLabel *m_checked[5];
    QLabel *m_imported[5];
    QLabel *m_processedHead;
    QProgressBar *m_progress;
    QStatusBar *m_status;
    QPushButton *m_cancelButton;
    ui::ProgressDisplay *m_pass = nullptr;
    bool m_cancel = false;
};

} // namespace zt
