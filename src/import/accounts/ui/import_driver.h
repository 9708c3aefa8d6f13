#pragma once
// File > Import > Accounts/Athletes: the user picks a roster file or a zip
// that holds one, backup archives of the maker's programs are refused, the
// file is read and checked, taken or refused by its kind, purpose and
// producer, its header is shown for confirmation, one team of it is
// chosen, and the import dialog runs the scan. The swimming road takes OB3
// files, the track road TDX files.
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

// The two roads; true when the import reached its end (a window was shown
// and closed, or the file's kind ended it with its message), false when it
// stopped earlier (cancelled, refused, unreadable, declined).
bool OpenSwimDXFile(QWidget *owner);
bool OpenTrackDXFile(QWidget *owner);

// File > Import > Entry Fees of a track club: the same road for a TDX
// meet file (entries from the roster program, results from the meet
// program); once its header is confirmed, `handOn` gets the file's lines
// and producer and runs the team choice, the fee questions and the
// posting, answering whether the import reached its end.
using TrackEntryFeeHandOn = std::function<bool(const QStringList &lines, const QString &maker)>;
bool OpenTrackEntryFeeFile(QWidget *owner, const TrackEntryFeeHandOn &handOn);

// Installs File > Import > Accounts/Athletes.
void RegisterImportAccountCommands();

} // namespace zt
