/*
 * Prepares what the registration report and the application forms print. The text functions build
 * layout names, flags and titles from plain values, while the row functions pass a shared request
 * to GetAthletesForReports, which fills the work database from the club database. A single form
 * takes two calls in order: FillSingleAthleteRow creates the work row, then OverwriteFormRow puts
 * the entries shown on the form over it. The club database isn't touched by that second call.
 */
#include "registration/registration_report.h"

#include "core/ethnicity_codes.h"
#include "platform/db/database.h"
#include "platform/db/field_values.h"
#include "platform/text/val.h"
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/report_text.h"

#include <cmath>
#include <optional>
#include <vector>

namespace zt::registration {

namespace {

const QString kNameOrder = QStringLiteral(" Order by Last_name,First_name,Initial");

// The settings that the list and the single form have in common. An athNo of 0 stands for no
// particular athlete, and the letters and the filter then make the choice.
reports::AthleteReportRequest registrationRequest(qint32 athNo, const QString &letters)
{
    reports::AthleteReportRequest r;
    r.includeAccount = true;
    r.forRegistration = true;
    r.athleteNo = athNo;
    r.statusLetters = letters;
    r.orderBy = kNameOrder;
    r.noPrefName = true;
    return r;
}

} // namespace

QString ApplicationFormLayout(int registrationYear, bool firstOptionChosen)
{
    return registrationYear == 2011 && firstOptionChosen ? kApplicationForm2011Layout : kApplicationFormLayout;
}

QString StatusLetters(const std::array<bool, 4> &ticked)
{
    // The letters stand in the order of the boxes, so box i gives letters[i]: New and Change
    // ticked give "NC". No box ticked gives an empty text.
    static const char letters[] = "NRCD";
    QString out;
    for (size_t i = 0; i < ticked.size(); ++i)
        if (ticked[i])
            out += QLatin1Char(letters[i]);
    return out;
}

QString RegistrationReportFlags(bool upperCaseNames, int batch)
{
    // The layout reads these flags by position, so the text must stay 8 characters long. Batch 7
    // with upper case gives "YD   007". The remainder keeps the number at three digits: batch 1007
    // also prints as 007.
    QString flags = QString(upperCaseNames ? "Y" : "N") + QStringLiteral("D      ");
    if (batch > 0)
        flags.replace(5, 3, QStringLiteral("%1").arg(batch % 1000, 3, 10, QLatin1Char('0')));
    return flags;
}

QString ApplicationFormTitle(int registrationYear)
{
    return QString::number(registrationYear) + QStringLiteral(" ATHLETE REGISTRATION APPLICATION");
}

QString RegistrationReportTitle(bool applicationForms, int registrationYear, int batch)
{
    if (applicationForms)
        return ApplicationFormTitle(registrationYear);
    QString title =
        QStringLiteral("Registration Report") + QStringLiteral(" Year: ") + QString::number(registrationYear);
    if (batch > 0)
        title += QStringLiteral("   Batch: ") + QString::number(batch);
    else
        title += QStringLiteral("     Registrations Not Yet Exported");
    return title;
}

reports::RowsBuilt FillRegistrationRows(db::Database &club, db::Database &work, const reports::ReportFilter &filter,
                                        const QString &statusLetters)
{
    return reports::GetAthletesForReports(club, work, filter, registrationRequest(0, statusLetters));
}

reports::RowsBuilt FillSingleAthleteRow(db::Database &club, db::Database &work, qint32 athNo)
{
    // An athNo of 0 would turn the request into one for the whole list, so it is refused before
    // the work table is touched.
    if (athNo <= 0)
        return reports::RowsBuilt::NoneSelected;
    // All four letters and an empty filter keep the athlete from being left out because of its
    // status or group.
    return reports::GetAthletesForReports(club, work, {}, registrationRequest(athNo, QStringLiteral("NRCD")));
}

void OverwriteFormRow(db::Database &work, const RegistrationEntries &entries)
{
    std::vector<int> boxes;
    for (int box = ethnicity::kFirstBox; box <= ethnicity::kLastBox; ++box)
        if (entries.ethnic[size_t(box)])
            boxes.push_back(box);
    // The ticked boxes are collected in rising order and reduced to a single choice. Boxes that
    // yield no choice are written as choice 0.
    const std::optional<int> choice = ethnicity::ChoiceOfBoxes(boxes);

    db::FieldValues sets = {
        {"FinaFed", entries.finaFed},
        {"FINACompeted", entries.finaFed && entries.finaCompeted},
        {"Seasonal", SeasonCode(entries.season)},
        {"Ethnic", ethnicity::TextOfChoice(choice.value_or(0))},
        {"BLIND", entries.disability[0]},
        {"DEAF", entries.disability[1]},
        {"PHYSICAL", entries.disability[2]},
        {"COGNITIVE", entries.disability[3]},
        {"CITIZEN", entries.citizenOf},
        {"USSDonation", entries.donation},
        {"USSNewsLetter", entries.newsletter},
        {"RegEMail", entries.newsletter ? entries.regEmail : QString("")},
        {"HSGrad_Year", std::llround(Val(entries.gradYear)) == 0 ? QString("") : entries.gradYear},
    };
    // The columns set from here on are conditional: without a federation, a valid date or a chosen
    // status, the work row keeps the value it was filled with.
    if (entries.finaFed)
        sets.set("FinaFedCntry", entries.finaCountry);
    if (entries.regDate.isValid())
        sets.set("RegDate", entries.regDate);
    if (entries.status >= 0)
        sets.set("NRCD", StatusCode(entries.status));
    // The condition limits the update to the first row. On an empty table MIN gives NULL, which
    // matches nothing.
    db::updateRows(work, QStringLiteral("RATHINFO"), sets, QStringLiteral("rowid = (SELECT MIN(rowid) FROM RATHINFO)"));
}

} // namespace zt::registration
