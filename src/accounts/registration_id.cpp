/*
 * Builds a registration identifier from names and a birth date, without shared state or database
 * access. BuildID is the entry point: it refuses incomplete input, reduces the middle name to an
 * initial and picks the layout by registration body. The USS, SSA, RSA and AUST layouts pass the
 * names through Stripit, while NZSF takes the first characters as typed.
 */
#include "accounts/registration_id.h"

#include "platform/db/case_fold.h"

namespace zt {

namespace {

// Accented letters fail this test, so Stripit drops them: "É" leaves nothing behind.
bool isPlainLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QString twoDigits(int n)
{
    // The remainder cuts a year to its last two digits: 2007 gives 7, padded to "07".
    return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
}

QString dayText(const QDate &d)
{
    return twoDigits(d.day());
}
QString monthText(const QDate &d)
{
    return twoDigits(d.month());
}
QString yearText(const QDate &d)
{
    return twoDigits(d.year());
}

// The identifier of "AUST": three letters of the last name, two of the first
// name, then DDMMYY. Short names are padded with X before they are stripped.
QString australianID(const QString &last, const QString &first, const QDate &birth)
{
    QString l = db::upperCase(last).trimmed();
    // "LI" becomes "LIXXX", is stripped to "LIXX" and cut to "LIX". The length is tested before
    // stripping, so "A. B" with its four characters gets no X and ends as "AB*". An apostrophe is
    // kept and takes a place: "O'NEIL" gives "O'N".
    if (l.size() <= 3)
        l += QStringLiteral("XXX");
    const QString lastPart = Stripit(l, 4, true).left(3);
    QString f = db::upperCase(first).trimmed();
    if (f.size() <= 2)
        f += QStringLiteral("XX");
    const QString firstPart = Stripit(f, 3, false).left(2);
    return lastPart + firstPart + dayText(birth) + monthText(birth) + yearText(birth);
}

// The identifier of "NZSF": the team abbreviation, the first characters of
// the typed last and first names, the middle initial ("Z" when blank), then
// DDMMYY; every blank becomes "0".
QString newZealandID(const QString &last, const QString &first, const QString &initial, const QDate &birth,
                     const QString &teamAbbr)
{
    const QString init = initial.trimmed().isEmpty() ? QStringLiteral("Z") : db::upperCase(initial);
    QString id = teamAbbr + db::upperCase(last.left(1)) + db::upperCase(first.left(1)) + init + dayText(birth)
        + monthText(birth) + yearText(birth);
    // Blanks keep their place as zeros: team "AB ", Smith, Jo, no middle name, born 4 March 2007
    // gives "AB0SJZ040307". BuildID trims only after this, so a leading blank is not lost.
    id.replace(QLatin1Char(' '), QLatin1Char('0'));
    return id;
}

} // namespace

QString Stripit(const QString &strng, int Num, bool NoQuote)
{
    QString kept;
    for (QChar c : strng) {
        if (isPlainLetter(c) || c == QLatin1Char('*') || (NoQuote && c == QLatin1Char('\'')))
            kept += c;
    }
    // Four asterisks are enough to fill up for a Num of at most 4; the calls here pass 3 or 4.
    return (kept.left(Num) + QStringLiteral("****")).left(Num);
}

QString USSID(const QString &Last, const QString &First, const QString &Init, const QDate &Birth, bool ForUSS)
{
    const QString last = db::upperCase(Last).trimmed();
    const QString first = db::upperCase(First).trimmed();
    const QString init = db::upperCase(Init).trimmed();
    // Ann B. Lee, born 4 March 2007, gets "030407ANNBLEE*" with ForUSS and "070304ANNBLEE*"
    // without.
    const QString date = ForUSS ? monthText(Birth) + dayText(Birth) + yearText(Birth)
                                : yearText(Birth) + monthText(Birth) + dayText(Birth);
    return date + Stripit(first, 3, false) + (init.isEmpty() ? QStringLiteral("*") : init.left(1))
        + Stripit(last, 4, false);
}

QString MiddleInitial(const QString &middle)
{
    const QString m = middle.trimmed();
    // The single space counts as blank in both builders that take an initial: USSID turns it into
    // "*", newZealandID into "Z".
    return m.isEmpty() ? QStringLiteral(" ") : m.left(1);
}

BuiltID BuildID(const QString &last, const QString &first, const QString &middle, const QDate &birth,
                const QString &regBody, const QString &teamAbbr, const QDate &today)
{
    BuiltID result;
    if (!birth.isValid() || birth == today) {
        result.message = QStringLiteral("You must have a birthdate to build an ID.");
        return result;
    }
    if (last.trimmed().isEmpty()) {
        result.message = QStringLiteral("You must have a last name to build an ID.");
        return result;
    }
    if (first.trimmed().isEmpty()) {
        result.message = QStringLiteral("You must have a first name to build an ID.");
        return result;
    }
    result.built = true;
    const QString initial = MiddleInitial(middle);
    // The body is compared exactly, case included; with no match `built` stays true and `id`
    // empty.
    if (regBody == QLatin1String("USS"))
        result.id = USSID(last, first, initial, birth, true);
    else if (regBody == QLatin1String("SSA") || regBody == QLatin1String("RSA"))
        result.id = USSID(last, first, initial, birth, false);
    else if (regBody == QLatin1String("AUST"))
        result.id = db::upperCase(australianID(last, first, birth).trimmed());
    else if (regBody == QLatin1String("NZSF"))
        result.id = db::upperCase(newZealandID(last, first, initial, birth, teamAbbr).trimmed());
    return result;
}

} // namespace zt
