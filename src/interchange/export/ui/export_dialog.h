#pragma once
// frmExportAthletes: the dialog behind File > Export in its four modes (the
// roster, the account and athlete e-mail lists, the registration batch). It
// takes the destination folder and the filters, runs the writer of its mode
// on OK and stays open for another export.
#include "interchange/export/export_athletes.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;

namespace zt {

class frmExportAthletes : public QDialog
{
    Q_OBJECT
public:
    enum class Mode {
        Roster,
        AccountEmail,
        AthleteEmail,
        Registration
    };
    frmExportAthletes(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The destination folder (the path of Dir1).
    QString folder() const;
    void setFolder(const QString &folder);
    // The batch that the next registration export stamps.
    int nextBatchNo() const { return m_nextBatchNo; }
    // Whether what the dialog opens with was read: one whose read was kept
    // out is not shown.
    bool IsLoaded() const { return m_loaded; }

    // The export of the dialog's mode with its current choices (OK).
    void OKButton();
    // "Reset Next Batch Number to 1".
    void cmdResetBatch();

protected:
    bool event(QEvent *e) override;

private:
    exp::ExportFilters filters() const;
    // Reads the last batch exported; false when the read did not land (the
    // number shown stays).
    bool refreshBatch();
    void chooseFolder();

    Mode m_mode;
    int m_nextBatchNo = 1;
    bool m_resetBatchNumbers = false;
    bool m_loaded = false;
    bool m_batchKeptOut = false; // the last activation's read did not land
    QLineEdit *m_dir = nullptr;
    QButtonGroup *m_sex = nullptr;
    QButtonGroup *m_active = nullptr;
    QButtonGroup *m_acctActive = nullptr;
    QComboBox *m_groups[5] = {};
    QComboBox *m_facility = nullptr;
    QCheckBox *m_addresses = nullptr;
    QCheckBox *m_status[4] = {};
    QSpinBox *m_batch = nullptr;
    QLabel *m_lastBatch = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace zt
