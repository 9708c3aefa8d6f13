#pragma once
// frmRegBrowse, "Browse Registartion File": shows a loaded registration list
// read-only, one athlete line per row. The window holds the caller's list
// while open and lets go of it when it closes.
#include "registration/registration_list.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QTableView;

namespace zt {

class GridArrayModel;

class frmRegBrowse : public QDialog
{
    Q_OBJECT
public:
    explicit frmRegBrowse(QWidget *parent = nullptr);

    // Set both before the window is shown.
    void setRegArray(GridArray *array) { m_array = array; }
    void setRegTitle(const QString &title) { m_title = title; }

    // Binds the grid to the list and sets its caption and columns; run at
    // every activation, so it never adds a column twice.
    void ConfigureRegGrid();

protected:
    bool event(QEvent *event) override;
    void done(int result) override;

private:
    int columnWidth(int column) const;

    GridArray *m_array = nullptr;
    QString m_title;
    QLabel *m_caption = nullptr;
    QTableView *m_grid = nullptr;
    GridArrayModel *m_model = nullptr;
};

// Runs a list load or check with a status label and a progress bar (each
// may be null) as its progress display; both are shown while it runs.
bool WithPanelProgress(QLabel *info, QProgressBar *bar, const std::function<bool(const Progress &)> &work);

// The browse button of the administrative reports window: asks for a list,
// loads it and shows it in frmRegBrowse. The panels are hidden afterwards.
void BrowseRegistrationList(QWidget *owner, QLabel *info = nullptr, QProgressBar *bar = nullptr);

// Registers Global > Registration Status and lists the windows in the
// window catalog.
void RegisterRegistrationCheckCommands();

} // namespace zt
