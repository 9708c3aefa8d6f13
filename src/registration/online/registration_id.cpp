#include "registration/online/registration_id.h"

namespace zt::online {

namespace {

bool keeps(QChar c, bool noQuote)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'*' || (noQuote && u == u'\'');
}

// Upper case character by character. Only the letters A-Z count in a name,
// so no other character may become one: ß stays itself (not "SS"), as does
// a dotless i (not "I").
QString upperEach(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        const QChar u = c.toUpper();
        if (c.unicode() < 128 || u.unicode() >= 128)
            c = u;
    }
    return upper;
}

} // namespace

QString Strip(const QString &strng, int Num, bool NoQuote)
{
    QString kept;
    for (const QChar c : strng) {
        if (kept.size() >= Num)
            break;
        if (keeps(c, NoQuote))
            kept.append(c);
    }
    return (kept + QStringLiteral("****")).left(Num);
}

QString USSID(const QString &Last, const QString &First, const QString &Init, const QDate &Birth)
{
    const QString last = upperEach(Last).trimmed();
    const QString first = upperEach(First).trimmed();
    const QString init = upperEach(Init).trimmed();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(Birth.month()) + two(Birth.day()) + two(Birth.year() % 100) + Strip(first, 3, false)
        + (init.isEmpty() ? QStringLiteral("*") : init) + Strip(last, 4, false);
}

} // namespace zt::online
