/*
 * Writes the downloaded registrants to the report table. For each row of the run the names, sex
 * and birth date come from the grid and the other details from the registrant array, and one query
 * to the club database decides whether the name gets its star. Rows go to a single RathInfoWriter
 * in the order of the run, and the writer is finished after the last one.
 */
#include "registration/online/registration_report.h"

#include "core/club_options.h"
#include "core/date_text.h"
#include "core/settings.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "reports/athlete_rows/rathinfo_writer.h"
#include "reports/athlete_rows/report_text.h"

namespace zt::online {

namespace {

// Empty text becomes an invalid QVariant, so that an answer left out is not handed on as an empty
// string.
QVariant cellValue(const RegistrantRun &run, int row, int column)
{
    const QString t = run.text(row, column);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

QString OnlineReportSortBy()
{
    return gAthPunct1 ? QStringLiteral("YS") : QStringLiteral("NS");
}

void FillOnlineRegistrationReport(db::Database &club, db::Database &work, const RegistrantRun &run)
{
    const std::optional<QDate> ageUp = GetSysAgeUp(club);
    // One date for the whole report, so that ages are worked out alike even if the run passes
    // midnight.
    const QDate ageOn = ageUp && ageUp->isValid() ? *ageUp : QDate::currentDate();
    reports::RathInfoWriter writer(work);
    // clang-format off
    static const QList<QPair<const char *, int>> kCopied = {
        {"PREF", PREF_NAME}, {"ADDR", PRIMARY_ADDRESS1}, {"SECADDR", PRIMARY_ADDRESS2}, {"CITY", PRIMARY_CITY},
        {"STATE", PRIMARY_STATE}, {"ZIP", PRIMARY_ZIP}, {"CNTRY", PRIMARY_COUNTRY}, {"DAYP1", PRIMARY_HOMEPHONE},
        {"EVEP1", PRIMARY_OFFPHONE}, {"MAILTO", PRIMARY_MAILTO}, {"EMAIL", PRIMARY_EMAIL},
        {"FAXP1", PRIMARY_FAXPHONE}, {"MEDCONDITION", MEDCONDITION}, {"MEDICATION", MEDICATION},
        {"DOCTORNAME", DOCTORNAME}, {"DOCTORPHONE", DOCTORPHONE}, {"EMERCONTACT", EMERCONTACT},
        {"EMERPHONE", EMERPHONE}, {"DAYP2", SEC_HOMEPHONE}, {"EVEP2", SEC_OFFPHONE}, {"ADDR2", SEC_ADDRESS1},
        {"SECADDR2", SEC_ADDRESS2}, {"EMAIL2", SEC_EMAIL}, {"FAXP2", SEC_FAXPHONE},
    };
    // clang-format on
    for (int r = 0; r < run.RegRowCount; ++r) {
        const QString last = run.gridText(r, GridLastName);
        const QString first = run.gridText(r, GridFirstName);
        const QString initial = run.gridText(r, GridMiddle).left(1);
        // Cut to one upper-case letter for the report; the query folds it, so letter case does not
        // affect the match.
        const QString sex = db::upperCase(run.gridText(r, GridGen).left(1));
        const QDate birth = ServiceDate(run.gridText(r, GridBirthDate));

        reports::RathInfoRow row;
        QString name = reports::gAthleteName(last.trimmed(), first.trimmed(), initial.trimmed(), QString(), false,
                                             QStringLiteral(" "), false);
        // The middle initial plays no part here: an athlete with the same names and sex but
        // another initial still counts as on file.
        const bool onFile =
            club.scalar(QStringLiteral("SELECT 1 FROM athletezt WHERE foldcase(last_name) = ? "
                                       "AND foldcase(first_name) = ? AND foldcase(ath_sex) = ? LIMIT 1"),
                        {db::foldCase(last), db::foldCase(first), db::foldCase(sex)})
                .isValid();
        // The star goes in before the cut below and so takes up one of the 62 characters.
        if (!onFile)
            name.prepend(QLatin1Char('*'));
        // The grid keeps the names as sent; the report's fields are cut on purpose.
        row.set(QStringLiteral("NAME"), name.left(62));
        row.set(QStringLiteral("LAST"), last.left(20));
        row.set(QStringLiteral("FIRST"), first.left(20));
        row.set(QStringLiteral("INITIAL"), initial);
        row.set(QStringLiteral("SEX"), sex);
        // Without a readable birth date both fields stay unset; there is no age to work out.
        if (birth.isValid()) {
            row.set(QStringLiteral("BIRTH"), birth);
            row.set(QStringLiteral("AGE"), AgeOnDate(birth, ageOn));
        }
        for (const auto &[field, column] : kCopied)
            row.set(QString::fromLatin1(field), cellValue(run, r, column));
        row.set(QStringLiteral("CITYSTZIP"),
                reports::gCityStateZip(run.text(r, PRIMARY_CITY).trimmed(), run.text(r, PRIMARY_STATE).trimmed(),
                                       run.text(r, PRIMARY_ZIP).trimmed()));
        row.set(QStringLiteral("CITYSTZIP2"),
                reports::gCityStateZip(run.text(r, SEC_CITY).trimmed(), run.text(r, SEC_STATE).trimmed(),
                                       run.text(r, SEC_ZIP).trimmed()));
        writer.add(row);
    }
    // Not reached when a query or a row throws.
    writer.finish();
}

} // namespace zt::online
