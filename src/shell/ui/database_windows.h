#pragma once
// Database windows: the work windows that stay open beside the main window
// and read or write the club database (the account browser, the group code
// list).
// Each one registers itself when it opens; every close of the club database
// closes and destroys them first, so that no window keeps reading through a
// connection that is gone or that now points at another club.
class QWidget;

namespace zt {

// Adds `window` to the database windows; it leaves the list by itself when it is
// destroyed. Registering a window twice is harmless.
void RegisterDatabaseWindow(QWidget *window);

// Closes every open database window (its close handler runs and may save its
// settings) and destroys it before returning, whether or not the handler
// accepted the close. Called before the club database is let go.
void CloseDatabaseWindows();

// How many database windows are open.
int OpenDatabaseWindowCount();

} // namespace zt
