#pragma once
// frmImpAccounts ("Import Accounts/Athletes"): the user picks whether the
// roster's athletes are added, used to update the club's athletes, or both,
// and whether an update carries the groups. OK hides it and runs the scan
// with a progress display that can be cancelled, asks for the account of
// each unmatched athlete, shows the counts and offers the import report.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QRadioButton;

namespace zt {

class ImportAccountsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ImportAccountsDialog(QWidget *parent = nullptr);

    // Inputs, set before the dialog is shown.
    QStringList ListArray;
    QString Maker;
    QString TeamAbbr;
    // The most athletes the scan writes in one transaction.
    qsizetype ScanBatch;

    // Runs the scan with the chosen options (OK does this, then closes).
    // Returns true when it ran to its end.
    bool StartScan();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool confirmCancel();

    QRadioButton *m_option[3];
    QCheckBox *m_updateGroups;
    bool m_closingByProgram = false;
};

} // namespace zt
