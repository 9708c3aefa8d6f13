#pragma once
// The catch at the event loop: an error that escaped every handler of an
// event is reported in the error box, and the program carries on.
#include <QString>

#include <exception>

namespace zt {

// Reports an error that escaped every handler and reached the event loop,
// under `context` (the window and the object whose event it was), in the
// error box, and logs it. `repeated`: the same event has just failed again.
// Returns whether the event should be delivered again: Retry answered to
// another workstation's lock, which left nothing half done (a read, or a
// write rolled back whole).
bool ReportEscapedError(const QString &context, const std::exception_ptr &error, bool repeated);

} // namespace zt
