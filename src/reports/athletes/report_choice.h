#pragma once
// Which layout a choice of the administrative reports window prints, of
// which kind the report is, and its title in the report language.
#include <functional>
#include <QDate>
#include <QString>

namespace zt::reports {

// The tabs of the administrative reports window, in their order.
enum class AdminTab {
    Lists = 0,
    Rosters = 1,
    Attendance = 2,
    Labels = 3,
    MedicalCustom = 4,
    RegistrationCheck = 5
};

// The options of the window that choose the report.
struct AdminReportChoice
{
    AdminTab tab = AdminTab::Lists;
    int list = 0;           // 0 contact, 1 mailing, 2 telephone, 3 account number, 4 e-mail
    bool forAccount = true; // the lists: one row per account (else per athlete)
    bool standardRoster = true;
    int attendance = 0; // 0 weekly portrait, 1 bi-weekly landscape, 2 monthly landscape
    bool includePhones = false;
    bool excludeEmail = false;
    bool custom = false;  // medical tab: the custom information report
    int labelType = 1;    // 0 2x10, 1 3x10, 2 A4 2x8, 3 A4 3x11, 4 one across
    QDate month;          // the monthly attendance sheet's month
    QString facilityName; // the chosen facility's name; empty for all facilities
};

struct AdminReport
{
    enum Kind {
        Roster = 0,
        List = 1,
        Attendance = 3,
        Labels = 4,
        RegistrationExceptions = 6
    };
    QString layout; // base name of the layout file ("ZTAthRoster")
    Kind kind = List;
    QString title;
    bool medical = false;
    bool custom = false;
};

// Reads one column of the report language's words or phrases row.
using ReportWord = std::function<QString(const QString &column)>;

// The layout, kind and title of a choice; the title ends with " - " and
// the facility's name, or the phrase for all facilities.
AdminReport GetReportTitle(const AdminReportChoice &choice, const ReportWord &words, const ReportWord &phrases);

// Labels on one sheet of a label type (10 for one across, 30 when unknown).
int LabelsPerSheet(int labelType);

} // namespace zt::reports
