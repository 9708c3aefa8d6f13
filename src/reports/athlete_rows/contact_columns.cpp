/*
 * Turns an account's fields, read by name through the caller's FieldText, into contact columns of
 * a RATHINFO row. The two mail-to functions return text; the secondary one is stored here as
 * MAILTO2, while placing the primary one is left to the caller. Exclusions overwrite columns in
 * the same row, so they have to be applied after the values are set: RathInfoRow::set keeps the
 * last value given for a column.
 */
#include "reports/athlete_rows/contact_columns.h"

#include "core/name_text.h"
#include "platform/db/case_fold.h"
#include "reports/athlete_rows/report_text.h"

namespace zt::reports {

namespace {

// Limits names composed from their parts; a stored mail-to line is returned without this cut.
constexpr int kMailToWidth = 40;

// A blank second last name counts as shared, and so do "Lee" and "LEE ", since padding and case
// are ignored.
bool oneFamilyName(const QString &last, const QString &last2)
{
    return last2.trimmed().isEmpty() || db::sameApartFromCase(last2.trimmed(), last.trimmed());
}

} // namespace

QString PrimaryMailTo(const FieldText &account)
{
    // A line of spaces counts as not stored, so the name is then composed from its parts.
    const QString stored = account("primary_mailto");
    if (!stored.trimmed().isEmpty())
        return gApplyNameCase(stored);
    const QString last = account("primary_lastname");
    const QString last2 = account("primary_lastname2");
    if (oneFamilyName(last, last2)) {
        return (JoinFirstNames(gApplyNameCase(account("primary_firstname1")),
                               gApplyNameCase(account("primary_firstname2")))
                + QLatin1Char(' ') + gApplyNameCase(last))
            .left(kMailToWidth);
    }
    // Two last names: Ann Lee and Bob Ray give "Ann Lee & Bob Ray". The cut comes last, so an
    // overlong text loses the end of the second name.
    return (ProperCaseName(account("primary_firstname1")) + QLatin1Char(' ') + ProperCaseName(last)
            + QStringLiteral(" & ") + ProperCaseName(account("primary_firstname2")) + QLatin1Char(' ')
            + ProperCaseName(last2))
        .left(kMailToWidth);
}

QString SecondaryMailTo(const FieldText &account)
{
    const QString stored = account("sec_mailto");
    if (!stored.trimmed().isEmpty())
        return gApplyNameCase(stored);
    return (JoinFirstNames(gApplyNameCase(account("sec_firstname1")), gApplyNameCase(account("sec_firstname2")))
            + QLatin1Char(' ') + gApplyNameCase(account("sec_lastname")))
        .left(kMailToWidth);
}

void WriteContactPhonesAndSecondBlock(RathInfoRow &row, const FieldText &account)
{
    // The final digit in DAYP1 or DAYP2 tells the primary from the secondary contact, whereas the
    // p2 fields below belong to the contact named in their prefix.
    row.set(QStringLiteral("DAYP1"), gCleanPhone(account("primary_offphone")));
    row.set(QStringLiteral("EVEP1"), gCleanPhone(account("primary_homephone")));
    row.set(QStringLiteral("FAXP1"), gCleanPhone(account("primary_faxphone")));
    row.set(QStringLiteral("DAYP2"), gCleanPhone(account("sec_offphone")));
    row.set(QStringLiteral("EVEP2"), gCleanPhone(account("sec_homephone")));
    row.set(QStringLiteral("FAXP2"), gCleanPhone(account("sec_faxphone")));
    // These columns bear the same names as the account fields, so one literal serves for both.
    for (const char *field : {"primary_offphonep2", "primary_cellphone", "primary_cellphonep2"})
        row.set(QLatin1String(field), gCleanPhone(account(field)));
    row.set(QStringLiteral("primary_emailp2"), account("primary_emailp2"));
    for (const char *field : {"sec_offphonep2", "sec_cellphone", "sec_cellphonep2"})
        row.set(QLatin1String(field), gCleanPhone(account(field)));
    row.set(QStringLiteral("sec_emailp2"), account("sec_emailp2"));
    row.set(QStringLiteral("MAILTO2"), SecondaryMailTo(account));
    row.set(QStringLiteral("ADDR2"), account("sec_address1"));
    row.set(QStringLiteral("SECADDR2"), account("sec_address2"));
    row.set(QStringLiteral("CITYSTZIP2"),
            gCityStateZip(account("sec_city").trimmed(), account("sec_state").trimmed(), account("sec_zip").trimmed()));
    row.set(QStringLiteral("EMAIL"), account("primary_email"));
    row.set(QStringLiteral("EMAIL2"), account("sec_email"));
}

void ApplyContactExclusions(RathInfoRow &row, const ContactExclusions &exclude)
{
    // Stores one space, not an empty text. A column the row lacks is added by set, and so becomes
    // part of the INSERT.
    const auto blank = [&row](std::initializer_list<const char *> columns) {
        for (const char *column : columns)
            row.set(QLatin1String(column), QStringLiteral(" "));
    };
    if (exclude.acctNo)
        blank({"acct_no"});
    // One flag covers both contacts and their p2 numbers.
    if (exclude.officePhone)
        blank({"DAYP1", "primary_offphonep2", "DAYP2", "sec_offphonep2"});
    if (exclude.homePhone)
        blank({"EVEP1", "EVEP2"});
    if (exclude.fax)
        blank({"FAXP1", "FAXP2"});
    if (exclude.email)
        blank({"EMAIL", "primary_emailp2", "EMAIL2", "sec_emailp2"});
    if (exclude.cellPhone)
        blank({"primary_cellphone", "primary_cellphonep2", "sec_cellphone", "sec_cellphonep2"});
}

} // namespace zt::reports
