#pragma once
// The global change dialog (frmFamGlobal, "Global"): activates or
// inactivates accounts or athletes, or sets every filtered account's
// entry-fee escrow amount; stays open for further changes.
#include "transactions/global_changes.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace zt {
namespace ui {
class MoneyEdit;
}

class frmFamGlobal : public QDialog
{
    Q_OBJECT
public:
    explicit frmFamGlobal(QWidget *parent = nullptr);

    void ConfigureFilters();
    void ApplyGlobalChange();

private:
    GlobalAction action() const;

    QRadioButton *m_option[5] = {};
    QCheckBox *m_withAthletes = nullptr;
    ui::MoneyEdit *m_escrow = nullptr;
    QGroupBox *m_groups = nullptr;
    QGroupBox *m_statusFrame = nullptr;
    QRadioButton *m_status[3] = {};
};

} // namespace zt
