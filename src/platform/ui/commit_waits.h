#pragma once
// What the user sees while a commit waits for another workstation's read to
// end, or a statement for another workstation's lock (see
// db::CommitWaitListener): the program's wait strip, once the wait has
// lasted a moment, until the work goes on or gives up.
namespace zt::ui {

// Installs the wait strip for every commit of the program's own thread; a
// commit on a worker thread waits unseen (its window shows its own work).
void ShowCommitWaits();

} // namespace zt::ui
