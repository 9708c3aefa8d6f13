#pragma once
// The fixed-width lines of the interchange files and the value rules their
// writers share. A line starts as blanks; each value is placed from its
// field's first column and cut to the field's width. Stored texts may hold
// characters that would break a line or that the peer's code page cannot
// hold: every control character (CR and LF included) and every character
// outside Windows-1252 is placed as a blank, so a line always keeps its width.
// A line is kept as the bytes the file carries (Windows-1252, one a column),
// so that a file's lines go to it without a further conversion.
#include "platform/db/money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

namespace zt::exp {

class FixedLine
{
public:
    explicit FixedLine(int width) : m_bytes(width, ' ') { }

    // Places `value` from column `first` (counted from 1), at most `width`
    // characters, never past the end of the line.
    void put(int first, int width, QStringView value);
    // Places `value` right-aligned in its field: blanks on the left, or its
    // last characters when it is longer.
    void putRight(int first, int width, QStringView value);
    // Whether columns 1 to `last` hold only blanks.
    bool blankUpTo(int last) const;
    // Blanks in every column again.
    void clear();
    // The line's check value in its last two columns, computed in place: OB3
    // (130 columns) and TDX (120 columns) lines.
    void putOb3Check();
    void putTdxCheck();

    // The line as text, and as the Windows-1252 bytes of the file.
    QString text() const;
    const QByteArray &bytes() const { return m_bytes; }
    int width() const { return int(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

// The character as a line may carry it: a blank for a control character or
// one that Windows-1252 cannot hold.
QChar LineChar(QChar c);

// Every CR LF pair becomes one blank.
QString LineBreaksToBlanks(const QString &text);
// Every CR LF pair becomes "|".
QString LineBreaksToBars(const QString &text);
// Every CR and the one character after it become one blank (a CR at the
// very end becomes a blank too).
QString JoinLines(const QString &text);
// Characters `from` to `to` (counted from 1) of `text` padded with blanks:
// a piece beyond the end is blank.
QString Piece(const QString &text, int from, int to);

// "mmddyyyy", or empty for an invalid date.
QString Mmddyyyy(const QDate &date);
// "Y" or "N".
inline QString Flag(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}
// An amount with at least two decimals: 12.5 "12.50", 100 "100.00", 2.125 "2.125".
QString EscrowText(Money amount);

// The OB3 header time: a blank, the 12-hour clock's hour right-aligned in
// two, ":", two-digit minutes, a blank and "AM" or "PM" (" 12:05 AM").
QString Ob3TimeText(const QTime &time);
// The TDX header time: the hour right-aligned in two, ":", the minutes, a
// blank and "AM" or "PM" ("12:05 AM", " 9:05 PM").
QString TdxTimeText(const QTime &time);

// The registration name: "Last, First", cut to 28; with an initial, cut to
// 26 when longer, then a blank and the initial.
QString FormatRegName(QStringView first, QStringView last, QStringView initial);

// The 15-character ethnicity and disability field: the ethnicity letters in
// 1-2 ("X" and a blank for none), "F" in 3-11, and "T" or "F" for blind,
// deaf, physical and cognitive in 12-15.
QString PackRegistrationFlags(int ethnicChoice, bool blind, bool deaf, bool physical, bool cognitive);

} // namespace zt::exp
