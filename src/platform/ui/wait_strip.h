#pragma once
// The program's one progress window ("Please Wait"): the stage of the work
// (panel SSPWait), the item being worked on, a bar of done of total and, for
// work that can be stopped, Cancel. ProgressDisplay (progress_display.h)
// decides when it shows and hides; Esc and the window's close button press
// Cancel where it is offered and are refused otherwise.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zt {

class frmWait : public QDialog
{
    Q_OBJECT
public:
    explicit frmWait(QWidget *parent = nullptr);

    void setCaption(const QString &stage);
    QString caption() const;
    // The item line under the caption; empty hides it.
    void setDetail(const QString &detail);
    // The bar at done of total; a total of 0 or less hides it.
    void setProgress(qint64 done, qint64 total);
    // Whether Cancel is offered.
    void setCancellable(bool on);

    void reject() override;

signals:
    // Cancel, Esc or the close button, where Cancel is offered.
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_caption;
    QLabel *m_detail;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
};

} // namespace zt
