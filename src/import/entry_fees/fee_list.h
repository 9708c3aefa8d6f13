#pragma once
// The fee list of an entry-fee import: one row per athlete of the chosen
// team in a swimming meet file (OB3 or DX2), with the surcharge, the
// individual and relay event fees, the processing fee and the total, built
// from the file's lines and the answers to the fee questions. Writes
// nothing; the account of each athlete comes from the athlete matcher.
#include "platform/db/money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zt {

// The answers the fee list is built with.
struct EntryFeeOptions
{
    QString fileType = QStringLiteral("DX2"); // "OB3", "TDX" or any other kind (DX2)
    QString maker;                            // "HD": a results file; anything else: entries
    QString teamAbbr;                         // the chosen team's code
    Money surcharge, processFee, indivEventFee, relayEventFee;
    bool inclSurForNoEntries = false; // OB3: the surcharge also for an athlete without a charged entry
    bool overrideFees = false;        // OB3: the typed fees replace the file's
    bool inclIndivEventFee = false;   // results files: charge individual event fees
    bool inclRelayEventFee = false;   // results files: charge relay event fees
    bool inclScratches = false;       // DX2: charge and count scratched entries too
};

struct FeeRow
{
    QString accountText = QStringLiteral("?"); // the account number, or "?" when no account is known
    QString athleteName;
    Money surcharge, indivFees, relayFees, processFee;
    int indivEvents = 0, relayEvents = 0;
    QString impFirst, impLast, impMiddle, impSex, impKey, sortKey;

    Money total() const { return surcharge + indivFees + relayFees + processFee; }
};

// The athlete matcher as the fee list asks it: the club account number of
// the athlete, or nullopt when no athlete (or no account row) matched.
using FeeAccountLookup = std::function<std::optional<qint32>(
    const QString &regId, const QString &last, const QString &first, const QString &middle, const QString &sex)>;

struct FeeList
{
    QList<FeeRow> rows;  // sorted by sortKey; the placeholder "Unknown Athlete" when the team has none
    QString description; // the meet name of the first B1 line, as it stands; empty without one
    bool placeholder = false;
};

// Builds the fee list of the swimming file `lines`.
//
// Relay shares: every charged leg adds a quarter of the relay's fee to its
// athlete's row, exactly; the row's amounts are cut to whole cents only when
// they are shown, printed and posted.
FeeList BuildSwimmingFeeList(const QStringList &lines, const EntryFeeOptions &options,
                             const FeeAccountLookup &accountOf);

// Builds the fee list of the track file `lines` (TDX). The file gives no
// fees: every individual entry and every relay leg of the team is charged
// the typed fee (results files only when their include switch is on), a
// repeated entry or relay as often as it appears. Relay shares are
// quarters as in the swimming list.
FeeList BuildTrackFeeList(const QStringList &lines, const EntryFeeOptions &options, const FeeAccountLookup &accountOf);

// An amount as the fee list shows and prints it: two decimals, further
// decimals cut off.
QString FeeMoneyText(const Money &amount);

// The printed fee list: a heading line and rule, one line of 89
// characters per fee row (numbered from 1 in list order), a closing rule
// and the totals of every row, "?" rows and the placeholder included.
struct FeeListLine
{
    QString text;
    bool bold = false;
};
QList<FeeListLine> PrintedFeeList(const FeeList &list);

} // namespace zt
