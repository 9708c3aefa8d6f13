#pragma once
// The two status bars under a zip window's buttons: the upper one follows
// the whole operation, the lower one the file being worked on.
#include "platform/zip/zip_archive.h"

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
    // Shows `p` and lets the window repaint; always true (no cancel).
    bool display(const zip::Progress &p);
    // A progress receiver for the zip layer that feeds these bars.
    zip::ProgressFn receiver();

private:
    QLabel *m_text[2];
    QProgressBar *m_bar[2];
};

} // namespace zt
