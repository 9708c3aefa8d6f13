#pragma once
// The two status bars under a zip window's buttons: the upper one follows
// the whole operation, the lower one the file being worked on.
#include "platform/ui/progress_display.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace zt {

class ZipStatusBars : public QWidget
{
    Q_OBJECT
public:
    explicit ZipStatusBars(QWidget *parent = nullptr);
    // Both bars at 0 with no text.
    void reset();
    // The bars as the display of a zip operation: the whole in the upper
    // one, the file being worked on (named beside it) in the lower one.
    ui::ProgressPanel panel();

private:
    QLabel *m_text[2];
    QProgressBar *m_bar[2];
};

} // namespace zt
