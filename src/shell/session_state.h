#pragma once
// Program-wide state that the main window and its command rules read: who is
// logged in, in which mode, and which club database is open with which sport.
#include <QDateTime>
#include <QString>

namespace zt {

inline int gUserLevel = 0;        // 1 administrator, 2 staff, 3 report-only; 0 nobody logged in
inline QString gUserName;         // the logged-in user's name
inline int gSport = 0;            // 0 swimming, 2 track and field, others
inline QString gRegBody;          // registration body code ("USS", "AUST", ...)
inline bool gDBOpen = false;      // a club database is open
inline bool gSingleUser = true;   // the club database is (to be) opened exclusively
inline QString gDBPath;           // the club database to open or already open; empty = none
inline QDateTime gRevDate;        // the program's revision date, shown by the About box

} // namespace zt
