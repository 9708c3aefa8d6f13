#pragma once
// frmImpAccountsChoice: shown once for every athlete of a roster that no
// club athlete matches. It shows the athlete and the account data of the
// file, lists the club's accounts with a filter, and adds the athlete to
// one ticked account or with a new account made from the file's data,
// skips it, or stops the import. The tick lives in the dialog only: the
// user's selection ticks of billing and invoices stay as they are.
#include "import/accounts/athlete_import.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;

namespace zt {

class AccountChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    AccountChoiceDialog(const ImportAthleteRecord &rec, const ImportSettings &settings, QWidget *parent = nullptr);

    // Results, all false until the dialog ends one way.
    bool QuitImport = false;
    bool AthAdded = false;
    bool AthSkipped = false;

    // The ticked account (family_no), 0 for none.
    qint32 chosenAccount() const { return m_chosen; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void showImportAthlete();
    void getFamilies();
    void preselect();
    void toggleTick(int row);
    void addNow();
    bool confirmQuit();

    const ImportAthleteRecord &m_rec;
    ImportSettings m_settings;
    QString m_prompts[3];
    qint32 m_chosen = 0;
    bool m_closingByProgram = false;

    QLabel *m_athlete[4];
    QLabel *m_account[4];
    QComboBox *m_facilityFilter;
    QComboBox *m_athleteFacility;
    QRadioButton *m_active[3];
    QRadioButton *m_question[2];
    QTableWidget *m_grid;
};

} // namespace zt
