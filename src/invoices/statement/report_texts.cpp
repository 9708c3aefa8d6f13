/*
 * Turns an account's stored fields into what reports print: a name with its sort key, a tidied
 * phone, a name in the club's letter case and a balance divided between two payees. gAccountName
 * first settles which contact is billed, then takes that contact's Mail To name or builds one
 * through PrimaryName or SecondaryName, and reads the key from the same contact. Letter case and
 * payee codes come from option globals, which must be loaded before a call.
 */
#include "invoices/statement/report_texts.h"

#include "core/club_options.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/name_text.h"
#include "platform/db/case_fold.h"
#include "platform/db/table_cursor.h"

namespace zt {

namespace {

bool IsBlank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

// Padded with blanks to 20 characters, or cut to 20.
QString KeyPart(const QString &text)
{
    return text.leftJustified(20, QLatin1Char(' '), true);
}

constexpr int kNameWidth = 40;

// Only one last name is read for this contact, so the couple form of PrimaryName has no
// counterpart here. The cut to 40 comes after the parts are joined, so a long name loses its end.
QString SecondaryName(const db::TableCursor &account, bool lastNameFirst)
{
    const QString last = gApplyNameCase(account.text(QStringLiteral("sec_lastname")));
    const QString firsts = JoinFirstNames(gApplyNameCase(account.text(QStringLiteral("sec_firstname1"))),
                                          gApplyNameCase(account.text(QStringLiteral("sec_firstname2"))));
    const QString name = lastNameFirst ? TrimBlanks(last) + QStringLiteral(", ") + firsts : firsts + u' ' + last;
    return name.left(kNameWidth);
}

QString PrimaryName(const db::TableCursor &account, bool lastNameFirst)
{
    const QString last = account.text(QStringLiteral("primary_lastname"));
    const QString last2 = account.text(QStringLiteral("primary_lastname2"));
    const QString first1 = account.text(QStringLiteral("primary_firstname1"));
    const QString first2 = account.text(QStringLiteral("primary_firstname2"));
    // A second last name that is blank or differs only in case counts as shared: "Smith" and
    // "SMITH" print one last name after both first names, while "Smith" and "Jones" give each
    // person their own.
    const bool sharedLast = IsBlank(last2) || db::sameApartFromCase(TrimBlanks(last2), TrimBlanks(last));

    QString name;
    if (sharedLast) {
        const QString firsts = JoinFirstNames(gApplyNameCase(first1), gApplyNameCase(first2));
        name = lastNameFirst ? TrimBlanks(gApplyNameCase(last)) + QStringLiteral(", ") + firsts
                             : firsts + u' ' + gApplyNameCase(last);
    } else if (lastNameFirst) {
        // Two last names are always shown proper-cased, whatever the preference.
        name = ProperCaseName(last) + QStringLiteral(", ")
            + JoinCoupleNames(ProperCaseName(first1), ProperCaseName(first2), ProperCaseName(last),
                              ProperCaseName(last2));
    } else {
        name = ProperCaseName(first1) + u' ' + ProperCaseName(last) + QStringLiteral(" & ") + ProperCaseName(first2)
            + u' ' + ProperCaseName(last2);
    }
    return name.left(kNameWidth);
}

} // namespace

QString gApplyNameCase(const QString &name)
{
    if (gAthPunct1)
        return db::upperCase(name);
    if (gAthPunct0)
        return ProperCaseName(name);
    return name;
}

bool gAccountName(db::TableCursor &account, QString &name, QString &key, bool lastNameFirst, bool namesOnly)
{
    ErrorGuard guard(QStringLiteral("basReport.gAccountName"));
    bool secondary = false;
    guard.step([&] {
        secondary = account.boolean(QStringLiteral("use_secondaryforbilling"))
            && (!IsBlank(account.text(QStringLiteral("sec_mailto")))
                || !IsBlank(account.text(QStringLiteral("sec_lastname"))));
    });
    if (guard.abandoned())
        return false;

    const QString prefix = secondary ? QStringLiteral("sec_") : QStringLiteral("primary_");
    guard.step([&] {
        const QString mailTo = account.text(prefix + QStringLiteral("mailto"));
        bool fromNames = IsBlank(mailTo);
        // The secondary contact may have been chosen for its Mail To name alone. Without a last
        // name it keeps that Mail To, since a name built from its fields would lack one.
        if (namesOnly)
            fromNames = fromNames || !secondary || !IsBlank(account.text(QStringLiteral("sec_lastname")));
        if (!fromNames)
            name = gApplyNameCase(mailTo);
        else
            name = secondary ? SecondaryName(account, lastNameFirst) : PrimaryName(account, lastNameFirst);
    });
    if (guard.abandoned())
        return false;

    guard.step([&] {
        key = KeyPart(account.text(prefix + QStringLiteral("lastname")))
            + KeyPart(account.text(prefix + QStringLiteral("firstname1")));
    });
    return !guard.abandoned();
}

QString gCleanPhone(const QString &phone)
{
    QString text = TrimBlanks(phone);
    // This test must come before the trailing dash is dropped; otherwise "555-" would print as
    // "555" instead of one blank.
    if (text.size() == 4 && text.endsWith(u'-'))
        text = QStringLiteral(" ");
    if (TrimBlanks(text) == QStringLiteral("-"))
        text = QStringLiteral(" ");
    if (text.endsWith(u'-'))
        text.chop(1);
    return text;
}

void gSplitBalanceByPayee(db::TableCursor &family, qint32 familyNo, Money &firstPart, Money &secondPart)
{
    firstPart = Money();
    secondPart = Money();
    if (!family.seek(db::SeekOp::Equal, {familyNo}))
        return;
    for (int row = 1; row <= 5; ++row) {
        const QString abbr = GetInvoiceAbbr(row);
        Money share = family.money(QStringLiteral("curbal_%1").arg(row));
        if (share < Money() && IsEscrowInvoiceRow(row))
            share = Money();
        // Qt finds an empty code even in an empty string, so the emptiness test keeps every share
        // with the first payee when no second-payee codes are set. Balances of 100, an escrow
        // credit of -30 and 50 under a second-payee code give 100 and 50.
        const bool second = !gSecondPayToAbbr.isEmpty() && gSecondPayToAbbr.contains(abbr);
        (second ? secondPart : firstPart) += share;
    }
}

} // namespace zt
