#pragma once
// File > Import > Accounts/Athletes: the import driver's road, with the
// import dialog running the scan for the chosen team.
class QWidget;

namespace zt {

// Swimming (OB3) and track (TDX); true when the import reached its end (a
// window was shown and closed, or the file's kind ended it with its
// message), false when it stopped earlier (cancelled, refused, unreadable,
// declined).
bool OpenSwimDXFile(QWidget *owner);
bool OpenTrackDXFile(QWidget *owner);

// Installs File > Import > Accounts/Athletes.
void RegisterImportAccountCommands();

} // namespace zt
