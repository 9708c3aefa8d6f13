#pragma once
// Program-wide state shared by every subsystem. Plain variables, set by the
// shell and read everywhere; tests put them back with resetGlobals().
#include <QString>

namespace zt {

// The program's version text, shown by the badge, the About box and the error log.
inline constexpr char kVersionText[] = "5.1Fe";

// Context text of the procedure whose error is being reported: its module's
// or form's name, a dot and its own name ("basUtil.OpenLocalDB").
extern QString gErrSource;
// The error reporter's last answer: 0 retry, 1 go on, 2 abandon, 3 go on.
extern int gErrAnswer;

// File name, without folder and extension, of the open club database; empty when none.
extern QString gDBShortName;

// The account (Family.family_no) and athlete (athletezt.ath_no) being worked on; 0 when none.
extern qint32 gCurAccount;
extern qint32 gCurAthlete;

// Puts every program-wide variable back to its state at start-up.
void resetGlobals();

} // namespace zt
