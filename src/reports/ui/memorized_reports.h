#pragma once
// Memorized reports: the settings of a report window kept under a name of
// the user's choosing, one row per name and report type, in the club
// database's CustomRpts table, and the dialog that names and saves them.
#include "platform/db/database.h"
#include "platform/db/table_def.h"

#include <functional>
#include <QDialog>
#include <QVariantMap>

class QComboBox;
class QLabel;
class QPushButton;

namespace zt::reports {

// The CustomRpts table (made in the club database when it is missing).
db::TableDef customReportsTableDef();

// The names stored for a report type, in name order.
QStringList MemorizedReportNames(db::Database &club, int rptType);

enum class SaveResult {
    Saved,
    NameMissing,
    NotOverwritten
};

// Stores `settings` (field name to value) under the trimmed name, cut to 30
// characters, for the report type: the fields of every type, those of every
// type but 5, and those of types 0-1 or 2-4 and 6 up. A name already stored
// for the type is overwritten only when `confirmOverwrite` answers true.
SaveResult SaveMemorizedReport(db::Database &club, int rptType, const QString &name, const QVariantMap &settings,
                               const std::function<bool()> &confirmOverwrite);

// "Save as Memorized Report": lists the names of RptType, takes a new or
// existing name and saves the caller's settings under it.
class frmRptSaveCustom : public QDialog
{
public:
    frmRptSaveCustom(db::Database &club, int rptType, const QString &typeCaption, const QVariantMap &settings,
                     const QString &proposedName = {}, QWidget *parent = nullptr);

    int RptType = 0;

private:
    void cmdOk_Click();

    db::Database &m_club;
    QVariantMap m_settings;
    QLabel *lblType = nullptr;
    QComboBox *cboReports = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *pnlBottext = nullptr;
};

} // namespace zt::reports
