#pragma once
// How the values of the DOS tables become values of the club database: the
// general rules (text, number, whole number, money, date, first character,
// flag) and the rules of single fields (phone numbers, registration type,
// ethnicity, disability letters, new group codes).
#include "platform/db/money.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariant>

namespace zt::dos {

// The value as text; Null gives "". Nothing is trimmed.
QString dosText(const QVariant &v);
// The number the value's text begins with (blanks passed over); Null or a
// text that begins with no number gives 0.
double dosNumber(const QVariant &v);
// The number rounded to a whole number (halves to the even neighbour),
// held within the 32-bit range.
qint32 dosWholeNumber(const QVariant &v);
// 0 for a number of 0, else the value as an amount of money (to 1/10,000).
Money dosMoney(const QVariant &v);
// The amount when it is above 0, else 0 (fees, budget amounts).
Money dosPositiveMoney(const QVariant &v);
// The date; Null or unreadable gives `otherwise`.
QDate dosDate(const QVariant &v, const QDate &otherwise);
// The first character of the text; a single blank when empty.
QString dosFirstChar(const QVariant &v);
// True for a value that says yes: a logical field read as "Y", or a
// character flag "Y" or "T" in either case.
bool dosFlag(const QVariant &v);
bool isBlankText(const QString &s);

// Home, office and second office (fax) numbers of a DOS family. With
// `usaFlag` "F" the free-form numbers win where they are given.
struct DosPhones
{
    QString harea, hom_phon, barea, off_phon, off_ext, area_2, off_phon2, off_ext2;
    QString fhom_phon, foff_phon, f2off_phon;
};
struct ClubPhones
{
    QString home, office, fax;
};
ClubPhones ConvertPhones(const DosPhones &p, const QString &usaFlag);

// The athlete's seasonal code and registration type from the DOS Regtype.
struct RegistrationType
{
    QString seasonal_code;
    QString reg_type;
};
RegistrationType RegistrationTypeFor(const QString &regType);

// The ethnicity choice from the two DOS letters: each of W, Q, R, S, T, U, V
// is a digit 1 to 7 (in either case); two digits make a two-digit choice
// ("rq" gives 32), one alone its digit; none 0.
int EthnicChoiceFor(const QString &ethCity);

// The disability letters A to D (upper case) present in the DOS value.
struct Disabilities
{
    bool blind = false, deaf = false, physical = false, cognitive = false;
};
Disabilities DisabilitiesFor(const QString &disAbil);

// The athlete's comment: the two DOS comment lines trimmed and joined by a blank.
QString CommentFor(const QVariant &comment1, const QVariant &comment2);

// A new group code for DOS group `number`: a letter, tried in the order
// G, A to Z without G, and the last two digits of the number, that is not
// among `taken` (upper-case codes). Empty when all 26 letters are taken.
QString NewGroupCode(int number, const QSet<QString> &taken);

} // namespace zt::dos
