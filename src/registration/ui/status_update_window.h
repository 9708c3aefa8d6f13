#pragma once
// frmRegStatusUpdate, "Registration Status Update": changes the registration
// status of many athletes at once (Global > Registration Status). The window
// stays open for further updates until closed.
#include "registration/status_update.h"

#include <QDialog>
#include <QList>

class QRadioButton;

namespace zt {

class frmRegStatusUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit frmRegStatusUpdate(QWidget *parent = nullptr);

    // The choices as the update reads them.
    registration::StatusUpdateRequest request() const;
    // OK: checks the choices, confirms, updates and reports.
    void UpdateRegStatus();
    // Whether an update changed athletes since the window opened.
    bool changedAthletes() const { return m_changed; }

private:
    void FormLoad();

    QList<QRadioButton *> m_from, m_to, m_athActive;
    bool m_changed = false;
};

// Shows the window modally over `owner`; true when athletes were changed.
bool ShowRegStatusUpdate(QWidget *owner);

} // namespace zt
