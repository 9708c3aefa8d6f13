#pragma once
// What the steps before the fee list read from a meet file: the teams of
// its C1 lines for the team choice, and the default amounts of the fee
// questions (surcharge and the event fees the file gives).
#include "platform/db/money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zt {

struct ImportTeam
{
    QString code; // as cut from the C1 line, blanks kept
    QString name;
};

// The teams of the C1 lines of `lines` in file order, for `fileType` "OB3",
// "DX2" or "TDX". Empty when the file has none.
QList<ImportTeam> ImportTeamList(const QStringList &lines, const QString &fileType);

struct FeeDefaults
{
    Money surcharge, indivEventFee, relayEventFee;
};

// The defaults of the fee questions: the surcharge of the first DX2 B1 line
// (in cents) or of the OB3/TDX B2 lines, and for an OB3 entries file ("SX")
// the last positive fee of the E1 and of the F1 lines.
FeeDefaults LoadFeeDefaults(const QStringList &lines, const QString &fileType, const QString &maker);

} // namespace zt
