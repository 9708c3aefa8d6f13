#pragma once
// The check values that end every line of an interchange file, and the TDX
// date text. Writers and readers of a line kind share these functions, so a
// file this program writes passes its own reader. The constants are this
// program's own (all in line_checks.cpp): files from programs that compute
// their check values differently do not pass.
//
// A check value is two decimal digits: a total over the covered columns is
// reduced to a number of at least two digits, and its units digit is written
// first, its tens digit second.
#include <QDate>
#include <QString>
#include <QStringView>

namespace zt {

// Check value of columns 1-128 of an OB3 line. Throws NumberedError(5) for
// a text shorter than 128 characters, NumberedError(6) when the 16-bit total
// overflows (only lines full of characters above 127 reach it).
QString GetOb3CheckSum(QStringView line);

// The three older OB3 computations (which = 1, 2, 3) that a reader accepts
// when its caller asks for them; same argument rules.
QString GetOb3CheckSumAlt(int which, QStringView line);

// Whether a line carries its check value, tested without building texts:
// OB3 columns 129-130 over 1-128 (the same errors as GetOb3CheckSum), or the
// older computation `which`; TDX 119-120 over 1-116; DX2 159-160 over 1-156.
bool HasOb3CheckSum(QStringView line);
bool HasOb3CheckSumAlt(int which, QStringView line);
bool HasTdxCheckSum(QStringView line);
bool HasDx2CheckSum(QStringView line);

// Writes the check value into a whole line of its kind (OB3 130 characters,
// TDX 120) in place, as GetOb3CheckSum and GetTdxLineCheckSum compute it.
void PutOb3CheckSum(QString &line);
void PutTdxCheckSum(QString &line);
// The same over a line kept as its Windows-1252 bytes (each byte the
// character's code, as the sums take it).
void PutOb3CheckSum(QByteArray &line);
void PutTdxCheckSum(QByteArray &line);

// Check value of a TDX line as its writers compute it: the text made exactly
// 116 characters (blanks added, the rest cut) first.
QString GetTdxLineCheckSum(QStringView line);

// Check value of every character of `text`, nothing added or cut: the
// reader passes columns 1-116 of a line of the right width.
QString GetTdxCheckSum(QStringView text);

// Check value of columns 1-156 of a DX2 line (the text as given).
QString GetDx2CheckSum(QStringView text);

// The three characters that a foreign producer's D0 line carries in columns
// 89-91; a DX2 file with such a line is refused.
QStringView foreignSeedPattern();

// A TDX date mm/dd/yy, "-" in column 6 for the years from 2000; an invalid
// QDate when the month or the day is not one of the calendar (13/01,
// 02/30, 00/15). Throws NumberedError(13) when the month or the day is
// blank or not a number; a year that is not a number counts as 00.
QDate GetTdxDate(QStringView text);

// The TDX date text of `date` (03/03/98, 03/15-24).
QString TdxDateText(const QDate &date);

} // namespace zt
