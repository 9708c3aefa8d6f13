/*
 * Turns the options chosen in the administrative reports window into a layout name, a report kind
 * and a title. The tab picks the branch, the options of that tab pick the layout within it, and
 * the facility is added to the title last, for every tab. Texts come through the two callbacks, so
 * nothing here reads a database itself. The label type numbers are used twice, for the layout and
 * for the labels on a sheet, and the two switches must stay in step.
 */
#include "reports/athletes/report_choice.h"

#include <QLocale>

namespace zt::reports {

AdminReport GetReportTitle(const AdminReportChoice &choice, const ReportWord &words, const ReportWord &phrases)
{
    const auto w = [&](const char *c) { return words(QLatin1String(c)); };
    const auto p = [&](const char *c) { return phrases(QLatin1String(c)); };
    const auto pair = [](const QString &a, const QString &b) { return a + QStringLiteral(" - ") + b; };
    const QString who = choice.forAccount ? w("l_accounts") : w("l_athletes");
    AdminReport r;
    switch (choice.tab) {
    case AdminTab::Rosters:
        // The braces replace the whole struct, so `medical` and `custom` go back to false here.
        r = {choice.standardRoster ? "ZTAthRoster" : "ZTAthRosterByAgeGroup", AdminReport::Roster, w("l_roster")};
        break;
    case AdminTab::Lists:
        r.kind = AdminReport::List;
        switch (choice.list) {
        case 0:
            r.layout = choice.forAccount ? "ZTAccountContact" : "ZTAthContact";
            r.title = pair(p("l_ContactList"), who);
            break;
        case 1:
            r.layout = choice.forAccount ? "ZTAccountMailingInfo" : "ZTAthMailingInfo";
            r.title = pair(p("l_MailingList"), who);
            break;
        case 2:
            // The e-mail exclusion changes the layout only for accounts; athletes have one
            // telephone layout whatever the box says.
            r.layout = !choice.forAccount ? "ZTAthPhoneList"
                : choice.excludeEmail     ? "ZTAccountPhoneListStdNoEmail"
                                          : "ZTAccountPhoneListStd";
            r.title = pair(p("l_PhoneList"), who);
            break;
        case 3:
            // This list is the same for accounts and athletes, so neither the layout nor the title
            // looks at `forAccount`.
            r.layout = "ZTAccountNumberList";
            r.title = p("l_AccountNumberList");
            break;
        // Takes 4, and also a number outside the list.
        default:
            r.layout = choice.forAccount ? "ZTAccountEmailList" : "ZTAccountEmailListAth";
            r.title = choice.forAccount ? p("l_EmailList") : pair(p("l_EmailList"), w("l_athletes"));
            break;
        }
        break;
    case AdminTab::Attendance:
        r.kind = AdminReport::Attendance;
        r.title = p("l_AttendanceList");
        if (choice.attendance == 0) {
            r.layout = choice.includePhones ? "ZTAttendancePortwithPhones" : "ZTAttendancePort";
        } else if (choice.attendance == 1) {
            r.layout = choice.includePhones ? "ZTAttendanceLandwithPhones" : "ZTAttendanceLand";
        } else {
            r.layout = choice.includePhones ? "ZTAttendanceMonthwithPhones" : "ZTAttendanceMonth";
            // The month is written in English whatever the report language is: March 2024 adds " -
            // March 2024" before the facility.
            r.title = pair(r.title, QLocale(QLocale::English).toString(choice.month, QStringLiteral("MMMM yyyy")));
        }
        break;
    case AdminTab::MedicalCustom:
        // Both reports here are of the List kind; the two flags are what tells them apart from the
        // address lists.
        r.kind = AdminReport::List;
        if (choice.custom) {
            r.layout = "ZTAthCustom";
            r.custom = true;
            r.title = pair(p("l_CustomInformation"), w("l_athletes"));
        } else {
            r.layout = "ZTAthMedical";
            r.medical = true;
            r.title = pair(p("l_MedicalReport"), w("l_athletes"));
        }
        break;
    case AdminTab::RegistrationCheck:
        r = {"ZTAthRegException", AdminReport::RegistrationExceptions,
             QStringLiteral("Registration ID Exception Report")};
        break;
    case AdminTab::Labels:
        r.kind = AdminReport::Labels;
        switch (choice.labelType) {
        case 4: r.layout = "ZTAthMailing1Across"; break;
        case 0: r.layout = "ZTAthMailing2Across"; break;
        case 2: r.layout = "ZTAthMailingA4"; break;
        case 3: r.layout = "ZTAthMailingA4Aus"; break;
        // Type 1 and unknown types print three across, which agrees with the 30 labels
        // LabelsPerSheet gives them.
        default: r.layout = "ZTAthMailing3Across"; break;
        }
        r.title = QStringLiteral("Mailing Labels");
        break;
    }
    // A name of blanks counts as no facility, so the title ends with the phrase for all
    // facilities.
    const QString facility = choice.facilityName.trimmed();
    r.title = pair(r.title, facility.isEmpty() ? p("l_AllFacilities") : facility);
    return r;
}

int LabelsPerSheet(int labelType)
{
    // Labels across times labels down: 2 x 10 is 20, A4 2 x 8 is 16, A4 3 x 11 is 33.
    // GetRepeatingLabelsForReports multiplies this by the sheets, so a wrong number here leaves a
    // last sheet part empty or starts another.
    switch (labelType) {
    case 4: return 10;
    case 0: return 20;
    case 2: return 16;
    case 3: return 33;
    default: return 30;
    }
}

} // namespace zt::reports
