#pragma once
// File > Import: the user picks an interchange file or a zip that holds
// one, backup archives of the maker's programs are refused, the file is
// read and checked, taken or refused by its kind, purpose and producer, its
// header is shown for confirmation, one team of it is chosen, and the
// import dialog runs the scan (Accounts/Athletes) or the entry-fee windows
// take over (Entry Fees). The swimming road takes OB3 and DX2 files, the
// track road TDX files.
#include "core/state_reset.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace zt {

// The driver's state kept from one import to the next.
struct ImportDriverState
{
    QString ImportFile; // the file last imported (a zip's member is removed with its folder)
    QString ImportExt;
    QString ImportMaker;
};
ImportDriverState &importDriverState();
// Empties it (a program start).
void resetImportDriverState();
inline const bool kImportDriverStateResets = registerStateReset(&resetImportDriverState);

// File > Import > Accounts/Athletes, swimming (OB3) and track (TDX); true
// when the import reached its end (a window was shown and closed, or the
// file's kind ended it with its message), false when it stopped earlier
// (cancelled, refused, unreadable, declined).
bool OpenSwimDXFile(QWidget *owner);
bool OpenTrackDXFile(QWidget *owner);

// File > Import > Entry Fees on the same road: a swimming club's OB3 or DX2
// meet file (a DX2 file certified first; an SDIF file refused), a track
// club's TDX meet file. Once its header is confirmed and its team chosen,
// `handOn` gets the file's lines, its kind ("OB3", "DX2", "TDX"), its
// producer and the team's code, runs the fee questions and the posting, and
// answers whether the import reached its end.
using EntryFeeHandOn = std::function<bool(const QStringList &lines, const QString &fileType, const QString &maker,
                                          const QString &teamAbbr)>;
bool OpenSwimEntryFeeFile(QWidget *owner, const EntryFeeHandOn &handOn);
bool OpenTrackEntryFeeFile(QWidget *owner, const EntryFeeHandOn &handOn);

// Installs File > Import > Accounts/Athletes.
void RegisterImportAccountCommands();

} // namespace zt
