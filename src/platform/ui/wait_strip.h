#pragma once
// The small "Please Wait" strip shown during long operations: one caption
// line (panel SSPWait) and an optional progress bar. It is modeless, stays
// above its parent, and repaints at once when its caption changes.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace zt {

class frmWait : public QWidget
{
    Q_OBJECT
public:
    explicit frmWait(QWidget *parent = nullptr);

    // Sets the stage text, shows the strip without waiting and lets pending
    // paint events run so that the new caption is seen.
    void setCaption(const QString &stage);
    QString caption() const;

    // Shows the progress bar at done of total; a total of 0 or less hides it.
    void setProgress(int done, int total);

private:
    void refresh();

    QLabel *m_caption;
    QProgressBar *m_progress;
};

} // namespace zt
