#pragma once
// File > Import > Accounts/Athletes: the user picks a roster file or a zip
// that holds one, backup archives of the maker's programs are refused, the
// file is read and checked, taken or refused by its kind, purpose and
// producer, its header is shown for confirmation, one team of it is
// chosen, and the import dialog runs the scan. The swimming road takes OB3
// files, the track road TDX files.
#include "core/state_reset.h"

#include <QString>
#include <QWidget>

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

// Installs File > Import > Accounts/Athletes.
void RegisterImportAccountCommands();

} // namespace zt
