#pragma once
// frmRptAthLabelsSelect, "Select Labels": the labels a run has just put in
// RATHINFO, each with a tick; Create Labels keeps the ticked ones only.
#include <QDialog>

class QTableWidget;

namespace zt::db {
class Database;
}

namespace zt {

class frmRptAthLabelsSelect : public QDialog
{
    Q_OBJECT
public:
    frmRptAthLabelsSelect(db::Database &work, QWidget *parent = nullptr);

    // True after Create Labels kept the ticked labels.
    bool Accept() const { return m_accept; }

    void SelectAll(bool included);
    // Refused with a message while no label is ticked.
    void CreateLabels();
    // Flips the tick of a row and stores it.
    void toggleRow(int row);

private:
    void load();
    // Exit: asks "Exit without creating labels ?" and closes unless the answer is No.
    void exitForm();

    db::Database &m_work;
    QTableWidget *m_grid = nullptr;
    QList<qint64> m_rowIds;
    bool m_accept = false;
};

} // namespace zt
