#pragma once
// The catch at the event loop: an error that escaped every handler of an
// event is reported in the error box, and the program carries on.
#include <QString>
#include <QtGlobal>

#include <exception>

namespace zt {

// Reports an error that escaped every handler and reached the event loop,
// under `context` (the window and the object whose event it was), in the
// error box, and logs it. `repeated`: the same event has just failed again.
// Returns whether the event should be run again: Retry answered to an
// error after which nothing of the event is stored in the club (another
// workstation's lock, a full or failing disk: a read, or a write rolled back
// whole). Not when something was `stored` since the event began
// (the box then says that what was saved stays saved and asks nothing), nor
// after its `last` run (the box after Retry then says that the work was
// given up), nor when running it again could not repeat what failed
// (`repeatable` false: the box then says that it was not done and asks
// nothing).
bool ReportEscapedError(const QString &context, const std::exception_ptr &error, bool repeated, bool stored, bool last,
                        bool repeatable = true);

// Told as each of the user's events begins (see GuardedApplication), so
// that a list kept out after a save in the same event says that the save
// stays saved.
void NoteEventBegins();
// Whether anything landed in the club since the user's current event began.
bool StoredSinceEventBegan();

// A count of what the open club's connection has stored, that moves with
// every write that lands there (and when another club is opened): two
// readings differ when anything was stored in between.
qint64 ClubStoresSoFar();

} // namespace zt
