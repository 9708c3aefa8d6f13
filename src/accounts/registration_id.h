#pragma once
// The athlete's registration identifier, built from the names and the birth
// date in the layout of the club's registration body: "USS", "SSA"/"RSA",
// "AUST" and "NZSF". Pure functions: the athlete editor supplies the typed
// values and takes the result into its ID box, and the online import gives
// a new athlete the "USS" identifier of the same builder, so that one
// athlete gets one identifier whichever road makes it.
#include <QDate>
#include <QString>

namespace zt {

// Keeps only the letters A-Z/a-z and asterisks of `strng` (apostrophes too
// when `NoQuote`), takes the first `Num` characters and fills up with
// asterisks: "DE LA CRUZ",4 -> "DELA"; "O'NEIL",4,true -> "O'NE"; "JO",3 -> "JO*".
QString Stripit(const QString &strng, int Num, bool NoQuote);

// The 14-character identifier of "USS" (MMDDYY, `ForUSS` true) or of
// "SSA"/"RSA" (YYMMDD): the date digits, Stripit of the first name with 3,
// the middle initial ("*" when blank; only its first character counts, as
// only that is stored) and Stripit of the last name with 4. The names are
// upper-cased by the program's rule (db::upperCase: ß stays ß and is then
// dropped as no letter A-Z) and trimmed first.
QString USSID(const QString &Last, const QString &First, const QString &Init, const QDate &Birth, bool ForUSS);

// What Build ID makes of the window's entries: either the identifier to put
// into the ID box (`id`, empty when the registration body has no layout) or
// the message that refuses the build (`message`, the ID box left alone).
struct BuiltID
{
    bool built = false;
    QString id;
    QString message;
};

// Builds the identifier for `regBody` from the typed last, first and middle
// names and the birth date. Refused, in this order, with a message: no valid
// birth date, or one equal to `today` ("You must have a birthdate to build
// an ID."); a blank last name; a blank first name. `teamAbbr` is used by
// "NZSF" only.
BuiltID BuildID(const QString &last, const QString &first, const QString &middle, const QDate &birth,
                const QString &regBody, const QString &teamAbbr, const QDate &today = QDate::currentDate());

// The middle initial as the identifiers and the athlete row use it: the
// first character of the trimmed middle name, or one space when it is empty.
QString MiddleInitial(const QString &middle);

} // namespace zt
