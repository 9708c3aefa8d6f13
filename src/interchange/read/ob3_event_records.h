#pragma once
// The entry and result lines of OB3 meet files: E1 and E2 (one athlete in
// one event) into the event record, F1 and F2 (one relay) into the relay
// record, and the small codes of these lines (stroke letters with the
// diving boards, age ranges, time codes). Neither record is cleared: a line
// writes only its own fields. Used by the OB3 file report and the entry-fee
// import.
#include "interchange/read/interchange_context.h"

#include <QString>
#include <QStringView>

#include <array>

namespace zt {

struct ImportEventRecord
{
    QString AthSex = QStringLiteral(" ");
    qint32 AthNumber = 0;
    QString AthNameKey = QString(5, QLatin1Char(' '));
    QString EventSex = QStringLiteral(" ");
    qint16 Distance = 0;
    qint16 Stroke = 0;
    qint16 AgeRange = 0;
    double EntryFee = 0;
    QString EventNumber, EventSuffix;
    QString RoundCode = QStringLiteral(" ");
    QString Time1Text;
    qint32 Time1 = 0;
    QString Course1 = QStringLiteral(" ");
    QString Time2Text;
    qint32 Time2 = 0;
    QString Course2 = QStringLiteral(" ");
};

struct ImportRelayRecord
{
    QString RelayTeam;
    QString RelayLetter = QStringLiteral(" ");
    QString EventSex = QStringLiteral(" ");
    qint16 Distance = 0;
    qint16 Stroke = 0;
    qint16 AgeRange = 0;
    QString EventNumber, EventSuffix;
    QString RoundCode = QStringLiteral(" ");
    QString Time1Text;
    qint32 Time1 = 0;
    QString Course1 = QStringLiteral(" ");
    QString Time2Text;
    qint32 Time2 = 0;
    QString Course2 = QStringLiteral(" ");
};

// The records and what decides their layout.
struct Ob3EventContext
{
    ImportEventRecord event;
    ImportRelayRecord relay;
};

// One E1 or E2 line into ctx's event record; another code changes nothing.
// ctx.entriesFile decides which fields an entries or results file fills.
bool LoadOB3EventRec(InterchangeContext &ctx, Ob3EventContext &records, QStringView line, QStringView code);
// One F1 or F2 line into the relay record.
bool LoadOB3RelayRec(InterchangeContext &ctx, Ob3EventContext &records, QStringView line, QStringView code);

// The stroke number of a stroke letter; the diving letters F, G, H change
// the distance to 9991, 9993, 9992 and keep the number of dives (6 or 7)
// that the distance gave.
qint16 StrokeFromLetter(QStringView letter, qint16 &distance);

// The age range "  9 10" as 910; a low of 1 counts as 0 and a high of 109
// as 99. The text is left right-aligned in 6 characters. Throws
// NumberedError(6) for a result beyond 32,767.
qint16 AgeRangeCode(QString &range);

// The text of a result's time code (Q "DQ", D "DNF", S "SCR", R "NS"), or
// `shown` for any other code.
QString TimeCodeText(const QString &shown, QStringView code);

// One swimmer slot (1 to 8) of an F3 line: the 11-character athlete
// reference and the leg number; empty when the leg is not 1 to 4.
struct RelaySwimmer
{
    QString athleteRef;
    int leg = 0;
    bool isEmpty() const { return leg == 0; }
};
RelaySwimmer F3Slot(QStringView line, int slot);

} // namespace zt
