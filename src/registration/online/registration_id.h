#pragma once
// The registration identifier a new athlete gets when the downloaded
// registrations carry the national body's details: birth date (MMDDYY),
// three letters of the first name, the middle initial and four letters of
// the last name, padded with "*".
#include <QDate>
#include <QString>

namespace zt::online {

// The first Num characters of strng once every character that is not a
// letter A-Z or a-z, nor "*" (nor, with NoQuote, an apostrophe) is dropped,
// padded with "****". Letter case is kept.
QString Strip(const QString &strng, int Num, bool NoQuote);

// MMDDYY + Strip(First, 3) + the initial (or "*") + Strip(Last, 4), all
// upper case; the names and the initial are trimmed first. An initial of
// several characters is taken whole.
QString USSID(const QString &Last, const QString &First, const QString &Init, const QDate &Birth);

} // namespace zt::online
